#pragma once

#include "ControllerRig.h"

#include "Plugin/PluginProcessor.h"

#include <functional>
#include <memory>
#include <vector>

namespace onenote_test
{
/** What a processor played: the block's MIDI after the phrase step (absolute positions)
    and the audio it rendered. */
struct ProcessorRender
{
    std::vector<Played> midi;
    juce::AudioBuffer<float> audio;
};

/** A processor on the heap (it is large), prepared, with One Note sessions restored as the
    host state would restore them, played block by block. */
struct ProcessorPhraseRig
{
    explicit ProcessorPhraseRig (int maximumBlock = 4096, double rate = 48000.0);

    VornithAudioProcessor& operator*() noexcept { return *processor; }
    VornithAudioProcessor* operator->() noexcept { return processor.get(); }

    bool restore (const StateText& state) { return processor->restoreOneNoteState (state.text()); }

    /** Renders totalSamples in blocks of blockSize; `in` holds events at absolute positions.
        `afterBlock`, when given, runs after every block with the block's start. */
    ProcessorRender render (const std::vector<Played>& in, std::int64_t totalSamples, int blockSize,
                            const std::function<void (std::int64_t)>& afterBlock = {});

    std::unique_ptr<VornithAudioProcessor> processor = std::make_unique<VornithAudioProcessor>();
    std::int64_t rendered = 0;
};

/** The stream a lone controller gives for the same session text and input: what the
    processor's phrase step must hand to the rest of the road. */
std::vector<Played> referenceStream (const StateText& state, const std::vector<Played>& in, std::int64_t totalSamples,
                                     int blockSize, double bpm = 120.0);

/** Events of one kind of message on channels 1..3 only. */
std::vector<Played> onPhraseChannels (const std::vector<Played>& events);
} // namespace onenote_test
