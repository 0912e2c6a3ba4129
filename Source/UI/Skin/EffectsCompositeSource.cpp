// The composite source manifest of a version 3 effects skin: which rendered
// scenes, images, recipes and manifests every part was composed from.

#include "UI/Skin/EffectsCompositeSource.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/CanonicalPath.h"
#include "UI/Skin/EffectsSkinFiles.h"
#include "UI/Skin/SkinFileReads.h"
#include "UI/Skin/SkinRefusal.h"

#include <set>

namespace vornith::skin::native
{
namespace
{
// Only "scene" has a further meaning: namesItsSourceScene looks for that kind, while the others
// are merely admitted.
const juce::StringArray constituentKinds { "scene", "image", "recipe", "manifest" };

bool isLowerCaseDigest (const juce::var& value)
{
    return value.isString() && state::isSha256Hex (value.toString());
}

/** The manifest path must read the same on every system and name a plain
    path below the descriptor's folder. */
void checkPortableRelativePath (const juce::String& path)
{
    if (path.containsChar ('\\') || path.containsChar (':') || path.contains ("//"))
        refuse ("FX composite source path must be portable");

    juce::StringArray segments;
    segments.addTokens (path, "/", {});

    // A leading slash gives an empty first segment, so "/a" is refused as an absolute path, and
    // "a/" fails on its empty last one.
    for (const auto& segment : segments)
        if (segment.isEmpty() || segment == "." || segment == "..")
            refuse ("FX composite source path contains traversal");
}

/** A link may not lead the manifest out of the effects folder. */
void checkStaysInsideThroughLinks (const juce::File& file, const juce::File& folder)
{
    // The folder is resolved as well as the file: if the folder itself is reached through a link,
    // the resolved file would not lie below its unresolved path.
    const auto root = canonicalPath (folder);

    if (! root)
        refuse ("FX composite source root cannot be resolved");

    const auto target = canonicalPath (file);

    if (! target)
        refuse ("FX composite source file cannot be resolved");

    if (! canonicallyInside (*target, *root))
        refuse ("FX composite source link escapes root");
}

juce::var readManifest (const juce::File& file, const juce::String& expectedSha256)
{
    if (! file.existsAsFile() || file.getSize() < 1 || file.getSize() > EffectsCompositeSource::largestManifestBytes)
        refuse ("Missing or oversized FX composite source manifest");

    const auto bytes = readWholeSkinFile (file, 1, EffectsCompositeSource::largestManifestBytes);

    if (! bytes)
        refuse ("FX composite source read failed");

    // The digest is taken from the same buffer that is parsed below, so the JSON is exactly the
    // content the digest covers. The comparison is case-sensitive.
    if (kembrot::ui::runtime::artworkSha256 (*bytes) != expectedSha256)
        refuse ("FX composite source manifest hash mismatch");

    return parseSkinJson (*bytes);
}

// Null for a value that is not an array, for an empty array and for one longer than `most`;
// exactly `most` entries pass. The pointer leads into the var's own storage, so the manifest has
// to outlive it.
const juce::Array<juce::var>* boundedArray (const juce::var& value, int most)
{
    const auto* array = value.getArray();
    return array != nullptr && ! array->isEmpty() && array->size() <= most ? array : nullptr;
}

/** Constituent id to its kind and digest. */
using Constituents = std::map<juce::String, std::pair<juce::String, juce::String>>;

Constituents readConstituents (const juce::var& manifest)
{
    const auto* list = boundedArray (manifest["constituents"], EffectsCompositeSource::mostConstituents);

    if (list == nullptr)
        refuse ("FX composite constituents missing or oversized");

    Constituents constituents;

    for (const auto& constituent : *list)
    {
        // A key that is absent reads as a void var, which fails the type tests below, so no
        // separate presence test is needed.
        const auto& id = constituent["id"];
        const auto& kind = constituent["kind"];

        if (! isCompositeId (id) || ! kind.isString() || ! constituentKinds.contains (kind.toString())
            || ! isLowerCaseDigest (constituent["sha256"]))
            refuse ("Invalid FX composite constituent");

        // emplace leaves an existing entry alone and reports false, so a repeated id is refused
        // even when its kind and digest are the same.
        if (! constituents.emplace (id.toString(), std::pair (kind.toString(), constituent["sha256"].toString())).second)
            refuse ("Duplicate FX composite constituent");
    }

    return constituents;
}

/** Checks one part's constituents; true when one of them is the scene the
    part says it was rendered from. */
bool namesItsSourceScene (const juce::var& part, const Constituents& constituents, const juce::String& sceneSha256)
{
    const auto* ids = boundedArray (part["constituentIds"], EffectsCompositeSource::mostConstituents);

    if (ids == nullptr)
        refuse ("FX composite part constituents missing");

    std::set<juce::String> seen;
    bool namesScene = false;

    for (const auto& id : *ids)
    {
        // An id of the wrong form is treated like one that is not in the manifest, so both end in
        // the same refusal.
        const auto known = isCompositeId (id) ? constituents.find (id.toString()) : constituents.end();

        if (known == constituents.end() || ! seen.insert (id.toString()).second)
            refuse ("Unknown or duplicate FX part constituent");

        // The loop goes on after a match so that the remaining ids are still checked. Kind and
        // digest must match in the same constituent: an image with the scene's digest does not
        // count.
        namesScene = namesScene || (known->second.first == "scene" && known->second.second == sceneSha256);
    }

    return namesScene;
}

// Each part is kept only once its own constituent list has been found to include the scene it
// claims, so every entry of the returned map is backed by a listed constituent.
std::map<juce::String, juce::String> readParts (const juce::var& manifest, const Constituents& constituents)
{
    const auto* list = boundedArray (manifest["parts"], EffectsCompositeSource::mostParts);

    if (list == nullptr)
        refuse ("FX composite parts missing or oversized");

    std::map<juce::String, juce::String> sceneByPart;

    for (const auto& part : *list)
    {
        const auto& id = part["id"];
        const auto& scene = part["sourceSceneSha256"];

        if (! isCompositeId (id) || ! isLowerCaseDigest (scene))
            refuse ("Invalid FX composite part");

        if (! namesItsSourceScene (part, constituents, scene.toString()))
            refuse ("FX composite part does not name its actual source scene");

        if (! sceneByPart.emplace (id.toString(), scene.toString()).second)
            refuse ("Duplicate FX composite part");
    }

    return sceneByPart;
}
} // namespace

bool isCompositeId (const juce::var& value)
{
    if (! value.isString())
        return false;

    const auto text = value.toString();
    // containsOnly is true for empty text, which is why emptiness is tested separately.
    // "pedal-1.a" passes, while "pedal 1" fails on its space.
    return text.isNotEmpty() && text.length() <= EffectsCompositeSource::longestId
           && text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.");
}

EffectsCompositeSource EffectsCompositeSource::read (const juce::var& reference, const juce::File& descriptorFolder)
{
    const auto& manifestPath = reference["manifest"];

    // Indexing a var that is not an object yields a void var, so reading manifestPath before the
    // isObject test does no harm.
    if (! reference.isObject() || ! manifestPath.isString() || ! isLowerCaseDigest (reference["sha256"]))
        refuse ("Invalid FX composite source reference");

    // The path's text is checked before it is used to touch the disk. Existence comes before the
    // link check, so an absent file is reported as missing and not as one that cannot be resolved.
    checkPortableRelativePath (manifestPath.toString());
    const auto file = effects::child (descriptorFolder, manifestPath.toString());

    if (! file.existsAsFile() || file.getSize() < 1 || file.getSize() > largestManifestBytes)
        refuse ("Missing or oversized FX composite source manifest");

    checkStaysInsideThroughLinks (file, descriptorFolder);

    EffectsCompositeSource source;
    source.sha256 = reference["sha256"].toString();
    // The digest is compared inside readManifest, before any field of the manifest is looked at.
    const auto manifest = readManifest (file, source.sha256);

    if (manifest["schema"].toString() != "quarmelo-native-effects-composite-source/v1" || ! manifest["schema"].isString())
        refuse ("Unsupported FX composite source schema");

    // The constituents must be read first because the parts refer to them by id. They are dropped
    // on return; only the scene of each part is kept.
    const auto constituents = readConstituents (manifest);
    source.sceneByPart = readParts (manifest, constituents);
    return source;
}
} // namespace vornith::skin::native
