/*
 * Takes installed skins out of the content root in an order that lets a failed step be undone.
 * retireInstalledSkins walks the receipts and prune splits each one's items; a package left empty
 * goes to discard, any other to retireFromPackage. Folders are first renamed to a dot name and
 * deleted only afterwards, so packageEntries, which skips such names, no longer counts them even
 * if the deletion is incomplete. The renames all go through LibraryRenames::current(), which is
 * shared by the whole process.
 */
#include "State/Content/ContentRetirement.h"
#include "Text/OutsideJson.h"

#include "State/Banks/BankFormat.h"
#include "State/Content/ContentItem.h"
#include "State/Content/ContentLibrary.h"
#include "State/Content/ContentReceipts.h"
#include "State/Files/ContentCopy.h"
#include "State/Files/LibraryLocations.h"
#include "State/Files/PathSafety.h"

#include <cstdio>
#include <vector>

namespace vornith::state::content
{
namespace
{
[[noreturn]] void inUse()
{
    reject ("The skin is in use right now. Choose another skin, then try again; nothing was removed.");
}

[[noreturn]] void receiptNotUpdated()
{
    reject ("The content receipt could not be updated. Nothing was removed.");
}

juce::File retiredName (const juce::File& contentRoot)
{
    return contentRoot.getChildFile (banks::stagingName (".retired-"));
}

/** Moves the folder to a fresh ".retired-" name; false when it cannot. */
bool moveAway (const juce::File& folder, const juce::File& contentRoot, juce::File& retired)
{
    // The name is set before anything can fail, but `retired` names a real folder only when this
    // returns true.
    retired = retiredName (contentRoot);
    return contentRoot.createDirectory().wasOk() && LibraryRenames::current().withoutReplacing (folder, retired);
}

/** Writes the text beside the receipts and puts it in place of the package's
    "install.json" by one replacing rename; false when it could not. */
bool replaceReceipt (const juce::File& package, const juce::File& contentRoot, const juce::String& text)
{
    // The temporary file lies in the content root, under a dot name that is not counted as a
    // package. A failed write therefore leaves the package's own receipt untouched.
    const auto temporary = contentRoot.getChildFile (banks::stagingName (".receipt-"));

    try
    {
        writeText (temporary, text);
    }
    catch (const std::exception&)
    {
        temporary.deleteFile();
        return false;
    }

    if (! LibraryRenames::current().replacing (temporary, package.getChildFile ("install.json")))
    {
        temporary.deleteFile();
        return false;
    }

    banks::syncFolder (package);
    return true;
}

/** A receipt without some of its skin items: what stays and where the
    removed skins' folders are. */
struct Pruned
{
    juce::Array<juce::var> keptItems;
    juce::StringArray removedPaths;
};

Pruned prune (const juce::var& receipt, const SkinPredicate& chosen)
{
    Pruned pruned;

    if (const auto* items = receipt["items"].getArray())
        for (const auto& item : *items)
        {
            // The predicate is asked about skins only; items of other kinds are kept without
            // reaching it.
            if (text::wholeJsonInt (item["kind"]) == skinKind && chosen (item["id"].toString(), item["sha256"].toString()))
                pruned.removedPaths.add (item["path"].toString());
            else
                pruned.keptItems.add (item);
        }

    return pruned;
}

bool belowRemovedPath (const juce::String& path, const juce::StringArray& removedPaths)
{
    for (const auto& removed : removedPaths)
        if (path.startsWith (removed + "/"))
            return true;

    return false;
}

juce::String prunedReceiptText (const juce::var& receipt, const Pruned& pruned)
{
    juce::Array<juce::var> keptFiles;

    if (const auto* files = receipt["files"].getArray())
        for (const auto& file : *files)
        {
            const auto path = file["path"].toString();

            // The receipt's own entry is dropped as well, since the text built here replaces that
            // file.
            if (path != "install.json" && ! belowRemovedPath (path, pruned.removedPaths))
                keptFiles.add (file);
        }

    // Copies of a juce::var share one object, so setting properties without the clone would change
    // the caller's receipt. The object pointer is valid because readJson accepts objects only.
    auto copy = receipt.clone();
    copy.getDynamicObject()->setProperty ("items", pruned.keptItems);
    copy.getDynamicObject()->setProperty ("files", keptFiles);
    return juce::JSON::toString (copy);
}

/** Puts folders moved away back where they were, newest move first. */
void moveBack (const std::vector<std::pair<juce::File, juce::File>>& moved)
{
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        LibraryRenames::current().withoutReplacing (it->second, it->first);
}

/** Takes the chosen skins out of one package that keeps other items. */
void retireFromPackage (const juce::File& package, const juce::var& receipt, const Pruned& pruned,
                        const juce::File& contentRoot)
{
    // Every path is checked before the first change, so a refusal leaves the package as it was.
    for (const auto& path : pruned.removedPaths)
        safePath (path);

    // Kept for the way back below. An empty read counts as failure, because there would be nothing
    // to restore.
    const auto original = package.getChildFile ("install.json").loadFileAsString();

    if (original.isEmpty() || ! replaceReceipt (package, contentRoot, prunedReceiptText (receipt, pruned)))
        receiptNotUpdated();

    std::vector<std::pair<juce::File, juce::File>> moved;

    for (const auto& path : pruned.removedPaths)
    {
        const auto folder = package.getChildFile (path);
        juce::File retired;

        if (! moveAway (folder, contentRoot, retired))
        {
            // Back to how the package was, so "nothing was removed" is true.
            moveBack (moved);
            // The old receipt returns after the folders, so that it does not list them while they
            // are still away.
            replaceReceipt (package, contentRoot, original);
            inUse();
        }

        moved.emplace_back (folder, retired);
    }

    banks::syncFolder (contentRoot);

    // Deletion waits until every move has succeeded, since moveBack needs the retired folders
    // until then. The argument false keeps it from following links.
    for (const auto& [folder, retired] : moved)
        retired.deleteRecursively (false);
}
} // namespace

LibraryRenames& LibraryRenames::current()
{
    // Initialised once, on first use. The reference is not const, so assigning through it changes
    // every later rename in the process.
    static LibraryRenames renames = system();
    return renames;
}

LibraryRenames LibraryRenames::system()
{
    // std::rename replaces an existing target file on POSIX systems, which is what putting a
    // receipt in place needs.
    return { [] (const juce::File& from, const juce::File& to) { return banks::moveWithoutReplacing (from, to, false); },
             [] (const juce::File& from, const juce::File& to)
             { return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0; } };
}

void discard (const juce::File& folder, const juce::File& contentRoot)
{
    juce::File retired;

    if (! moveAway (folder, contentRoot, retired))
        inUse();

    banks::syncFolder (contentRoot);
    retired.deleteRecursively (false);
}

int retireInstalledSkins (const juce::File& userFolder, const SkinPredicate& chosen, int& retired)
{
    const auto contentRoot = LibraryLocations::contentRootForUser (userFolder);
    // Reset before anything can throw, so the caller never reads an old count.
    retired = 0;

    // The receipts are read once, before the first change, so packages removed on the way do not
    // disturb the loop.
    for (const auto& [package, receipt] : readInstalledContent (userFolder).receipts)
    {
        const auto pruned = prune (receipt, chosen);

        if (pruned.removedPaths.isEmpty())
            continue;

        // A package holding one chosen skin and one preset keeps the preset and is pruned; one
        // holding only the chosen skin goes as a whole.
        if (pruned.keptItems.isEmpty())
            discard (package, contentRoot);
        else
            retireFromPackage (package, receipt, pruned, contentRoot);

        // Counted only after the package is done: if two packages give up 2 and 1 skins and the
        // third throws, `retired` stays at 3.
        retired += pruned.removedPaths.size();
    }

    return retired;
}
} // namespace vornith::state::content
