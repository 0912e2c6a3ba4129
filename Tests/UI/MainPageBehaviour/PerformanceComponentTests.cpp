// The main page's own small components under synthetic mouse input: wheels,
// the dice, the free-rate button, the mood and export buttons and the preset
// label.

#include "SyntheticMouse.h"

#include "UI/Pages/Main/ArpeggiatorRateButton.h"
#include "UI/Pages/Main/OneNoteDice.h"
#include "UI/Pages/Main/OneNoteButtons.h"
#include "UI/Pages/Main/PerformanceWheel.h"
#include "UI/Pages/Main/PresetNameLabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using quarmelo::test::SyntheticMouse;
using namespace vornith::ui::r73;

float performanceValue (const juce::Component& c)
{
    // The property holds a var, read as a double and then narrowed so it can be compared with the
    // wheel's float. A missing property would read as 0.
    return (float) (double) c.getProperties()["performance.value"];
}

//==============================================================================
struct WheelRig
{
    // At a height of 100 one pixel of drag is worth 0.01, which keeps the expected values easy to
    // work out. The wheel has to be enabled here because it starts out disabled.
    explicit WheelRig (bool spring) : wheel (spring, [this] (float v) { sent.push_back (v); })
    {
        wheel.setSize (30, 100);
        wheel.setEnabled (true);
    }

    PerformanceWheel wheel;
    std::vector<float> sent;
    // Initialised from the wheel, so it has to stay declared after it.
    SyntheticMouse mouse { wheel };
};

// Neither wheel is given a callback, so this also covers construction with an empty one. The
// spring flag decides the resting value: 0.5 with it, 0 without.
TEST (PerformanceWheel, StartsDisabledAtItsRestingValueWithItsTooltip)
{
    PerformanceWheel pitch (true, {});
    PerformanceWheel mod (false, {});
    EXPECT_FALSE (pitch.isEnabled());
    EXPECT_FALSE (mod.isEnabled());
    EXPECT_FLOAT_EQ (pitch.getValue(), 0.5f);
    EXPECT_FLOAT_EQ (mod.getValue(), 0.0f);
    EXPECT_FLOAT_EQ (performanceValue (pitch), 0.5f);
    EXPECT_EQ (pitch.getTooltip(), "Pitch bend (returns to center)");
    EXPECT_EQ (mod.getTooltip(), "Modulation wheel (CC1)");
}

TEST (PerformanceWheel, PitchWheelFollowsTheDragAndSpringsBackOnRelease)
{
    WheelRig rig (true);
    rig.mouse.press ({ 15.0f, 50.0f });
    // Drag offsets count from the press point, and up is negative: 0.5 + 25/100 = 0.75. The next
    // offset, -80, would give 1.3 and is held at 1.
    rig.mouse.dragTo (0.0f, -25.0f);
    EXPECT_FLOAT_EQ (rig.wheel.getValue(), 0.75f);
    rig.mouse.dragTo (0.0f, -80.0f);
    EXPECT_FLOAT_EQ (rig.wheel.getValue(), 1.0f) << "limited to 0..1";
    rig.mouse.release();

    // The press itself reports the current value, 0.5, and the last entry is the spring back on
    // release.
    EXPECT_EQ (rig.sent, (std::vector<float> { 0.5f, 0.75f, 1.0f, 0.5f }));
    EXPECT_FLOAT_EQ (rig.wheel.getValue(), 0.5f);
    EXPECT_FLOAT_EQ (performanceValue (rig.wheel), 0.5f);
}

TEST (PerformanceWheel, ModulationWheelStaysWhereItWasLeft)
{
    WheelRig rig (false);
    rig.mouse.press ({ 15.0f, 50.0f });
    rig.mouse.dragTo (0.0f, -40.0f);
    rig.mouse.release();
    // The press at mid-height sends 0, not 0.5, so the wheel does not jump to the pointer; only
    // movement changes it. Release adds no third entry, because without the spring there is
    // nothing to send.
    EXPECT_EQ (rig.sent, (std::vector<float> { 0.0f, 0.4f }));
    EXPECT_FLOAT_EQ (rig.wheel.getValue(), 0.4f);
    EXPECT_FLOAT_EQ (performanceValue (rig.wheel), 0.4f);
}

TEST (PerformanceWheel, DisablingOrCancellingADragSpringsThePitchWheelBack)
{
    WheelRig disabled (true);
    disabled.mouse.press ({ 15.0f, 50.0f });
    disabled.mouse.dragTo (0.0f, 30.0f);
    // The drag down has taken the wheel to 0.2. Disabling it has to end the drag and send the
    // centre value at once, without waiting for a release, or the pitch would stay bent.
    disabled.wheel.setEnabled (false);
    EXPECT_FALSE (disabled.wheel.isDragging());
    EXPECT_FLOAT_EQ (disabled.sent.back(), 0.5f);
    const auto count = disabled.sent.size();
    disabled.mouse.dragTo (0.0f, 10.0f);
    disabled.mouse.release();
    EXPECT_EQ (disabled.sent.size(), count) << "the rest of the gesture is ignored";

    WheelRig cancelled (false);
    cancelled.mouse.press ({ 15.0f, 50.0f });
    cancelled.mouse.dragTo (0.0f, -30.0f);
    // stopDrag ends the gesture through the same check of isDragging, but with no spring the 0.3
    // reached by dragging up 30 pixels remains.
    cancelled.wheel.stopDrag();
    EXPECT_FALSE (cancelled.wheel.isDragging());
    EXPECT_FLOAT_EQ (cancelled.wheel.getValue(), 0.3f) << "the modulation wheel keeps its value";
}

TEST (PerformanceWheel, OwnersValueMovesTheWheelOnlyWhenNotDragged)
{
    WheelRig rig (false);
    rig.wheel.setValue (0.6f);
    EXPECT_FLOAT_EQ (rig.wheel.getValue(), 0.6f);
    EXPECT_FLOAT_EQ (performanceValue (rig.wheel), 0.6f);
    EXPECT_TRUE (rig.sent.empty()) << "a display update reports nothing";

    rig.mouse.press ({ 15.0f, 50.0f });
    // While the press is held the user owns the wheel, so the 0.1 is dropped and 0.6 stays.
    rig.wheel.setValue (0.1f);
    EXPECT_FLOAT_EQ (rig.wheel.getValue(), 0.6f);
    rig.mouse.release();

    // Values from the owner are limited to 0..1 as well, so 7 becomes 1. A value that is not a
    // number must not reach the display, and the wheel still reads 1.
    rig.wheel.setValue (7.0f);
    EXPECT_FLOAT_EQ (rig.wheel.getValue(), 1.0f);
    rig.wheel.setValue (std::nanf (""));
    EXPECT_FLOAT_EQ (rig.wheel.getValue(), 1.0f);
}

TEST (PerformanceWheel, DisabledWheelIgnoresPresses)
{
    WheelRig rig (true);
    // The rig enabled the wheel, so it is switched off again here. Even the release must stay
    // silent: a spring back without a started drag would send a stray 0.5.
    rig.wheel.setEnabled (false);
    rig.mouse.press ({ 15.0f, 10.0f });
    rig.mouse.dragTo (0.0f, -20.0f);
    rig.mouse.release();
    EXPECT_TRUE (rig.sent.empty());
}

//==============================================================================
struct FakeClock
{
    // In milliseconds and moved only by the tests, so no roll depends on real time. The function
    // captures this, so the clock has to outlive the dice that uses it.
    double now = 1000.0;
    std::function<double()> function() { return [this] { return now; }; }
};

// Reads the progress the dice publishes as a property, from 0 at the start of a roll to 1 at its
// end.
float rollPhase (const OneNoteDice& dice)
{
    return (float) (double) dice.getProperties()["one.note.roll.phase"];
}

TEST (OneNoteDice, RollsForThreeHundredSixtyMillisecondsThenStops)
{
    FakeClock clock;
    OneNoteDice dice (clock.function());
    EXPECT_EQ (dice.getName(), "Randomize");
    EXPECT_EQ (dice.getTooltip(), "Randomize");
    EXPECT_FALSE (dice.isRolling());

    dice.animateRoll();
    EXPECT_TRUE (dice.isRolling());
    EXPECT_FLOAT_EQ (rollPhase (dice), 0.0f);

    // 90 of 360 milliseconds is a phase of 0.25. The phase is read after advanceRoll, which the
    // test calls by hand in place of a timer.
    clock.now += 90.0;
    dice.advanceRoll();
    EXPECT_FLOAT_EQ (rollPhase (dice), 0.25f);
    EXPECT_TRUE (dice.isRolling());

    // The total is now 390 milliseconds, which would be about 1.08; the phase is held at 1 and the
    // roll ends.
    clock.now += 300.0;
    dice.advanceRoll();
    EXPECT_FLOAT_EQ (rollPhase (dice), 1.0f) << "never past the end";
    EXPECT_FALSE (dice.isRolling());
}

TEST (OneNoteDice, ASecondRollRestartsFromAngleZero)
{
    FakeClock clock;
    OneNoteDice dice (clock.function());
    dice.animateRoll();
    clock.now += 180.0;
    dice.advanceRoll();
    EXPECT_FLOAT_EQ (rollPhase (dice), 0.5f);

    // The second roll begins at 180 milliseconds, before the first has finished. After 180 more
    // the phase is 0.5 and the dice still rolls; had the first start time been kept, it would be 1
    // and stopped.
    dice.animateRoll();
    EXPECT_FLOAT_EQ (rollPhase (dice), 0.0f);
    clock.now += 180.0;
    dice.advanceRoll();
    EXPECT_FLOAT_EQ (rollPhase (dice), 0.5f);
    EXPECT_TRUE (dice.isRolling());
}

//==============================================================================
struct RateOwner final : ArpeggiatorRateButton::Owner
{
    bool locked = false;
    bool synced = false;
    float rate = 8.0f;
    // True between a reported start and its end. Repeated starts and ends without a start are
    // dropped, so the gestures list strictly alternates true and false.
    bool reported = false;
    std::vector<bool> gestures;
    std::vector<float> rates;

    bool rateLocked() const override { return locked; }
    bool rateTempoSynced() const override { return synced; }
    float freeRate() const override { return rate; }
    void rateGestureStarted() override
    {
        if (reported)
            return;
        reported = true;
        gestures.push_back (true);
    }
    void rateGestureEnded() override
    {
        if (! reported)
            return;
        reported = false;
        gestures.push_back (false);
    }
    // Only records the value. The rate field is left alone, so freeRate keeps answering 8 during a
    // drag unless a test changes it.
    void rateDragged (float hz) override { rates.push_back (hz); }
};

struct RateRig
{
    RateRig()
    {
        button.setSize (60, 20);
        button.setVisible (true); // a button takes presses only while shown
        button.onClick = [this] { ++clicks; };
    }

    // The button is built from the owner and the mouse from the button, so these three must keep
    // this order.
    RateOwner owner;
    ArpeggiatorRateButton button { owner };
    SyntheticMouse mouse { button };
    int clicks = 0;
};

// One row for draggedRate: the rate in Hz at the press, the vertical offset in pixels with up
// negative, whether the fine mode is on, and the rate expected.
struct RateCase
{
    float atPress;
    int dy;
    bool fine;
    float expected;
};

TEST (ArpeggiatorRateButton, DragsTheRateAnOctavePerHundredTwentyPixelsWithinItsRange)
{
    // The rate is the pressed rate times 2 to the power of -dy/120, and fine mode makes the
    // distance count a fifth: 600 fine pixels equal 120 normal ones, so 8 becomes 16. The last two
    // rows reach the limits: 30 Hz up two octaves would be 120 and stops at 40, and 0.15 Hz down
    // five octaves stops at 0.1.
    const RateCase cases[] = {
        { 8.0f, -120, false, 16.0f },
        { 8.0f, 120, false, 4.0f },
        { 8.0f, -120, true, 8.0f * std::pow (2.0f, 0.2f) },
        { 8.0f, -600, true, 16.0f },
        { 8.0f, 0, false, 8.0f },
        { 30.0f, -240, false, 40.0f },
        { 0.15f, 600, false, 0.1f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ArpeggiatorRateButton::draggedRate (c.atPress, c.dy, c.fine), c.expected, 1.0e-4f)
            << c.atPress << " Hz, " << c.dy << " px";
}

TEST (ArpeggiatorRateButton, FreeRateDragReportsOneGestureAndNoClick)
{
    RateRig rig;
    // The gesture opens on the press, before it is known whether this will be a drag or a click.
    rig.mouse.press ({ 30.0f, 10.0f });
    EXPECT_EQ (rig.owner.gestures, (std::vector<bool> { true }));
    rig.mouse.dragTo (0.0f, -1.0f);
    EXPECT_TRUE (rig.owner.rates.empty()) << "a pixel of jitter is no drag";
    rig.mouse.dragTo (0.0f, -120.0f);
    // Shift is pressed in mid-drag at an unchanged offset. The whole distance is then recalculated
    // as fine from the 8 Hz at the press, giving about 9.19 and not a small step on from 16.
    rig.mouse.keys = juce::ModifierKeys::shiftModifier;
    rig.mouse.dragTo (0.0f, -120.0f);
    rig.mouse.release();

    ASSERT_EQ (rig.owner.rates.size(), 2u);
    EXPECT_NEAR (rig.owner.rates[0], 16.0f, 1.0e-4f);
    EXPECT_NEAR (rig.owner.rates[1], 8.0f * std::pow (2.0f, 0.2f), 1.0e-4f);
    EXPECT_EQ (rig.owner.gestures, (std::vector<bool> { true, false }));
    EXPECT_EQ (rig.clicks, 0);
}

TEST (ArpeggiatorRateButton, FreeRateClickWithoutMovingOpensTheMenuAndReportsAGesture)
{
    RateRig rig;
    rig.mouse.press ({ 30.0f, 10.0f });
    // One pixel each way is still within the jitter allowance, so the release counts as a click.
    // The gesture opened by the press has to be closed all the same.
    rig.mouse.dragTo (1.0f, 1.0f);
    rig.mouse.release();
    EXPECT_EQ (rig.clicks, 1);
    EXPECT_EQ (rig.owner.gestures, (std::vector<bool> { true, false }));

    // Released outside the button: no click.
    rig.mouse.press ({ 30.0f, 10.0f });
    // 30 + 40 puts the pointer at x 70, beyond the 60 pixel width.
    rig.mouse.dragTo (40.0f, 1.0f);
    rig.mouse.release();
    EXPECT_EQ (rig.clicks, 1);
}

TEST (ArpeggiatorRateButton, TempoSyncAndMenuClicksAreOrdinaryClicks)
{
    RateRig synced;
    synced.owner.synced = true;
    synced.mouse.click ({ 30.0f, 10.0f });
    EXPECT_EQ (synced.clicks, 1);
    synced.mouse.press ({ 30.0f, 10.0f });
    // With tempo sync on there is no free rate to drag, so 60 pixels of movement give neither a
    // gesture nor a rate.
    synced.mouse.dragTo (0.0f, -60.0f);
    synced.mouse.release();
    EXPECT_TRUE (synced.owner.gestures.empty());
    EXPECT_TRUE (synced.owner.rates.empty());

    RateRig rightClick;
    // This owner is not synced, so it is the mouse button alone that keeps the press from opening
    // a gesture.
    rightClick.mouse.button = juce::ModifierKeys::rightButtonModifier;
    rightClick.mouse.click ({ 30.0f, 10.0f });
    EXPECT_EQ (rightClick.clicks, 1);
    EXPECT_TRUE (rightClick.owner.gestures.empty());
}

TEST (ArpeggiatorRateButton, DoesNothingWhileOneNoteHoldsTheArpeggiator)
{
    RateRig rig;
    // The lock has to stop both paths, the drag and the click that follows a release.
    rig.owner.locked = true;
    rig.mouse.press ({ 30.0f, 10.0f });
    rig.mouse.dragTo (0.0f, -60.0f);
    rig.mouse.release();
    EXPECT_EQ (rig.clicks, 0);
    EXPECT_TRUE (rig.owner.gestures.empty());
    EXPECT_TRUE (rig.owner.rates.empty());
}

TEST (ArpeggiatorRateButton, EndsThePressWhenDisabledOrWhenTheRateStopsBeingFree)
{
    RateRig disabled;
    disabled.mouse.press ({ 30.0f, 10.0f });
    disabled.mouse.dragTo (0.0f, -30.0f);
    // The end of the gesture is reported as soon as the button is disabled; the mouse has not been
    // released yet.
    disabled.button.setEnabled (false);
    EXPECT_FALSE (disabled.button.isPressInProgress());
    EXPECT_EQ (disabled.owner.gestures, (std::vector<bool> { true, false }));

    RateRig synced;
    synced.mouse.press ({ 30.0f, 10.0f });
    // The switch to sync comes after the press opened a gesture. The button finds out at the next
    // drag event, where it closes the gesture, sends no rate for that movement and lets the later
    // release pass without a click.
    synced.owner.synced = true;
    synced.mouse.dragTo (0.0f, -30.0f);
    EXPECT_FALSE (synced.button.isPressInProgress());
    EXPECT_TRUE (synced.owner.rates.empty());
    EXPECT_EQ (synced.owner.gestures, (std::vector<bool> { true, false }));
    synced.mouse.release();
    EXPECT_EQ (synced.clicks, 0);
}

TEST (ArpeggiatorRateButton, ForgetPressDropsThePressWithoutReporting)
{
    RateRig rig;
    rig.mouse.press ({ 30.0f, 10.0f });
    // Unlike disabling, this reports no end, so the owner is left with an open gesture, and
    // whoever calls it has to deal with that.
    rig.button.forgetPress();
    EXPECT_FALSE (rig.button.isPressInProgress());
    EXPECT_EQ (rig.owner.gestures, (std::vector<bool> { true }));
}

//==============================================================================
struct StepCase
{
    int x;
    int step;
};

TEST (MoodStepButton, StepZonesAreTwentyPixelsAtEachEnd)
{
    // The rows sit on both sides of each boundary: 19 steps down and 20 does not, 79 does nothing
    // and 80 steps up. A release left of the button, at -3, still counts as the down zone.
    const StepCase cases[] = { { 0, -1 }, { 19, -1 }, { 20, 0 }, { 79, 0 }, { 80, 1 }, { 99, 1 }, { -3, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (MoodStepButton::stepForRelease (c.x, 100), c.step) << "x " << c.x;
}

TEST (MoodStepButton, ClickSeesItsStepWhichIsZeroAgainAfterwards)
{
    MoodStepButton mood;
    mood.setSize (100, 20);
    mood.setVisible (true);
    std::vector<int> seen;
    // The step has to be read inside the callback, since the property is back at 0 once the click
    // is over.
    mood.onClick = [&] { seen.push_back ((int) mood.getProperties()["mood.step"]); };
    SyntheticMouse mouse (mood);

    // One click in each zone: 5 is in the left 20 pixels, 50 in the middle and 95 in the right 20.
    for (const auto x : { 5.0f, 50.0f, 95.0f })
        mouse.click ({ x, 10.0f });

    EXPECT_EQ (seen, (std::vector<int> { -1, 0, 1 }));
    EXPECT_EQ ((int) mood.getProperties()["mood.step"], 0);
}

//==============================================================================
struct ExportRig
{
    ExportRig()
    {
        button.setSize (80, 20);
        button.setVisible (true);
        button.onClick = [this] { ++clicks; };
        button.onDragOut = [this] { ++drags; };
    }

    MidiExportButton button;
    SyntheticMouse mouse { button };
    int clicks = 0;
    int drags = 0;
};

TEST (MidiExportButton, SmallMovementIsNoDragOut)
{
    // Five pixels (3, 4) is still a click; the button's own drag handling
    // decides the click by where the real pointer is, which a window test
    // covers.
    ExportRig rig;
    rig.mouse.press ({ 40.0f, 10.0f });
    rig.mouse.dragTo (3.0f, 4.0f);
    EXPECT_FALSE (rig.button.wasDraggedOut());
    rig.mouse.release();
    EXPECT_EQ (rig.drags, 0);

    // The count of 1 covers both presses, so the synthetic release after the small movement is
    // expected to add no click of its own.
    rig.mouse.click ({ 40.0f, 10.0f });
    EXPECT_EQ (rig.clicks, 1);
}

TEST (MidiExportButton, LongerDragHandsTheFileOutOnceAndDoesNotClick)
{
    ExportRig rig;
    rig.mouse.press ({ 40.0f, 10.0f });
    // Six pixels is just past the five that the test above accepts as no drag, so the file is
    // handed out here. The further move to (20, 5) must not hand it out again.
    rig.mouse.dragTo (6.0f, 0.0f);
    rig.mouse.dragTo (20.0f, 5.0f);
    rig.mouse.release();
    EXPECT_EQ (rig.drags, 1);
    EXPECT_EQ (rig.clicks, 0);
    // The button must not stay drawn as pressed after the drag-out.
    EXPECT_EQ (rig.button.getState(), juce::Button::buttonNormal);

    rig.mouse.click ({ 40.0f, 10.0f });
    EXPECT_EQ (rig.clicks, 1) << "the next press starts afresh";
}

TEST (MidiExportButton, WithoutADragListenerADragIsAnOrdinaryButtonDrag)
{
    ExportRig rig;
    // With the callback cleared the drag count cannot rise, so wasDraggedOut is the telling check:
    // 10 pixels would otherwise be enough for a drag-out.
    rig.button.onDragOut = nullptr;
    rig.mouse.press ({ 40.0f, 10.0f });
    rig.mouse.dragTo (10.0f, 0.0f);
    rig.mouse.release();
    EXPECT_EQ (rig.drags, 0);
    EXPECT_FALSE (rig.button.wasDraggedOut());
}

//==============================================================================
TEST (PresetNameLabel, ClickInsideWhileEnabledOpensTheBrowser)
{
    PresetNameLabel label;
    label.setSize (200, 25);
    auto clicks = 0;
    label.onLabelClick = [&] { ++clicks; };
    SyntheticMouse mouse (label);

    mouse.click ({ 100.0f, 12.0f });
    EXPECT_EQ (clicks, 1);

    mouse.press ({ 100.0f, 12.0f });
    // 100 + 150 puts the release at x 250, past the 200 pixel width, so the press started inside
    // but does not count.
    mouse.dragTo (150.0f, 0.0f);
    mouse.release();
    EXPECT_EQ (clicks, 1) << "released outside";

    // The same click that counted at the start is ignored once the label is disabled.
    label.setEnabled (false);
    mouse.click ({ 100.0f, 12.0f });
    EXPECT_EQ (clicks, 1);
}
} // namespace
