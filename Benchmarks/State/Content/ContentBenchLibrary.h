#pragma once

// A scratch library of about 100 MiB for the content benchmarks: 200
// presets, 40 one-shot WAVs and ten 64-frame wavetables, with its manifest.

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

namespace quarmelo::bench
{
juce::String presetText (int n);
juce::MemoryBlock wav (int frames, int seed);
juce::String sha256Of (const juce::MemoryBlock& bytes);
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties);

/** A scratch user folder and the sources beside it, removed at the end;
    the library's locations point into it. */
struct Scratch
{
    Scratch();
    ~Scratch();

    juce::File user() const { return root.getChildFile ("Presets/User"); }
    void write (const juce::File& file, const juce::MemoryBlock& bytes) const;

    juce::File root;
};

/** Writes the 100 MiB library below the scratch folder; returns it. */
juce::File writeLibrary (const Scratch& scratch);
} // namespace quarmelo::bench
