#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::fuzz
{
/** The files of the small content package the fuzz targets and their seeds
    share: a preset, a one-shot and a two-frame wavetable, byte for byte the
    same on every run. */
struct ContentFuzzPackage
{
    static juce::String presetText (const juce::String& name);
    static juce::MemoryBlock wav (int frames, int seed);

    /** Writes "Air.quarmelopreset", "Kick.wav" and "Glass.wav" into the folder. */
    static void writeFiles (const juce::File& folder);

    /** A "library.json" that lists exactly those files. */
    static juce::String manifest();
};

/** Reviews the source as the import dialog does, on a scratch user folder
    of this process, and traps when a refusal comes without a sentence or the
    review leaves its staging folder behind. */
void reviewAndCheck (const juce::File& source, const juce::File& userFolder, unsigned int audioKind);
} // namespace quarmelo::fuzz
