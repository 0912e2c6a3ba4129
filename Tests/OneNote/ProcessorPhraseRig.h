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

/** One loop of a session's phrase as the processor plays it from a fresh key press at 120 BPM
    and 48 kHz, where a tick lasts samplesPerTick samples. */
struct PlayedLoop
{
    static constexpr int samplesPerTick = 25;

    std::vector<Played> midi;   // everything the processor sent, absolute positions
    std::int64_t samples = 0;   // the loop's length
    int root = 0;
    int lowPitch = 0, highPitch = 0;
    float peak = 0.0f;
};

/** Restores the session, then holds heldKey for one whole loop of its phrase. */
PlayedLoop playOneLoop (const StateText& state, int heldKey);

/** The stream a lone controller gives for the same session text and input: what the
    processor's phrase step must hand to the rest of the road. */
std::vector<Played> referenceStream (const StateText& state, const std::vector<Played>& in, std::int64_t totalSamples,
                                     int blockSize, double bpm = 120.0);

/** Events of one kind of message on channels 1..3 only. */
std::vector<Played> onPhraseChannels (const std::vector<Played>& events);
} // namespace onenote_test
