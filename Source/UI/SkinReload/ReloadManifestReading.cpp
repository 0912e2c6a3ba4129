/*
 * Reads a skin's JSON files under size limits and refuses unsuitable ones with a
 * std::runtime_error. A manifest is loaded, parsed and hashed from a single set of bytes, then
 * checked against what the caller expects. Its descriptor then leads to the projection file's
 * name, and that file is read in a separate step.
 */
#include "UI/SkinReload/ReloadManifestReading.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/SkinFileReads.h"

#include <stdexcept>

namespace vornith::skin
{
namespace
{
[[noreturn]] void refuse (const char* sentence)
{
    throw std::runtime_error (sentence);
}

bool identityMatches (const juce::String& descriptorId, const juce::String& skinId)
{
    // The hyphen keeps longer names apart: for "silver-console", "silver-console-v2" matches but
    // "silver-consoles" does not.
    return descriptorId == skinId || descriptorId.startsWith (skinId + "-");
}

bool knownEffectsSchema (const juce::String& schema)
{
    return schema == "quarmelo-native-effects-skin/v1" || schema == "quarmelo-native-effects-skin/v2"
           || schema == "quarmelo-native-effects-skin/v3";
}

juce::String chosenProjectionName (const juce::var& descriptor)
{
    // The order is the precedence: sourceProjection counts only when projectionFile is missing or
    // empty.
    for (const auto* key : { "projectionFile", "sourceProjection" })
        if (const auto name = descriptor[key].toString(); name.isNotEmpty())
            return name;

    return {};
}
} // namespace

ReloadManifestReading::Manifest ReloadManifestReading::read (const juce::File& manifest, const Checks& checks)
{
    if (! manifest.existsAsFile())
        refuse ("FX artwork package is not installed");

    // Asking for the size first refuses an oversized manifest without loading it.
    if (manifest.getSize() > maximumManifestBytes)
        refuse ("Artwork manifest exceeds limit");

    // Read once, bounded: a file that grows past the limit after the size
    // was taken is refused the same way, and what is hashed is what was
    // checked.
    const auto bytes = native::readWholeSkinFile (manifest, 0, maximumManifestBytes);

    if (! bytes.has_value())
        refuse ("Artwork manifest exceeds limit");

    Manifest result { native::parseSkinJson (*bytes), kembrot::ui::runtime::artworkSha256 (*bytes) };
    const auto& descriptor = result.descriptor;

    // An empty builtInSkinId switches the identity check off.
    if (checks.builtInSkinId.isNotEmpty() && ! identityMatches (descriptor["id"].toString(), checks.builtInSkinId))
        refuse ("Artwork package identity mismatch");

    if (descriptor["proofOnly"].isBool() && static_cast<bool> (descriptor["proofOnly"]) && ! checks.proofAllowed)
        refuse ("Artwork is still a proof");

    if (checks.effectsPage && ! knownEffectsSchema (descriptor["schema"].toString()))
        refuse ("Invalid FX artwork descriptor");

    return result;
}

juce::File ReloadManifestReading::projectionFileFor (const juce::File& manifest, const juce::var& descriptor,
                                                     bool proofAllowed)
{
    const auto folder = manifest.getParentDirectory();
    auto name = chosenProjectionName (descriptor);

    if (name.isEmpty())
    {
        name = "projection.json";

        // The proof name is tried only when proofs are allowed and the regular file is absent.
        // Otherwise projection.json is returned even if it does not exist, and reading it later
        // reports the failure.
        if (proofAllowed && ! folder.getChildFile (name).exists())
            name = "projection-proof.json";
    }

    // getChildFile returns an absolute path as it stands and resolves "..", so either could lead
    // out of the manifest's folder. The test looks for two dots anywhere, so a name like
    // "a..b.json" is refused as well.
    if (juce::File::isAbsolutePath (name) || name.startsWithChar ('/') || name.startsWithChar ('\\')
        || name.contains (".."))
        refuse ("Invalid projection path");

    return folder.getChildFile (name);
}

juce::var ReloadManifestReading::readProjection (const juce::File& file)
{
    const auto bytes = native::readWholeSkinFile (file, 0, maximumProjectionBytes);

    if (! bytes.has_value())
        refuse ("Measured projection missing or oversized");

    auto projection = native::parseSkinJson (*bytes);

    // The framework calls an array an object too; a projection is a JSON
    // object with named members.
    if (projection.getDynamicObject() == nullptr)
        refuse ("Invalid measured projection");

    return projection;
}
} // namespace vornith::skin
