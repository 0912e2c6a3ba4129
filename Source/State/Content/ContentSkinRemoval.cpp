// Removing every installed copy of one expansion skin: the skin items of the
// installed packages and the skin folders that imported preset banks carry.

#include "State/Content/ContentLibrary.h"

#include "State/Banks/BankSkin.h"
#include "State/Banks/ExpansionSkinId.h"
#include "State/Content/ContentReceipts.h"
#include "State/Content/ContentRetirement.h"
#include "State/Files/ContentRefusal.h"
#include "State/Files/LibraryLocations.h"
#include "State/Files/PathSafety.h"
#include "State/Presets/PresetLibraryMutationLock.h"

#include <cstring>

namespace vornith::state
{
namespace
{
const juce::String bankSkinFolderName { ".quarmelo-skin" };

/** The bank folders directly inside the user folder, in name order; links
    and hidden names are never looked into. */
juce::Array<juce::File> bankFolders (const juce::File& userFolder)
{
    juce::Array<juce::File> folders;

    if (! userFolder.isDirectory() || userFolder.isSymbolicLink())
        return folders;

    for (const auto& entry : userFolder.findChildFiles (juce::File::findDirectories, false, "*",
                                                        juce::File::FollowSymlinks::no))
        if (! entry.isSymbolicLink() && ! entry.getFileName().startsWithChar ('.'))
            folders.add (entry);

    folders.sort();
    return folders;
}

/** The id a bank's skin folder declares, or "" when its descriptor is not a
    plain file inside it or cannot be read or parsed: such a skin is passed
    over, never a reason to stop. */
juce::String bankSkinId (const juce::File& skinFolder, const banks::BankSkinChecks& checks)
{
    const auto manifest = skinFolder.getChildFile ("package.json");

    if (! content::isContainedPlainFile (skinFolder, manifest))
        return {};

    try
    {
        return checks.parse (content::readJson (manifest)).id;
    }
    catch (const std::exception&)
    {
        return {};
    }
}

/** Moves away every bank skin folder whose descriptor names the id, one at a
    time; `removed` counts each one as soon as it is gone. */
void removeBankSkins (const juce::File& userFolder, const juce::String& id, int& removed)
{
    const auto checks = banks::BankSkinChecks::current();
    const auto contentRoot = LibraryLocations::contentRootForUser (userFolder);

    for (const auto& bank : bankFolders (userFolder))
    {
        const auto skinFolder = bank.getChildFile (bankSkinFolderName);

        if (skinFolder.isDirectory() && ! skinFolder.isSymbolicLink() && bankSkinId (skinFolder, *checks) == id)
        {
            content::discard (skinFolder, contentRoot);
            ++removed;
        }
    }
}

/** A failure after some copies were gone must not claim that nothing was
    removed: the refusal's closing clause is replaced by the count. */
juce::String withCopiesAlreadyRemoved (const juce::String& sentence, int removed)
{
    const auto count = removed == 1 ? juce::String ("1 copy of the skin was already removed.")
                                    : juce::String (removed) + " copies of the skin were already removed.";

    for (const auto* closing : { "; nothing was removed.", " Nothing was removed." })
        if (sentence.endsWith (closing))
            return sentence.dropLastCharacters ((int) std::strlen (closing)) + (closing[0] == ';' ? "; " : " ")
                 + count;

    return sentence + " " + count;
}
} // namespace

ContentLibrary::Result ContentLibrary::removeSkin (const juce::File& userFolder, const juce::String& id,
                                                   const CancelTest& cancel)
{
    if (! banks::validExpansionSkinId (id))
        content::reject ("Only installed expansion skins can be removed.");

    content::throwIfCancelled (cancel);
    const PresetLibraryMutationLock lock (userFolder);

    if (! lock.locked)
        content::reject ("Another QUARMELO instance is changing the library. Try again after it finishes.");

    int removed = 0;

    try
    {
        content::retireInstalledSkins (userFolder, [&id] (const juce::String& skinId, const juce::String&)
        {
            return skinId == id;
        }, removed);

        removeBankSkins (userFolder, id, removed);
    }
    catch (const std::exception& failure)
    {
        if (removed == 0)
            throw;

        content::reject (withCopiesAlreadyRemoved (juce::String::fromUTF8 (failure.what()), removed));
    }

    if (removed < 1)
        content::reject ("That skin is not installed.");

    Result result;
    result.skinCount = removed;
    result.message = "Skin removed. Presets and sounds were not changed.";
    return result;
}
} // namespace vornith::state
