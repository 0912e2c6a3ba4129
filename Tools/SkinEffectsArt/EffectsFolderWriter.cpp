/*
 * Writes the files of one effects folder and hands back, for each, a JSON reference with its path
 * and SHA-256. The caller puts that reference into the next file up, so contents are written
 * before what lists them. part() follows this order: background, knob frames, then the manifest.
 * Knob frames are remembered in writtenFrames, so parts that show the same control share its
 * files.
 */
#include "EffectsFolderWriter.h"

#include "PngWriter.h"
#include "SortedJson.h"
#include "State/Files/Sha256Hex.h"

namespace quarmelo::skinart::effects
{
namespace
{
void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // A folder that cannot be made shows up as the failed write below, which throws.
    file.getParentDirectory().createDirectory();
    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        throw std::runtime_error ("Cannot write " + file.getFullPathName().toStdString());
}

// `key` is "path" for pictures and "manifest" for JSON files.
juce::var reference (const juce::String& key, const juce::String& path, const juce::MemoryBlock& bytes)
{
    auto entry = jsonObject();
    setKey (entry, key, path);
    setKey (entry, "sha256", vornith::state::sha256Hex (bytes));
    return entry;
}

juce::var rectangle (juce::Rectangle<int> r)
{
    return juce::Array<juce::var> { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
}
} // namespace

EffectsFolderWriter::EffectsFolderWriter (const juce::File& effectsFolder) : folder (effectsFolder)
{
    folder.createDirectory();
}

juce::var EffectsFolderWriter::png (const juce::String& path, const RgbaPicture& picture, bool withAlpha)
{
    const auto bytes = quarmelo::test::PngParts::of (picture, withAlpha).bytes();
    writeBytes (folder.getChildFile (path), bytes);
    return reference ("path", path, bytes);
}

juce::var EffectsFolderWriter::json (const juce::String& path, const juce::var& value)
{
    const auto bytes = sortedJsonBytes (value);
    writeBytes (folder.getChildFile (path), bytes);
    return reference ("manifest", path, bytes);
}

// The first knob with a source id writes its frames, and later ones with that id get the stored
// list without a comparison. Two controls with different pictures therefore need different ids
// within a folder.
juce::var EffectsFolderWriter::knobFrames (const KnobArt& knob)
{
    const auto id = knob.control.sourceId;
    if (const auto found = writtenFrames.find (id); found != writtenFrames.end())
        return found->second;

    juce::Array<juce::var> frames;
    for (int state = 0; state < (int) knob.frames.size(); ++state)
    {
        const auto name = "frames/" + id + "/f" + juce::String (state).paddedLeft ('0', 3) + ".png";
        auto frame = png ("art/" + name, knob.frames[(size_t) state]);
        // The file lies under art/, and so does the manifest that lists it, so the stored path
        // drops that prefix.
        setKey (frame, "path", name);
        // Spreads the frames evenly from 0 to 1: with 101 frames, state 50 gets 0.5.
        setKey (frame, "value", (double) state / (double) (knob.frames.size() - 1));
        frames.add (frame);
    }
    return writtenFrames[id] = frames;
}

juce::var EffectsFolderWriter::part (const juce::String& name, const juce::String& id, const juce::String& scene,
                                     const RgbaPicture& background, const std::vector<const KnobArt*>& knobs,
                                     juce::Point<int> origin)
{
    auto backgroundFile = png ("art/" + name + ".png", background);
    setKey (backgroundFile, "path", name + ".png");

    juce::Array<juce::var> controls;
    for (const auto* knob : knobs)
    {
        auto control = jsonObject();
        setKey (control, "id", knob->control.sourceId);
        // Moves the bounds into the part's own pixels: (110, 60) with origin (10, 20) becomes
        // (100, 40).
        setKey (control, "bounds", rectangle (knob->bounds - origin));
        juce::Array<juce::var> parameters;
        for (const auto& parameter : knob->control.parameterIds)
            parameters.add (parameter);
        setKey (control, "parameterIds", parameters);
        setKey (control, "frames", knobFrames (*knob));
        controls.add (control);
    }

    auto manifest = jsonObject();
    setKey (manifest, "schema", "quarmelo-native-skin-package/v1");
    setKey (manifest, "id", id);
    setKey (manifest, "sourceSceneSha256", scene);
    setKey (manifest, "proofOnly", false);
    setKey (manifest, "canvas", juce::Array<juce::var> { background.width, background.height });
    setKey (manifest, "background", backgroundFile);
    setKey (manifest, "controls", controls);
    setKey (manifest, "displays", juce::Array<juce::var>());
    return json ("art/" + name + ".json", manifest);
}
} // namespace quarmelo::skinart::effects
