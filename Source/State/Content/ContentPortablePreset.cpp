/*
 * Turns a reviewed preset file into self-contained preset text that carries its sounds with it.
 * ContentLibrary::portablePreset proves the file against its reviewed digest, parses it both as an
 * XML tree and as preset data, and edits the tree. Where the preset names dependencies,
 * embedDependencies finds each one by identity, decodes its audio and writes the resulting lanes
 * back as attributes. The finished text is parsed once more before it is returned. Failures leave
 * through reject, so the caller never receives half-edited text.
 */
#include "State/Content/ContentReview.h"

#include "State/Content/ContentLibrary.h"
#include "State/Files/ContentCopy.h"
#include "State/Files/Sha256Hex.h"
#include "Text/OutsideXml.h"
#include "State/MacroNameCodec.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/Presets/PresetManager.h"
#include "State/Samples/OneShotAudioImport.h"
#include "State/Samples/OneShotState.h"
#include "State/StateIdentifiers.h"

#include <set>

namespace vornith::state::content
{
namespace
{
// Tested before the file is read, so it bounds the memory used. It also keeps the byte count
// within an int, which portablePreset casts to when it decodes the text.
constexpr juce::int64 maximumPresetBytes = 79691776;
constexpr int maximumPresetXmlNesting = 64;

int dependencyKind (const juce::String& text)
{
    if (text == "presets")
        return presetKind;

    if (text == "skins")
        return skinKind;

    if (text == "oneShots")
        return oneShotKind;

    // 0 stands for an unknown name; dependencyItem refuses it because it is neither sound kind.
    return text == "wavetables" ? wavetableKind : 0;
}

bool validLane (const juce::var& lane)
{
    // The type is tested as well as the range, so a lane given as the text "1" or as 1.0 is
    // refused instead of being converted.
    return (lane.isInt() || lane.isInt64()) && static_cast<juce::int64> (lane) >= 0
        && static_cast<juce::int64> (lane) <= 2;
}

/** Sample sets of a preset's lanes, as the portable text will carry them. */
struct LaneSets
{
    std::array<OneShotAsset, OneShotBundle::laneCount> oneShots;
    std::array<std::vector<OneShotAsset>, OneShotBundle::laneCount> oneShotExtras;
    std::array<OneShotAsset, OneShotBundle::laneCount> wavetables;

    // Starting from the sounds the preset already embeds means a lane without a dependency keeps
    // what it had when both sets are encoded again.
    explicit LaneSets (const PresetManager::Parsed& parsed)
    {
        if (parsed.oneShots != nullptr)
        {
            oneShots = parsed.oneShots->assets;
            oneShotExtras = parsed.oneShots->roundRobin;
        }

        if (parsed.customWavetables != nullptr)
            wavetables = parsed.customWavetables->assets;
    }
};

/** The resolved item's audio as an asset, decoded from the bytes whose
    digest was just proven. */
OneShotAsset dependencyAsset (const Item& item)
{
    const auto size = item.file.getSize();
    // A size outside the limits skips the read and leaves an empty block to the digest check.
    const auto bytes = size >= 1 && size <= OneShotAudioImport::maxFileBytes ? readWholeFile (item.file, size)
                                                                             : juce::MemoryBlock();

    if (digestBytes (bytes.getData(), bytes.getSize()) != item.sha256)
        reject ("Required sound asset changed: " + item.name);

    juce::String error;
    auto sample = OneShotAudioImport::inspectBytes (bytes, item.file.getFileName(),
                                                    item.rootNote >= 0 ? item.rootNote : 60, error);

    if (sample == nullptr)
        reject (error);

    // A root note of 0 or more overrides the one in the decoded sample. It is set on a copy, which
    // then takes the place of the decoded sample. A negative note means none was given, and 60 was
    // passed to the decoder instead.
    if (item.rootNote >= 0)
    {
        auto rooted = std::make_shared<dsp::oneshot::Sample> (*sample);
        rooted->rootNote = item.rootNote;
        sample = std::move (rooted);
    }

    auto asset = makeAsset (std::move (sample), item.name);

    if (asset.sample == nullptr)
        reject ("The One-Shot audio could not be prepared.");

    asset.factoryId = key (item);

    if (item.kind == wavetableKind && ! OneShotState::prepareWavetable (asset, error))
        reject (error);

    return asset;
}

// The caller must have checked that dependencies is an array, because it is dereferenced here
// without a test.
void embedDependencies (juce::XmlElement& root, const PresetManager::Parsed& parsed, const juce::var& dependencies,
                        const std::vector<Item>& available)
{
    LaneSets lanes (parsed);
    // Keyed by kind and lane together: a one-shot and a wavetable may both bind lane 1, but two
    // one-shots on lane 1 are refused.
    std::set<std::pair<int, int>> boundLanes;

    for (const auto& dependency : *dependencies.getArray())
    {
        const auto& item = dependencyItem (dependency, available);
        // This cast and the array indexing below rely on dependencyItem having already refused any
        // lane outside 0 to 2.
        const auto lane = static_cast<int> (dependency["lane"]);

        if (! boundLanes.insert ({ item.kind, lane }).second)
            reject ("Two assets bind the same preset lane.");

        auto asset = dependencyAsset (item);

        if (item.kind == wavetableKind)
        {
            lanes.wavetables[static_cast<size_t> (lane)] = std::move (asset);
        }
        else
        {
            lanes.oneShots[static_cast<size_t> (lane)] = std::move (asset);
            // The extra samples belonged to the sound just replaced, so they must not stay beside
            // the new one.
            lanes.oneShotExtras[static_cast<size_t> (lane)].clear();
        }
    }

    const auto oneShots = OneShotState::fromSamples (lanes.oneShots, lanes.oneShotExtras);
    const auto wavetables = OneShotState::fromSamples (lanes.wavetables, {});

    if (oneShots == nullptr || wavetables == nullptr)
        reject ("A portable sound dependency could not be encoded.");

    root.setAttribute ("oneShotsV1", OneShotState::encode (oneShots));
    root.setAttribute ("customWavetablesV1", OneShotState::encode (wavetables));

    if (root.getIntAttribute (schemaVersionProperty, 0) != currentSchemaVersion)
        reject ("External dependencies require a current-schema preset export.");
}
} // namespace

Item dependencyItem (const juce::var& dependency, const std::vector<Item>& available)
{
    const auto kind = dependencyKind (dependency["kind"].toString());
    const auto id = dependency["id"].toString();
    const auto sha256 = dependency["sha256"].toString();

    // toString turns a number into text too, so the types are tested separately; a numeric id 12
    // would otherwise pass as "12".
    if ((kind != oneShotKind && kind != wavetableKind) || ! dependency["id"].isString() || ! validIdentity (id)
        || ! dependency["sha256"].isString() || ! isSha256Hex (sha256) || ! validLane (dependency["lane"]))
        reject (juce::CharPointer_UTF8 ("Invalid preset sound dependency. Use a sample/table ID, SHA-256 and lane 0\xe2\x80\x93" "2."));

    // Kind, ID and digest must all agree, so a sound with the right ID but other bytes counts as
    // missing.
    for (const auto& item : available)
        if (item.kind == kind && item.id == id && item.sha256 == sha256)
            return item;

    reject ("Missing sound asset '" + id
            + "'. Include its exact hash-matching sample/table or install the required library first.");
}
} // namespace vornith::state::content

namespace vornith::state
{
juce::String ContentLibrary::portablePreset (const Item& preset, const std::vector<Item>& available)
{
    const auto size = preset.file.getSize();

    if (preset.kind != content::presetKind || ! preset.file.existsAsFile() || size < 1
        || size > content::maximumPresetBytes)
        content::reject ("A reviewed preset changed before installation.");

    // Read once; everything below works on the bytes whose digest matched.
    const auto bytes = content::readWholeFile (preset.file, size);

    if (content::digestBytes (bytes.getData(), bytes.getSize()) != preset.sha256)
        content::reject ("A reviewed preset changed before installation.");

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    const auto root = text::parseOutsideXml (text, content::maximumPresetXmlNesting);

    if (root == nullptr)
        content::reject ("Unreadable preset.");

    // A bank named in the preset itself wins; the item's bank only fills a gap.
    if (root->getStringAttribute (presetBankProperty).isEmpty() && preset.bank.isNotEmpty())
        root->setAttribute (presetBankProperty, preset.bank);

    PresetManager::Parsed parsed;
    juce::String error;

    if (! PresetManager::parsePresetText (text, parsed, error, preset.sha256))
        content::reject (error);

    PresetManager::writeRecoveredMacroNames (*root, parsed);

    if (root->getIntAttribute (schemaVersionProperty, 0) == currentSchemaVersion)
        root->setAttribute (macroNamesProperty, encodeMacroNames (parsed.macroNames));

    if (const auto* dependencies = preset.dependencies.getArray(); dependencies != nullptr && ! dependencies->isEmpty())
        content::embedDependencies (*root, parsed, preset.dependencies, available);

    // Parsing the text exactly as it will be stored catches an edit the preset parser would refuse
    // while the installation can still be stopped.
    auto portable = presetText (*root);
    PresetManager::Parsed check;

    if (! PresetManager::parsePresetText (portable, check, error))
        content::reject (error);

    return portable;
}

std::function<juce::int64 (const juce::File&)>& ContentLibrary::freeSpaceProbe()
{
    return content::freeSpaceProbe();
}
} // namespace vornith::state
