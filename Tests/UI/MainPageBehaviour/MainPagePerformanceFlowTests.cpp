// The synth page's own components reporting through the page: wheels, the
// free-rate button with its gesture report, the dice and the MIDI export.

#include "MainPageRig.h"

#include "UI/Pages/Main/OneNoteDice.h"

namespace
{
using quarmelo::test::MainPageRig;
using quarmelo::test::SyntheticMouse;
using vornith::ui::r73::MainPage;

TEST (MainPagePerformance, WheelsReportThroughThePageAndThePitchWheelSpringsBack)
{
    MainPageRig rig;
    rig.wireEverything();
    auto& pitch = rig.ref ("SH-653"); // 28 x 112
    auto& modulation = rig.ref ("SH-654");

    SyntheticMouse pitchMouse (pitch);
    pitchMouse.press ({ 14.0f, 56.0f });
    pitchMouse.dragTo (0.0f, -28.0f);
    pitchMouse.release();
    // The wheel is 112 high, so dragging 28 up adds 28 / 112 = 0.25 to the resting 0.5. The
    // release reports the return to 0.5 as a third value.
    EXPECT_EQ (rig.pitch, (std::vector<float> { 0.5f, 0.75f, 0.5f }));

    SyntheticMouse modMouse (modulation);
    modMouse.press ({ 14.0f, 56.0f });
    modMouse.dragTo (0.0f, -56.0f);
    rig.page->cancelGestures();
    // Pressing in the middle reports the current 0.0, so a press does not jump to the pointer.
    // Dragging 56 up then adds 56 / 112 = 0.5, and cancelling reports nothing further.
    EXPECT_EQ (rig.modulation, (std::vector<float> { 0.0f, 0.5f })) << "a cancelled modulation wheel stays";
}

TEST (MainPagePerformance, OwnersWheelValuesDoNotMoveAWheelBeingDragged)
{
    MainPageRig rig;
    rig.wireEverything();
    auto& pitch = rig.ref ("SH-653");
    SyntheticMouse mouse (pitch);
    mouse.press ({ 14.0f, 56.0f });
    // One push carries both wheels: the pitch wheel is held and must keep 0.5, while the
    // modulation wheel is free and takes 0.2.
    rig.page->setWheelValues (0.9f, 0.2f);
    EXPECT_FLOAT_EQ ((float) (double) pitch.getProperties()["performance.value"], 0.5f);
    EXPECT_FLOAT_EQ ((float) (double) rig.ref ("SH-654").getProperties()["performance.value"], 0.2f);

    // Unwiring disables the wheel mid-drag: it springs back and reports it.
    rig.page->onPitchWheel = nullptr;
    // The page notices the removed callback when it refreshes.
    rig.page->refreshFromModel();
    EXPECT_FALSE (pitch.isEnabled());
    EXPECT_FLOAT_EQ ((float) (double) pitch.getProperties()["performance.value"], 0.5f);
}

// A wired rig whose arpeggiator runs free at 8 Hz, the starting point for the drag arithmetic
// below.
struct FreeRate : MainPageRig
{
    FreeRate()
    {
        // Without an owner the rate button is disabled and would take no press.
        wireEverything();
        MainPage::ArpeggiatorState state;
        state.tempoSync = false;
        state.rateHz = 8.0f;
        page->setArpeggiatorState (state);
    }

    juce::Component& rate() { return ref ("MENU-171"); }
};

TEST (MainPagePerformance, FreeRateDragReportsRatesInsideOneGesture)
{
    FreeRate rig;
    quarmelo::test::MenuCatcher menus;
    SyntheticMouse mouse (rig.rate());
    mouse.press ({ 30.0f, 10.0f });
    mouse.dragTo (0.0f, -120.0f);
    mouse.release();
    ASSERT_EQ (rig.rates.size(), 1u);
    // Dragging 120 up doubles the rate, from 8 Hz to 16 Hz. The tolerance allows for float
    // rounding.
    EXPECT_NEAR (rig.rates[0], 16.0f, 1.0e-4f);
    EXPECT_EQ (rig.rateGestures, (std::vector<bool> { true, false }));
    EXPECT_TRUE (menus.shown.empty()) << "a drag opens no menu";

    rig.rateGestures.clear();
    mouse.click ({ 30.0f, 10.0f });
    // A plain click is bracketed by a gesture as well, although it changes no rate.
    EXPECT_EQ (rig.rateGestures, (std::vector<bool> { true, false }));
    ASSERT_EQ (menus.shown.size(), 1u) << "a click without movement opens the rate menu";
    EXPECT_EQ (menus.last().entries.size(), 3u) << "without tempo sync: only the two modes";
}

// However a press ends, the owner must get exactly one closing report. The second cancel and the
// later release find the gesture already closed and must stay silent.
TEST (MainPagePerformance, CancellingAFreeRatePressEndsItsGestureOnce)
{
    FreeRate rig;
    SyntheticMouse mouse (rig.rate());
    mouse.press ({ 30.0f, 10.0f });
    mouse.dragTo (0.0f, -30.0f);
    rig.page->cancelGestures();
    rig.page->cancelGestures();
    mouse.release();
    EXPECT_EQ (rig.rateGestures, (std::vector<bool> { true, false }));

    // Closing the page in the middle of a press ends it too.
    FreeRate closing;
    SyntheticMouse closingMouse (closing.rate());
    closingMouse.press ({ 30.0f, 10.0f });
    // Hiding the page while the button is held has to close the gesture, as no release follows in
    // this test.
    closing.page->setVisible (false);
    EXPECT_EQ (closing.rateGestures, (std::vector<bool> { true, false }));
}

TEST (MainPagePerformance, TheDiceRollsWhenClicked)
{
    MainPageRig rig;
    rig.wireEverything();
    auto* dice = dynamic_cast<vornith::ui::r73::OneNoteDice*> (&rig.ref ("BU-300"));
    ASSERT_NE (dice, nullptr);
    EXPECT_FALSE (dice->isRolling());
    MainPageRig::click (*dice);
    EXPECT_TRUE (dice->isRolling());
    EXPECT_EQ (rig.oneNoteActions, (std::vector<juce::String> { "roll" }));
    EXPECT_EQ (dice->getButtonText(), "ROLL");
}

// The distance counts from the press: (4, 3) is 5 pixels away and too short, 12 starts the drag.
// Moving on to 40 must not hand the file out a second time.
TEST (MainPagePerformance, DraggingTheExportButtonHandsTheMidiOut)
{
    MainPageRig rig;
    rig.wireEverything();
    SyntheticMouse mouse (rig.ref ("MENU-020"));
    mouse.press ({ 40.0f, 12.0f });
    mouse.dragTo (4.0f, 3.0f);
    EXPECT_TRUE (rig.oneNoteActions.empty()) << "five pixels is not yet a drag";
    mouse.dragTo (12.0f, 0.0f);
    mouse.dragTo (40.0f, 0.0f);
    mouse.release();
    EXPECT_EQ (rig.oneNoteActions, (std::vector<juce::String> { "drag-midi" }));
}
} // namespace
