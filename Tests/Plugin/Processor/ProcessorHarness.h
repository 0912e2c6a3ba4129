#pragma once

#include "Plugin/PluginProcessor.h"

#include <memory>
#include <string_view>

namespace quarmelo::test
{
/** A processor on the heap (its schedulers are megabytes) with a few helpers
    to set parameters and play MIDI through it block by block. */
struct ProcessorHarness
{
    std::unique_ptr<VornithAudioProcessor> processor = std::make_unique<VornithAudioProcessor>();

    VornithAudioProcessor& operator*() noexcept { return *processor; }
    VornithAudioProcessor* operator->() noexcept { return processor.get(); }

    /** Writes a parameter's plain value where the audio thread reads it. */
    void set (std::string_view id, float plainValue);

    /** Renders `total` samples in blocks of `block`, feeding each block the
        events of `events` (positions from the start of the render). */
    juce::AudioBuffer<float> render (const juce::MidiBuffer& events, int total, int block);

    /** Renders one block with the given MIDI (positions within the block). */
    juce::AudioBuffer<float> renderBlock (juce::MidiBuffer& midi, int samples);

    /** A dry voice path: every effect off, so the output is the voices alone. */
    void switchEffectsOff();
};

juce::MidiBuffer chord (std::initializer_list<int> notes, int onAt, int offAt, int channel = 1);
int firstNonZeroSample (const juce::AudioBuffer<float>& audio, int channel = 0);
int lastNonZeroSample (const juce::AudioBuffer<float>& audio, int channel = 0);
} // namespace quarmelo::test
