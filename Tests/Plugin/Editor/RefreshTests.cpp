// The 30 Hz refresh's building blocks: meter ballistics, the scope hand-over
// and the modulation tables.

#include "Plugin/Editor/MeterBallistics.h"
#include "Plugin/Editor/ModulationTables.h"
#include "Plugin/Editor/ScopeFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using vornith::plugin::MeterBallistics;

// The first advance counts as tick 1: the level jumps to the peak and a hold of eight is loaded.
// Ticks 2 to 9 use up that hold, with the level unchanged and advance returning false.
TEST (MeterBallistics, OneFullScalePeakHoldsForNineTicksThenFalls)
{
    MeterBallistics meter;
    EXPECT_TRUE (meter.advance (1.0f));
    for (int tick = 2; tick <= 9; ++tick)
    {
        EXPECT_FALSE (meter.advance (0.0f)) << tick;
        EXPECT_EQ (meter.level, 1.0f) << tick;
    }
    // Tick 10 is the first to fall, by 1/75 of the bar. The loop covers 20 falling ticks and ends
    // near 1 - 20/75 = 0.733, so the bar is still above zero and every one of them must report a
    // change.
    float expected = 1.0f;
    for (int tick = 10; tick < 30; ++tick)
    {
        EXPECT_TRUE (meter.advance (0.0f)) << tick;
        expected -= 1.0f / 75.0f;
        EXPECT_NEAR (meter.level, expected, 1e-6) << tick;
    }
}

// The bar is linear in decibels, from 0 at -60 dB to 1 at 0 dB: a peak of 0.1 is -20 dB and shows
// (60 - 20) / 60 = 2/3. A peak of 4 is clamped to 1, but infinity is rejected like NaN and
// negative peaks and shows 0.
TEST (MeterBallistics, SilenceNanAndMinus60DecibelsShowNothing)
{
    struct Case { float peak, shown; };
    for (const auto& c : { Case { 0.0f, 0.0f }, Case { -0.5f, 0.0f }, Case { std::nanf (""), 0.0f },
                           Case { std::numeric_limits<float>::infinity(), 0.0f }, Case { 0.001f, 0.0f },
                           Case { 1.0f, 1.0f }, Case { 4.0f, 1.0f }, Case { 0.1f, 2.0f / 3.0f } })
    {
        // Each case needs a fresh meter, since the level and hold left by an earlier peak would
        // hide what the next one does.
        MeterBallistics meter;
        meter.advance (c.peak);
        EXPECT_NEAR (meter.level, c.shown, 1e-6) << c.peak;
        // The hold is loaded only when something is shown, so a rejected or too quiet peak leaves
        // it at 0.
        EXPECT_EQ (meter.hold, c.shown > 0.0f ? 8 : 0) << c.peak;
    }
}

TEST (MeterBallistics, AFallingBarStopsAtTheNewPeak)
{
    MeterBallistics meter;
    meter.advance (1.0f);
    // These eight ticks use up the hold of the first peak, so the next advance is the first that
    // may fall.
    for (int i = 0; i < 8; ++i)
        meter.advance (0.5f);
    const float held = MeterBallistics::positionOfPeak (0.5f);
    // The level for 0.5 is about 0.90, which takes eight steps of 1/75 to reach. Without a floor
    // at the current peak, 200 ticks would be more than enough to empty the bar.
    for (int i = 0; i < 200; ++i)
        meter.advance (0.5f);
    EXPECT_NEAR (meter.level, held, 1e-6);
}

TEST (MeterBallistics, FloatToleranceFollowsTheRule)
{
    using vornith::plugin::nearlyEqualFloats;
    EXPECT_TRUE (nearlyEqualFloats (1.0f, 1.0f + std::numeric_limits<float>::epsilon()));
    EXPECT_FALSE (nearlyEqualFloats (1.0f, 1.0f + 4.0f * std::numeric_limits<float>::epsilon()));
    // A purely relative tolerance shrinks to nothing around zero, so this pair needs an absolute
    // allowance as well.
    EXPECT_TRUE (nearlyEqualFloats (0.0f, std::numeric_limits<float>::min()));
    EXPECT_FALSE (nearlyEqualFloats (std::nanf (""), std::nanf ("")));
    // Infinity minus infinity is NaN, so comparing the difference alone would call these two
    // unequal.
    EXPECT_TRUE (nearlyEqualFloats (std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()));
}

//==============================================================================
struct ScopeFeedTest : ::testing::Test
{
    // Pushes one constant value to both channels. The default of 256 samples is enough to give one
    // complete frame.
    void produce (float value, std::size_t n = 256)
    {
        std::vector<float> samples (n, value);
        scope.push (samples.data(), samples.data(), n);
    }

    // The feed is built on this scope and reads from it later, so the scope must be declared
    // first: it is then constructed before the feed and destroyed after it.
    vornith::dsp::OutputScope scope;
    vornith::plugin::ScopeFeed feed { scope };
};

TEST_F (ScopeFeedTest, AFrameReachesThePageAndTheScope)
{
    feed.updateConsumer (true, false);
    produce (0.25f);
    const auto& frame = feed.takeTickFrame();
    EXPECT_EQ (frame.count, 256u);
    EXPECT_EQ (frame.left[0], 0.25f);
    EXPECT_EQ (feed.shownFrame().count, 256u);
    EXPECT_EQ (feed.shownFrameChanges(), 1);
    EXPECT_EQ (feed.missedTicks(), 0);
}

// A short gap keeps the last frame on show, and only the fourth tick in a row without a frame
// blanks it. Blanking counts as one change of the shown frame.
TEST_F (ScopeFeedTest, FourFramelessTicksClearTheScopeOnce)
{
    feed.updateConsumer (true, false);
    produce (0.5f);
    feed.takeTickFrame();
    ASSERT_EQ (feed.shownFrameChanges(), 1);

    for (int tick = 1; tick <= 3; ++tick)
    {
        EXPECT_EQ (feed.takeTickFrame().count, 0u) << tick;
        EXPECT_EQ (feed.shownFrame().count, 256u) << tick;
    }
    feed.takeTickFrame();
    EXPECT_EQ (feed.shownFrame().count, 0u);
    EXPECT_EQ (feed.shownFrameChanges(), 2);
    // With the scope already blank, further empty ticks change nothing, and the missed count stays
    // at 4 instead of growing to 14.
    for (int tick = 0; tick < 10; ++tick)
        feed.takeTickFrame();
    EXPECT_EQ (feed.shownFrameChanges(), 2);
    EXPECT_EQ (feed.missedTicks(), 4);
}

// The epoch moves only on a real switch: repeating updateConsumer with the same arguments must not
// advance it.
TEST_F (ScopeFeedTest, TheConsumerSwitchesOnceEachWayAndDropsOlderFrames)
{
    const auto start = scope.currentEpoch();
    feed.updateConsumer (true, false);
    feed.updateConsumer (true, false);
    EXPECT_TRUE (scope.isConsumerActive());
    EXPECT_EQ (scope.currentEpoch(), start + 1);

    produce (0.5f);
    feed.updateConsumer (false, false);
    feed.updateConsumer (false, false);
    EXPECT_FALSE (scope.isConsumerActive());
    EXPECT_EQ (scope.currentEpoch(), start + 2);

    // The frame made before hiding belongs to the old consumer.
    feed.updateConsumer (true, false);
    EXPECT_EQ (feed.takeTickFrame().count, 0u);
    // Nothing was ever shown here, so the stale frame must not count as a change either.
    EXPECT_EQ (feed.shownFrameChanges(), 0);
}

// The second argument is Light CPU mode, which overrides the first. Sound pushed while it is on
// must not turn up once consuming starts again.
TEST_F (ScopeFeedTest, LightCpuModeStopsConsuming)
{
    feed.updateConsumer (true, false);
    feed.updateConsumer (true, true);
    EXPECT_FALSE (scope.isConsumerActive());
    produce (0.5f);
    feed.updateConsumer (true, false);
    EXPECT_EQ (feed.takeTickFrame().count, 0u);
}

//==============================================================================
/** A matrix model with a fixed snapshot; control c drives destination c % 7. */
struct FixedMatrix : vornith::preview::ModMatrixModel
{
    // The tests edit this member directly, because the setters below do nothing.
    vornith::preview::ModMatrixSnapshot snapshot;
    vornith::preview::ModMatrixSnapshot getModMatrixSnapshot() const override { return snapshot; }
    void setRouting (int, const vornith::preview::ModRouting&) override {}
    void clearSlot (int) override {}
    void beginDepthGesture (int) override {}
    void setDepthPercent (int, float) override {}
    void endDepthGesture (int) override {}
    int destinationIndexForControl (vornith::preview::Control c) const override
    {
        // Controls 0 to 13 cover the seven destinations twice, so controls 2 and 9 share
        // destination 2. From 14 up a control has no destination.
        return (int) vornith::preview::indexOf (c) < 14 ? (int) vornith::preview::indexOf (c) % 7 : -1;
    }
    int firstFreeSlot() const override { return -1; }
    float livePositionForControl (vornith::preview::Control c) const override
    {
        // Differs for each control, so a table that mixed two controls up would show it.
        return 0.01f * (float) vornith::preview::indexOf (c);
    }
};

// Slots 3 and 9 both reach destination 2, with sources 5 and 7. Selected source 1 matches neither,
// so the lower slot wins for controls 2 and 9 alike.
TEST (ModulationTables, TheLowerSlotShowsUnlessTheHigherCarriesTheSelectedSource)
{
    FixedMatrix matrix;
    matrix.snapshot.routes[3] = { 5, 2, 40.0f, 0 };
    matrix.snapshot.routes[9] = { 7, 2, -20.0f, 1 };
    matrix.snapshot.routes[11] = { 0, 4, 50.0f, 0 }; // no source: reaches nothing

    vornith::plugin::ModulationTables tables;
    tables.setDestinations (&matrix);
    EXPECT_TRUE (tables.update (matrix, 1));
    EXPECT_EQ (tables.firstSlots()[2], 3);
    EXPECT_EQ (tables.firstSlots()[9], 3);
    EXPECT_EQ (tables.routeCount (2), 2);
    EXPECT_EQ (tables.routeCount (4), 0);
    EXPECT_EQ (tables.firstSlots()[4], -1);
    EXPECT_FLOAT_EQ (tables.livePosition (9), 0.09f);
    // Control 4 would be at 0.04 in the model, but no active route reaches it, so its table entry
    // stays 0.
    EXPECT_EQ (tables.livePosition (4), 0.0f);

    // A new selected source alone does not trigger a rebuild, so whoever changes the selection
    // must call markDirty first. After that, slot 9 wins because it carries source 7.
    EXPECT_FALSE (tables.update (matrix, 7));
    tables.markDirty();
    EXPECT_TRUE (tables.update (matrix, 7));
    EXPECT_EQ (tables.firstSlots()[2], 9);

    // Moving a route alters the digest, so update rebuilds without markDirty. Destination 2 falls
    // back to slot 3, the only route left there.
    matrix.snapshot.routes[9].destination = 3;
    EXPECT_TRUE (tables.update (matrix, 7));
    EXPECT_EQ (tables.firstSlots()[2], 3);
    EXPECT_EQ (tables.firstSlots()[3], 9);
}

// Depth is left out of the digest, so turning a depth does not rebuild the tables, while a changed
// source does.
TEST (ModulationTables, TheDigestFollowsSourcesAndDestinationsOnly)
{
    vornith::preview::ModMatrixSnapshot a;
    auto b = a;
    b.routes[0].depth = 99.0f;
    EXPECT_EQ (vornith::plugin::ModulationTables::shapeDigest (a), vornith::plugin::ModulationTables::shapeDigest (b));
    b.routes[0].source = 1;
    EXPECT_NE (vornith::plugin::ModulationTables::shapeDigest (a), vornith::plugin::ModulationTables::shapeDigest (b));
}
} // namespace
