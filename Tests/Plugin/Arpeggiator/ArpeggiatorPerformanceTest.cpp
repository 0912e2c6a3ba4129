// Playing with the arpeggiator: latch, the sustain pedal, switching it on and
// off mid-phrase, the phrase engine taking over, and the reset controllers.

#include "ArpeggiatorRig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace quarmelo::test::arp;

// Leaves only the sample times, in output order, so that a whole step grid can be checked with one
// comparison.
std::vector<std::int64_t> timesOf (const std::vector<TimedMessage>& messages)
{
    std::vector<std::int64_t> result;
    for (const auto& m : messages)
        result.push_back (m.time);
    return result;
}

// The text of a message carries its note, velocity and channel but not its time. A sequence can so
// be compared in one check that reads plainly when it fails; times are checked apart, with timesOf
// or a range one sample wide.
std::vector<std::string> describe (const std::vector<TimedMessage>& messages)
{
    std::vector<std::string> result;
    for (const auto& m : messages)
        result.push_back (m.message.getDescription().toStdString());
    return result;
}

// The release at 7000 leaves the steps at 12000 and 18000 running. The press at 20500 finds no key
// down, so it starts a new chord and moves the step grid to 20500, 26500 and so on.
TEST (ArpeggiatorLatch, ReleasedChordPlaysOnUntilANewChordReplacesIt)
{
    ArpeggiatorRig rig;
    // At the rig's 48000 Hz and 120 bpm a beat is 24000 samples; with these settings the steps
    // come every 6000, a quarter of a beat. The second field is the latch.
    rig.setSettings ({ true, true, 0, 2, 1 });
    rig.noteOn (0, 60);
    rig.noteOn (0, 64);
    rig.noteOff (7000, 60);
    rig.noteOff (7000, 64);
    rig.noteOn (20500, 72);      // first key after all were released: a new chord, at once
    rig.noteOn (28000, 76);      // joins the held 72
    rig.run (40000);

    // 76 is down before the step at 32500 but is first heard at 38500. Counted from the new chord
    // these are steps 2 and 3, which fall on the first and the second of two keys.
    EXPECT_EQ (rig.noteOnPitches(), (std::vector<int> { 60, 64, 60, 64, 72, 72, 72, 76 }));
    EXPECT_EQ (timesOf (rig.noteOns()),
               (std::vector<std::int64_t> { 0, 6000, 12000, 18000, 20500, 26500, 32500, 38500 }));
    // The latched 64 is cut by the new chord's first step, not left hanging.
    EXPECT_EQ (rig.noteOffs()[3].time, 20500);
    // Index 3 is the end of the fourth note, which began at 18000 and had sounded for 2500 samples
    // when it was cut.
    EXPECT_EQ (rig.noteOffs()[3].message.getNoteNumber(), 64);
    // The player's own note-offs never reach the voices.
    EXPECT_EQ (rig.output.size(), rig.noteOns().size() + rig.noteOffs().size());
}

TEST (ArpeggiatorLatch, AsPlayedKeepsAKeyAtThePlaceOfItsFirstPress)
{
    ArpeggiatorRig rig;
    // Mode 4 follows the order of the presses. 67 goes down before 60 so that the expected order
    // differs from the ascending one that mode 0 gives.
    rig.setSettings ({ true, true, 4, 2, 1 });
    rig.noteOn (0, 67);
    rig.noteOn (0, 60);
    rig.noteOff (100, 67);
    rig.noteOn (200, 67);        // pressed again while 60 is held: stays first
    // The end is exclusive: steps fall at 0, 6000, 12000 and 18000, and the one due at 24000 is
    // not played.
    rig.run (6000 * 4);

    EXPECT_EQ (rig.noteOnPitches(), (std::vector<int> { 67, 60, 67, 60 }));
}

TEST (ArpeggiatorLatch, TurningLatchOffAfterTheReleaseStopsThePatternAtTheNextBlock)
{
    ArpeggiatorRig rig;
    rig.setSettings ({ true, true, 0, 2, 1 });
    rig.noteOn (0, 60);
    rig.noteOn (0, 64);
    rig.noteOff (1000, 60);
    rig.noteOff (1000, 64);
    rig.run (13000);                         // steps at 0, 6000, 12000; 60 sounds at the end

    // Only the latch changes. Nothing is processed until the next run, whose first block starts at
    // 13000, hence the time of the last note-off below.
    rig.setSettings ({ true, false, 0, 2, 1 });
    rig.run (20000);

    EXPECT_EQ (rig.noteOnPitches(), (std::vector<int> { 60, 64, 60 }));
    EXPECT_EQ (rig.noteOffs().back().time, 13000);
    SoundingNotes voices;
    voices.apply (rig.output);
    EXPECT_EQ (voices.count(), 0);
}

// One row of the pedal test. The expected pitches cover the whole run, and lastNoteOff is an
// absolute sample time.
struct SustainCase
{
    const char* name;
    int pedalChannel;
    std::vector<int> pitchesExpected;
    std::int64_t lastNoteOff;
};

// Both rows play the same script and differ only in the pedal's channel. On channel 1 the steps at
// 12000 and 18000 still come after the release, and the pedal-up cuts the last note 2000 samples
// in. On channel 2 the release itself cuts the note begun at 6000.
TEST (ArpeggiatorSustain, ThePedalKeepsReleasedKeysInThePatternUntilItLifts)
{
    const SustainCase cases[] = {
        // Pedal on the keys' channel: the pattern goes on after the release and
        // stops with a note-off at the pedal-up.
        { "same channel", 1, { 60, 64, 60, 64 }, 20000 },
        // A pedal on another channel holds nothing: the release stops it.
        { "other channel", 2, { 60, 64 }, 7000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpeggiatorRig rig;
        rig.setSettings ({ true, false, 0, 2, 1 });
        rig.noteOn (0, 60);
        rig.noteOn (0, 64);
        rig.controller (1000, 64, 127, c.pedalChannel);
        rig.noteOff (7000, 60);
        rig.noteOff (7000, 64);
        rig.controller (20000, 64, 0, c.pedalChannel);
        // Runs well past the pedal-up, so that a pattern that failed to stop would add pitches to
        // the list.
        rig.run (60000);

        EXPECT_EQ (rig.noteOnPitches(), c.pitchesExpected);
        EXPECT_EQ (rig.noteOffs().back().time, c.lastNoteOff);
        // The pedal belongs to the pattern: it never reaches the voices.
        for (const auto& m : rig.output)
            EXPECT_FALSE (m.isController (64)) << m.message.getDescription();

        SoundingNotes voices;
        voices.apply (rig.output);
        EXPECT_EQ (voices.count(), 0);
    }
}

TEST (ArpeggiatorSwitchOver, SwitchingOnSilencesTheHeldChordAndStartsThePatternAtOnce)
{
    ArpeggiatorRig rig;
    rig.setSettings ({ false, false, 0, 2, 1 });
    // The louder 64 is pressed first. Press order and pitch order therefore differ, and the
    // velocity shows which key a later note-on came from.
    rig.noteOn (0, 64, 90);
    rig.noteOn (0, 60, 80);
    rig.controller (10, 64, 100);
    rig.run (5000);

    // Off: everything went through to the voices.
    EXPECT_EQ (rig.output.size(), 3u);

    rig.setSettings ({ true, false, 0, 2, 1 });
    rig.run (10000);

    const auto atSwitch = rig.outputBetween (5000, 5001);
    // Note-offs alone would not silence the voices while their pedal is down, so the pedal-up is
    // needed too. The pattern's 60 has to come last, as a note-off for 60 behind it would end it
    // again.
    EXPECT_EQ (describe (atSwitch), (std::vector<std::string> {
                                        juce::MidiMessage::controllerEvent (1, 64, 0).getDescription().toStdString(),
                                        juce::MidiMessage::noteOff (1, 60).getDescription().toStdString(),
                                        juce::MidiMessage::noteOff (1, 64).getDescription().toStdString(),
                                        juce::MidiMessage::noteOn (1, 60, (juce::uint8) 80).getDescription().toStdString(),
                                    }));
    // The first two are the player's notes passed through in press order; the other two are the
    // steps at 5000 and 11000.
    EXPECT_EQ (rig.noteOnPitches(), (std::vector<int> { 64, 60, 60, 64 }));

    SoundingNotes voices;
    voices.apply (rig.outputBetween (0, 5001));
    EXPECT_EQ (voices.count(), 1);          // only the pattern's note
    EXPECT_TRUE (voices.isSounding (1, 60));
}

TEST (ArpeggiatorSwitchOver, SwitchingOffHandsTheHeldKeysBackToTheVoices)
{
    ArpeggiatorRig rig;
    rig.setSettings ({ true, false, 0, 2, 1 });
    // Channel 2 is pressed before channel 1, so the hand-back below can be told apart from a
    // replay in press order.
    rig.noteOn (0, 60, 80, 2);
    rig.noteOn (0, 64, 90, 1);
    rig.run (8000);                          // the second step (64) still sounds

    rig.setSettings ({ false, false, 0, 2, 1 });
    rig.noteOff (9000, 60, 2);
    rig.noteOff (9500, 64, 1);
    rig.run (4000);

    // The pattern's note-off and the handed-back note-on are for the same 64 on channel 1. In the
    // other order the note-off would end the key just given back.
    EXPECT_EQ (describe (rig.outputBetween (8000, 8001)),
               (std::vector<std::string> {
                   juce::MidiMessage::noteOff (1, 64).getDescription().toStdString(),            // the pattern's note
                   juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90).getDescription().toStdString(),  // slot order: channel 1 first
                   juce::MidiMessage::noteOn (2, 60, (juce::uint8) 80).getDescription().toStdString(),
               }));

    SoundingNotes voices;
    voices.apply (rig.outputBetween (0, 8001));
    EXPECT_EQ (voices.count(), 2);
    // The same object carries on from its state at 8001, so the player's later note-offs must
    // release exactly the two keys found there.
    voices.apply (rig.outputBetween (8001, rig.now()));
    EXPECT_EQ (voices.count(), 0);
}

TEST (ArpeggiatorSwitchOver, SwitchingOffReplaysPedalAndSustainedKeys)
{
    ArpeggiatorRig rig;
    rig.setSettings ({ true, false, 0, 2, 1 });
    rig.noteOn (0, 62, 70, 3);
    // A value of 90 rather than 127 shows that the replay keeps the pedal's own value.
    rig.controller (100, 64, 90, 3);
    rig.noteOff (200, 62, 3);
    rig.run (1000);

    rig.setSettings ({ false, false, 0, 2, 1 });
    rig.controller (1500, 64, 0, 3);
    rig.run (1000);

    // After the pattern's note ends, the pedal must come before the key's note-on and note-off:
    // only with the pedal already down does that last note-off leave 62 sounding.
    EXPECT_EQ (describe (rig.outputBetween (1000, 1001)),
               (std::vector<std::string> {
                   juce::MidiMessage::noteOff (3, 62).getDescription().toStdString(),
                   juce::MidiMessage::controllerEvent (3, 64, 90).getDescription().toStdString(),
                   juce::MidiMessage::noteOn (3, 62, (juce::uint8) 70).getDescription().toStdString(),
                   juce::MidiMessage::noteOff (3, 62).getDescription().toStdString(),
               }));

    SoundingNotes voices;
    voices.apply (rig.outputBetween (0, 1001));
    EXPECT_TRUE (voices.isSounding (3, 62));     // held by the replayed pedal
    voices.apply (rig.outputBetween (1001, rig.now()));
    EXPECT_EQ (voices.count(), 0);
}

// Plays a random but repeatable script for each seed, changing settings between runs, and checks
// at the end that each note-on in the output has been ended.
TEST (ArpeggiatorSwitchOver, NoNoteIsLeftSoundingAfterRandomPlayingAndSwitching)
{
    for (std::uint64_t seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        ArpeggiatorRig rig;
        rig.blockSizes = VariedBlockSizes (seed * 77);
        // Shifting the seed by 32 bits gives each seed its own range of counters, so the scripts
        // share no draws and a failing seed can be replayed alone.
        std::uint64_t draw = seed << 32;
        const auto next = [&draw] (std::uint64_t n) { return splitMix64 (draw++) % n; };
        Arpeggiator::Settings settings { false, false, 0, 2, 2 };
        rig.setSettings (settings);
        // Keys the player holds, by channel and pitch. With it the script never presses a key that
        // is down or releases one that is up.
        std::array<std::array<bool, 128>, 3> down {};

        for (int round = 0; round < 300; ++round)
        {
            const auto start = rig.now();

            // Each event has its own slot of 600 samples. The last comes at start + 3599 at the
            // latest, inside the 4000 samples run below.
            for (int e = 0; e < 6; ++e)
            {
                // In time order, so that the player's hand below stays true.
                const auto time = start + e * 600 + (std::int64_t) next (600);
                const int channel = 1 + (int) next (3);
                const int pitch = 48 + (int) next (25);
                auto& isDown = down[(size_t) (channel - 1)][(size_t) pitch];
                // On a raised key 0 to 3 press it. On a held key 0 to 7 release it, because 0 to 3
                // fail the first test and reach the second. 8 moves the pedal, and the rest sends
                // nothing.
                const auto action = next (10);

                if (action < 4 && ! isDown)
                    rig.noteOn (time, pitch, 1 + (int) next (127), channel);
                else if (action < 8 && isDown)
                    rig.noteOff (time, pitch, channel);
                else if (action == 8)
                    rig.controller (time, 64, next (2) == 0 ? 0 : 127, channel);
                else
                    continue;

                // A pedal move must not flip the key; draws that sent nothing have already left
                // through continue.
                if (action < 8)
                    isDown = ! isDown;
            }

            // Between blocks the player may change anything, switching included.
            switch (next (6))
            {
                case 0: settings.enabled = ! settings.enabled; break;
                case 1: settings.latch = ! settings.latch; break;
                case 2: settings.mode = (int) next (5); break;
                case 3: settings.rate = (int) next (8); break;
                case 4: settings.octaves = 1 + (int) next (4); break;
                default: rig.sync = next (2) == 0; break;
            }
            // This round's events are queued but not yet played, so the new settings apply to them
            // from the round's first block.
            rig.setSettings (settings);
            rig.run (4000);
        }

        // The player lets go of everything and switches the arpeggiator off.
        for (int channel = 1; channel <= 3; ++channel)
        {
            for (int pitch = 0; pitch < 128; ++pitch)
                if (down[(size_t) (channel - 1)][(size_t) pitch])
                    rig.noteOff (rig.now(), pitch, channel);
            // Shares its sample with the note-offs above. Messages at equal times keep the order
            // they were scheduled in, so the pedal lifts after the releases.
            rig.controller (rig.now(), 64, 0, channel);
        }
        // The releases are played under the last settings. A latched pattern may go on after them,
        // so switching off gets a run of its own.
        rig.run (1000);
        settings.enabled = false;
        rig.setSettings (settings);
        rig.run (1000);

        SoundingNotes voices;
        voices.apply (rig.output);
        EXPECT_EQ (voices.count(), 0);
        // An empty output would also leave nothing sounding, so this makes sure that the script
        // really produced notes.
        EXPECT_GT (rig.noteOns().size(), 100u);
    }
}

TEST (ArpeggiatorPhraseEngine, WhileThePhraseEngineIsActiveEverythingPassesAndKeysAreForgotten)
{
    ArpeggiatorRig rig;
    rig.setSettings ({ true, false, 0, 2, 1 });
    rig.noteOn (0, 60);
    rig.noteOn (0, 64);
    rig.run (8000);                          // 64 sounds from 6000

    // Passed along with each block, so it takes effect at 8000, where the pattern's 64 is cut.
    rig.phraseActive = true;
    rig.noteOn (8100, 72);
    rig.controller (8200, 64, 127);
    rig.run (2000);

    EXPECT_EQ (describe (rig.outputBetween (8000, 10000)),
               (std::vector<std::string> {
                   juce::MidiMessage::noteOff (1, 64).getDescription().toStdString(),
                   juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100).getDescription().toStdString(),
                   juce::MidiMessage::controllerEvent (1, 64, 127).getDescription().toStdString(),
               }));
    EXPECT_EQ (timesOf (rig.outputBetween (8000, 10000)), (std::vector<std::int64_t> { 8000, 8100, 8200 }));

    // Back from the phrase engine: the keys held before are unknown until
    // pressed again.
    rig.phraseActive = false;
    rig.run (20000);
    // 60, 64 and 72 have had no note-off by now, yet none of them starts a pattern.
    EXPECT_TRUE (rig.outputBetween (10000, 30000).empty());

    rig.noteOn (30000, 65);
    rig.run (7000);
    // Steps fall at 30000 and 36000. With an older key still in the chord, the second one would
    // have another pitch.
    EXPECT_EQ (rig.noteOnPitches().back(), 65);
    EXPECT_EQ (rig.noteOns().back().time, 36000);
}

TEST (ArpeggiatorResetControllers, AllNotesOffEndsTheNoteAtItsSampleAndStillPasses)
{
    // In MIDI, 123 is All Notes Off and 120 is All Sound Off. No key is released in this script,
    // so only the controller can stop the steps.
    for (const int controller : { 123, 120 })
    {
        SCOPED_TRACE ("controller " + std::to_string (controller));
        ArpeggiatorRig rig;
        rig.setSettings ({ true, false, 0, 2, 1 });
        rig.noteOn (0, 60);
        rig.noteOn (0, 64);
        rig.controller (7000, controller, 0);
        rig.run (30000);

        EXPECT_EQ (rig.noteOnPitches(), (std::vector<int> { 60, 64 }));
        const auto atReset = rig.outputBetween (7000, 7001);
        // Ends the test here on a wrong size, before the indexing below could read past the end.
        ASSERT_EQ (atReset.size(), 2u);
        EXPECT_TRUE (atReset[0].isNoteOff());
        EXPECT_EQ (atReset[0].message.getNoteNumber(), 64);
        EXPECT_TRUE (atReset[1].isController (controller));
    }
}

// From 200 on only the pedal keeps 60 in the pattern. The step at 6000 still plays, controller 121
// ends that note at 9000, and no step follows at 12000.
TEST (ArpeggiatorResetControllers, ResetAllControllersReleasesThePedalAndPasses)
{
    ArpeggiatorRig rig;
    rig.setSettings ({ true, false, 0, 2, 1 });
    rig.noteOn (0, 60);
    rig.controller (100, 64, 127);
    rig.noteOff (200, 60);
    rig.controller (9000, 121, 0);
    rig.run (30000);

    EXPECT_EQ (rig.noteOnPitches(), (std::vector<int> { 60, 60 }));
    const auto atReset = rig.outputBetween (9000, 9001);
    ASSERT_EQ (atReset.size(), 2u);
    EXPECT_TRUE (atReset[0].isNoteOff());
    EXPECT_TRUE (atReset[1].isController (121));
}

// Drives the arpeggiator directly, because the rig refuses times before its clock and puts into a
// block only the events that fall within it.
TEST (ArpeggiatorBlockEdges, EventsOutsideTheBlockAreHandledAtItsEdges)
{
    auto arp = std::make_unique<Arpeggiator>();
    arp->prepare (48000.0);
    arp->packedSettings.store (Arpeggiator::pack ({ true, false, 0, 2, 1 }));

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), -5);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 10), 600);
    arp->process (midi, 512, 120.0, false, true, 8.0f);

    std::vector<std::pair<int, std::string>> seen;
    for (const auto event : midi)
        seen.emplace_back (event.samplePosition, event.getMessage().getDescription().toStdString());

    // The note plays from the block's first sample; the controller passes on
    // at its own position.
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[0], std::make_pair (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).getDescription().toStdString()));
    EXPECT_EQ (seen[1].first, 600);

    // A block of no samples changes nothing, not even the buffer.
    juce::MidiBuffer untouched;
    untouched.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 3);
    arp->process (untouched, 0, 120.0, false, true, 8.0f);
    EXPECT_EQ (untouched.getNumEvents(), 1);
    EXPECT_EQ (untouched.getFirstEventTime(), 3);
}
} // namespace
