// The knob: its gestures as the model sees them, detents and drag distances,
// the synced delay-time knob, depth gestures, the modulation menu and the
// refresh.

#include "ControlRig.h"
#include "SyntheticMouse.h"

#include "DSP/Effects/TempoDelayAdapter.h"
#include "UI/Controls/ModDragPayload.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/SyncedDelayKnob.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::RecordingModel;
using quarmelo::test::SyntheticMouse;
using Kind = RecordingModel::Kind;
using vornith::ui::ParameterRotary;

const juce::Point<float> centre { 20.0f, 20.0f };

std::vector<Kind> kindsOf (const std::vector<RecordingModel::Call>& calls)
{
    std::vector<Kind> kinds;
    for (const auto& call : calls)
        kinds.push_back (call.kind);
    return kinds;
}

// The rig is a member, so GoogleTest gives each test a new one, and knobs held as locals in a test
// body are destroyed before it. makeKnob sets bounds but adds the knob to no parent or window.
struct KnobTest : ::testing::Test
{
    std::unique_ptr<ParameterRotary> makeKnob (const char* id)
    {
        auto knob = std::make_unique<ParameterRotary> (rig.environment, ControlRig::control (id));
        knob->setBounds (0, 0, 40, 40);
        return knob;
    }

    ControlRig rig;
};

// Drag offsets count from the press, not from the last move, and upward raises the value: 0.2 + 45
// / 180 = 0.45, then 0.2 + 90 / 180 = 0.7.
TEST_F (KnobTest, PressDragReleaseIsOneGestureOfBeginSetsEnd)
{
    const auto cutoff = (int) ControlRig::control ("filter.frequency");
    rig.model.store (ControlRig::control ("filter.frequency"), 0.2f);
    auto knob = makeKnob ("filter.frequency");
    SyntheticMouse mouse (*knob);

    mouse.press (centre);
    mouse.dragTo (0.0f, -45.0f);   // 180 px is the whole range
    mouse.dragTo (0.0f, -90.0f);
    mouse.release();

    ASSERT_EQ (kindsOf (rig.model.calls), (std::vector<Kind> { Kind::begin, Kind::set, Kind::set, Kind::end }));
    EXPECT_EQ (rig.model.calls.front().target, cutoff);
    EXPECT_NEAR (rig.model.calls[1].value, 0.45f, 1e-4f);
    EXPECT_NEAR (rig.model.calls[2].value, 0.7f, 1e-4f);
    EXPECT_EQ (rig.model.calls.back().target, cutoff);
    EXPECT_TRUE (rig.lastReadout().startsWith ("FILTER FREQUENCY: ")) << rig.lastReadout();
    EXPECT_EQ (rig.readoutsHidden, 1);
}

// The parameter gesture does not open on the press but waits for a change, so a plain click has
// nothing to close.
TEST_F (KnobTest, AClickThatMovesNothingLeavesNoGesture)
{
    auto knob = makeKnob ("filter.frequency");
    SyntheticMouse mouse (*knob);
    mouse.click (centre);
    EXPECT_TRUE (rig.model.calls.empty());
}

// The double-click is reported after its two presses and releases. Neither press may open a
// gesture, or extra begin and end calls would stand before the one that sets the default.
TEST_F (KnobTest, DoubleClickInJuceSevenOrderIsExactlyOneGestureWithTheDefault)
{
    const auto cutoff = ControlRig::control ("filter.frequency");
    rig.model.store (cutoff, 0.9f);
    auto knob = makeKnob ("filter.frequency");
    const auto byDefault = rig.model.tree().getParameter ("filter.frequency")->getDefaultValue();

    SyntheticMouse (*knob).doubleClick (centre);

    EXPECT_EQ (rig.model.calls, (std::vector<RecordingModel::Call> {
                                    RecordingModel::begin ((int) cutoff), RecordingModel::set ((int) cutoff, byDefault),
                                    RecordingModel::end ((int) cutoff) }));
    EXPECT_FLOAT_EQ ((float) knob->getValue(), byDefault);
}

// The button is still down when the gesture is cancelled, so the knob has to remember that the
// rest of this drag is dead: the later move, the release and the second cancel must send neither a
// set nor another end.
TEST_F (KnobTest, CancelGestureMidDragEndsItOnceAndIgnoresTheRestOfTheDrag)
{
    const auto cutoff = (int) ControlRig::control ("filter.frequency");
    auto knob = makeKnob ("filter.frequency");
    SyntheticMouse mouse (*knob);

    mouse.press (centre);
    mouse.dragTo (0.0f, -20.0f);
    knob->cancelGesture();
    mouse.dragTo (0.0f, -60.0f);
    mouse.release();
    knob->cancelGesture();

    ASSERT_EQ (kindsOf (rig.model.calls), (std::vector<Kind> { Kind::begin, Kind::set, Kind::end }));
    EXPECT_EQ (rig.model.calls.back(), RecordingModel::end (cutoff));
    EXPECT_EQ (rig.model.openGestures(), 0);
}

// A drag of 180 px is worth 100 points of depth. From 10, 90 px up adds 50 and gives 60; Shift
// halves that to 25 and gives 35. The 1000 px drags would move the depth by about 556 points and
// are held at 100 and -100.
TEST_F (KnobTest, AltDragEditsTheFirstRouteDepthAtHalfSpeedWithShift)
{
    struct Case
    {
        bool shift;
        float dy;
        float depth;
    };
    const Case cases[] = {
        { false, -90.0f, 60.0f },
        { true, -90.0f, 35.0f },
        { false, -1000.0f, 100.0f },
        { false, 1000.0f, -100.0f },
    };
    for (const auto& c : cases)
    {
        // Each case needs its own rig, since a drag changes the depth of the route and leaves its
        // calls behind.
        ControlRig fresh;
        fresh.route (3, 1, "filter.frequency", 10.0f);
        ParameterRotary knob (fresh.environment, ControlRig::control ("filter.frequency"));
        knob.setBounds (0, 0, 40, 40);
        SyntheticMouse mouse (knob);
        mouse.keys = c.shift ? juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier)
                             : juce::ModifierKeys (juce::ModifierKeys::altModifier);
        // Shift only while dragging: Alt-Shift on the press flips polarity.
        const auto dragKeys = mouse.keys;
        mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        mouse.press (centre);
        mouse.keys = dragKeys;
        mouse.dragTo (0.0f, c.dy);
        mouse.release();

        EXPECT_EQ (fresh.model.calls, (std::vector<RecordingModel::Call> {
                                          RecordingModel::beginDepth (3), RecordingModel::setDepth (3, c.depth),
                                          RecordingModel::endDepth (3) }))
            << "shift " << c.shift << " dy " << c.dy;
        // The sign is written separately from the absolute number, so 60 reads as +60.0 % and -100
        // as -100.0 %.
        EXPECT_EQ (fresh.lastReadout(), "LFO 1 -> FILTER FREQUENCY: " + juce::String (c.depth >= 0 ? "+" : "-")
                                            + juce::String (std::abs (c.depth), 1) + " %");
    }
}

TEST_F (KnobTest, AltShiftClickFlipsPolarityOnlyOfARealRoute)
{
    rig.route (4, 2, "filter.frequency", 30.0f);
    auto knob = makeKnob ("filter.frequency");
    SyntheticMouse mouse (*knob);
    mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier);
    mouse.click (centre);
    ASSERT_EQ (rig.model.calls.size(), 1u);
    EXPECT_EQ (rig.model.calls[0].kind, Kind::setRouting);
    EXPECT_TRUE (rig.model.calls[0].routing.mode);

    rig.model.calls.clear();
    // Source 0 means no route. The rest of slot 4 stays as it was, so a destination that still
    // points at this knob must not be enough for a flip.
    rig.model.snapshot.routes[4].source = 0;
    mouse.click (centre);
    EXPECT_TRUE (rig.model.calls.empty());
}

TEST_F (KnobTest, ADisabledKnobTakesNoInput)
{
    // The route gives the Alt pass a depth it could edit; without it that pass would merely repeat
    // the plain one.
    rig.route (3, 1, "filter.frequency", 10.0f);
    auto knob = makeKnob ("filter.frequency");
    knob->setEnabled (false);
    SyntheticMouse mouse (*knob);
    for (const auto keys : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::altModifier) })
    {
        mouse.keys = keys;
        mouse.press (centre);
        mouse.dragTo (0.0f, -60.0f);
        mouse.release();
        mouse.doubleClick (centre);
    }
    EXPECT_TRUE (rig.model.calls.empty());
}

// No route leads to the cutoff here, so Alt has no depth to edit, and the calls are those of the
// parameter and not their depth counterparts.
TEST_F (KnobTest, AltClickWithoutAFirstSlotIsAnOrdinaryDrag)
{
    auto knob = makeKnob ("filter.frequency");
    SyntheticMouse mouse (*knob);
    mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    mouse.press (centre);
    mouse.dragTo (0.0f, -30.0f);
    mouse.release();
    EXPECT_EQ (kindsOf (rig.model.calls), (std::vector<Kind> { Kind::begin, Kind::set, Kind::end }));
}

// Alt turns the double-click from a reset of the parameter into a reset of the depth in slot 2.
// Unlike the parameter gesture, a depth gesture opens on the press itself, hence the empty pairs
// in the expected calls.
TEST_F (KnobTest, AltDoubleClickZeroesTheFirstRouteDepth)
{
    rig.route (2, 1, "filter.frequency", 40.0f);
    auto knob = makeKnob ("filter.frequency");
    SyntheticMouse mouse (*knob);
    mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    mouse.doubleClick (centre);

    // Each press opens and each release closes an empty depth gesture; the
    // double-click, reported last, zeroes the depth in a gesture of its own.
    const std::vector<RecordingModel::Call> expected {
        RecordingModel::beginDepth (2), RecordingModel::endDepth (2),
        RecordingModel::beginDepth (2), RecordingModel::endDepth (2),
        RecordingModel::beginDepth (2), RecordingModel::setDepth (2, 0.0f), RecordingModel::endDepth (2),
    };
    EXPECT_EQ (rig.model.calls, expected);
}

// The knob runs from 0 to 1 with a detent at both ends, so the interval is 1 / (count - 1): 5
// octaves give 0.25 and 20 divisions give 1 / 19. A count of 0 means continuous, with interval 0.
TEST_F (KnobTest, DetentsAndDragDistanceFollowTheParameterSteps)
{
    struct Case
    {
        const char* id;
        int detents;
        int pixels;
    };
    const Case cases[] = {
        { "delay.active", 2, 90 },         // a switch
        { "filter.frequency", 0, 180 },    // continuous
        { "keytrack.center", 0, 180 },     // 128 steps count as continuous
        { "osc1.octave", 5, 130 },
        { "pitchbend.range.up", 25, 260 }, // 0..24
        { "delay.division", 20, 260 },
    };
    for (const auto& c : cases)
    {
        auto knob = makeKnob (c.id);
        // A missing property reads as void and casts to 0, so it is the rows with detents that
        // prove the key is right.
        EXPECT_EQ ((int) knob->getProperties()["quarmelo-detent-count"], c.detents) << c.id;
        EXPECT_EQ (knob->getMouseDragSensitivity(), c.pixels) << c.id;
        EXPECT_DOUBLE_EQ (knob->getInterval(), c.detents >= 2 ? 1.0 / (c.detents - 1) : 0.0) << c.id;
    }
}

// The division is stored as index / 19, whereas the knob turns through knobOrder, which arranges
// the indices differently: index 4 sits at position 0. Starting there, the test moves one position
// at a time, 260 / 19 or about 13.7 px each.
TEST_F (KnobTest, ASyncedDelayTimeKnobWalksTheDivisionsInKnobOrder)
{
    const auto division = ControlRig::control ("delay.division");
    rig.model.store (ControlRig::control ("delay.sync"), 1.0f);
    rig.model.store (division, 4.0f / 19.0f); // knob position 0
    auto knob = makeKnob ("delay.time");
    ASSERT_TRUE (knob->isSyncActive());
    EXPECT_EQ ((int) knob->getProperties()["quarmelo-detent-count"], 20);

    const auto names = vornith::ui::choiceNamesOf (rig.model.tree().getParameter ("delay.division"));
    SyntheticMouse mouse (*knob);
    mouse.press (centre);
    for (int k = 1; k < 20; ++k)
    {
        mouse.dragTo (0.0f, -260.0f * (float) k / 19.0f);
        const auto shown = vornith::dsp::TempoDelayAdapter::knobOrder[(std::size_t) k];
        // With sync on, the delay.time knob writes to delay.division. The value sent is the stored
        // form of the division shown, index / 19, and not the knob position k / 19.
        ASSERT_EQ (rig.model.calls.back(), RecordingModel::set ((int) division, (float) shown / 19.0f)) << k;
        EXPECT_EQ (rig.lastReadout(), "DELAY DIVISION: " + names[shown]);
    }
    mouse.release();
    EXPECT_EQ (rig.model.calls.front(), RecordingModel::begin ((int) division));
    EXPECT_EQ (rig.model.calls.back(), RecordingModel::end ((int) division));
}

// The division starts at index 19 and returns to index 2. The model receives the stored value 2 /
// 19, but the knob holds a position, so positionFor has to convert before the two can be compared.
TEST_F (KnobTest, SyncedDoubleClickReturnsTheDivisionToItsDefaultPosition)
{
    const auto division = ControlRig::control ("delay.division");
    rig.model.store (ControlRig::control ("delay.sync"), 1.0f);
    rig.model.store (division, 1.0f);
    auto knob = makeKnob ("delay.time");
    SyntheticMouse (*knob).doubleClick (centre);

    const auto byDefault = 2.0f / 19.0f;
    EXPECT_EQ (rig.model.calls, (std::vector<RecordingModel::Call> {
                                    RecordingModel::begin ((int) division), RecordingModel::set ((int) division, byDefault),
                                    RecordingModel::end ((int) division) }));
    EXPECT_DOUBLE_EQ (knob->getValue(), vornith::ui::SyncedDelayKnob::positionFor (byDefault));
}

// positionFor takes a stored value, rounds it to the nearest division and gives its place on the
// knob: 0.2 becomes division 0 and 18.7 becomes 19. divisionAt goes the other way, from knob
// position to division index, so 1.0 is position 19 and yields division 7.
TEST (SyncedDelayKnob, BetweenDivisionsTheNearestDivisionIsShown)
{
    // Division 0 sits at knob position 3, division 19 at 17.
    EXPECT_DOUBLE_EQ (vornith::ui::SyncedDelayKnob::positionFor (0.2f / 19.0f), 3.0 / 19.0);
    EXPECT_DOUBLE_EQ (vornith::ui::SyncedDelayKnob::positionFor (18.7f / 19.0f), 17.0 / 19.0);
    EXPECT_EQ (vornith::ui::SyncedDelayKnob::divisionAt (0.5 / 19.0), 4);   // tie to even: position 0
    EXPECT_EQ (vornith::ui::SyncedDelayKnob::divisionAt (1.0), 7);
}

TEST_F (KnobTest, RefreshFollowsTheDisplayValueButNeverDuringAGesture)
{
    const auto cutoff = ControlRig::control ("filter.frequency");
    auto knob = makeKnob ("filter.frequency");
    rig.model.store (cutoff, 0.3f);
    // The display value can differ from the stored one, and a refresh shows the former. Had the
    // drag begun from 0.35, its 18 px, worth 0.1, would end at 0.45 and write the display offset
    // into the parameter; from the stored 0.3 it ends at 0.4.
    rig.model.displayOverride[vornith::preview::indexOf (cutoff)] = 0.35f;
    knob->refreshFromModel();
    EXPECT_FLOAT_EQ ((float) knob->getValue(), 0.35f);

    SyntheticMouse mouse (*knob);
    mouse.press (centre);
    EXPECT_FLOAT_EQ ((float) knob->getValue(), 0.3f); // edits start from the stored value
    mouse.dragTo (0.0f, -18.0f);
    rig.model.displayOverride[vornith::preview::indexOf (cutoff)] = 0.9f;
    // This refresh arrives in mid-drag and has to be ignored; following it would pull the knob to
    // 0.9 under the user's hand.
    knob->refreshFromModel();
    EXPECT_NEAR ((float) knob->getValue(), 0.4f, 1e-4f);
    mouse.release();
}

// Detents and target have to switch together on the refresh: with 20 detents but delay.time still
// as the target, the knob would write division steps into the time.
TEST_F (KnobTest, SwitchingSyncElsewhereChangesTheDetentsOnTheNextRefresh)
{
    auto knob = makeKnob ("delay.time");
    ASSERT_FALSE (knob->isSyncActive());
    EXPECT_EQ ((int) knob->getProperties()["quarmelo-detent-count"], 0);

    rig.model.store (ControlRig::control ("delay.sync"), 1.0f);
    knob->refreshFromModel();
    EXPECT_TRUE (knob->isSyncActive());
    EXPECT_EQ ((int) knob->getProperties()["quarmelo-detent-count"], 20);
    EXPECT_EQ (knob->targetControl(), ControlRig::control ("delay.division"));
}

TEST_F (KnobTest, WithoutARegistryTheKnobEditsButIsNeverRefreshed)
{
    // The pointer is cleared before the knob is built, so the knob has nowhere to enter itself and
    // its gestures must not depend on being entered.
    rig.environment.registry = nullptr;
    auto knob = makeKnob ("filter.frequency");
    EXPECT_TRUE (rig.registry.empty());

    SyntheticMouse mouse (*knob);
    mouse.press (centre);
    mouse.dragTo (0.0f, -30.0f);
    mouse.release();
    EXPECT_EQ (kindsOf (rig.model.calls), (std::vector<Kind> { Kind::begin, Kind::set, Kind::end }));
}

TEST_F (KnobTest, WithoutAModelTheKnobShowsZeroAndSendsNothing)
{
    // Press, drag, double-click and refresh must all get through a null model. The pointer in the
    // environment is what is cleared; rig.model still exists and its call list can be checked at
    // the end.
    rig.environment.model = nullptr;
    auto knob = makeKnob ("filter.frequency");
    knob->refreshFromModel();
    EXPECT_EQ (knob->getValue(), 0.0);
    SyntheticMouse mouse (*knob);
    mouse.press (centre);
    mouse.dragTo (0.0f, -30.0f);
    mouse.release();
    SyntheticMouse (*knob).doubleClick (centre);
    EXPECT_TRUE (rig.model.calls.empty());
}

TEST_F (KnobTest, ADestroyedKnobLeavesTheRegistryAndClosesItsGestures)
{
    rig.route (1, 3, "filter.frequency", 10.0f);
    auto knob = makeKnob ("filter.frequency");
    ASSERT_EQ (rig.registry.size(), 1u);
    SyntheticMouse mouse (*knob);
    mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    mouse.press (centre);
    // Destroying the knob in mid-gesture has to close the depth gesture that the Alt press opened,
    // or the model would be left with an open one. The mouse was built on this knob and must not
    // be used from here on.
    knob.reset();
    EXPECT_TRUE (rig.registry.empty());
    EXPECT_EQ (rig.model.calls.back(), RecordingModel::endDepth (1));
}
} // namespace

namespace
{
TEST_F (KnobTest, ADroppedRouteMovesToTheKnobAndMalformedDropsAreIgnored)
{
    rig.model.snapshot.routes[6] = { 2, 5, -40.0f, true }; // LFO 2 on another destination
    auto knob = makeKnob ("filter.frequency");
    // Calls itemDropped directly, without asking isInterestedInDragSource first, so itemDropped
    // has to refuse malformed payloads itself.
    const auto drop = [&] (const juce::var& description) {
        knob->itemDropped ({ description, nullptr, {} });
    };

    // The Ptr holds its own reference beside that of the var, so the object outlives the drop.
    // Kind and slot are valid and source 19 is one past the last, so the refusal rests on the
    // source alone.
    juce::DynamicObject::Ptr malformed = new juce::DynamicObject();
    malformed->setProperty ("kind", "quarmelo.mod.source");
    malformed->setProperty ("source", 19);
    malformed->setProperty ("slot", -1);
    drop (juce::var (malformed.get()));
    drop (juce::var ("quarmelo.mod.source"));
    EXPECT_TRUE (rig.model.calls.empty());

    drop (vornith::ui::moddrag::makePayload (2, 6));
    EXPECT_EQ (rig.model.calls, (std::vector<RecordingModel::Call> { RecordingModel::routing (6, { 2, 0, -40.0f, true }) }));
    EXPECT_EQ (rig.selected, (std::vector<int> { 2 }));
    EXPECT_EQ (rig.lastReadout(), "LFO 2 -> CUTOFF");

    // A knob that is not on screen takes no drags at all.
    EXPECT_FALSE (knob->isInterestedInDragSource ({ vornith::ui::moddrag::makePayload (1, -1), nullptr, {} }));
}
} // namespace
