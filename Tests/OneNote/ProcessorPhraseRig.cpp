/*
 * Runs a complete processor over a list of MIDI events and collects both its audio and the MIDI
 * its engine combined, block by block. playOneLoop uses the rig to render one pass of a phrase,
 * while referenceStream sends events through a controller alone, giving a stream to compare with.
 */
#include "ProcessorPhraseRig.h"

#include <algorithm>

namespace onenote_test
{
ProcessorPhraseRig::ProcessorPhraseRig (int maximumBlock, double rate)
{
    processor->prepareToPlay (rate, maximumBlock);
}

ProcessorRender ProcessorPhraseRig::render (const std::vector<Played>& in, std::int64_t totalSamples, int blockSize,
                                            const std::function<void (std::int64_t)>& afterBlock)
{
    ProcessorRender result;
    result.audio.setSize (2, (int) totalSamples);
    result.audio.clear();

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // next only moves forward across blocks, so the input must be sorted by sample; an early event
    // placed behind a later one would be delivered late.
    size_t next = 0;
    for (std::int64_t start = 0; start < totalSamples; start += blockSize)
    {
        const int n = (int) std::min<std::int64_t> (blockSize, totalSamples - start);
        // The last block may be shorter. The final true lets the buffer shrink and grow without
        // reallocating.
        block.setSize (2, n, false, false, true);
        midi.clear();
        while (next < in.size() && in[next].sample < start + n)
        {
            // Positions in the input count from the start of this render, while the processor
            // expects them relative to the block.
            midi.addEvent (in[next].bytes.data(), (int) in[next].bytes.size(), (int) (in[next].sample - start));
            ++next;
        }

        processor->processBlock (block, midi);

        // Read straight after processBlock, and shifted by start to place events in the whole
        // render.
        for (const auto metadata : processor->getEngine().getCombinedMidi())
            result.midi.push_back ({ start + metadata.samplePosition,
                                     std::vector<std::uint8_t> (metadata.data, metadata.data + metadata.numBytes) });
        for (int c = 0; c < 2; ++c)
            result.audio.copyFrom (c, (int) start, block, c, 0, n);
        if (afterBlock)
            afterBlock (start);
    }
    rendered += totalSamples;
    return result;
}

PlayedLoop playOneLoop (const StateText& state, int heldKey)
{
    ProcessorPhraseRig rig;
    if (! rig.restore (state))
        return {};
    // One block first, so the phrase is known and one whole loop can be rendered.
    rig.render ({}, 64, 64);
    // This is a reference to the controller's phrase, so loopTicks can be read only once the block
    // above has run.
    const auto& phrase = rig->getOneNote().current;

    PlayedLoop loop;
    loop.samples = (std::int64_t) phrase.loopTicks * PlayedLoop::samplesPerTick;
    auto out = rig.render ({ noteOn (0, 1, heldKey) }, loop.samples, 4096);
    loop.midi = std::move (out.midi);
    loop.root = rig->getOneNote().playedRoot();
    loop.lowPitch = phrase.lowPitch;
    loop.highPitch = phrase.highPitch;
    loop.peak = out.audio.getMagnitude (0, 0, out.audio.getNumSamples());
    return loop;
}

std::vector<Played> referenceStream (const StateText& state, const std::vector<Played>& in, std::int64_t totalSamples,
                                     int blockSize, double bpm)
{
    auto controller = makeController (7);
    controller->collectBends = true;
    controller->prepare (48000.0);
    // A state that cannot be restored yields an empty stream, as playOneLoop yields an empty loop.
    if (! controller->restoreState (state.text()))
        return {};
    return renderStream (*controller, in, totalSamples, blockSize, bpm);
}

std::vector<Played> onPhraseChannels (const std::vector<Played>& events)
{
    std::vector<Played> result;
    std::copy_if (events.begin(), events.end(), std::back_inserter (result), [] (const Played& e)
    {
        // 0x80 to 0xEF are the messages that carry a channel; from 0xF0 on, the low four bits
        // select a system message instead.
        return e.status() >= 0x80 && e.status() < 0xF0 && e.channel() >= 1 && e.channel() <= 3;
    });
    return result;
}
} // namespace onenote_test
