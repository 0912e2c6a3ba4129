// The arpeggiator on the processor's audio road, heard in the rendered audio:
// switching it on and off while keys and the pedal are held, and standing
// aside while the phrase engine plays. The editor changes the settings word
// between blocks exactly like this.

#include "../Processor/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace quarmelo::test
{
namespace
{
using vornith::midi::Arpeggiator;

struct Sound
{
    int start;
    int end;    // last sounding sample
};

/** Stretches of sound separated by at least 24 exactly silent samples. */
std::vector<Sound> soundsIn (const juce::AudioBuffer<float>& audio)
{
    std::vector<Sound> sounds;
    const auto* left = audio.getReadPointer (0);
    int i = 0;
    while (i < audio.getNumSamples())
    {
        while (i < audio.getNumSamples() && left[i] == 0.0f)
            ++i;
        if (i >= audio.getNumSamples())
            break;
        Sound sound { i, i };
        int zeros = 0;
        for (; i < audio.getNumSamples() && zeros < 24; ++i)
        {
            if (left[i] != 0.0f)
                sound.end = i, zeros = 0;
            else
                ++zeros;
        }
        sounds.push_back (sound);
    }
    return sounds;
}

/** A processor with one sine row, no effects and instant envelopes, so every
    note rings alone and falls back to true silence when it ends. */
struct ArpProcessor : ProcessorHarness
{
    ArpProcessor()
    {
        processor->prepareToPlay (48000.0, 512);
        switchEffectsOff();
        for (const auto& [id, value] : std::initializer_list<std::pair<std::string_view, float>> {
                 { "osc1.type", 7.0f }, { "osc2.level", 0.0f }, { "osc3.level", 0.0f }, { "amp.attack", 0.0f },
                 { "amp.decay", 0.0f }, { "amp.sustain", 1.0f }, { "amp.release", 0.0f },
                 { "filter.frequency", 20000.0f }, { "engine.drift", 0.0f } })
            set (id, value);
    }

    void arp (const Arpeggiator::Settings& settings)
    {
        processor->arpeggiatorSettingsWord().store (Arpeggiator::pack (settings));
    }

    /** Renders blocks of 512 samples from sample `from` up to `to`, feeding the
        events of `events` that fall into each block. */
    void play (const juce::MidiBuffer& events, int from, int to)
    {
        juce::MidiBuffer block;
        for (int start = from; start < to; start += 512)
        {
            block.clear();
            for (const auto e : events)
                if (e.samplePosition >= start && e.samplePosition < start + 512)
                    block.addEvent (e.data, e.numBytes, e.samplePosition - start);
            auto audio = renderBlock (block, 512);
            for (const auto e : processor->getEngine().getCombinedMidi())
                if (e.getMessage().isNoteOn())
                    noteOns.push_back ({ start + e.samplePosition, e.getMessage().getNoteNumber() });
            recorded.setSize (2, start + 512, true, true);
            for (int c = 0; c < 2; ++c)
                recorded.copyFrom (c, start, audio, c, 0, 512);
        }
    }

    juce::AudioBuffer<float> recorded { 2, 0 };
    /** The note-ons the voice schedulers received, {sample, pitch}. */
    std::vector<std::pair<int, int>> noteOns;
};

TEST (ProcessorArpeggiator, SwitchingOnAndOffMidPhraseHandsTheHeldKeysOverCleanly)
{
    ArpProcessor p;
    juce::MidiBuffer events;
    for (const int key : { 60, 64, 67 })
    {
        events.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 100);
        events.addEvent (juce::MidiMessage::noteOff (1, key), 40000);
    }

    p.arp ({ false, false, 0, 2, 1 });
    p.play (events, 0, 10240);
    p.arp ({ true, false, 0, 2, 1 });          // "UP", "1/16": 6000 samples a step at 120 BPM
    p.play (events, 10240, 30720);
    p.arp ({ false, false, 0, 2, 1 });         // while the step from 28240 sounds
    p.play (events, 30720, 48000);

    // The chord sounds until the switch; its keys are let go there and the
    // pattern's first step plays on the same sample, so the two join. Each
    // later step stands alone; switched off, the still-held chord sounds again
    // from the switch until the keys are released, and nothing after that.
    const auto sounds = soundsIn (p.recorded);
    ASSERT_EQ (sounds.size(), 4u);
    EXPECT_EQ (sounds[0].start, 100);
    EXPECT_NEAR (sounds[0].end, 10240 + 3000, 48);
    EXPECT_EQ (sounds[1].start, 16240);
    EXPECT_EQ (sounds[2].start, 22240);
    EXPECT_EQ (sounds[3].start, 28240);
    EXPECT_GE (sounds[3].end, 40000);
    EXPECT_LT (sounds[3].end, 40000 + 48);
}

TEST (ProcessorArpeggiator, NoNoteHangsAfterPlayingWithSwitchesLatchAndPedal)
{
    for (const bool endSwitchedOn : { false, true })
    {
        ArpProcessor p;
        std::mt19937 random (endSwitchedOn ? 7u : 11u);
        std::vector<bool> down (128, false);
        juce::MidiBuffer events;
        Arpeggiator::Settings settings { false, false, 0, 3, 2 };

        for (int block = 0; block < 400; ++block)
        {
            const int start = block * 512;
            events.clear();
            // Decided in time order, so the keys known to be down are the
            // keys really down when each message arrives.
            std::array<int, 3> positions {};
            for (auto& position : positions)
                position = start + (int) (random() % 512u);
            std::sort (positions.begin(), positions.end());
            for (const int at : positions)
            {
                const int key = 48 + (int) (random() % 24u);
                const auto choice = random() % 10u;
                if (choice < 4 && ! down[(size_t) key])
                    events.addEvent (juce::MidiMessage::noteOn (1 + (int) (random() % 2u), key, (juce::uint8) 90), at), down[(size_t) key] = true;
                else if (choice < 8 && down[(size_t) key])
                    events.addEvent (juce::MidiMessage::noteOff (1, key), at), events.addEvent (juce::MidiMessage::noteOff (2, key), at), down[(size_t) key] = false;
                else if (choice == 8)
                    events.addEvent (juce::MidiMessage::controllerEvent (1, 64, (int) (random() % 2u) * 127), at);
            }
            if (random() % 16u == 0)
                settings.enabled = ! settings.enabled;
            if (random() % 24u == 0)
                settings.latch = ! settings.latch;
            if (random() % 20u == 0)
                settings.mode = (int) (random() % 5u);
            p.arp (settings);
            p.play (events, start, start + 512);
        }

        // Everything let go: keys, pedal and latch.
        const int end = 400 * 512;
        events.clear();
        for (int key = 0; key < 128; ++key)
            if (down[(size_t) key])
                events.addEvent (juce::MidiMessage::noteOff (1, key), end + 10), events.addEvent (juce::MidiMessage::noteOff (2, key), end + 10);
        events.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), end + 20);
        settings.enabled = endSwitchedOn;
        settings.latch = false;
        p.arp (settings);
        p.play (events, end, end + 24576);

        const auto sounds = soundsIn (p.recorded);
        ASSERT_FALSE (sounds.empty());
        EXPECT_LT (sounds.back().end, end + 4096) << (endSwitchedOn ? "ending on" : "ending off");
    }
}

TEST (ProcessorArpeggiator, StandsAsideWhileThePhraseEnginePlays)
{
    // Two instances playing the same One Note session, one with the
    // arpeggiator on: the phrase engine has the stream, so they sound alike.
    ArpProcessor plain, arpeggiated;
    plain.processor->getOneNote().setEnabled (true);
    ASSERT_TRUE (arpeggiated.processor->restoreOneNoteState (plain.processor->getOneNoteStateText()));
    arpeggiated.processor->getOneNote().setEnabled (true);
    plain.arp ({ false, false, 0, 2, 1 });
    arpeggiated.arp ({ true, false, 0, 6, 3 });

    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 300);
    plain.play (events, 0, 96000);
    arpeggiated.play (events, 0, 96000);

    ASSERT_FALSE (soundsIn (plain.recorded).empty());
    int differing = 0;
    for (int i = 0; i < 96000; ++i)
        differing += plain.recorded.getSample (0, i) != arpeggiated.recorded.getSample (0, i) ? 1 : 0;
    EXPECT_EQ (differing, 0);

    // The phrase engine stops with key 60 still down and hands the key back
    // to the stream; from that block on the arpeggiator has it and plays its
    // pattern ("1/16T": 4000 samples a step, three octaves).
    arpeggiated.processor->getOneNote().setEnabled (false);
    arpeggiated.noteOns.clear();
    arpeggiated.play ({}, 96000, 96000 + 48000);
    ASSERT_GE (arpeggiated.noteOns.size(), 12u);
    for (std::size_t c = 0; c < 12; ++c)
    {
        EXPECT_EQ (arpeggiated.noteOns[c].first, 96000 + 4000 * (int) c);
        EXPECT_EQ (arpeggiated.noteOns[c].second, 60 + 12 * (int) (c % 3));
    }
}
} // namespace
} // namespace quarmelo::test
