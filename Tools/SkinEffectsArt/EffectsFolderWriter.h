#pragma once

#include "PedalBoardArt.h"

#include "EffectsSkinWriter.h"

#include <juce_core/juce_core.h>

#include <map>

namespace quarmelo::skinart::effects
{
/** Writes the files of one skin's "effects" folder and returns the file
    references the descriptor needs ({"path" or "manifest", "sha256"}). */
class EffectsFolderWriter
{
public:
    explicit EffectsFolderWriter (const juce::File& effectsFolder);

    /** A PNG at `path`: RGB, or RGBA when `withAlpha`. */
    juce::var png (const juce::String& path, const RgbaPicture& picture, bool withAlpha = false);
    /** JSON (sorted keys) at `path`; {"manifest", "sha256"}. */
    juce::var json (const juce::String& path, const juce::var& value);

    /** A knob's 129 pictures below "art/frames/<id>/", listed as a skin
        manifest's frames relative to "art/". */
    juce::var knobFrames (const KnobArt& knob);

    /** A main-style skin manifest in "art/" with its background and knobs
        (bounds relative to the picture at `origin`); the part reference. */
    juce::var part (const juce::String& name, const juce::String& id, const juce::String& scene,
                    const RgbaPicture& background, const std::vector<const KnobArt*>& knobs,
                    juce::Point<int> origin = {});

    const juce::File folder;

private:
    std::map<juce::String, juce::var> writtenFrames;
};

using quarmelo::test::jsonObject;
using quarmelo::test::setKey;
} // namespace quarmelo::skinart::effects
