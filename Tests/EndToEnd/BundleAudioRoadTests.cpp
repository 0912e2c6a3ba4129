/*
 * Plays MIDI through the built bundle and checks the rendered samples: where sound starts and
 * stops, whether block size changes it, how a mode switch fades and when the delay repeats. Each
 * test opens its own session with a patch, builds its events with sample positions and reads the
 * result through firstSound and lastSound, which rely on silence being exactly zero. A session
 * keeps its state from one render to the next, which the mono test depends on.
 */
#include "BundleFixture.h"

#include "NoteSequences.h"
#include "PatchSettings.h"
#include "WavFiles.h"

namespace quarmelo::test
{
namespace
{
class BundleAudioRoad : public BundleTest
{
protected:
    // Returns null when loading fails, so callers assert on the result first. A patch that cannot
    // be applied is reported as a failure, but the session is still returned.
    static std::unique_ptr<host::HostSession> open (double rate, int block, const host::PatchSettings& patch = {})
    {
        auto session = loadFresh (rate, block);
        juce::String error;
        if (session != nullptr && ! host::applyPatch (*session, patch, error))
            ADD_FAILURE() << error;
        return session;
    }

    // A negative `off` leaves out the note-offs, so the keys stay held into later renders of the
    // same session.
    static juce::MidiBuffer chord (std::initializer_list<int> notes, int on, int off)
    {
        juce::MidiBuffer events;
        for (const int note : notes)
        {
            events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), on);
            if (off >= 0)
                events.addEvent (juce::MidiMessage::noteOff (1, note), off);
        }
        return events;
    }

    // Returns the first sample that is not exactly zero in either channel, or -1 when the rest is
    // silent.
    static int firstSound (const juce::AudioBuffer<float>& audio, int from = 0)
    {
        for (int i = from; i < audio.getNumSamples(); ++i)
            if (audio.getSample (0, i) != 0.0f || audio.getSample (1, i) != 0.0f)
                return i;
        return -1;
    }

    static int lastSound (const juce::AudioBuffer<float>& audio)
    {
        for (int i = audio.getNumSamples() - 1; i >= 0; --i)
            if (audio.getSample (0, i) != 0.0f || audio.getSample (1, i) != 0.0f)
                return i;
        return -1;
    }

    // Turns the effects off, so that no delay or reverb tail hides where the voices themselves
    // end.
    static host::PatchSettings dry()
    {
        return { { "delay.active", 0.0f }, { "reverb.active", 0.0f }, { "sat.active", 0.0f },
                 { "lofi.active", 0.0f }, { "mod.active", 0.0f } };
    }
};

TEST_F (BundleAudioRoad, ChordStartsOnItsSampleAtEveryRateAndBlockSize)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const int onset = (int) (rate / 100.0) + 7; // 10 ms in, off any block grid
        const int total = (int) (rate * 0.25);
        const auto events = chord ({ 57, 60, 64 }, onset, (int) (rate * 0.15));
        juce::AudioBuffer<float> reference;

        // The render with block 4096 comes first and becomes the reference. Block 1 and 17 put the
        // onset at other places within a block.
        for (const int block : { 4096, 1, 17, 512 })
        {
            auto session = open (rate, block);
            ASSERT_NE (session, nullptr);
            const auto audio = session->render (events, total, block);

            EXPECT_EQ (firstSound (audio), onset) << rate << " Hz, block " << block;
            EXPECT_TRUE (host::describe (audio).allFinite);
            if (reference.getNumSamples() == 0)
            {
                reference = audio;
                continue;
            }
            // Differences are counted first, so a mismatch gives one message instead of thousands.
            int differing = 0;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < total; ++i)
                    differing += audio.getSample (c, i) != reference.getSample (c, i) ? 1 : 0;
            EXPECT_EQ (differing, 0) << rate << " Hz, block " << block << " differs from block 4096";
        }
    }
}

TEST_F (BundleAudioRoad, SoundStopsAfterTheRelease)
{
    auto session = open (48000.0, 256, dry());
    ASSERT_NE (session, nullptr);
    const auto audio = session->render (chord ({ 48, 55, 60, 64 }, 100, 12000), 48000, 256);

    EXPECT_EQ (firstSound (audio), 100);
    const int last = lastSound (audio);
    EXPECT_GT (last, 12000);
    EXPECT_LT (last, 12000 + 4800); // the default release is 30 ms; well within 100 ms
}

TEST_F (BundleAudioRoad, SameInputGivesTheSameOutput)
{
    const auto sequence = host::demoChordProgression (48000.0);
    auto first = open (48000.0, 512);
    // 333 and 512 share no common divisor, so the same events fall at different offsets within
    // their blocks.
    auto second = open (48000.0, 333);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    const auto a = first->render (sequence.events, 200000, 512);
    const auto b = second->render (sequence.events, 200000, 333);
    // Without this check, two silent renders would pass as equal.
    EXPECT_GT (host::describe (a).peak, 0.05f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 200000; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << ":" << i;
}

TEST_F (BundleAudioRoad, SwitchingToMonoFadesTheChordOutAndPlaysTheNextKey)
{
    auto session = open (48000.0, 240, dry());
    ASSERT_NE (session, nullptr);
    // The chord has no note-offs, so its keys are still down when the mode changes below.
    const auto before = session->render (chord ({ 60, 64, 67 }, 0, -1), 4800, 240);
    EXPECT_GT (host::describe (before).peak, 0.01f);

    juce::String error;
    ASSERT_TRUE (host::applyPatch (*session, { { "voice.mode", 0.0f } }, error)) << error;
    const auto switched = session->render ({}, 4800, 240);
    // cos^2 over 120 samples to exact silence; the held chord is not carried over.
    EXPECT_LE (lastSound (switched), 118);
    // The lower bound rules out a hard cut: the chord must still sound at the start of this
    // render.
    EXPECT_GT (lastSound (switched), 0);

    const auto next = session->render (chord ({ 72 }, 30, -1), 4800, 240);
    // An onset at exactly 30 also shows that nothing of the old chord is left before the new key.
    EXPECT_EQ (firstSound (next), 30);
}

TEST_F (BundleAudioRoad, SyncedDelayRepeatsAfterOneBeatOfTheHostTempo)
{
    const host::PatchSettings patch { { "reverb.active", 0.0f }, { "delay.active", 1.0f }, { "delay.sync", 1.0f },
                                      { "delay.division", 2.0f }, { "delay.feedback", 0.0f }, { "delay.mix", 50.0f },
                                      { "amp.release", 0.005f } };
    for (const double bpm : { 100.0, 150.0 })
    {
        auto session = open (48000.0, 256, patch);
        ASSERT_NE (session, nullptr);
        // Set before rendering, because the synced delay takes its time from the host's play head.
        session->playHead().setTempo (bpm);
        const auto audio = session->render (chord ({ 69 }, 0, 480), 48000, 256);

        // One beat is 28800 samples at 100 BPM and 19200 at 150, so both echoes fall inside the
        // 48000 rendered samples.
        const int beat = (int) std::lround (48000.0 * 60.0 / bpm);
        // The search starts at 4800 to pass the dry note, which is released at 480 and would
        // otherwise be found first.
        const int echo = firstSound (audio, 4800);
        EXPECT_NEAR (echo, beat, beat * 0.01) << bpm << " BPM";
    }
}
} // namespace
} // namespace quarmelo::test
