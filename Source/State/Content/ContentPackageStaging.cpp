/*
 * Fills a staging folder with the items to install and describes them in an install.json receipt.
 * write() stages each item by its kind, then builds the file ledger, writes and verifies the
 * receipt and flushes the folders; each of these steps needs the one before it to be complete.
 * total and written carry over from item to item and are not reset here, so one object serves one
 * staging folder. A refusal leaves by exception, and the partly filled folder is not removed here.
 */
#include "State/Content/ContentPackageStaging.h"

#include "State/Banks/BankFormat.h"
#include "State/Content/ContentLibrary.h"
#include "State/Content/ContentReceiptCheck.h"
#include "State/Content/ContentReceipts.h"
#include "State/Content/ContentReview.h"
#include "State/Files/ContentCopy.h"
#include "State/Files/ProgressScope.h"

namespace vornith::state::content
{
namespace
{
juce::String suffixFor (const Item& item)
{
    if (item.kind == skinKind)
        return "-skin";

    if (item.kind == presetKind)
        return ".quarmelopreset";

    return item.file.getFileExtension();
}

/** Copies one file of a reviewed skin, refusing anything but a plain file. */
void copySkinFile (const juce::File& source, const juce::File& target, const CancelTest& cancel)
{
    if (! copyPlainFile (source, target, cancel))
        reject ("A content source could not be read completely.");
}

/** Flushes the names of every folder below the staging folder, deepest
    first, so the rename that publishes it publishes complete folders. */
void syncFolders (const juce::File& stagingFolder)
{
    auto folders = stagingFolder.findChildFiles (juce::File::findDirectories, true, "*", juce::File::FollowSymlinks::no);

    for (auto it = folders.end(); it != folders.begin();)
        banks::syncFolder (*--it);

    // findChildFiles() does not return the folder it starts from, so that one is flushed
    // separately, after those below it.
    banks::syncFolder (stagingFolder);
}
} // namespace

// The position in the list names the target, so items with equal names cannot collide:
// items/0.wav, items/1.quarmelopreset, items/2-skin. The last is a folder.
juce::String itemPath (const Item& item, size_t n)
{
    return "items/" + juce::String (static_cast<juce::int64> (n)) + suffixFor (item);
}

PackageStaging::PackageStaging (const Plan& planToInstall, const juce::String& selectionDigest,
                                const std::vector<Item>& availableItems, const banks::BankSkinChecks& skinChecks,
                                const CancelTest& cancelTest)
    : plan (planToInstall), selection (selectionDigest), available (availableItems), skins (skinChecks),
      cancel (cancelTest)
{
}

juce::var PackageStaging::write (const juce::File& stagingFolder, const std::vector<Item>& installList)
{
    juce::Array<juce::var> items;

    for (size_t n = 0; n < installList.size(); ++n)
    {
        throwIfCancelled (cancel);
        const auto& item = installList[n];
        const auto path = itemPath (item, n);
        const auto target = stagingFolder.getChildFile (path);
        const auto staged = item.kind == presetKind ? stagePreset (item, target)
                          : item.kind == skinKind   ? stageSkin (item, target)
                                                    : stageAudio (item, target);
        total += staged.bytes;

        // Tested after each item, so an oversized selection stops before the rest is copied.
        // Presets and audio count with their staged size, skins with their reviewed size.
        if (total > maximumInstallationBytes)
            reject ("Portable content exceeds the 1 GiB installation limit.");

        // A skin's path is a folder and its staged digest is that of the descriptor alone, so
        // ledger() has to hash the skin's files itself.
        if (item.kind != skinKind)
            written[path] = staged;

        items.add (itemObject (item, path, staged));
    }

    ProgressScope::setPhase ("Verifying installed files", 0);
    // Runs before install.json exists, so the receipt does not list itself.
    const auto files = ledger (stagingFolder);
    auto finished = receipt (items, files);
    const auto text = juce::JSON::toString (finished);

    // The limit is in bytes, so the text is measured as UTF-8, where "é" counts as 2.
    if (static_cast<juce::int64> (text.getNumBytesAsUTF8()) > maximumDescriptorBytes)
        reject ("Installed content receipt exceeds its metadata limit.");

    writeText (stagingFolder.getChildFile ("install.json"), text);
    verifyReceipt (stagingFolder, finished, cancel);
    // Comes last so that the name of install.json is flushed as well.
    syncFolders (stagingFolder);
    return finished;
}

PackageStaging::Staged PackageStaging::stagePreset (const Item& item, const juce::File& target)
{
    // The staged text has the sound dependencies embedded, so its digest is taken from the written
    // file and can differ from the reviewed one. Progress still advances by the reviewed size.
    writeText (target, ContentLibrary::portablePreset (item, available));
    ProgressScope::advance (item.bytes);
    return { digestFile (target), target.getSize() };
}

PackageStaging::Staged PackageStaging::stageSkin (const Item& item, const juce::File& target)
{
    if (skins.read (item.file).descriptorSha256 != item.sha256)
        reject ("Reviewed skin metadata changed.");

    for (const auto& file : filesBelow (item.file))
    {
        throwIfCancelled (cancel);
        // Keeps the skin's layout: img/knob.png of the item at position 2 lands in
        // items/2-skin/img/knob.png.
        copySkinFile (file, target.getChildFile (relativePath (file, item.file)), cancel);
    }

    // Reads the target again, so the check covers the files to be installed and not their source.
    const auto installed = skins.read (target);
    runSkinCheck (cancel, [&] { skins.verifyFiles (installed, cancel); });
    return { installed.descriptorSha256, item.bytes };
}

PackageStaging::Staged PackageStaging::stageAudio (const Item& item, const juce::File& target)
{
    // The copy is what gets installed, so it is the copy's digest that must
    // be the reviewed one: a source changed before or during the copy is
    // caught here, with no separate check of the source that a swap right
    // after it could pass.
    const auto sha256 = copyFile (item.file, target, cancel);

    if (sha256 != item.sha256)
        reject ("A reviewed audio resource changed.");

    return { sha256, target.getSize() };
}

juce::var PackageStaging::itemObject (const Item& item, const juce::String& path, const Staged& staged) const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("kind", item.kind);
    object->setProperty ("id", item.id);
    object->setProperty ("name", item.name);
    object->setProperty ("path", path);
    // This describes the staged content and sourceSHA256 the reviewed one. They agree for audio,
    // where stageAudio() refuses a difference, but may differ for presets.
    object->setProperty ("sha256", staged.sha256);
    object->setProperty ("sourceSHA256", item.sha256);
    object->setProperty ("bytes", staged.bytes);
    object->setProperty ("bank", item.bank);
    object->setProperty ("category", item.category);
    object->setProperty ("author", item.author);
    object->setProperty ("comment", item.comment);
    object->setProperty ("rootNote", item.rootNote);

    if (item.kind == skinKind)
        object->setProperty ("version", item.version);

    // The var shares ownership of the object through its reference count, so nothing here deletes
    // it.
    return juce::var (object);
}

juce::Array<juce::var> PackageStaging::ledger (const juce::File& stagingFolder)
{
    juce::Array<juce::var> files;

    for (const auto& file : filesBelow (stagingFolder))
    {
        throwIfCancelled (cancel);
        const auto path = relativePath (file, stagingFolder);
        const auto known = written.find (path);
        // Reuses the digests taken while staging presets and audio; a path not found there, such
        // as a file inside a skin, is hashed now.
        const auto staged = known != written.end() ? known->second : Staged { digestFile (file), file.getSize() };

        auto* object = new juce::DynamicObject();
        object->setProperty ("path", path);
        object->setProperty ("bytes", staged.bytes);
        object->setProperty ("sha256", staged.sha256);
        files.add (juce::var (object));
    }

    return files;
}

juce::var PackageStaging::receipt (const juce::Array<juce::var>& items, const juce::Array<juce::var>& files) const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("format", "QUARMELO installed content");
    object->setProperty ("version", 1);
    object->setProperty ("id", plan.id);
    object->setProperty ("name", plan.name);
    object->setProperty ("packageVersion", plan.packageVersion);
    object->setProperty ("digest", plan.digest);
    object->setProperty ("selection", selection);
    // One row per item here, one per file in the next property: a one-shot and a skin of 3 files
    // make 2 items and 4 files.
    object->setProperty ("items", items);
    object->setProperty ("files", files);
    return juce::var (object);
}
} // namespace vornith::state::content
