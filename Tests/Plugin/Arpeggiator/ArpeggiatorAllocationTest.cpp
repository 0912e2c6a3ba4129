// The block call runs on the audio thread: after prepare it must not allocate,
// whatever the player does, including switching, settings changes, the phrase
// engine taking over and an output overflow.

#include "ArpeggiatorRig.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace quarmelo::test::arp;

struct Block
{
    juce::MidiBuffer midi;
    int samples;
    unsigned int word;
    bool sync;
    bool phraseActive;
};

/** A few minutes of varied playing, built before any counting starts. */
std::vector<Block> script()
{
    std::vector<Block> blocks;
    std::uint64_t draw = 99;
    const auto next = [&draw] (std::uint64_t n) { return splitMix64 (draw++) % n; };
    Arpeggiator::Settings settings { true, false, 0, 2, 2 };

    for (int b = 0; b < 4000; ++b)
    {
        Block block;
        block.samples = 1 + (int) next (1024);

        for (int e = 0, events = (int) next (5); e < events; ++e)
        {
            const int time = (int) next ((std::uint64_t) block.samples);
            const int channel = 1 + (int) next (2);
            const int pitch = 40 + (int) next (40);
            switch (next (6))
            {
                case 0: case 1: block.midi.addEvent (juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) 99), time); break;
                case 2: case 3: block.midi.addEvent (juce::MidiMessage::noteOff (channel, pitch), time); break;
                case 4: block.midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, next (2) == 0 ? 0 : 127), time); break;
                default: block.midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, pitch), time); break;
            }
        }

        if (next (20) == 0)
            settings = { next (4) != 0, next (2) == 0, (int) next (5), (int) next (8), 1 + (int) next (4) };

        block.word = Arpeggiator::pack (settings);
        block.sync = next (50) != 0;
        block.phraseActive = next (100) == 0;

        if (b == 2000)   // one block floods the output
            for (int i = 0; i < 15000; ++i)
                block.midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, i % 128), i % block.samples);

        blocks.push_back (std::move (block));
    }

    return blocks;
}

TEST (ArpeggiatorAllocation, TheBlockCallNeverAllocatesAfterPrepare)
{
    auto blocks = script();

    auto arp = std::make_unique<Arpeggiator>();
    arp->prepare (44100.0);

    // The processor's combined buffer, reserved as in its preparation and
    // refilled every block.
    juce::MidiBuffer combined;
    combined.ensureSize ((size_t) Arpeggiator::outputReserveBytes);
    std::size_t allocations = 0;
    std::size_t notesPlayed = 0;

    for (auto& block : blocks)
    {
        combined.clear();
        if (block.midi.data.size() <= Arpeggiator::outputReserveBytes)
            combined.addEvents (block.midi, 0, -1, 0);
        else
            combined.swapWith (block.midi);   // the flood: handed over whole, as a phrase engine would
        arp->packedSettings.store (block.word);

        {
            quarmelo::test::ScopedAllocationCounter counter;
            arp->process (combined, block.samples, 131.0, block.phraseActive, block.sync, 5.5f);
            allocations += counter.allocations();
        }

        for (const auto event : combined)
            notesPlayed += event.getMessage().isNoteOn() ? 1u : 0u;
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (notesPlayed, 500u);   // the script really played
}
} // namespace
