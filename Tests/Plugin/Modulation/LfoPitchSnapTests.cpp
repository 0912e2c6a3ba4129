// An LFO's pitch snap rounds its contribution to whole semitones or octaves.
// That only means something where the destination's span is in semitones: a
// fine-tune destination spans 25 cents, so rounding it to whole semitones
// would silence the route altogether.

#include "ModulationRig.h"

#include "DSP/Modulation/ModulationRouting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vornith::dsp::mod;
using quarmelo::test::ModulationRig;

namespace
{
// Destination numbers of the routing table. They are used both in direct calls to
// routeContribution and, cast to int, as route destinations on the rig.
constexpr std::uint32_t pitch = 3, osc1Fine = 10, osc2Fine = 11, osc3Fine = 12, osc1Semitone = 68, osc3Semitone = 70;
constexpr int noSnap = 0, semitoneSnap = 1, octaveSnap = 2;
// Source numbers for matrix rows. They do not run on from one another: LFO 3 is 17, so a source
// cannot be worked out from the LFO's index.
constexpr int lfo1Source = 1, lfo2Source = 2, lfo3Source = 17;

juce::MidiBuffer noteOn (int note)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    return midi;
}

int voiceFor (ModulationRig& rig, int note)
{
    for (int v = 0; v < 8; ++v)
        if (! rig.p->getEngine().getVoice (v).isIdle() && rig.p->getEngine().getVoiceSourceBank (v).note == note)
            return v;
    return -1;
}
} // namespace

// Calls routeContribution directly, with no processor, so each expected number follows from the
// route alone.
TEST (LfoPitchSnap, RoundsSemitoneDestinationsAndLeavesFineTuneInCents)
{
    struct Case { const char* what; float value, amount; std::uint32_t destination; int snap; float expected; };
    // Octave snap goes to the nearest octave, not the one below: 4.32 semitones is 0.36 of an
    // octave and becomes 0, while 7.2 is 0.6 of one and becomes 12. The full swing case takes its
    // sign from the amount: 1 x -1 x 25 = -25 cents.
    const Case cases[] {
        // 0.6 x 25 cents, whatever the snap.
        { "OSC1 FINE, no snap", 0.6f, 1.0f, osc1Fine, noSnap, 15.0f },
        { "OSC1 FINE, semitone snap", 0.6f, 1.0f, osc1Fine, semitoneSnap, 15.0f },
        { "OSC2 FINE, semitone snap", 0.6f, 1.0f, osc2Fine, semitoneSnap, 15.0f },
        { "OSC3 FINE, semitone snap, falling", -0.6f, 1.0f, osc3Fine, semitoneSnap, -15.0f },
        { "OSC1 FINE, octave snap", 0.6f, 1.0f, osc1Fine, octaveSnap, 15.0f },
        { "OSC3 FINE, octave snap, full swing", 1.0f, -1.0f, osc3Fine, octaveSnap, -25.0f },
        // 1 x 0.6 x 0.6 x 12 = 4.32 semitones; 0.6 x 12 = 7.2.
        { "PITCH, semitone snap", 1.0f, 0.6f, pitch, semitoneSnap, 4.0f },
        { "OSC1 SEMITONE, semitone snap", 1.0f, 0.6f, osc1Semitone, semitoneSnap, 4.0f },
        { "OSC3 SEMITONE, semitone snap, falling", -1.0f, 0.6f, osc3Semitone, semitoneSnap, -4.0f },
        { "PITCH, octave snap rounds down", 1.0f, 0.6f, pitch, octaveSnap, 0.0f },
        { "OSC1 SEMITONE, octave snap rounds up", 0.6f, 1.0f, osc1Semitone, octaveSnap, 12.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (routeContribution ({ c.value, c.amount, c.destination, false, c.snap }), c.expected) << c.what;
}

// Follows the same rule through the whole path: LFO settings go in as parameters, a note is held,
// and the voice's own oscillator row is read after each block.
TEST (LfoPitchSnap, SnappedLfoMovesFineTuneOfItsVoiceAndStepsItsSemitones)
{
    enum class Field { fine, semitone };
    struct Case
    {
        const char* what;
        // Counts from 0, while the parameter prefix counts from 1: lfo 2 sets "lfo3.pitch.snap".
        int lfo, snap;
        int lfoDestination;               // the LFO's own route, -1 none
        int rowSource, rowDestination;    // a matrix row, source 0 none
        int row;
        Field field;
        double minimumSwing;              // cents or semitones over a cycle
        double step;                      // every value a multiple of it (0: no check)
    };
    // The minimum swings sit a little below the full ones, as the LFO is only read once per block
    // and may miss its peak. Its own route covers -25..25 cents, a swing of 50 with 40 asked for;
    // a matrix row covers 0..25, with 20 asked for. In semitones the full swings are 24 and 12,
    // with 20 and 10 asked for.
    const Case cases[] {
        { "LFO 1 on OSC1 FINE, semitone snap", 0, semitoneSnap, (int) osc1Fine, 0, 0, 0, Field::fine, 40.0, 0.0 },
        { "LFO 2 on OSC2 FINE, octave snap", 1, octaveSnap, (int) osc2Fine, 0, 0, 1, Field::fine, 40.0, 0.0 },
        { "LFO 3 row on OSC3 FINE, semitone snap", 2, semitoneSnap, -1, lfo3Source, (int) osc3Fine, 2, Field::fine, 20.0, 0.0 },
        { "LFO 1 row on OSC2 FINE, octave snap", 0, octaveSnap, -1, lfo1Source, (int) osc2Fine, 1, Field::fine, 20.0, 0.0 },
        { "LFO 2 row on OSC1 FINE, semitone snap", 1, semitoneSnap, -1, lfo2Source, (int) osc1Fine, 0, Field::fine, 20.0, 0.0 },
        { "LFO 1 on OSC1 SEMITONE, semitone snap", 0, semitoneSnap, (int) osc1Semitone, 0, 0, 0, Field::semitone, 20.0, 1.0 },
        { "LFO 1 on OSC1 SEMITONE, octave snap", 0, octaveSnap, (int) osc1Semitone, 0, 0, 0, Field::semitone, 20.0, 12.0 },
        { "LFO 3 row on OSC3 SEMITONE, semitone snap", 2, semitoneSnap, -1, lfo3Source, (int) osc3Semitone, 2, Field::semitone, 10.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ModulationRig rig;
        // With every base at 0 the values read below are modulation alone. A base of 5 semitones
        // would put an octave-snapped value at 17, off the grid of 12.
        for (const auto* osc : { "osc1", "osc2", "osc3" })
            rig.p.set (std::string (osc) + ".semitone", 0.0f);
        const auto prefix = "lfo" + std::to_string (c.lfo + 1);
        // A 4 Hz sine at full depth: its own route swings -1..1, a matrix row 0..1.
        rig.lfo (c.lfo, 4.0f, c.lfoDestination >= 0 ? 100.0f : 0.0f, std::max (c.lfoDestination, 0));
        rig.p.set (prefix + ".pitch.snap", (float) c.snap);
        // In these cases the LFO's own route was given depth 0, with the -1 raised to a valid
        // destination, so the matrix row is the only path to the oscillator.
        if (c.rowSource != 0)
            rig.route (0, c.rowSource, c.rowDestination, 100.0f);
        rig.play (noteOn (60));
        const int v = voiceFor (rig, 60);
        // Ends the whole test, not just this case, because v is used as an index below.
        ASSERT_GE (v, 0);

        // Start values far outside anything a route can reach, so the first block replaces both.
        double lowest = 1.0e9, highest = -1.0e9;
        bool allOnStep = true;
        for (int b = 0; b < 30; ++b) // 0.32 s: more than a cycle at 4 Hz
        {
            rig.play();
            const auto& row = rig.p->getEngine().getVoiceParameters (v).rows[(std::size_t) c.row];
            const double value = c.field == Field::fine ? row.fineCents : row.semitone;
            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
            // The exact comparison works because whole semitones are exact in a double, and a
            // negative multiple such as -12 leaves -0.0, which equals 0.0. A step of 0 has to be
            // skipped, as fmod by zero gives NaN.
            if (c.step > 0.0)
                allOnStep = allOnStep && std::fmod (value, c.step) == 0.0;
        }
        // A route silenced by snapping would hold one value and swing by 0, which is what the
        // fine-tune cases guard against.
        EXPECT_GE (highest - lowest, c.minimumSwing) << "from " << lowest << " to " << highest;
        EXPECT_TRUE (allOnStep) << "a snapped semitone destination stays on its grid";
    }
}
