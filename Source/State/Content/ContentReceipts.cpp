/*
 * Turns the package folders of a user's content root into checked receipts and items. Each folder
 * passes through readReceipt, which parses and validates its "install.json", and then
 * readInstalledItems, which resolves every listed entry to a resource in that folder. The checks
 * refuse by throwing, and readInstalledContent catches per package, so one bad package becomes a
 * notice while the others load. Factory items go in first and packages follow newest first; since
 * the first item with a given selection key wins, that order decides which duplicate stays.
 */
#include "State/Content/ContentReceipts.h"

#include "State/Content/ContentLibrary.h"
#include "State/Files/FileStatus.h"
#include "State/Files/ContentRefusal.h"
#include "State/Files/LibraryLocations.h"
#include "State/Files/PathSafety.h"
#include "State/Files/Sha256Hex.h"
#include "Text/OutsideJson.h"
#include "Text/TextFromBytes.h"

#include <algorithm>
#include <set>

namespace vornith::state::content
{
namespace
{
const juce::String factoryPackageId { "trelm.quarmelo.factory" };

/** Any number other than one is refused, whatever its size: cast to int, a
    64-bit 4294967297 would read as one. */
bool versionIsOne (const juce::var& version)
{
    // The boolean true and the text "1" count as version one through juce's own conversion; only
    // other values take the strict path below.
    if (version.isBool() || version.isString())
        return static_cast<int> (version) == 1;

    // An empty optional never equals 1, so a value that yields no whole number is refused here
    // too.
    return text::wholeJsonInt64 (version) == 1;
}

bool isValidReceipt (const juce::var& receipt)
{
    const auto& items = receipt["items"];
    const auto& version = receipt["version"];

    // Checks the outer shape only: an empty "items" array passes, and the entries themselves are
    // checked one by one in readItem.
    return receipt["format"].toString() == "QUARMELO installed content"
        && versionIsOne (version) && validIdentity (receipt["id"].toString())
        && validIdentity (receipt["packageVersion"].toString())
        && isSha256Hex (receipt["digest"].toString()) && items.isArray()
        && items.size() <= maximumReceiptItems;
}

bool resourceIsInPlace (const Item& item, const juce::File& folder)
{
    // A skin is a folder, so the plain-file test below would refuse it; its path has already been
    // through safePath in readItem.
    if (item.kind == skinKind)
        return ! item.file.isSymbolicLink() && item.file.isDirectory();

    return isContainedPlainFile (folder, item.file);
}

Item readItem (const juce::File& folder, const juce::var& entry, bool factory)
{
    Item item;
    // Exactly one of the four kinds must match. Anything that is not a whole number becomes -1,
    // which matches none of them.
    item.kind = text::wholeJsonInt (entry["kind"]).value_or (-1);

    if (item.kind != presetKind && item.kind != skinKind && item.kind != oneShotKind && item.kind != wavetableKind)
        reject ("Invalid installed content kind.");

    item.id = entry["id"].toString();
    item.name = entry["name"].toString();
    item.sha256 = entry["sha256"].toString();
    // Tested before toString, which would turn a number such as 7 into the usable path "7".
    if (! entry["path"].isString())
        reject ("An installed content item names no path.");

    const auto path = entry["path"].toString();
    // Must come before getChildFile, which accepts absolute paths and ".." and could resolve to a
    // place outside the folder.
    safePath (path);

    if (! validIdentity (item.id) || ! validName (item.name) || ! isSha256Hex (item.sha256))
        reject ("Invalid installed content identity.");

    item.factory = factory;
    item.comment = entry["comment"].toString();
    item.bank = entry["bank"].toString();
    item.category = entry["category"].toString();
    item.author = entry["author"].toString();
    item.file = folder.getChildFile (path);
    // A number out of range reads as one the check below refuses.
    item.rootNote = entry.hasProperty ("rootNote") ? text::wholeJsonInt (entry["rootNote"]).value_or (-2) : -1;
    item.bytes = text::wholeJsonInt64 (entry["bytes"]).value_or (-1);

    // A root note of -1 passes and is what an absent "rootNote" gives; one that cannot be read
    // becomes -2 and fails. Unreadable "bytes" become -1 and fail, while exactly 1 GiB
    // (1073741824) still passes.
    if (item.rootNote < -1 || item.rootNote > 127 || item.bytes < 0 || item.bytes > 1073741824)
        reject ("Invalid installed audio metadata.");

    if (! resourceIsInPlace (item, folder))
        reject ("An installed content resource is missing or linked.");

    return item;
}
/** The package entries of the content root (names not beginning with "."),
    links not followed; none when the root does not exist. */
juce::Array<juce::File> packageEntries (const juce::File& userFolder)
{
    const auto root = LibraryLocations::contentRootForUser (userFolder);

    if (! root.exists())
        return {};

    // readInstalledContent calls this outside its per-package try, so this refusal reaches the
    // caller instead of becoming a notice.
    if (! root.isDirectory() || root.isSymbolicLink())
        reject ("The installed content root is linked or invalid.");

    juce::Array<juce::File> entries;

    // Stray files are listed along with folders, so that readReceipt refuses them and they show up
    // as notices.
    for (const auto& entry : root.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                  juce::File::FollowSymlinks::no))
        if (! entry.getFileName().startsWithChar ('.'))
            entries.add (entry);

    return entries;
}

/** The receipt of one package entry; `accepted` packages were listed before. */
Receipt readReceipt (const juce::File& entry, size_t accepted)
{
    // `accepted` starts at 0 and counts earlier entries, damaged ones included: the 256th entry
    // arrives with 255 and passes, the 257th arrives with 256 and is refused.
    if (! entry.isDirectory() || entry.isSymbolicLink() || accepted >= maximumInstalledPackages)
        reject ("The installed content inventory is invalid or exceeds 256 packages.");

    auto receipt = readJson (entry.getChildFile ("install.json"));

    if (! isValidReceipt (receipt))
        reject ("Invalid installed content receipt.");

    return { entry, std::move (receipt) };
}

bool newerReceipt (const Receipt& a, const Receipt& b)
{
    // The comparison is strict, so equal times count as neither newer, as std::stable_sort
    // requires. Rewriting a receipt during retirement makes its package newer.
    return a.first.getChildFile ("install.json").getLastModificationTime()
         > b.first.getChildFile ("install.json").getLastModificationTime();
}

juce::String leftOutNotice (const juce::String& what, const std::exception& failure)
{
    return what + " was left out because it is damaged: " + juce::String::fromUTF8 (failure.what());
}
} // namespace

juce::var readJson (const juce::File& file)
{
    const auto size = file.getSize();

    if (! FileStatus::isRegularFile (file) || file.isSymbolicLink() || size < 1 || size > maximumDescriptorBytes)
        reject ("Missing or oversized content descriptor: " + file.getFileName());

    juce::MemoryBlock bytes;

    // A file that grew or shrank after its size was taken is refused, so the limit checked above
    // also holds for the bytes parsed.
    if (! file.loadFileAsData (bytes) || static_cast<juce::int64> (bytes.getSize()) != size)
        reject ("Missing or oversized content descriptor: " + file.getFileName());

    const auto text = text::textFromBytes (bytes.getData(), bytes.getSize());
    const auto parsed = text::parseOutsideJson (text);

    if (! parsed.isObject())
        reject ("Invalid JSON in " + file.getFileName());

    return parsed;
}

std::vector<Receipt> receipts (const juce::File& userFolder)
{
    // Items are read as well, so a package with a valid receipt but one bad item is missing here
    // too.
    return readInstalledContent (userFolder).receipts;
}

InstalledContent readInstalledContent (const juce::File& userFolder)
{
    InstalledContent content;
    std::set<juce::String> seen;

    const auto addItem = [&content, &seen] (Item item)
    {
        // The insert reports false for a key already seen, and the later item is dropped without a
        // notice.
        if (seen.insert (selectionKey (item)).second)
            content.items.push_back (std::move (item));
    };

    try
    {
        for (auto& item : ContentLibrary::factoryInstalled())
            addItem (std::move (item));
    }
    catch (const std::exception& failure)
    {
        content.notices.add (leftOutNotice ("The factory library", failure));
    }

    std::vector<std::pair<Receipt, std::vector<Item>>> packages;

    for (const auto& entry : packageEntries (userFolder))
    {
        // A damaged package still takes its place among the 256.
        const auto earlier = static_cast<size_t> (content.packageCount++);

        try
        {
            auto receipt = readReceipt (entry, earlier);
            // Items are read into a local before the package is kept, so one refused item drops
            // the whole package, receipt included.
            auto items = readInstalledItems (receipt.first, receipt.second, ContentLibrary::factoryDigests().package);
            packages.emplace_back (std::move (receipt), std::move (items));
        }
        catch (const std::exception& failure)
        {
            content.notices.add (leftOutNotice ("The installed package '" + entry.getFileName() + "'", failure));
        }
    }

    // Sorting waits until every package is read, because the order must be settled before addItem
    // drops repeats. Packages with equal times keep their listing order.
    std::stable_sort (packages.begin(), packages.end(), [] (const auto& a, const auto& b)
    {
        return newerReceipt (a.first, b.first);
    });

    for (auto& [receipt, items] : packages)
    {
        // A receipt is kept even when all its items are repeats, so it can list items that
        // content.items holds only from another package.
        content.receipts.push_back (receipt);

        for (auto& item : items)
            addItem (std::move (item));
    }

    return content;
}


std::vector<Item> readInstalledItems (const juce::File& folder, const juce::var& receipt,
                                      const juce::String& factoryPackageDigest)
{
    // Id and digest must both match. Without the test for an empty factory digest, a receipt with
    // no digest would compare equal to it.
    const bool factory = receipt["id"].toString() == factoryPackageId && factoryPackageDigest.isNotEmpty()
                      && receipt["digest"].toString() == factoryPackageDigest;
    std::vector<Item> items;

    if (const auto* entries = receipt["items"].getArray())
        for (const auto& entry : *entries)
            items.push_back (readItem (folder, entry, factory));

    return items;
}
} // namespace vornith::state::content
