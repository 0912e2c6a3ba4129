// Tabs, switches, the filter-target button and the filter-3 envelope
// caption against the recording model: what each click sends, and what
// each shows.

#include "ControlRig.h"
#include "SyntheticMouse.h"

#include "UI/Controls/ActiveSwitch.h"
#include "UI/Controls/BinaryChoiceButton.h"
#include "UI/Controls/FilterEnvelopeSourceCaption.h"
#include "UI/Controls/SegmentedTab.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::RecordingModel;
using quarmelo::test::SyntheticMouse;
using Calls = std::vector<RecordingModel::Call>;

// Fixture for the click tests. The inherited rig provides the recording model, the environment
// that binds controls to it and the registry of bound controls. A test stores values, builds a
// control, drives it with the synthetic mouse or keys, and then compares the recorded calls, whose
// order matters, with the state the control shows. Calls pile up until a test clears them.
struct ClickControls : ::testing::Test, quarmelo::test::ControlRig
{
    static int controlNumber (const char* id) { return (int) RecordingModel::controlOf (id); }
    static Calls oneGesture (int c, float v)
    {
        return { RecordingModel::begin (c), RecordingModel::set (c, v), RecordingModel::end (c) };
    }
};
} // namespace

TEST_F (ClickControls, TabPicksTheSegmentUnderTheReleaseInOneGesture)
{
    const auto id = RecordingModel::controlOf ("lfo1.shape");
    vornith::ui::SegmentedTab tab (environment, id, {});
    const auto count = tab.getNames().size();
    // Segment 2 is clicked below, so the parameter needs at least three choices.
    ASSERT_GE (count, 3);
    // Thirty pixels a segment: the click at x = 65 falls in segment 65 / 30 = 2, which is sent as
    // 2 / (count - 1).
    tab.setSize (30 * count, 20);

    SyntheticMouse mouse (tab);
    mouse.click ({ 30.0f * 2 + 5.0f, 10.0f });
    EXPECT_EQ (model.calls, oneGesture ((int) id, 2.0f / (float) (count - 1)));
    EXPECT_EQ (tab.getSelectedIndex(), 2);

    // Pressed inside, released outside: nothing.
    model.calls.clear();
    mouse.press ({ 5.0f, 10.0f });
    // The drag ends below the tab, which is 20 pixels high, so the release counts as outside.
    mouse.dragTo (0.0f, 30.0f);
    mouse.release();
    EXPECT_TRUE (model.calls.empty());

    // Disabled: nothing.
    tab.setEnabled (false);
    mouse.click ({ 5.0f, 10.0f });
    EXPECT_TRUE (model.calls.empty());
}

TEST_F (ClickControls, SegmentPositionsAndTabsNarrowerThanTheirSegments)
{
    struct Case
    {
        int x, width, count, index;
    };
    // A segment is width / count whole pixels wide: at 90 / 3 = 30, x = 29 is still segment 0 and
    // x = 30 is segment 1. In a width of 91, x = 100 would give 3 and is held to the last index,
    // 2. When the division gives 0, as for 2 / 3, the answer is segment 0 and nothing is divided
    // by that width.
    const Case cases[] {
        { 0, 90, 3, 0 }, { 29, 90, 3, 0 }, { 30, 90, 3, 1 }, { 89, 90, 3, 2 },
        { 100, 91, 3, 2 },                 // the spare pixel goes to the last segment
        { 1, 2, 3, 0 },  { 1, 3, 4, 0 },   // narrower than its segments: always the first
    };
    for (const auto& c : cases)
        EXPECT_EQ (vornith::ui::SegmentedTab::segmentAt (c.x, c.width, c.count), c.index)
            << c.x << " in " << c.width << " / " << c.count;

    const auto id = RecordingModel::controlOf ("lfo1.shape");
    // Names passed in replace the parameter's own, which fixes the count at three. Two pixels
    // can't hold three segments, so the click sends the first value.
    vornith::ui::SegmentedTab tab (environment, id, { "A", "B", "C" });
    tab.setSize (2, 10);
    SyntheticMouse (tab).click ({ 1.0f, 5.0f });
    EXPECT_EQ (model.calls, oneGesture ((int) id, 0.0f));
}

TEST_F (ClickControls, TabOfASwitchParameterIsOffAndOn)
{
    // An empty name list makes the tab ask the parameter. A switch has no choice names and gets
    // OFF and ON, while delay.sync brings its own two.
    vornith::ui::SegmentedTab tab (environment, RecordingModel::controlOf ("filter.vintage"), {});
    EXPECT_EQ (tab.getNames(), juce::StringArray ({ "OFF", "ON" }));
    vornith::ui::SegmentedTab choice (environment, RecordingModel::controlOf ("delay.sync"), {});
    EXPECT_EQ (choice.getNames(), juce::StringArray ({ "Free", "Sync" }));

    vornith::ui::ControlEnvironment bare;
    // Without a parameter tree the tab falls back to the switch names and the first segment.
    vornith::ui::SegmentedTab noTree (bare, RecordingModel::controlOf ("lfo1.shape"), {});
    EXPECT_EQ (noTree.getNames(), juce::StringArray ({ "OFF", "ON" }));
    EXPECT_EQ (noTree.getSelectedIndex(), 0);
}

TEST_F (ClickControls, SwitchShowsOnFromHalfAndTogglesByClickAndKeys)
{
    const auto id = RecordingModel::controlOf ("osc1.fx.delay");
    // Exactly half is the lowest value that counts as on, so the first click has to send 0.
    model.store (id, 0.5f);
    vornith::ui::ActiveSwitch toggle (environment, id, false);
    toggle.setSize (30, 16);
    EXPECT_TRUE (toggle.isOn());

    SyntheticMouse mouse (toggle);
    mouse.press ({ 5.0f, 5.0f });
    EXPECT_TRUE (toggle.isPressed());
    EXPECT_TRUE (model.calls.empty()); // a switch acts on release
    mouse.release();
    EXPECT_FALSE (toggle.isPressed());
    EXPECT_EQ (model.calls, oneGesture ((int) id, 0.0f));
    EXPECT_FALSE (toggle.isOn());

    model.calls.clear();
    // The switch is off here, so space sends 1 and return then sends 0, as two separate gestures.
    // A key that it doesn't use returns false and sends nothing.
    EXPECT_TRUE (toggle.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (toggle.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (toggle.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (model.calls, (Calls { RecordingModel::begin ((int) id), RecordingModel::set ((int) id, 1.0f),
                                     RecordingModel::end ((int) id), RecordingModel::begin ((int) id),
                                     RecordingModel::set ((int) id, 0.0f), RecordingModel::end ((int) id) }));

    model.calls.clear();
    // Disabled, the switch must neither look pressed nor claim the key.
    toggle.setEnabled (false);
    mouse.click ({ 5.0f, 5.0f });
    EXPECT_FALSE (toggle.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (toggle.isPressed());
    EXPECT_TRUE (model.calls.empty());
}

TEST_F (ClickControls, SwitchDoubleClickIsTheFirstClicksToggleThenTheDefault)
{
    const auto id = RecordingModel::controlOf ("osc1.fx.delay");
    const auto fallback = model.tree().getParameter ("osc1.fx.delay")->getDefaultValue();
    // Starting from the opposite of the default makes the first toggle land on the default.
    // Reading the default from the parameter keeps the test valid if it changes.
    model.store (id, 1.0f - fallback);
    vornith::ui::ActiveSwitch toggle (environment, id, true);
    toggle.setSize (30, 16);

    SyntheticMouse (toggle).doubleClick ({ 5.0f, 5.0f });

    // The first release toggles; the second release belongs to the
    // double-click, which sets the default as a gesture of its own.
    auto expected = oneGesture ((int) id, fallback);
    const auto reset = oneGesture ((int) id, fallback);
    expected.insert (expected.end(), reset.begin(), reset.end());
    EXPECT_EQ (model.calls, expected);
}

TEST_F (ClickControls, FilterTargetCyclesWithBothFlagsInOneGesturePerClick)
{
    const auto osc = controlNumber ("osc2.filter");
    const auto partner = controlNumber ("osc2.filterC");
    // The steps and the partner checks below rely on these numbers, so a renumbered parameter
    // table stops the test here.
    ASSERT_EQ (osc, 215);
    ASSERT_EQ (partner, 372);
    model.store (vornith::preview::controlAt ((std::size_t) osc), 0.0f);
    model.store (vornith::preview::controlAt ((std::size_t) partner), 0.0f);

    vornith::ui044::BinaryChoiceButton button (environment, vornith::preview::controlAt ((std::size_t) osc));
    button.setSize (20, 14);
    SyntheticMouse mouse (button);
    EXPECT_EQ (button.getState(), 0);

    struct Step
    {
        int stateAfter;
        Calls calls;
    };
    // The state runs 0, 1, 2, 0. The first click turns on the oscillator's own flag and writes the
    // partner as off. The second adds the partner and leaves the first flag on, so one control is
    // enough. The third clears both. Where two flags change, the partner's gesture lies inside the
    // other one.
    const Step steps[] {
        { 1, { RecordingModel::begin (osc), RecordingModel::begin (partner), RecordingModel::set (osc, 1.0f),
               RecordingModel::set (partner, 0.0f), RecordingModel::end (partner), RecordingModel::end (osc) } },
        { 2, { RecordingModel::begin (partner), RecordingModel::set (partner, 1.0f), RecordingModel::end (partner) } },
        { 0, { RecordingModel::begin (osc), RecordingModel::begin (partner), RecordingModel::set (osc, 0.0f),
               RecordingModel::set (partner, 0.0f), RecordingModel::end (partner), RecordingModel::end (osc) } },
    };
    for (const auto& step : steps)
    {
        // Cleared before each click, because a step lists the calls of that click alone.
        model.calls.clear();
        mouse.click ({ 5.0f, 5.0f });
        EXPECT_EQ (model.calls, step.calls);
        EXPECT_EQ (button.getState(), step.stateAfter);
        // A gesture left open would make a host believe that the control is still being held.
        EXPECT_EQ (model.openGestures(), 0);
    }

    // The partner is found by number, 157 above its oscillator's flag: 214 + 157 = 371, and
    // likewise 372 and 373.
    EXPECT_EQ (vornith::ui044::BinaryChoiceButton::partnerOf (vornith::preview::controlAt (214)),
               vornith::preview::controlAt (371));
    EXPECT_EQ (vornith::ui044::BinaryChoiceButton::partnerOf (vornith::preview::controlAt (216)),
               vornith::preview::controlAt (373));
}

TEST_F (ClickControls, FilterTargetShowsF3WhenTheFilter3FlagIsOnAndNothingWithoutAModel)
{
    model.store (vornith::preview::controlAt (214), 0.0f);
    // The filter-3 flag alone gives state 2. The cycle above shows the same state with both flags
    // on, so this flag takes precedence.
    model.store (vornith::preview::controlAt (371), 1.0f);
    vornith::ui044::BinaryChoiceButton button (environment, vornith::preview::controlAt (214));
    EXPECT_EQ (button.getState(), 2);

    model.store (vornith::preview::controlAt (371), 0.0f);
    // A stored 0.75 counts as on; the flag need not be exactly 1.
    model.store (vornith::preview::controlAt (214), 0.75f);
    button.refreshFromModel();
    EXPECT_EQ (button.getState(), 1);

    vornith::ui::ControlEnvironment bare;
    vornith::ui044::BinaryChoiceButton lonely (bare, vornith::preview::controlAt (214));
    lonely.setSize (20, 14);
    // With no model there are no flags to change, so the click leaves the state at 0.
    SyntheticMouse (lonely).click ({ 5.0f, 5.0f });
    EXPECT_EQ (lonely.getState(), 0);
}

TEST_F (ClickControls, FilterEnvelopeCaptionNamesTheSource)
{
    const auto source = RecordingModel::controlOf ("filter3.env.source");
    ASSERT_EQ ((int) source, 388);
    vornith::ui044::FilterEnvelopeSourceCaption caption (environment);
    EXPECT_EQ (caption.getComponentID(), "filter3.env.source.caption");
    // Both start as true so that the checks can pass only if the component reports false.
    bool clicks = true, childClicks = true;
    caption.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    const char* texts[] { "ENV OFF", "FILTER ENV 1", "FILTER ENV 2", "FILTER ENV 3", "ENV1", "ENV2" };
    for (int index = 0; index < 6; ++index)
    {
        // Six sources spread over 0 to 1 in steps of a fifth: index 2 is stored as 0.4 and must
        // read back as 2.
        model.store (source, (float) index / 5.0f);
        caption.refreshFromModel();
        EXPECT_EQ (caption.getIndex(), index);
        EXPECT_EQ (vornith::ui044::FilterEnvelopeSourceCaption::captionFor (caption.getIndex()), texts[index]);
    }
    // Indices outside 0 to 5 are held to the nearest end.
    EXPECT_EQ (vornith::ui044::FilterEnvelopeSourceCaption::captionFor (9), "ENV2");
    EXPECT_EQ (vornith::ui044::FilterEnvelopeSourceCaption::captionFor (-1), "ENV OFF");

    vornith::ui::ControlEnvironment bare;
    vornith::ui044::FilterEnvelopeSourceCaption lonely (bare);
    EXPECT_EQ (lonely.getIndex(), 0);
}

TEST_F (ClickControls, RegisteredControlsFollowTheModelOnRefresh)
{
    const auto sync = RecordingModel::controlOf ("osc1.fx.delay");
    model.store (sync, 0.0f);
    vornith::ui::ActiveSwitch toggle (environment, sync, false);
    vornith::ui::SegmentedTab tab (environment, sync, {});
    // Both controls entered the registry when they were built; neither is added by the test. They
    // share one parameter.
    ASSERT_EQ (registry.size(), 2u);

    model.store (sync, 1.0f);
    // Refreshed through the registry's common interface, without knowing which kind of control is
    // behind it.
    for (auto* bound : registry)
        bound->refreshFromModel();
    EXPECT_TRUE (toggle.isOn());
    EXPECT_EQ (tab.getSelectedIndex(), 1);
    // A refresh must only read: writing the value back would record a gesture that no user made.
    EXPECT_TRUE (model.calls.empty());
}
