/*
 * Plays MIDI notes through the plugin's processor and checks which of its three oscillator rows
 * each voice gets for the note it plays. A test writes levels and key ranges as parameters and
 * plays a note so that the engine hands them to a voice. It then finds that voice by its note and
 * reads the row levels from the voice's own parameter record, where a row outside its range has
 * level 0. One test measures the rendered audio instead, because it is about the first samples of
 * a note. Ranges reach a voice only through playing, so every change is followed by a play or
 * render call before anything is checked.
 */
#include "ModulationRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

using quarmelo::test::ModulationRig;

namespace
{
// 0.5 is exact in binary, so it survives the cast to float and back and can be compared as a
// double. A level such as 0.6 would come back slightly different and fail the check.
constexpr double rowLevel = 0.5;

// Both ends count as inside. The defaults span all MIDI notes, so an empty initialiser means no
// restriction, and low above high is allowed and matches no note.
struct Range
{
    float low = 0.0f, high = 127.0f;
};

// Rows count from 0 here but from 1 in the ids: keyId (1, "low") gives "osc2.key.low".
std::string keyId (int row, const char* end)
{
    return "osc" + std::to_string (row + 1) + ".key." + end;
}

/** All three rows audible at one level, then the ranges. */
void setRows (ModulationRig& rig, const std::array<Range, 3>& ranges)
{
    for (int r = 0; r < 3; ++r)
    {
        rig.p.set ("osc" + std::to_string (r + 1) + ".level", (float) rowLevel);
        rig.p.set (keyId (r, "low"), ranges[(size_t) r].low);
        rig.p.set (keyId (r, "high"), ranges[(size_t) r].high);
    }
}

/** The voice sounding `note`, or -1. */
int voiceFor (ModulationRig& rig, int note)
{
    // The idle check matters as much as the note: a voice that has finished does not count as
    // playing, whatever note its source bank names.
    for (int v = 0; v < 8; ++v)
        if (! rig.p->getEngine().getVoice (v).isIdle() && rig.p->getEngine().getVoiceSourceBank (v).note == note)
            return v;
    return -1;
}

/** Which rows the voice playing `note` was handed with their level. */
std::array<bool, 3> soundingRows (ModulationRig& rig, int note)
{
    const int v = voiceFor (rig, note);
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. The early return below keeps -1 from being used as a voice index.
    EXPECT_GE (v, 0) << "note " << note << " is not playing";
    std::array<bool, 3> rows {};
    if (v < 0)
        return rows;
    const auto& record = rig.p->getEngine().getVoice (v).getParameters();
    for (std::size_t r = 0; r < 3; ++r)
        rows[r] = record.rows[r].level > 0.0;
    return rows;
}

juce::MidiBuffer noteOn (int note, int sample = 0)
{
    juce::MidiBuffer midi;
    // The cast picks the overload that takes a 0..127 velocity; a plain int would be ambiguous
    // between that one and the float one.
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), sample);
    return midi;
}

juce::MidiBuffer noteOff (int note, int sample = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOff (1, note), sample);
    return midi;
}

double peakOf (const juce::AudioBuffer<float>& audio)
{
    // Reads channels 0 and 1, so the buffer needs at least two. The magnitude is an absolute peak,
    // so 0.0 means every sample of both channels is exactly zero.
    return std::max (audio.getMagnitude (0, 0, audio.getNumSamples()), audio.getMagnitude (1, 0, audio.getNumSamples()));
}
} // namespace

TEST (OscillatorKeyRanges, EachRowPlaysOnlyTheNotesInsideItsInclusiveRange)
{
    struct Case
    {
        const char* name;
        std::array<Range, 3> ranges;
        int note;
        std::array<bool, 3> sounding;
    };
    // Ranges left out at the end of a list take the defaults of Range. The split cases use the
    // neighbouring notes 59 and 60, so an end that was exclusive by mistake would show up as a
    // missing row.
    const Case cases[] = {
        { "whole keyboard", { {} }, 30, { true, true, true } },
        { "split, below", { { { 0, 59 }, { 60, 127 }, {} } }, 59, { true, false, true } },
        { "split, above", { { { 0, 59 }, { 60, 127 }, {} } }, 60, { false, true, true } },
        { "one key, on it", { { {}, { 64, 64 }, {} } }, 64, { true, true, true } },
        { "one key, below", { { {}, { 64, 64 }, {} } }, 63, { true, false, true } },
        { "one key, above", { { {}, { 64, 64 }, {} } }, 65, { true, false, true } },
        { "low above high, between", { { {}, {}, { 70, 60 } } }, 65, { true, true, false } },
        { "low above high, below both", { { {}, {}, { 70, 60 } } }, 20, { true, true, false } },
        { "low above high, above both", { { {}, {}, { 70, 60 } } }, 100, { true, true, false } },
        { "lowest note", { { { 0, 0 }, { 1, 127 }, {} } }, 0, { true, false, true } },
        { "highest note", { { { 0, 126 }, { 127, 127 }, {} } }, 127, { false, true, true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh rig for each case, so no voice or range is left over from the one before.
        ModulationRig rig;
        setRows (rig, c.ranges);
        rig.play (noteOn (c.note), 2);
        EXPECT_EQ (soundingRows (rig, c.note), c.sounding);
        const int v = voiceFor (rig, c.note);
        // soundingRows has already reported the missing voice; this only avoids indexing with -1.
        if (v < 0)
            continue;
        for (std::size_t r = 0; r < 3; ++r)
            if (c.sounding[r])
                EXPECT_DOUBLE_EQ (rig.p->getEngine().getVoice (v).getParameters().rows[r].level, rowLevel) << "row " << r;
    }
}

TEST (OscillatorKeyRanges, ASplitKeyboardGivesEachVoiceItsOwnRows)
{
    ModulationRig rig;
    // The third row runs from 127 down to 0, which is empty, so it must stay silent in both
    // voices.
    setRows (rig, { { { 0, 59 }, { 60, 127 }, { 127, 0 } } });
    juce::MidiBuffer chord;
    // Both notes start in the same buffer at different samples, so rows chosen once per block
    // instead of once per voice would give both notes the same set.
    chord.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 100);
    chord.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 300);
    rig.play (chord, 2);

    EXPECT_EQ (soundingRows (rig, 48), (std::array<bool, 3> { true, false, false }));
    EXPECT_EQ (soundingRows (rig, 72), (std::array<bool, 3> { false, true, false }));
}

TEST (OscillatorKeyRanges, ANoteOutsideEveryRangeIsSilentFromItsFirstSample)
{
    // The voice last played a note inside the ranges: the new note must not
    // start with the rows chosen for that one.
    ModulationRig rig (false, false);
    rig.p.set ("voice.mode", 0.0f);
    // A short release lets the first note fade out completely during the play call after its
    // note-off.
    rig.p.set ("amp.release", 0.01f);
    setRows (rig, { { { 60, 72 }, { 60, 72 }, { 60, 72 } } });
    // Prepared here, after the parameters are set, so processing starts with the mode, release and
    // ranges in place.
    rig.p->prepareToPlay (48000.0, 512);

    juce::MidiBuffer inside = noteOn (66, 37);
    // Shows that this setup does make sound; without it the zero peaks below would prove nothing.
    EXPECT_GT (peakOf (rig.p.renderBlock (inside, 512)), 1.0e-3);
    rig.play (noteOff (66), 40);
    juce::MidiBuffer nothing;
    // Stops the test if anything still rings, since a leftover tail could not be told apart from a
    // wrongly started row.
    ASSERT_EQ (peakOf (rig.p.renderBlock (nothing, 512)), 0.0) << "the first note has ended";

    juce::MidiBuffer outside = noteOn (40, 37);
    // The note starts at sample 37 of this very block, so even one sample rendered with the rows
    // of note 66 makes the peak non-zero.
    EXPECT_EQ (peakOf (rig.p.renderBlock (outside, 512)), 0.0) << "no row may sound for a note below every range";
    EXPECT_EQ (peakOf (rig.p.renderBlock (nothing, 512)), 0.0);
}

TEST (OscillatorKeyRanges, NarrowingARangeSilencesTheRowOfANoteAlreadySounding)
{
    ModulationRig rig;
    setRows (rig, { { {}, {}, {} } });
    rig.play (noteOn (50), 2);
    EXPECT_EQ (soundingRows (rig, 50), (std::array<bool, 3> { true, true, true }));

    // 51 is one above the held note 50, the smallest change that excludes it. Setting it back to 0
    // must bring the row back without a new note-on.
    rig.p.set (keyId (1, "low"), 51.0f);
    rig.play (1);
    EXPECT_EQ (soundingRows (rig, 50), (std::array<bool, 3> { true, false, true }));

    rig.p.set (keyId (1, "low"), 0.0f);
    rig.play (1);
    EXPECT_EQ (soundingRows (rig, 50), (std::array<bool, 3> { true, true, true }));
}

TEST (OscillatorKeyRanges, MonoLegatoChoosesTheRowsOfEachNewNoteAndOfTheKeyReturnedTo)
{
    ModulationRig rig (false, false);
    rig.p.set ("voice.mode", 0.0f);
    setRows (rig, { { { 60, 127 }, { 0, 59 }, {} } });
    rig.p->prepareToPlay (48000.0, 512);

    rig.play (noteOn (65), 2);
    EXPECT_EQ (soundingRows (rig, 65), (std::array<bool, 3> { true, false, true }));

    // Note 65 is still held, so this is a legato change, and it falls in the middle of a block.
    rig.play (noteOn (50, 200), 2);
    EXPECT_EQ (soundingRows (rig, 50), (std::array<bool, 3> { false, true, true })) << "legato to a note below the split";

    rig.play (noteOff (50, 100), 2);
    // Looking the voice up by 65 also checks that its source bank names the held key again.
    EXPECT_EQ (soundingRows (rig, 65), (std::array<bool, 3> { true, false, true })) << "back to the held key";
}

TEST (OscillatorKeyRanges, RangesOutsideTheirParameterValuesFallBackToTheWholeKeyboard)
{
    ModulationRig rig;
    setRows (rig, { { {}, {}, {} } });
    // NaN fails every comparison, so a plain low <= note test would drop the row; it has to be
    // replaced before the range is applied.
    rig.p.set (keyId (0, "low"), std::nanf (""));
    rig.p.set (keyId (0, "high"), std::numeric_limits<float>::infinity());
    rig.play (noteOn (90), 2);
    EXPECT_EQ (soundingRows (rig, 90), (std::array<bool, 3> { true, true, true }));
    EXPECT_FALSE (rig.p->getEngine().wouldEvaluateNoteStart (1)) << "unreadable ranges count as the whole keyboard";
}
