/*
 * Checks the interpolator that spares slow destinations a full modulation at each evaluation. The
 * first evaluation is full and sets a segment ending on a 64-sample grid line; once that is
 * passed, the next one starts a straight line from the present value to the newly modulated one.
 * Changed settings, a late or backward sample position, or invalidate make it start over with a
 * full evaluation.
 */
#include "DSP/Modulation/SlowTargetInterpolator.h"
#include "SlowTargetInterpolatorInspector.h"

#include <gtest/gtest.h>

using namespace vornith::dsp::mod;

namespace
{
ModulationSource lfoToCutoff (float value, float amount = 1.0f)
{
    return { value, amount, 0u, false, 0 };
}

// The reference value: the cutoff that plain modulation gives, without any interpolation.
float cutoffFor (float value)
{
    ModulationTargets t;
    const auto r = lfoToCutoff (value);
    applyModulation (t, &r, 1);
    return t[0];
}
} // namespace

TEST (SlowTargetInterpolator, EligibleDestinationsAreTheSlowPerVoiceOnes)
{
    const std::vector<int> expected { 0, 1, 2, 4, 5, 7, 8, 9, 43, 44, 45, 57, 58, 59, 61, 62, 63, 64, 65, 66 };
    std::vector<int> eligible;
    // The scan starts below zero and runs past the last expected number, so ineligible values on
    // both sides are tried as well.
    for (int d = -1; d <= 110; ++d)
        if (SlowTargetInterpolator::eligibleDestination (d))
            eligible.push_back (d);
    EXPECT_EQ (eligible, expected);
}

TEST (SlowTargetInterpolator, FirstEvaluationIsFullThenPointsLieOnTheLine)
{
    SlowTargetInterpolator slow;
    const ModulationTargets base;
    auto r = lfoToCutoff (0.0f);

    // First evaluation: fully modulated, no ramp.
    const auto first = slow.evaluate (base, &r, 1, 1000);
    EXPECT_FLOAT_EQ (first[0], cutoffFor (0.0f));
    EXPECT_EQ (SlowTargetInterpolatorInspector::segmentEnd (slow), 1024u);

    // Crossing the grid line starts a line from where it was to the new value.
    r.value = 0.5f;
    const auto atCrossing = slow.evaluate (base, &r, 1, 1030);
    EXPECT_FLOAT_EQ (atCrossing[0], cutoffFor (0.0f));
    EXPECT_EQ (SlowTargetInterpolatorInspector::segmentStart (slow), 1030u);

    // Inside the segment: on the straight line; values that are not slow are those of `to`.
    r.value = 0.9f; // values are not compared: the line keeps running
    const auto mid = slow.evaluate (base, &r, 1, 1062);
    // Sample 1062 is 32 samples after the start at 1030, half of the 64-sample line.
    const float f = 32.0f / 64.0f;
    EXPECT_FLOAT_EQ (mid[0], cutoffFor (0.0f) + (cutoffFor (0.5f) - cutoffFor (0.0f)) * f);
    EXPECT_EQ (mid[ModulationTargets::delayMix], base[ModulationTargets::delayMix]);
}

TEST (SlowTargetInterpolator, RestartsOnChangedSettingsOrLateEvaluation)
{
    const ModulationTargets base;
    struct Case { const char* what; ModulationSource next; ModulationTargets targets; std::uint64_t sample; bool full; };
    auto moved = base;
    moved[ModulationTargets::rowPan] = 0.5f;
    // The first evaluation at sample 20 gives a segment that ends at 64. Sample 70 is just past
    // it, so a changed value alone starts a line; sample 264 is too late and sample 10 too early
    // for one.
    const Case cases[] {
        { "only the value changed", lfoToCutoff (0.5f), base, 70, false },
        { "amount changed", lfoToCutoff (0.5f, 0.5f), base, 70, true },
        { "inputs changed", lfoToCutoff (0.5f), moved, 70, true },
        { "200 samples past the segment end", lfoToCutoff (0.5f), base, 64 + 200, true },
        { "sample before the segment start", lfoToCutoff (0.5f), base, 10, true },
    };
    for (const auto& c : cases)
    {
        SlowTargetInterpolator slow;
        const auto r = lfoToCutoff (0.0f);
        slow.evaluate (base, &r, 1, 20);
        const auto out = slow.evaluate (c.targets, &c.next, 1, c.sample);

        // The expected full result is computed directly and compared by bits, since no
        // interpolation may touch it.
        auto full = c.targets;
        applyModulation (full, &c.next, 1);
        if (c.full)
            EXPECT_TRUE (out.sameBits (full)) << c.what;
        else
            EXPECT_FLOAT_EQ (out[0], cutoffFor (0.0f)) << c.what << ": the line starts where it was";
    }

    SlowTargetInterpolator invalidated;
    const auto r = lfoToCutoff (0.0f);
    invalidated.evaluate (base, &r, 1, 20);
    invalidated.invalidate();
    const auto next = lfoToCutoff (0.7f);
    // Sample 30 is still inside the segment that ends at 64, where a new value alone would be
    // ignored, so the full result proves that invalidate worked.
    EXPECT_FLOAT_EQ (invalidated.evaluate (base, &next, 1, 30)[0], cutoffFor (0.7f));
}
