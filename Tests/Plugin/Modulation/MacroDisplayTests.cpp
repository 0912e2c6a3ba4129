// What the editor's knobs draw while macros move the sound.

#include "ModulationRig.h"

#include <gtest/gtest.h>

#include <thread>

using quarmelo::test::controlIndexOf;
using quarmelo::test::ModulationRig;
using vornith::preview::Control;

namespace
{
constexpr int macro1Source = 11;
constexpr int cutoffRow = 0;

Control control (const std::string& id) { return (Control) controlIndexOf (id); }

/** The editor's way of setting a value: through the parameter itself. */
void setFromEditor (ModulationRig& rig, const char* id, float plain)
{
    auto* parameter = rig.p->getParameterTree().getParameter (id);
    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

void waitPastViewRefresh() { std::this_thread::sleep_for (std::chrono::milliseconds (15)); }
} // namespace

TEST (MacroDisplay, AMacroKnobShowsItsModulatedPositionUntilTheEditorSetsANewValue)
{
    ModulationRig rig;
    const auto knob = control ("macro1.value");
    setFromEditor (rig, "macro1.value", 50.0f);
    rig.p->setMacroMidiController (0, 20);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    rig.play (midi);

    // The controller's value is still on its way to the parameter.
    EXPECT_NEAR (rig.p->getNormalizedValue (knob), 0.5f, 1e-6);
    EXPECT_NEAR (rig.p->getDisplayNormalizedValue (knob), 1.0f, 1e-6);

    // A value the editor just set wins until the audio thread has seen it.
    setFromEditor (rig, "macro1.value", 30.0f);
    EXPECT_NEAR (rig.p->getDisplayNormalizedValue (knob), 0.3f, 1e-6);

    rig.p->clearMacroMidiPending();
    setFromEditor (rig, "macro1.value", 50.0f);
    EXPECT_NEAR (rig.p->getDisplayNormalizedValue (knob), 0.5f, 1e-6) << "nothing published since the clear";
}

TEST (MacroDisplay, AControlOnlyMacrosModulateShowsWhereTheyTakeIt)
{
    ModulationRig rig;
    const auto cutoff = control ("filter.frequency");
    const auto resonance = control ("filter.resonance");
    rig.route (0, macro1Source, cutoffRow, 100.0f);
    rig.p.set ("macro1.value", 100.0f);
    rig.play (2);

    const float stored = rig.p->getNormalizedValue (cutoff);
    const float shown = rig.p->getDisplayNormalizedValue (cutoff);
    EXPECT_GT (shown, stored + 0.01f) << "the macro opens the filter";
    EXPECT_NEAR (shown, rig.p->livePositionForControl (cutoff), 1e-6);
    EXPECT_EQ (rig.p->getDisplayNormalizedValue (resonance), rig.p->getNormalizedValue (resonance))
        << "a control no route reaches shows its own value";

    // Once something other than a macro also moves the cutoff, the knob shows
    // its own value again.
    rig.lfo (0, 1.0f, 50.0f, cutoffRow);
    rig.play();
    waitPastViewRefresh();
    EXPECT_EQ (rig.p->getDisplayNormalizedValue (cutoff), rig.p->getNormalizedValue (cutoff));

    rig.lfo (0, 1.0f, 0.0f, cutoffRow);
    rig.play();
    waitPastViewRefresh();
    EXPECT_GT (rig.p->getDisplayNormalizedValue (cutoff), rig.p->getNormalizedValue (cutoff) + 0.01f);
}

TEST (MacroDisplay, AMatrixNoLongerPublishedMapsNothing)
{
    ModulationRig rig;
    const auto cutoff = control ("filter.frequency");
    rig.route (0, macro1Source, cutoffRow, 100.0f);
    rig.p.set ("macro1.value", 100.0f);
    rig.play();
    waitPastViewRefresh();
    ASSERT_GT (rig.p->getDisplayNormalizedValue (cutoff), rig.p->getNormalizedValue (cutoff) + 0.01f);

    // No blocks for half a second: the audio thread is not running.
    std::this_thread::sleep_for (std::chrono::milliseconds (520));
    EXPECT_EQ (rig.p->getDisplayNormalizedValue (cutoff), rig.p->getNormalizedValue (cutoff));
}

TEST (MacroDisplay, OffTheMessageThreadAControlShowsItsOwnValue)
{
    ModulationRig rig;
    const auto cutoff = control ("filter.frequency");
    rig.route (0, macro1Source, cutoffRow, 100.0f);
    rig.p.set ("macro1.value", 100.0f);
    rig.play();

    float shown = -1.0f;
    std::thread other ([&] { shown = rig.p->getDisplayNormalizedValue (cutoff); });
    other.join();
    EXPECT_EQ (shown, rig.p->getNormalizedValue (cutoff));
}
