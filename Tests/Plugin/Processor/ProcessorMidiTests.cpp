/*
 * Checks the event list the engine puts together for a block from the host's MIDI and the editor's
 * input, and what that list does to the performance input, the macros and the held notes. Tests
 * queue editor notes or wheels, call play with the host's events and read the combined list back.
 * Editor events arrive on channel 16, which tells them from host events, and a block without new
 * input leaves the list empty.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarmelo::test
{
namespace
{
struct Seen
{
    int position;
    juce::MidiMessage message;
};

// Copies the events out of the engine, so they can be indexed and stay valid when a later block
// changes its buffer.
std::vector<Seen> combined (VornithAudioProcessor& processor)
{
    std::vector<Seen> events;
    for (const auto e : processor.getEngine().getCombinedMidi())
        events.push_back ({ e.samplePosition, e.getMessage() });
    return events;
}

class CombinedMidi : public ::testing::Test
{
protected:
    void SetUp() override { p->prepareToPlay (48000.0, 256); }

    // Taken by value because the processor empties the buffer it is given; the caller's own buffer
    // keeps its events and has to be cleared before it is reused.
    std::vector<Seen> play (juce::MidiBuffer midi)
    {
        p.renderBlock (midi, 256);
        return combined (*p);
    }

    ProcessorHarness p;
};

TEST_F (CombinedMidi, EditorNotesFollowHostEventsAtSampleZero)
{
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90), 0);
    host.addEvent (juce::MidiMessage::noteOn (1, 41, (juce::uint8) 90), 0);
    host.addEvent (juce::MidiMessage::noteOn (1, 42, (juce::uint8) 90), 10);
    // Waits in the queue until the next block, then lands at sample 0: behind host notes 40 and
    // 41, ahead of 42 at sample 10.
    p->noteOn (72, 1.0f);

    const auto events = play (host);
    ASSERT_EQ (events.size(), 4u);
    EXPECT_EQ (events[0].message.getNoteNumber(), 40);
    EXPECT_EQ (events[1].message.getNoteNumber(), 41);
    EXPECT_EQ (events[2].message.getNoteNumber(), 72);
    EXPECT_EQ (events[2].message.getChannel(), 16);
    EXPECT_EQ (events[2].position, 0);
    EXPECT_EQ (events[3].message.getNoteNumber(), 42);
    EXPECT_EQ (events[3].position, 10);
}

TEST_F (CombinedMidi, ProgramChangesAndSystemBytesNeverEnter)
{
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::programChange (1, 5), 0);
    host.addEvent (juce::MidiMessage::midiClock(), 1);
    host.addEvent (juce::MidiMessage::channelPressureChange (2, 77), 2);
    const auto events = play (host);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].message.isChannelPressure());
    EXPECT_EQ (p->getEngine().getPerformanceInput().getChannelPressure (2), 77);
}

TEST_F (CombinedMidi, EditorWheelsArriveOnChannelSixteen)
{
    p->setUiPitchWheel (0.5f);
    p->setUiModWheel (1.0f);
    const auto events = play ({});
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].message.isPitchWheel());
    // The editor's wheel runs from 0 to 1, so 0.5 is the centre: 8192 in 14 bits, and a bend of 0.
    EXPECT_EQ (events[0].message.getPitchWheelValue(), 8192);
    EXPECT_EQ (events[0].message.getChannel(), 16);
    EXPECT_TRUE (events[1].message.isControllerOfType (1));
    EXPECT_EQ (events[1].message.getControllerValue(), 127);
    EXPECT_EQ (p->getEngine().getPerformanceInput().getPitchBend(), 0.0f);
    EXPECT_EQ (p->getEngine().getPerformanceInput().getModWheel(), 1.0f);
    // The bend is 0 here although the wheel sent a value, so this flag is what shows that a bend
    // arrived.
    EXPECT_TRUE (p->getEngine().getPerformanceInput().wasPitchBendSeen());

    EXPECT_TRUE (play ({}).empty()); // each wheel value is taken once
}

TEST_F (CombinedMidi, PitchBendUsesTheDownRange)
{
    p.set ("pitchbend.range.down", 12.0f);
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::pitchWheel (1, 0), 0);
    play (host);
    EXPECT_FLOAT_EQ (p->getEngine().getPerformanceInput().getPitchBendSemitones(), -12.0f);

    host.clear();
    host.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    play (host);
    // 16383 is the top of the wheel. The up range was not set, so 2 is its default, and the 12 set
    // for the way down has not touched it.
    EXPECT_FLOAT_EQ (p->getEngine().getPerformanceInput().getPitchBendSemitones(), 2.0f);
}

TEST_F (CombinedMidi, MacroLearnTakesTheNextControllerAndItsValue)
{
    // Macros count from 0 here and from 1 in the parameter ids, so macro 1 ends up in
    // macro2.midi.cc and macro2.value.
    p->requestMacroLearn (1);
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::controllerEvent (1, 121, 5), 0); // never learned
    host.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 1);
    play (host);

    EXPECT_EQ (p->getEngine().getMacroMidi().getMacroLearnedController (1), 7);
    EXPECT_EQ (p->getEngine().getMacroMidi().getMacroReceivedValue (1), 100);
    EXPECT_EQ (p->getEngine().getMacroMidi().getMacroLearnRequest(), -1);

    // Until this call the learned controller and its value wait in the engine. The flush moves
    // them to the parameters and leaves -2 and -1, meaning nothing is waiting.
    p->flushMacroMidiUpdates();
    EXPECT_EQ (p->getEngine().getMacroMidi().getMacroLearnedController (1), -2);
    EXPECT_EQ (p->getEngine().getMacroMidi().getMacroReceivedValue (1), -1);
    EXPECT_FLOAT_EQ (p->rawValueForId ("macro2.midi.cc")->load(), 7.0f);
    // 100 of 127 is 78.74 percent, which becomes 78.7 in steps of 0.1; the tolerance is just over
    // half a step.
    EXPECT_NEAR (p->rawValueForId ("macro2.value")->load(), 100.0f * 100.0f / 127.0f, 0.051f); // the macro value steps by 0.1
}

TEST_F (CombinedMidi, AFullEditorRingTurnsALostNoteOffIntoAllSoundOff)
{
    // Notes 30 to 92 fill the ring, so neither of the next two calls finds room.
    for (int i = 0; i < 63; ++i)
        p->noteOn ((std::uint8_t) (30 + i), 0.8f);
    p->noteOn (100, 0.8f);  // dropped
    // A lost note-on merely stays silent, but a lost note-off would leave note 30 sounding, so it
    // raises a request held outside the ring.
    p->noteOff (30);        // cannot be queued
    EXPECT_TRUE (p->getEngine().isUiAllSoundOffRequested());

    const auto events = play ({});
    // The 63 queued notes and the All Sound Off make 64 events, with the All Sound Off last so
    // that it ends them all.
    ASSERT_EQ (events.size(), 64u);
    EXPECT_TRUE (events.back().message.isAllSoundOff());
    EXPECT_EQ (events.back().message.getChannel(), 16);
    for (int note = 30; note < 93; ++note)
        EXPECT_FALSE (p->isNoteHeld ((std::uint8_t) note)) << note;
}

TEST_F (CombinedMidi, EditorNotesPlayTheInstrument)
{
    p->noteOn (60, 0.9f);
    // noteOn and noteOff on the processor only queue; it takes a block before isNoteHeld shows the
    // change.
    play ({});
    EXPECT_TRUE (p->isNoteHeld (60));
    p->noteOff (60);
    play ({});
    EXPECT_FALSE (p->isNoteHeld (60));
}
} // namespace
} // namespace quarmelo::test
