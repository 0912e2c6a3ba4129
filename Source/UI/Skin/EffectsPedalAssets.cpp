// Choosing the folder a version 3 effects skin takes its pedal views from:
// its own, the built-in Silver pedals, or the Silver skin beside the Ember one.

#include "UI/Skin/EffectsPedalAssets.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/CanonicalPath.h"
#include "UI/Skin/EffectsDescriptorReader.h"
#include "UI/Skin/EffectsSkinFiles.h"
#include "UI/Skin/SkinFileReads.h"
#include "UI/Skin/SkinManifestValues.h"
#include "UI/Skin/SkinRefusal.h"

namespace vornith::skin::native
{
namespace
{
// Turns the "pedalAssetSource" property of an effects descriptor into a folder, or refuses the
// skin. Without the property the descriptor's folder is kept; a "builtin" location searches
// candidate folders; other values must meet the Ember rules. The builtin route compares view files
// with digests in the descriptor and quietly passes over a folder that fails. The Ember route
// opens no view file: it checks the neighbouring Silver descriptor against a digest, then compares
// the pedals both declare.
constexpr auto silverFamily = "silver-console";
constexpr auto emberFamily = "ember-walnut";
constexpr auto groundedPresentation = "grounded-marker-v1";
constexpr auto version3Schema = "quarmelo-native-effects-skin/v3";

// The id is matched by prefix, so "silver-console-dark" counts as Silver too. Missing properties
// read as empty text and give false.
bool isGroundedVersion3Of (const juce::var& descriptor, int version, const char* family)
{
    return version == 3 && descriptor["id"].toString().startsWith (family)
           && descriptor["reorderPresentation"].toString() == groundedPresentation;
}

bool isPlainFolder (const juce::File& folder)
{
    return folder != juce::File() && folder.isDirectory() && ! folder.isSymbolicLink();
}

/** The view file a candidate folder holds for one view, checked without a
    word: any doubt only rules the candidate out. */
bool holdsViewFile (const juce::File& candidate, const juce::var& view)
{
    const auto path = view["manifest"].toString();

    if (! view["manifest"].isString() || isMissingOrAbsolutePath (path) || hasParentSegment (path))
        return false;

    const auto file = resolveInsideFolder (candidate, path);

    if (file == juce::File() || file.isSymbolicLink() || ! file.existsAsFile())
        return false;

    // The digest is taken from the bytes just read, so a file with the right name but other
    // contents rules its folder out.
    const auto bytes = readWholeSkinFile (file, 1, largestSharedViewManifestBytes);
    return bytes && kembrot::ui::runtime::artworkSha256 (*bytes) == view["sha256"].toString();
}

// One differing view disqualifies the folder, so views are never mixed from two folders. The pedal
// count is the caller's duty, as an empty array would pass; with five pedals, 25 views must match.
bool holdsEveryView (const juce::File& candidate, const juce::Array<juce::var>& pedals)
{
    if (! isPlainFolder (candidate))
        return false;

    for (const auto& pedal : pedals)
    {
        const auto* views = pedal["views"].getArray();

        if (views == nullptr || views->size() != 5)
            return false;

        for (const auto& view : *views)
            if (! holdsViewFile (candidate, view))
                return false;
    }

    return true;
}

juce::File chooseBuiltinPedals (const juce::var& descriptor, int version, const juce::File& descriptorFolder,
                                const juce::File& skinRoot)
{
    if (! isGroundedVersion3Of (descriptor, version, silverFamily)
        || descriptor["pedalAssetSource"]["skin"].toString() != silverFamily)
        refuse ("Built-in pedal sharing requires the Silver grounded layout");

    const auto* pedals = descriptor["pedals"].getArray();

    if (pedals == nullptr || pedals->size() != 5)
        refuse ("FX needs all five pedal modules");

    juce::Array<juce::File> candidates;

    if (skinRoot != juce::File())
    {
        const auto installed = skinRoot.getChildFile (silverFamily).getChildFile ("effects");

        // When the installed Silver skin is itself being loaded, its folder is tried once, not
        // twice.
        if (installed != descriptorFolder)
            candidates.add (installed);
    }

    // Comes last so the installed copy wins when both match; with an empty skinRoot it is the only
    // candidate.
    candidates.add (descriptorFolder);

    for (const auto& candidate : candidates)
        if (holdsEveryView (candidate, *pedals))
            return candidate;

    refuse ("This skin uses pedal artwork from a different QUARMELO version. Update QUARMELO or reinstall the skin.");
}

/** The installed Silver effects folder beside the Ember skin, proved to be
    exactly that folder even when links lie on the way. */
juce::File sharedSilverFolder (const juce::File& descriptorFolder)
{
    const auto skins = descriptorFolder.getParentDirectory().getParentDirectory();
    const auto shared = skins.getChildFile (silverFamily).getChildFile ("effects");
    // A link above the skins folder alters both resolved paths alike and passes; a link at
    // "silver-console" or "effects" that leads elsewhere alters only one and is refused. If skins
    // resolves to /data/skins, the shared folder must resolve to
    // /data/skins/silver-console/effects.
    const auto canonicalSkins = canonicalPath (skins);

    if (! canonicalSkins)
        refuse ("Shared skin root missing");

    const auto canonicalShared = canonicalPath (shared);
    const auto expected = juce::File (*canonicalSkins).getChildFile (silverFamily).getChildFile ("effects");

    if (! canonicalShared || *canonicalShared != expected.getFullPathName())
        refuse ("Shared pedal source escapes skin root");

    return shared;
}

void checkSharedDescriptor (const juce::File& sharedFolder, const juce::var& descriptor, const juce::String& sha256)
{
    const auto file = sharedFolder.getChildFile ("effects.json");

    if (! file.existsAsFile() || file.getSize() < 1 || file.getSize() > EffectsSkinPackage::largestDescriptorBytes)
        refuse ("Shared pedal descriptor missing or oversized");

    const auto bytes = readWholeSkinFile (file, 1, EffectsSkinPackage::largestDescriptorBytes);

    if (! bytes)
        refuse ("Shared pedal descriptor read failed");

    // Must come before parsing: JSON that does not match the digest named by the Ember skin is not
    // interpreted.
    if (kembrot::ui::runtime::artworkSha256 (*bytes) != sha256)
        refuse ("Shared pedal descriptor hash mismatch");

    const auto shared = parseSkinJson (*bytes);

    // The Silver skin must hold its own pedals; a "pedalAssetSource" there would point on to yet
    // another folder.
    if (shared["schema"].toString() != version3Schema || ! shared["id"].toString().startsWith (silverFamily)
        || ! shared["id"].isString() || shared.hasProperty ("pedalAssetSource")
        || effects::comparisonJson (shared["canvas"]) != effects::comparisonJson (descriptor["canvas"])
        || effects::comparisonJson (shared["pedals"]) != effects::comparisonJson (descriptor["pedals"]))
        refuse ("Shared pedal bindings or source identity differ");
}

juce::File chooseSharedEmberPedals (const juce::var& descriptor, int version, const juce::File& descriptorFolder)
{
    // The folder names matter because sharedSilverFolder climbs two levels: from
    // skins/ember-walnut/effects it reaches skins.
    if (! isGroundedVersion3Of (descriptor, version, emberFamily) || descriptorFolder.getFileName() != "effects"
        || descriptorFolder.getParentDirectory().getFileName() != emberFamily)
        refuse ("Shared pedals require the Ember grounded package layout");

    const auto& source = descriptor["pedalAssetSource"];

    if (! source.isObject() || source["skin"].toString() != silverFamily || ! source["skin"].isString()
        || ! source["effectsSha256"].isString() || ! effects::isHexDigest (source["effectsSha256"].toString()))
        refuse ("Invalid shared pedal source");

    const auto shared = sharedSilverFolder (descriptorFolder);
    checkSharedDescriptor (shared, descriptor, source["effectsSha256"].toString());
    return shared;
}
} // namespace

juce::File choosePedalAssetFolder (const juce::var& descriptor, int version, const juce::File& descriptorFolder,
                                   const juce::File& skinRoot)
{
    // Presence decides, not the value: a property set to null is refused further on, and so is one
    // in a version 2 descriptor, since both routes demand version 3.
    if (! descriptor.hasProperty ("pedalAssetSource"))
        return descriptorFolder;

    const auto& source = descriptor["pedalAssetSource"];

    if (source.isObject() && source["location"].toString() == "builtin" && source["location"].isString())
        return chooseBuiltinPedals (descriptor, version, descriptorFolder, skinRoot);

    // Malformed sources also land here and are refused by the checks of this route.
    return chooseSharedEmberPedals (descriptor, version, descriptorFolder);
}
} // namespace vornith::skin::native
