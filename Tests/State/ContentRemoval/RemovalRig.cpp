/*
 * Builds skin libraries and bank skins in a scratch user folder, then reads the state back in
 * forms a test can compare. Installing goes through review and publish as one step. The reading
 * methods go to the disk state on each call, so they can be used before and after a removal.
 * Removal is folded into a single string, whether it succeeds or throws.
 */
#include "RemovalRig.h"

namespace quarmelo::test
{
using vornith::state::ContentLibrary;

Result RemovalRig::install (const juce::File& library, unsigned int kinds) const
{
    return publish (*review (library), kinds);
}

juce::File RemovalRig::skinLibrary (const juce::String& id, const juce::String& presetName, const SkinFixture& skin) const
{
    // The name "Deep Air" gives the item id "deep-air", while the file stays "Presets/Deep
    // Air.quarmelopreset".
    return LibraryWriter (id, "1", "Library " + id)
        .preset (presetName.toLowerCase().replaceCharacter (' ', '-'), presetName, "Presets/" + presetName + ".quarmelopreset",
                 PresetLibraryRig::presetText (presetName, "PAD"))
        .skin (skin.id, "Skins/" + skin.name, skin)
        .writeTo (source (id));
}

juce::File RemovalRig::skinOnlyLibrary (const juce::String& id, const SkinFixture& skin) const
{
    return LibraryWriter (id, "1", "Library " + id).skin (skin.id, "Skins/" + skin.name, skin).writeTo (source (id));
}

juce::File RemovalRig::bankSkin (const juce::String& bank, const SkinFixture& skin) const
{
    return skin.writeTo (userFolder().getChildFile (bank).getChildFile (".quarmelo-skin"));
}

std::vector<vornith::state::content::Receipt> RemovalRig::receipts() const
{
    return vornith::state::content::readInstalledContent (userFolder()).receipts;
}

juce::StringArray RemovalRig::installedIds (int kind) const
{
    juce::StringArray ids;

    for (const auto& item : ContentLibrary::installed (userFolder()))
        if (item.kind == kind && item.file.isAChildOf (contentRoot()))
            ids.add (item.id);

    return ids;
}

int RemovalRig::skinItemsInReceipts() const
{
    int count = 0;

    for (const auto& [folder, receipt] : receipts())
        for (const auto& item : *receipt["items"].getArray())
            count += static_cast<int> (item["kind"]) == 2 ? 1 : 0;

    return count;
}

juce::StringArray RemovalRig::hiddenEntries (const juce::String& prefix) const
{
    juce::StringArray found;

    // This method's name hides the inherited one, so the class must be spelled out.
    for (const auto& name : InstallRig::hiddenEntries())
        if (name.startsWith (prefix))
            found.add (name);

    return found;
}

juce::String RemovalRig::remove (const juce::String& id, const ContentLibrary::CancelTest& cancel) const
{
    try
    {
        return ContentLibrary::removeSkin (userFolder(), id, cancel).message;
    }
    catch (const std::exception& failure)
    {
        // The message is decoded as UTF-8, because a plain juce::String built from a char pointer
        // expects ASCII.
        return juce::String::fromUTF8 (failure.what());
    }
}

juce::String verifyEveryPackage (const RemovalRig& rig)
{
    for (const auto& package : rig.packages())
        if (const auto sentence = InstallRig::verification (package); sentence.isNotEmpty())
            return sentence;

    return {};
}
} // namespace quarmelo::test
