/*
 * Sends controller messages through the processor and checks how macros learn a controller, follow
 * it and hand its value on to their parameters. A played block leaves the learned controller and
 * the received value pending in the engine. flushMacroMidiUpdates then moves them into the
 * parameters, and clearMacroMidiPending drops them. So the tests play first, look at the pending
 * state, and read a parameter only after flushing. When nothing is pending, the learned controller
 * reads -2 and the received value -1.
 */
#include "ModulationRig.h"

#include <gtest/gtest.h>

using quarmelo::test::ModulationRig;
using quarmelo::test::plainValue;

namespace
{
juce::MidiBuffer controllers (std::initializer_list<std::pair<int, int>> messages, int channel = 1)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (const auto& [controller, value] : messages)
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, value), position++);
    return midi;
}
} // namespace

TEST (Macros, SetMacroMidiControllerStoresOnlyValidAssignments)
{
    ModulationRig rig (false, false);
    auto* cc1 = rig.p->getParameterTree().getParameter ("macro1.midi.cc");
    ASSERT_NE (cc1, nullptr);

    struct Case { int macro, controller; float normalised; int readBack; };
    // The parameter holds -1..119 as (controller + 1) / 120, so 74 is stored as 75 / 120 = 0.625.
    // All cases share one rig and build on each other: the ignored ones expect the 74 left by the
    // case before them.
    const Case cases[] {
        { 0, 119, 1.0f, 119 },
        { 0, -1, 0.0f, -1 },
        { 0, 74, 75.0f / 120.0f, 74 },
        { 0, 120, 75.0f / 120.0f, 74 },  // ignored
        { 4, 10, 75.0f / 120.0f, 74 },   // ignored
        { -1, 10, 75.0f / 120.0f, 74 },  // ignored
    };
    for (const auto& c : cases)
    {
        // Learning is armed for a different macro than the one assigned, so this shows that a
        // valid assignment ends learning for any macro, while a refused one leaves the request at
        // 1.
        rig.p->requestMacroLearn (1);
        rig.p->setMacroMidiController (c.macro, c.controller);
        EXPECT_NEAR (cc1->getValue(), c.normalised, 1e-6) << c.macro << "/" << c.controller;
        EXPECT_EQ (rig.p->macroMidiController (0), c.readBack);
        const bool applied = c.macro == 0 && c.controller >= -1 && c.controller <= 119;
        EXPECT_EQ (rig.p->getEngine().getMacroMidi().getMacroLearnRequest(), applied ? -1 : 1) << "an assignment ends learning";
    }
    EXPECT_EQ (rig.p->macroMidiController (4), -1);
}

TEST (Macros, LearnTakesTheFirstControllerAndItDrivesTheMacroInTheSameBlock)
{
    ModulationRig rig;
    rig.p->requestMacroLearn (2);
    // CC 74 comes first and wins; CC 75 in the same block must not replace it.
    rig.play (controllers ({ { 74, 100 }, { 75, 20 } }));

    EXPECT_EQ (rig.p->getEngine().getMacroMidi().getMacroLearnedController (2), 74);
    EXPECT_EQ (rig.p->getEngine().getMacroMidi().getMacroReceivedValue (2), 100);
    EXPECT_EQ (rig.p->getEngine().getMacroMidi().getMacroLearnRequest(), -1);
    // The value still on its way to the parameter already moves the macro.
    EXPECT_NEAR (rig.p->getEngine().getMacroDisplayValue (2), 78.7f / 100.0f, 1e-6);

    rig.p->flushMacroMidiUpdates();
    EXPECT_EQ (rig.p->macroMidiController (2), 74);
    EXPECT_NEAR (plainValue (*rig.p, "macro3.value"), 78.7f, 1e-3) << "100/127 on the macro's 0.1 grid";
    EXPECT_EQ (rig.p->getEngine().getMacroMidi().getMacroLearnedController (2), -2);
    EXPECT_EQ (rig.p->getEngine().getMacroMidi().getMacroReceivedValue (2), -1);

    // From now on CC 74 follows; only the newest of two values counts.
    rig.play (controllers ({ { 74, 10 }, { 74, 127 } }));
    rig.p->flushMacroMidiUpdates();
    EXPECT_NEAR (plainValue (*rig.p, "macro3.value"), 100.0f, 1e-3);
}

TEST (Macros, ChannelModeControllersNeverLearnNorDrive)
{
    ModulationRig rig;
    rig.p->setMacroMidiController (0, 119);
    rig.p->requestMacroLearn (0);
    // Controllers 120 to 127 are MIDI channel mode messages, such as all notes off, so they must
    // pass by even while learning waits for any controller.
    rig.play (controllers ({ { 120, 0 }, { 121, 0 }, { 123, 0 }, { 127, 5 } }));
    EXPECT_EQ (rig.p->getEngine().getMacroMidi().getMacroLearnRequest(), 0) << "still learning";
    EXPECT_EQ (rig.p->getEngine().getMacroMidi().getMacroLearnedController (0), -2);
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ (rig.p->getEngine().getMacroMidi().getMacroReceivedValue (m), -1);
}

TEST (Macros, HeldControllerValuesReadInTenthsOfAPercent)
{
    ModulationRig rig;
    rig.p->setMacroMidiController (1, 20);
    struct Case { int value; float percent; };
    // Values are rounded to a tenth: 64 / 127 = 50.39 percent reads 50.4, and 1 / 127 = 0.79 reads
    // 0.8.
    for (const auto& c : { Case { 127, 100.0f }, Case { 64, 50.4f }, Case { 0, 0.0f }, Case { 1, 0.8f } })
    {
        rig.play (controllers ({ { 20, c.value } }));
        EXPECT_NEAR (rig.p->getEngine().getMacroDisplayValue (1) * 100.0f, c.percent, 1e-4) << c.value;
        // Empties the pending value so that the next pass starts clean.
        rig.p->flushMacroMidiUpdates();
    }
}

TEST (Macros, NothingPendingChangesNothingAndPendingWordsClear)
{
    ModulationRig rig;
    const float before = plainValue (*rig.p, "macro1.value");
    rig.p->flushMacroMidiUpdates();
    EXPECT_EQ (plainValue (*rig.p, "macro1.value"), before);

    rig.p->setMacroMidiController (0, 7);
    // Has to come after the assignment above, because assigning a controller ends a learn request.
    rig.p->requestMacroLearn (3);
    rig.play (controllers ({ { 7, 64 } }));
    rig.p->clearMacroMidiPending();
    EXPECT_EQ (rig.p->getEngine().getMacroMidi().getMacroLearnRequest(), -1);
    for (int m = 0; m < 4; ++m)
    {
        EXPECT_EQ (rig.p->getEngine().getMacroMidi().getMacroReceivedValue (m), -1);
        EXPECT_EQ (rig.p->getEngine().getMacroMidi().getMacroLearnedController (m), -2);
    }
}
