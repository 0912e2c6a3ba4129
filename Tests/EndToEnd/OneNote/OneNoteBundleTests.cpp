/*
 * Plays One Note sessions through the VST3 bundle and through a processor built into the test, and
 * requires both renders to match sample for sample. A test makes a session text with phrase, opens
 * it in a fresh bundle instance with openWithOneNote, renders a MIDI list there and passes the
 * same text, MIDI, length and block size to renderInProcess. Further checks on level and on
 * differing renders make sure that two silent or unchanging outputs cannot pass as a match.
 */
#include "BundleFixture.h"

#include "OneNoteSessions.h"
#include "Plugin/PluginProcessor.h"
#include "WavFiles.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
constexpr double rate = 48000.0;

juce::MidiBuffer events (std::initializer_list<std::pair<int, juce::MidiMessage>> list)
{
    juce::MidiBuffer buffer;
    for (const auto& [sample, message] : list)
        buffer.addEvent (message, sample);
    return buffer;
}

juce::MidiMessage on (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

/** The instrument built into this test program, given the same session the same way the
    state code hands it over, and played block by block. */
juce::AudioBuffer<float> renderInProcess (const juce::String& sessionText, const juce::MidiBuffer& midi, int total, int block)
{
    auto processor = std::make_unique<VornithAudioProcessor>();
    processor->prepareToPlay (rate, block);
    // A non-fatal check, because GoogleTest's ASSERT macros return without a value and cannot be
    // used in a function that returns a buffer.
    EXPECT_TRUE (processor->restoreOneNoteState (sessionText));

    juce::AudioBuffer<float> output (2, total), scratch (2, block);
    juce::MidiBuffer blockEvents;
    for (int start = 0; start < total; start += block)
    {
        // The last block is cut to what is left: 1000 samples in blocks of 512 are played as 512
        // and 488.
        const int length = std::min (block, total - start);
        blockEvents.clear();
        // Event positions count from the start of the render, while processBlock expects them
        // relative to its block. With 512-sample blocks, an event at 600 lands in the second block
        // at 88.
        for (const auto metadata : midi)
            if (metadata.samplePosition >= start && metadata.samplePosition < start + length)
                blockEvents.addEvent (metadata.getMessage(), metadata.samplePosition - start);
        // The view shares scratch's memory and only narrows its length, so a short last block
        // needs no buffer of its own.
        juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), 2, length);
        view.clear();
        processor->processBlock (view, blockEvents);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, view, c, 0, length);
    }
    return output;
}

int differingSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of unequal length count as wholly different, so a render that stops early cannot
    // pass a comparison with 0.
    if (a.getNumSamples() != b.getNumSamples())
        return std::max (a.getNumSamples(), b.getNumSamples());
    int differing = 0;
    // Both channels are counted, so the largest result is twice the number of samples. The
    // comparison is exact, with no tolerance.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            differing += a.getSample (c, i) != b.getSample (c, i) ? 1 : 0;
    return differing;
}

float peakBetween (const juce::AudioBuffer<float>& audio, int from, int to)
{
    return std::max (audio.getMagnitude (0, from, to - from), audio.getMagnitude (1, from, to - from));
}

class OneNoteBundle : public BundleTest
{
protected:
    static host::OneNoteSession phrase (int mood = 0)
    {
        host::OneNoteChoice choice;
        choice.mood = mood;
        return host::makeOneNoteSession (choice);
    }

    // Returns null when the bundle does not load or refuses the session; in the second case the
    // reason is already reported as a failure. Callers assert on the pointer before they render.
    static std::unique_ptr<host::HostSession> openWithOneNote (const juce::String& text, int block)
    {
        auto session = loadFresh (rate, block);
        if (session == nullptr)
            return {};
        juce::String error;
        if (! host::restoreOneNoteSession (*session, text, error))
        {
            ADD_FAILURE() << error;
            return {};
        }
        return session;
    }

    static int loopSamples (const host::OneNoteSession& s)
    {
        // A quarter note lasts half a second at 120 BPM, so a loop of 16 quarter notes would be 8
        // seconds or 384000 samples.
        return (int) std::lround (s.loopQuarterNotes * 0.5 * rate);   // 120 BPM
    }
};

TEST_F (OneNoteBundle, HoldingC3PlaysThePhraseTheInstrumentPlaysInProcess)
{
    const auto session = phrase();
    const int loop = loopSamples (session);
    ASSERT_GT (loop, 0);
    const auto midi = events ({ { 0, on (48) }, { loop, off (48) } });
    // One more second after the key is released, so the comparison also covers how the sound ends.
    const int total = loop + 48000;

    auto bundle = openWithOneNote (session.text, 512);
    ASSERT_NE (bundle, nullptr);
    const auto heard = bundle->render (midi, total, 512);

    EXPECT_TRUE (host::describe (heard).allFinite);
    EXPECT_GT (peakBetween (heard, 0, loop), 0.01f);
    EXPECT_EQ (differingSamples (heard, renderInProcess (session.text, midi, total, 512)), 0);

    // The same key without One Note is one plain note, not the phrase.
    auto plain = loadFresh (rate, 512);
    ASSERT_NE (plain, nullptr);
    // The count runs over both channels, so more than total / 2 means that over a quarter of the
    // compared values differ.
    EXPECT_GT (differingSamples (heard, plain->render (midi, total, 512)), total / 2);
}

TEST_F (OneNoteBundle, AnotherKeyRestrikesAndReleasingStopsThePhrase)
{
    const auto session = phrase (3);
    // Key 48 stays down through the whole time 53 is played and is released last, at 150000. Four
    // seconds follow for the fade, and the final half second of them must be almost silent.
    const auto midi = events ({ { 0, on (48) }, { 72000, on (53) }, { 120000, off (53) }, { 150000, off (48) } });
    constexpr int total = 150000 + 4 * 48000;

    auto bundle = openWithOneNote (session.text, 480);
    ASSERT_NE (bundle, nullptr);
    const auto heard = bundle->render (midi, total, 480);

    EXPECT_EQ (differingSamples (heard, renderInProcess (session.text, midi, total, 480)), 0);
    // Holding only the first key would have kept the phrase in C: the new key changes it.
    const auto onlyFirst = events ({ { 0, on (48) }, { 150000, off (48) } });
    // Without this, the match above would also hold if both sides ignored the second key.
    EXPECT_GT (differingSamples (heard, renderInProcess (session.text, onlyFirst, total, 480)), 0);
    // Released: the phrase stops and the last voices fade out.
    EXPECT_GT (peakBetween (heard, 72000, 120000), 0.01f);
    EXPECT_LT (peakBetween (heard, total - 24000, total), 0.001f);
}

TEST_F (OneNoteBundle, TheLoopIsSeamlessAtAnyBlockSize)
{
    const auto session = phrase (2);
    const int loop = loopSamples (session);
    // A quarter of a second past the loop point, so the seam lies inside the compared audio.
    const int total = loop + 12000;
    const auto midi = events ({ { 0, on (48) } });

    juce::AudioBuffer<float> reference;
    // The first size sets the reference for the others. 1 and 17 cut the render at places where
    // 4096 and 512 do not, so an event rounded to a block start would show up as a difference.
    for (const int block : { 4096, 1, 17, 512 })
    {
        auto bundle = openWithOneNote (session.text, block);
        ASSERT_NE (bundle, nullptr);
        const auto heard = bundle->render (midi, total, block);
        // The reference is still empty only on the first pass; the level check there also rules
        // out a silent reference.
        if (reference.getNumSamples() == 0)
        {
            reference = heard;
            EXPECT_GT (peakBetween (heard, loop, total), 0.01f);   // still playing past the seam
            continue;
        }
        EXPECT_EQ (differingSamples (heard, reference), 0) << "block " << block << " differs from block 4096";
    }
}

TEST_F (OneNoteBundle, SustainAndPitchBendAreForwardedToThePhrase)
{
    const auto session = phrase();
    // The host hands controllers and the wheel to a VST3 instrument as parameter changes at
    // the start of a block, so they are placed on block starts here.
    const auto midi = events ({ { 0, on (48) },
                                { 18 * 512, juce::MidiMessage::controllerEvent (1, 64, 127) },
                                { 38 * 512, juce::MidiMessage::pitchWheel (1, 16383) },
                                { 48000, off (48) } });
    constexpr int total = 96000;

    auto bundle = openWithOneNote (session.text, 512);
    ASSERT_NE (bundle, nullptr);
    const auto heard = bundle->render (midi, total, 512);
    EXPECT_EQ (differingSamples (heard, renderInProcess (session.text, midi, total, 512)), 0);

    // The same phrase without pedal and wheel: identical up to the pedal, different once
    // the wheel bends every part.
    const auto plainMidi = events ({ { 0, on (48) }, { 48000, off (48) } });
    const auto plain = renderInProcess (session.text, plainMidi, total, 512);
    auto differingIn = [&heard, &plain] (int from, int to)
    {
        int differing = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = from; i < to; ++i)
                differing += heard.getSample (c, i) != plain.getSample (c, i) ? 1 : 0;
        return differing;
    };
    // The samples between pedal and wheel are left unchecked. The second range ends where the key
    // is released, so its difference arises while the key is still down.
    EXPECT_EQ (differingIn (0, 18 * 512), 0);
    EXPECT_GT (differingIn (38 * 512, 48000), 0);
}
} // namespace
} // namespace quarmelo::test
