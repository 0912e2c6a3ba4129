// What the editor's keyboard and meters read back from the audio thread: the
// keys held after each block, whichever path plays them, and the output peaks.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace quarmelo::test
{
namespace
{
using Mode = VornithAudioProcessor::VoiceMode;

// Asks for each MIDI note in rising order, so the result is sorted and holds a note once however
// many channels have it down. Expected lists must be written the same way.
std::vector<int> heldNotes (const VornithAudioProcessor& p)
{
    std::vector<int> held;
    for (int note = 0; note < 128; ++note)
        if (p.isNoteHeld ((std::uint8_t) note))
            held.push_back (note);
    return held;
}

// All the notes start at sample 0 of the block. The velocity must not be 0, since MIDI treats a
// note-on with velocity 0 as a note-off.
juce::MidiBuffer keysDown (std::initializer_list<std::pair<int, int>> channelAndNote)
{
    juce::MidiBuffer midi;
    for (const auto& [channel, note] : channelAndNote)
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), 0);
    return midi;
}

class HeldNotes : public ::testing::Test
{
protected:
    // The mode is set before the processor is prepared, so that playing starts directly in it.
    // Changing it between blocks starts a fade instead, which the mode fade tests rely on.
    void start (Mode mode)
    {
        p.switchEffectsOff();
        p.set ("voice.mode", mode == Mode::poly ? 1.0f : 0.0f);
        p->prepareToPlay (48000.0, 512);
        ASSERT_EQ (p->getEngine().getCurrentVoiceMode(), mode);
    }

    void play (juce::MidiBuffer midi, int samples = 256) { p.renderBlock (midi, samples); }

    ProcessorHarness p;
};

TEST_F (HeldNotes, PolyShowsKeysDownButNotKeysHeldOnlyByThePedal)
{
    start (Mode::poly);
    play (keysDown ({ { 1, 60 }, { 1, 64 }, { 2, 67 } }));
    EXPECT_EQ (heldNotes (*p), (std::vector<int> { 60, 64, 67 }));

    juce::MidiBuffer pedalThenLetGo;
    // Controller 64 is the sustain pedal. It goes down at sample 0, before the key is let go at
    // sample 10, so note 60 is held by the pedal alone and must drop out of the list.
    pedalThenLetGo.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    pedalThenLetGo.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
    play (pedalThenLetGo);
    EXPECT_EQ (heldNotes (*p), (std::vector<int> { 64, 67 }));
}

TEST_F (HeldNotes, MonoShowsEveryKeyDownOnEveryChannelNotOnlyTheSoundingOne)
{
    start (Mode::mono);
    // Note 60 is pressed on channels 1 and 9, so four key presses give three held notes.
    play (keysDown ({ { 1, 60 }, { 2, 64 }, { 16, 67 }, { 9, 60 } }));
    EXPECT_EQ (heldNotes (*p), (std::vector<int> { 60, 64, 67 }));

    juce::MidiBuffer release;
    release.addEvent (juce::MidiMessage::noteOff (16, 67), 0);
    release.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    play (release);
    // 60 is still down on channel 9.
    EXPECT_EQ (heldNotes (*p), (std::vector<int> { 60, 64 }));

    juce::MidiBuffer rest;
    rest.addEvent (juce::MidiMessage::noteOff (9, 60), 0);
    rest.addEvent (juce::MidiMessage::noteOff (2, 64), 0);
    play (rest);
    EXPECT_TRUE (heldNotes (*p).empty());
}

// One direction of the mode switch. The keys in pressedInFade must be in rising order, because the
// list is compared as it stands with the notes read back.
struct FadeCase
{
    const char* name;
    Mode from;
    std::vector<int> heldBefore;
    std::vector<int> pressedInFade;
};

// The test framework finds this by argument lookup and prints the case's name in failure messages,
// so it has to stay in the same namespace as FadeCase.
void PrintTo (const FadeCase& c, std::ostream* out) { *out << c.name; }

class HeldNotesDuringAModeFade : public HeldNotes, public ::testing::WithParamInterface<FadeCase>
{
};

TEST_P (HeldNotesDuringAModeFade, ShowTheKeysOfTheModeBeingFadedIn)
{
    const auto& c = GetParam();
    start (c.from);
    juce::MidiBuffer before;
    for (const int note : c.heldBefore)
        before.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    play (before);
    // Makes sure the old path really held keys; otherwise their absence after the switch would
    // prove nothing.
    ASSERT_FALSE (heldNotes (*p).empty());

    p.set ("voice.mode", c.from == Mode::poly ? 0.0f : 1.0f);
    juce::MidiBuffer pressed;
    for (const int note : c.pressedInFade)
        pressed.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    play (pressed, 40); // shorter than the fade-out
    // Confirms that the transition is still under way. Were it already over, the check below would
    // no longer be about the fade.
    ASSERT_EQ (p->getEngine().getModeTransitionPhase(), 1);

    // The new path started with an empty note book and has seen only the
    // keys pressed since the switch.
    EXPECT_EQ (heldNotes (*p), c.pressedInFade);
}

// The last argument turns each case's name into part of the test name, so names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (BothWays, HeldNotesDuringAModeFade,
    ::testing::Values (FadeCase { "PolyToMono", Mode::poly, { 60, 64, 67 }, { 72, 76 } },
                       FadeCase { "MonoToPoly", Mode::mono, { 50, 53 }, { 55 } }),
    [] (const auto& test) { return std::string (test.param.name); });

// The lowest and the highest note are held on purpose. If a number were cut to seven bits, 128
// would become 0 and 255 would become 127, and both would wrongly read as held.
TEST_F (HeldNotes, NotesAboveTheMidiRangeAreNeverHeld)
{
    start (Mode::poly);
    play (keysDown ({ { 1, 127 }, { 1, 0 } }));
    EXPECT_EQ (heldNotes (*p), (std::vector<int> { 0, 127 }));
    for (const int note : { 128, 200, 255 })
        EXPECT_FALSE (p->isNoteHeld ((std::uint8_t) note)) << note;
}

TEST (MeterSnapshot, ConsumingTakesBothHeldPeaksWhileTheLastBlockStays)
{
    ProcessorHarness p;
    p.switchEffectsOff();
    p.set ("osc1.pan", -100.0f); // left louder than right
    p->prepareToPlay (48000.0, 512);
    auto notes = chord ({ 60 }, 0, -1);
    const auto block = p.renderBlock (notes, 512);
    const std::array<float, 2> peaks { block.getMagnitude (0, 0, 512), block.getMagnitude (1, 0, 512) };
    ASSERT_GT (peaks[0], 0.0f);
    // Unequal peaks are needed so that swapped channels would show up in the comparisons below.
    ASSERT_NE (peaks[0], peaks[1]);

    // The first read returns the held peaks and clears them, so the second returns zeros. The
    // plain snapshot keeps the last block's peaks and is not affected by either read.
    EXPECT_EQ (p->consumeOutputMeterSnapshot(), peaks);
    EXPECT_EQ (p->consumeOutputMeterSnapshot(), (std::array<float, 2> { 0.0f, 0.0f }));
    EXPECT_EQ (p->getOutputMeterLevel (1), 0.0f);
    EXPECT_EQ (p->getOutputMeterSnapshot(), peaks);

    // A single-channel read takes only its own channel.
    juce::MidiBuffer none;
    // No new note is sent: the one from the first block is still sounding and fills the held peaks
    // again.
    const auto next = p.renderBlock (none, 512);
    const float nextRight = next.getMagnitude (1, 0, 512);
    ASSERT_GT (nextRight, 0.0f);
    // This read empties the left channel's held peak, so the consuming read after it finds 0 on
    // the left and the untouched peak on the right.
    EXPECT_GT (p->getOutputMeterLevel (0), 0.0f);
    EXPECT_EQ (p->consumeOutputMeterSnapshot(), (std::array<float, 2> { 0.0f, nextRight }));
}
} // namespace
} // namespace quarmelo::test
