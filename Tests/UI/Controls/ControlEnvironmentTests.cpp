// What every bound control shares: the registry, the value conventions, the
// reset to the host default and where popup menus open.

#include "RecordingModel.h"

#include "UI/Controls/ControlEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
using quarmelo::test::RecordingModel;
using vornith::preview::Control;
using vornith::ui::ControlEnvironment;

/** The smallest bound control: counts its refreshes. */
struct ProbeControl final : juce::Component, vornith::ui::RegisteredControl
{
    using RegisteredControl::RegisteredControl;
    // Counting is the whole effect, so a test can tell how often a walk over the registry reached
    // this control.
    void refreshFromModel() override { ++refreshes; }
    int refreshes = 0;
};

// Calls through every pointer as it stands, without a null check. An entry left behind by a
// destroyed control would be dereferenced here, and a control entered twice would be refreshed
// twice.
void refreshAll (const std::vector<vornith::ui::BoundControl*>& registry)
{
    for (auto* control : registry)
        control->refreshFromModel();
}

// Follows three controls through one registry. The vector is declared before the controls, so it
// is destroyed after them and is still there when their destructors take them out.
TEST (ControlRegistry, ControlsEnterOnConstructionAndLeaveEveryEntryOnDestruction)
{
    std::vector<vornith::ui::BoundControl*> registry;
    ControlEnvironment environment;
    // Has to be set before the controls are built, because they enter themselves while being
    // constructed.
    environment.registry = &registry;

    ProbeControl first (environment);
    auto second = std::make_unique<ProbeControl> (environment);
    ProbeControl third (environment);
    // Entries stand in order of construction, so a refresh reaches the controls in that order too.
    ASSERT_EQ (registry, (std::vector<vornith::ui::BoundControl*> { &first, second.get(), &third }));

    // The list is now first, second, third, second. The destructor of the second control has to
    // take out both of its entries; stopping at the first match would leave a dangling pointer at
    // the end.
    registry.push_back (second.get()); // entered twice
    second.reset();
    EXPECT_EQ (registry, (std::vector<vornith::ui::BoundControl*> { &first, &third }));

    // Walking the list after the destruction also shows that the two survivors are each entered
    // exactly once.
    refreshAll (registry);
    EXPECT_EQ (first.refreshes, 1);
    EXPECT_EQ (third.refreshes, 1);
}

// The registry pointer stays unset here, while model and parameters are there. A control must
// therefore accept a missing registry on construction and on destruction, and editing must not
// depend on it.
TEST (ControlRegistry, WithoutARegistryAControlStillEditsButIsNeverRefreshed)
{
    RecordingModel model;
    ControlEnvironment environment;
    environment.model = &model;
    environment.parameters = &model.tree();

    // Nothing ties this list to the environment, so the control has no way to enter it and the
    // walk below visits nothing.
    std::vector<vornith::ui::BoundControl*> ownersList;
    ProbeControl probe (environment);
    refreshAll (ownersList);
    EXPECT_EQ (probe.refreshes, 0);
    EXPECT_TRUE (ownersList.empty());

    const auto cutoff = RecordingModel::controlOf ("filter.frequency");
    // The edit goes through the environment the control kept, not through the local one, so it
    // also shows that the control was handed the model.
    vornith::ui::editAsOneGesture (probe.environment(), cutoff, 0.4f);
    // The set has to lie between begin and end of the same control. Comparing the whole vector
    // also rules out extra calls before, between or after them.
    EXPECT_EQ (model.calls, (std::vector<RecordingModel::Call> {
                                RecordingModel::begin ((int) cutoff), RecordingModel::set ((int) cutoff, 0.4f),
                                RecordingModel::end ((int) cutoff) }));
}

// The index is the value times the last index, rounded to the nearest whole number, with exact
// halves going to the even neighbour. With 3 names the last index is 2, so 0.25 gives 0.5 and
// picks 0, while 0.26 gives 0.52 and picks 1.
TEST (ControlConventions, ChoiceIndexRoundsHalvesToEven)
{
    struct Case
    {
        float value;
        int names;
        int index;
    };
    // Beyond the rounding, the rows fix the edges: values outside 0 to 1 end at the first or last
    // index, fewer than two names give 0, and NaN gives 0 instead of an undefined conversion to
    // int.
    const Case cases[] = {
        { 0.25f, 3, 0 },   // 0.5 -> 0
        { 0.26f, 3, 1 },
        { 0.75f, 3, 2 },   // 1.5 -> 2
        { 0.5f, 2, 0 },    // 0.5 -> 0
        { 0.5f, 4, 2 },    // 1.5 -> 2
        { 1.0f, 20, 19 },
        { 1.7f, 5, 4 },    // clamped
        { -0.3f, 5, 0 },
        { 0.9f, 1, 0 },    // fewer than two names
        { 0.9f, 0, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 5, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vornith::ui::choiceIndexFor (c.value, c.names), c.index) << c.value << " of " << c.names;

    // Both inputs are exact halves: 2.5 goes down to 2 and 3.5 goes up to 4, where rounding halves
    // upwards would give 3 and 4.
    EXPECT_EQ (vornith::ui::roundHalfToEven (2.5), 2.0);
    EXPECT_EQ (vornith::ui::roundHalfToEven (3.5), 4.0);
    // A negative zero would pass as well, since it compares equal to 0.0.
    EXPECT_EQ (vornith::ui::roundHalfToEven (-0.5), 0.0);
    EXPECT_EQ (vornith::ui::roundHalfToEven (-1.5), -2.0);
    EXPECT_EQ (vornith::ui::roundHalfToEven (2.4999), 2.0);
}

// Uses one environment before and after it gets a model, so the first expectation covers the
// missing model and the later ones the clamping on the way out and on the way in.
TEST (ControlConventions, StoredValuesAreClampedAndReadAsZeroWithoutAModel)
{
    RecordingModel model;
    ControlEnvironment environment;
    const auto cutoff = RecordingModel::controlOf ("filter.frequency");
    EXPECT_EQ (vornith::ui::storedValue (environment, cutoff), 0.0f);

    environment.model = &model;
    // The recorder is given a value outside the range on purpose; the clamping under test happens
    // when the value is read.
    model.store (cutoff, 1.4f);
    EXPECT_EQ (vornith::ui::storedValue (environment, cutoff), 1.0f);
    model.store (cutoff, -0.2f);
    EXPECT_EQ (vornith::ui::storedValue (environment, cutoff), 0.0f);

    // Here the clamping works in the other direction: 3.0 must reach the model as 1.0.
    vornith::ui::editAsOneGesture (environment, cutoff, 3.0f);
    // Stops the test if the gesture is not begin, set and end, since the next line reads the
    // middle call by its position.
    ASSERT_EQ (model.calls.size(), 3u);
    EXPECT_EQ (model.calls[1], RecordingModel::set ((int) cutoff, 1.0f));
}

TEST (ControlConventions, ParameterLookupFollowsTheControlId)
{
    RecordingModel model;
    ControlEnvironment environment;
    const auto division = RecordingModel::controlOf ("delay.division");
    EXPECT_EQ (vornith::ui::controlIdText (division), "delay.division");
    // The id text above needs no tree, but finding the parameter does, and without one the answer
    // is null.
    EXPECT_EQ (vornith::ui::parameterFor (environment, division), nullptr);

    environment.parameters = &model.tree();
    auto* parameter = vornith::ui::parameterFor (environment, division);
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->getName (64), "Delay Division");
    EXPECT_EQ (vornith::ui::choiceNamesOf (parameter).size(), 20);
    // The tree is set by now, so the null comes from this control having no parameter. Its id text
    // is empty as well.
    EXPECT_EQ (vornith::ui::parameterFor (environment, vornith::preview::controlAt (506)), nullptr);
    EXPECT_EQ (vornith::ui::controlIdText (vornith::preview::controlAt (506)), "");

    const auto filterModel = vornith::ui::parameterFor (environment, RecordingModel::controlOf ("filter.mode"));
    const auto models = vornith::ui::choiceNamesOf (filterModel);
    ASSERT_EQ (models.size(), 3);
    EXPECT_EQ (models[0], "LADDER");
}

// The host default of a choice is an index, while the model takes a value from 0 to 1, so the
// reset divides the index by the last index.
TEST (ResetToHostDefault, AChoiceGetsItsDefaultIndexOverTheLastIndexInOneGesture)
{
    RecordingModel model;
    ControlEnvironment environment;
    environment.model = &model;
    environment.parameters = &model.tree();
    const auto division = RecordingModel::controlOf ("delay.division");
    // Starts away from the default, at the last choice, so the reset has a real change to make.
    model.store (division, 1.0f);

    vornith::ui::resetToHostDefault (environment, division);

    // "delay.division" defaults to its third choice of twenty.
    EXPECT_EQ (model.calls, (std::vector<RecordingModel::Call> {
                                RecordingModel::begin ((int) division), RecordingModel::set ((int) division, 2.0f / 19.0f),
                                RecordingModel::end ((int) division) }));
}

// Each attempt lacks exactly one thing: the tree, the model, or a parameter for the control. One
// recorder serves all three, so the single check at the end covers them together.
TEST (ResetToHostDefault, DoesNothingWithoutTreeParameterOrModel)
{
    RecordingModel model;
    ControlEnvironment noTree;
    noTree.model = &model;
    vornith::ui::resetToHostDefault (noTree, RecordingModel::controlOf ("delay.division"));

    ControlEnvironment noModel;
    noModel.parameters = &model.tree();
    vornith::ui::resetToHostDefault (noModel, RecordingModel::controlOf ("delay.division"));

    // The copy already carries the model and gets the tree on the next line, which leaves the
    // control as the sole reason to do nothing.
    ControlEnvironment complete = noTree;
    complete.parameters = &model.tree();
    vornith::ui::resetToHostDefault (complete, vornith::preview::controlAt (506));

    EXPECT_TRUE (model.calls.empty());
}

TEST (PopupPlacement, MenusOpenAtTheComponentUnlessASkinShowsItElsewhere)
{
    juce::Component owner;
    // The owner is off the origin so that local and screen coordinates differ: the knob at 20, 30
    // inside it lies at 120, 80 on the screen.
    owner.setBounds (100, 50, 400, 300);
    juce::Component knob;
    owner.addAndMakeVisible (knob);
    knob.setBounds (20, 30, 40, 40);
    const auto atKnob = knob.getScreenBounds();

    ControlEnvironment environment;
    auto options = vornith::ui::popupOptionsFor (environment, &knob, juce::PopupMenu::Options {});
    EXPECT_EQ (options.getTargetComponent(), &knob);
    EXPECT_EQ (options.getTargetScreenArea(), atKnob);

    // A rectangle of zero width counts as empty in JUCE even though its height is 25. An empty
    // answer means the skin has no place for the component, so the menu falls back to the knob's
    // own bounds.
    environment.popupAnchor = [] (juce::Component&) { return juce::Rectangle<int> (700, 10, 0, 25); };
    options = vornith::ui::popupOptionsFor (environment, &knob, juce::PopupMenu::Options {});
    EXPECT_EQ (options.getTargetScreenArea(), atKnob);

    const juce::Rectangle<int> projected (700, 10, 33, 25);
    // Answers with the projected area for the knob alone, so the expectation also proves that the
    // anchor is asked about the component that was passed in.
    environment.popupAnchor = [&] (juce::Component& shown) { return &shown == &knob ? projected : juce::Rectangle<int> {}; };
    options = vornith::ui::popupOptionsFor (environment, &knob, juce::PopupMenu::Options {});
    EXPECT_EQ (options.getTargetComponent(), &knob);
    EXPECT_EQ (options.getTargetScreenArea(), projected);

    // The anchor is still set here, but it takes a reference and there is no component to give it.
    // The options must come back without a target.
    options = vornith::ui::popupOptionsFor (environment, nullptr, juce::PopupMenu::Options {});
    EXPECT_EQ (options.getTargetComponent(), nullptr);
}

// Controls keep an environment of their own, so a copy has to go on working when the original is
// changed afterwards.
TEST (ControlEnvironmentRecord, CopiesShareThePointersAndCopyTheCallbacks)
{
    RecordingModel model;
    std::vector<vornith::ui::BoundControl*> registry;
    // Starts at a value other than the 7 passed below, so a callback that does not run is noticed.
    int opened = -2;
    ControlEnvironment environment;
    environment.model = &model;
    environment.matrix = &model;
    environment.registry = &registry;
    environment.openModMatrix = [&] (int slot) { opened = slot; };

    const auto copy = environment;
    // Clears the callback in the original after copying; the copy must still hold its own. Both
    // would write to the same variable, because the lambda captures it by reference.
    environment.openModMatrix = nullptr;
    EXPECT_EQ (copy.model, &model);
    EXPECT_EQ (copy.matrix, &model);
    EXPECT_EQ (copy.registry, &registry);
    // Stops the test before an unset callback could be called.
    ASSERT_TRUE (copy.openModMatrix);
    copy.openModMatrix (7);
    EXPECT_EQ (opened, 7);
}
} // namespace
