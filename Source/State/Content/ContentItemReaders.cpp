/*
 * Checks single skins, audio files and presets and turns each into an Item with its digest and
 * size. inspectSkin appends to the plan itself, whereas inspectAudio completes an item that its
 * caller has begun and inspectPreset returns a new one, so appending those is left to the callers.
 * Audio and presets are read into memory once, and checking and hashing use that same block.
 */
#include "State/Content/ContentReview.h"

#include "Build/ProductVersion.h"
#include "State/Content/ContentLibrary.h"
#include "State/Files/ContentCopy.h"
#include "State/Files/ProgressScope.h"
#include "State/Presets/PresetManager.h"
#include "State/Samples/OneShotAudioImport.h"
#include "State/Samples/OneShotState.h"

#include <algorithm>

namespace vornith::state::content
{
namespace
{
// This is 76 MiB, which also keeps the byte count within int for the conversion in inspectPreset.
constexpr juce::int64 maximumPresetBytes = 79691776;
constexpr int wavetableFrameSize = 2048;

juce::String versionText (const std::array<int, 3>& version)
{
    return juce::String (version[0]) + "." + juce::String (version[1]) + "." + juce::String (version[2]);
}

bool isInteger (const juce::var& value)
{
    return value.isInt() || value.isInt64();
}

void requireWavetableMetadata (const juce::var& entry, const dsp::oneshot::Sample& sample)
{
    // Whole frames only: 8192 samples make 4 frames, which frameCount must state exactly. A string
    // or floating-point number is refused by isInteger even when its value is right.
    const auto frames = static_cast<juce::int64> (sample.audio->left.size()) / wavetableFrameSize;
    const auto& frameSize = entry["frameSize"];
    const auto& frameCount = entry["frameCount"];

    if (! isInteger (frameSize) || static_cast<juce::int64> (frameSize) != wavetableFrameSize
        || ! isInteger (frameCount) || static_cast<juce::int64> (frameCount) != frames
        || ! entry["normalization"].isString() || entry["normalization"].toString() != "peak-0.98")
        reject ("Wavetable metadata must specify 2048-sample frames, exact frameCount and normalization peak-0.98.");
}

} // namespace

void inspectSkin (ReviewContext& context, const juce::File& folder, const juce::String& expectedId)
{
    auto& plan = context.plan;
    const auto skin = runSkinCheck (context.cancel, [&] { return context.skins->read (folder); });

    // Version arrays compare from the first number on, so 1.10.0 counts as newer than 1.9.5.
    if (skin.minimumProductVersion > build::productVersion)
        reject ("Skin '" + skin.name + "' needs QUARMELO " + versionText (skin.minimumProductVersion)
                + " or newer. This is " + versionText (build::productVersion)
                + ". Update QUARMELO, then install the skin again.");

    ProgressScope::setPhase ("Checking artwork", 0);
    // Evaluated before this skin is appended, so it sees just the skins accepted earlier.
    const bool firstSkin = std::none_of (plan.items.begin(), plan.items.end(),
                                         [] (const Item& item) { return item.kind == skinKind; });

    if (firstSkin)
    {
        plan.previewSkin = runSkinCheck (context.cancel, [&]
        {
            return context.skins->validateKeepingArtwork (skin, context.cancel);
        });
        plan.previewSkinId = skin.id;
    }
    else
    {
        // Two skins: neither is the one to show straight away.
        plan.previewSkin.reset();
        plan.previewSkinId.clear();
        runSkinCheck (context.cancel, [&] { context.skins->validate (skin, context.cancel); });
    }

    if (expectedId.isNotEmpty() && expectedId != skin.id)
        reject ("The skin ID does not match its native package descriptor.");

    Item item;
    item.kind = skinKind;
    item.id = skin.id;
    item.name = skin.name;
    item.sha256 = skin.descriptorSha256;
    item.file = folder;
    item.version = skin.version;

    for (const auto& resource : skin.files)
        item.bytes += resource.bytes;

    // Appended last, so a skin that fails a check above does not enter the plan.
    plan.items.push_back (std::move (item));
}

void inspectAudio (Item& item, unsigned int kind, const juce::var& entry)
{
    // Exactly one audio bit must be set; a mask of both, 4 | 8 = 12, is refused as ambiguous.
    if (kind != oneShotKind && kind != wavetableKind)
        reject (juce::String (ContentLibrary::audioKindRequiredPrefix)
                + "Choose whether unlabelled audio is a One-shot or Wavetable. Use library.json for mixed audio types.");

    item.kind = static_cast<int> (kind);

    // Read once: the digest recorded is of the very bytes that were decoded.
    const auto size = item.file.getSize();
    // The size is tested first so that a file above the importer's limit is not loaded; it and an
    // empty file go on as an empty block.
    const auto bytes = size >= 1 && size <= OneShotAudioImport::maxFileBytes ? readWholeFile (item.file, size)
                                                                             : juce::MemoryBlock();
    juce::String error;
    // A negative root note means that none was given, and 60 stands in for this call only;
    // item.rootNote keeps its value.
    const auto sample = OneShotAudioImport::inspectBytes (bytes, item.file.getFileName(),
                                                          item.rootNote < 0 ? 60 : item.rootNote, error);

    if (sample == nullptr)
        reject (item.name + ": " + error);

    if (kind == wavetableKind)
    {
        if (entry.isObject())
            requireWavetableMetadata (entry, *sample);

        // The wavetable is built here to prove that it can be; the asset is dropped at the end of
        // this block and the item takes nothing from it.
        auto asset = makeAsset (sample, item.name);

        if (asset.sample == nullptr || ! OneShotState::prepareWavetable (asset, error))
            reject (item.name + ": " + (error.isNotEmpty() ? error : juce::String ("The wavetable could not be built.")));
    }

    item.bytes = static_cast<juce::int64> (bytes.getSize());
    item.sha256 = digestBytes (bytes.getData(), bytes.getSize());

    // An ID set by the caller is kept. Otherwise the digest names the item, and the prefix keeps
    // the same bytes used as a one-shot and as a wavetable apart.
    if (item.id.isEmpty())
        item.id = (kind == oneShotKind ? "sample-" : "table-") + item.sha256;
}
} // namespace vornith::state::content

namespace vornith::state
{
ContentLibrary::Item ContentLibrary::inspectPreset (const juce::File& file, const juce::String& bank)
{
    const auto size = file.getSize();

    if (! file.existsAsFile() || size < 1 || size > content::maximumPresetBytes)
        content::reject ("A preset exceeds its portable size limit.");

    // One read: the item's digest is of the very text that was checked.
    const auto bytes = content::readWholeFile (file, size);
    const auto sha256 = content::digestBytes (bytes.getData(), bytes.getSize());
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    PresetManager::Parsed parsed;
    juce::String error;

    if (! PresetManager::parsePresetText (text, parsed, error, sha256))
        content::reject (file.getFileName() + ": " + error);

    Item item;
    item.kind = content::presetKind;
    item.file = file;
    item.sha256 = sha256;
    item.id = "preset-" + sha256;
    item.name = parsed.name;
    item.category = parsed.category;
    item.author = parsed.author;
    item.comment = parsed.comment;
    // A bank name inside the preset wins; the argument fills in just when the preset has none.
    item.bank = parsed.bank.isNotEmpty() ? parsed.bank : bank;
    item.bytes = static_cast<juce::int64> (bytes.getSize());
    return item;
}
} // namespace vornith::state
