#include "DSP/Effects/DelayBlock.h"
#include "DSP/Effects/TempoDelayAdapter.h"
#include "DSP/StereoDelayDSP.h"
#include "DelayBlockInspector.h"
#include "EffectsTestSupport.h"
#include "StereoDelayDSPInspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

using namespace vornith::dsp;
using namespace vornith::dsp::fx;
using quarmelo::effects_test::Stereo;
using vornith::dsp::fx::DelayBlockInspector;
using vornith::dsp::StereoDelayDSPInspector;

namespace
{
constexpr double rate = 48000.0;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

DelayParameters delayRecord (float timeMs, float feedback, float mix, bool enabled = true)
{
    DelayParameters p;
    p.timeMs = timeMs;
    p.feedbackPercent = feedback;
    p.mixPercent = mix;
    p.enabled = enabled;
    return p;
}

struct PreparedDelay
{
    DelayBlock block;
    explicit PreparedDelay (const DelayParameters& p, std::size_t maxBlock = 512)
    {
        block.setParameters (p);
        EXPECT_TRUE (block.prepare (rate, maxBlock));
        block.setParameters (p);
    }
};
} // namespace

TEST (DelayTempo, SyncedTimesFoldIntoRange)
{
    struct Case
    {
        int division;
        double bpm;
        bool hasTempo;
        float expectedMs;
    };
    const Case cases[] = {
        { 2, 120.0, true, 500.0f },     // "1/4"
        { 7, 120.0, true, 2000.0f },    // "4/1": 8000 ms halved twice
        { 19, 120.0, true, 1500.0f },   // "1/1D": 3000 ms halved once
        { 8, 200.0, true, 25.0f },      // "1/32T"
        { 4, 400.0, true, 37.5f },      // "1/32": 18.75 ms doubled
        { 2, 120.0, false, 300.0f },    // no host tempo: the free time
        { 25, 120.0, true, 6000.0f / 4.0f }, // division clamped to 19
    };
    for (const auto& c : cases)
    {
        DelayParameters p;
        p.timeMs = 300.0f;
        p.sync = true;
        p.division = c.division;
        EXPECT_FLOAT_EQ (DelayBlock::resolveTimeMs (p, c.hasTempo, c.bpm), c.expectedMs) << c.division << " @ " << c.bpm;
    }
    DelayParameters free;
    free.timeMs = notANumber;
    EXPECT_EQ (DelayBlock::resolveTimeMs (free, true, 120.0), 375.0f);
    free.timeMs = 5000.0f;
    EXPECT_EQ (DelayBlock::resolveTimeMs (free, true, 120.0), 2000.0f);
}

TEST (DelayTempo, KnobOrderVisitsEveryDivisionOnce)
{
    std::set<int> seen (TempoDelayAdapter::knobOrder.begin(), TempoDelayAdapter::knobOrder.end());
    EXPECT_EQ (seen.size(), 20u);
    EXPECT_EQ (*seen.begin(), 0);
    EXPECT_EQ (*seen.rbegin(), 19);
    // Each straight value is followed by its triplet (2/3) and dotted value (3/2).
    for (std::size_t i = 0; i + 2 < 20; i += 3)
    {
        const double straight = TempoDelayAdapter::beatRatios[(std::size_t) TempoDelayAdapter::knobOrder[i]];
        EXPECT_NEAR (TempoDelayAdapter::beatRatios[(std::size_t) TempoDelayAdapter::knobOrder[i + 1]], straight * 2.0 / 3.0, 1e-12);
        EXPECT_NEAR (TempoDelayAdapter::beatRatios[(std::size_t) TempoDelayAdapter::knobOrder[i + 2]], straight * 1.5, 1e-12);
    }
}

TEST (DelayTail, WorstCaseAndSettingsBasedTails)
{
    EXPECT_NEAR (StereoDelayDSP::diagnosticTailSeconds (1e-5), 222.02, 1e-9);
    for (double bad : { 0.0, 1.0, -0.5, std::nan ("") })
        EXPECT_EQ (StereoDelayDSP::diagnosticTailSeconds (bad), 0.0);

    struct Case
    {
        float timeMs, feedback;
        double expected;
    };
    const Case cases[] = { { 500, 50, 18 * 0.5 + 0.02 }, { 2000, 90, 222.02 }, { 100, 0, 0.12 }, { 250, 35, (11 + 1) * 0.25 + 0.02 } };
    for (const auto& c : cases)
        EXPECT_NEAR (StereoDelayDSP::tailSecondsFor (c.timeMs, c.feedback, 1e-5), c.expected, 1e-9) << c.timeMs << " " << c.feedback;
}

TEST (DelayTail, SwitchedOffDelayReportsNoTailOnceQuiet)
{
    PreparedDelay d (delayRecord (500, 50, 30, true));
    EXPECT_NEAR (d.block.tailSeconds(), 9.02, 1e-9);
    d.block.setParameters (delayRecord (500, 50, 30, false));
    // It goes silent once its empty line has been read for one delay length.
    Stereo silence (48000);
    quarmelo::effects_test::processInBlocks (d.block, silence, 512);
    EXPECT_TRUE (d.block.isSilent());
    EXPECT_EQ (d.block.tailSeconds(), 0.0);
}

TEST (DelayTail, FollowsEveryChangeOfTimeAndFeedback)
{
    // Asked every block: the answer must move with the controls, including a
    // return to settings asked for before and a change of one control alone.
    PreparedDelay d (delayRecord (500, 50, 30, true));
    struct Step
    {
        float timeMs, feedback;
        double expected;
    };
    const Step steps[] = { { 500, 50, 9.02 }, { 250, 35, 3.02 }, { 250, 35, 3.02 }, { 500, 35, 6.02 },
                           { 500, 50, 9.02 }, { 100, 0, 0.12 }, { 2000, 90, 222.02 } };
    for (const auto& step : steps)
    {
        d.block.setParameters (delayRecord (step.timeMs, step.feedback, 30, true));
        EXPECT_NEAR (d.block.tailSeconds(), step.expected, 1e-9) << step.timeMs << " " << step.feedback;
    }
}

TEST (DelayPreparation, RejectsBadSettings)
{
    struct Case
    {
        double rate;
        std::size_t block;
        bool ok;
    };
    const Case cases[] = { { 48000, 512, true }, { 1000, 1, true }, { 768000, 64, true }, { 999, 512, false },
                           { 768001, 512, false }, { 48000, 0, false }, { std::nan (""), 512, false } };
    for (const auto& c : cases)
    {
        StereoDelayDSP delay;
        EXPECT_EQ (delay.prepare (c.rate, c.block), c.ok) << c.rate;
        EXPECT_EQ (delay.isReady(), c.ok);
    }
}

TEST (DelayImpulse, RepeatsArriveAtTheSetTimeScaledByTheFeedback)
{
    struct Case
    {
        float timeMs, feedback;
    };
    for (const auto& c : { Case { 100.0f, 50.0f }, Case { 20.0f, 90.0f }, Case { 1000.0f, 25.0f } })
    {
        PreparedDelay d (delayRecord (c.timeMs, c.feedback, 100.0f));
        const auto spacing = (std::size_t) std::lround (c.timeMs * rate / 1000.0);
        auto buffer = Stereo::impulse (spacing * 5 + 10);
        quarmelo::effects_test::processInBlocks (d.block, buffer, 512);
        EXPECT_EQ (buffer.left[0], 0.0f); // mix 100: only the repeats are heard
        for (std::size_t k = 1; k <= 4; ++k)
        {
            const float expected = std::pow (c.feedback / 100.0f, (float) (k - 1));
            EXPECT_NEAR (buffer.left[k * spacing], expected, 1e-5f) << c.timeMs << " repeat " << k;
            EXPECT_NEAR (buffer.right[k * spacing], expected, 1e-5f);
            EXPECT_NEAR (buffer.left[k * spacing + 1], 0.0f, 1e-6f);
            EXPECT_NEAR (buffer.left[k * spacing - 1], 0.0f, 1e-6f);
        }
    }
}

TEST (DelayMix, EqualPowerAndBitExactDryAtZero)
{
    {
        PreparedDelay d (delayRecord (50, 40, 50));
        auto buffer = Stereo::impulse (4000);
        quarmelo::effects_test::processInBlocks (d.block, buffer, 256);
        EXPECT_NEAR (buffer.left[0], std::sqrt (0.5f), 1e-6f);
        EXPECT_NEAR (buffer.left[2400], std::sqrt (0.5f), 1e-5f);
    }
    {
        // Mix 0: the output is the input bit for bit while the line still fills ...
        PreparedDelay d (delayRecord (50, 60, 0));
        auto buffer = Stereo::noise (4800, 21);
        const auto reference = buffer;
        quarmelo::effects_test::processInBlocks (d.block, buffer, 480);
        EXPECT_EQ (buffer.left, reference.left);
        EXPECT_EQ (buffer.right, reference.right);
        // ... and raising the mix reveals the repeats already present.
        d.block.setParameters (delayRecord (50, 60, 100));
        Stereo silence (4800);
        quarmelo::effects_test::processInBlocks (d.block, silence, 480);
        EXPECT_GT (silence.peak(), 0.1f);
    }
}

TEST (DelayOnOff, RepeatsRingOutThenTheDelayGoesSilentAndRestartsEmpty)
{
    PreparedDelay d (delayRecord (20, 50, 36));
    auto buffer = Stereo::impulse (480);
    d.block.process (buffer.left.data(), buffer.right.data(), buffer.size());
    d.block.setParameters (delayRecord (20, 50, 36, false));

    // The next repeat is heard at sqrt(mix) while the dry is back at full level.
    Stereo off (960, 0.0f);
    off.left[0] = off.right[0] = 0.25f;
    d.block.process (off.left.data(), off.right.data(), off.size());
    EXPECT_FALSE (d.block.isSilent());
    EXPECT_NEAR (off.left[480], 0.6f, 1e-4f); // the first repeat (1.0) at sqrt(0.36), dry back at 1
    EXPECT_NEAR (off.left[0], 0.25f * (1.0f - 0.2f * (1.0f - 1.0f / 480.0f)), 1e-6f); // dry gain rising to 1

    int blocks = 0;
    while (! d.block.isSilent() && blocks < 200)
    {
        Stereo silence (480);
        d.block.process (silence.left.data(), silence.right.data(), silence.size());
        ++blocks;
    }
    EXPECT_TRUE (d.block.isSilent());
    // Repeats fall by half every 20 ms: below 1e-5 after about 17 repeats (~0.35 s).
    EXPECT_LT (blocks, 50);

    // On again: the line is empty, nothing of the old repeats returns.
    d.block.setParameters (delayRecord (20, 50, 100));
    Stereo after (4800);
    quarmelo::effects_test::processInBlocks (d.block, after, 480);
    EXPECT_EQ (after.peak(), 0.0f);
}

TEST (DelayFault, ANonFiniteSampleBypassesTheRestOfTheBlockThenTheDelayResumes)
{
    PreparedDelay d (delayRecord (20, 50, 50));
    auto first = Stereo::impulse (480);
    d.block.process (first.left.data(), first.right.data(), first.size());

    auto faulty = Stereo::noise (480, 4, 0.1f);
    const auto reference = faulty;
    faulty.left[10] = notANumber;
    d.block.process (faulty.left.data(), faulty.right.data(), faulty.size());
    EXPECT_TRUE (StereoDelayDSPInspector::isFaultLatched (DelayBlockInspector::delay (d.block)));
    EXPECT_EQ (faulty.left[10], 0.0f);
    for (std::size_t i = 11; i < faulty.size(); ++i)
        EXPECT_EQ (faulty.left[i], reference.left[i]); // dry, unchanged

    // The next block starts from an empty line: the impulse's repeats are gone and the
    // delay works again, fading its wet path back in.
    Stereo next (2400);
    next.left[600] = next.right[600] = 1.0f;
    d.block.process (next.left.data(), next.right.data(), 480);
    d.block.process (next.left.data() + 480, next.right.data() + 480, 1920);
    EXPECT_FALSE (StereoDelayDSPInspector::isFaultLatched (DelayBlockInspector::delay (d.block)));
    EXPECT_NEAR (next.left[600], std::sqrt (0.5f), 1e-6f);
    EXPECT_NEAR (next.left[1560], std::sqrt (0.5f), 1e-5f); // the new impulse repeats after 20 ms
    for (std::size_t i = 0; i < 1560; ++i)
        if (i != 600)
        {
            EXPECT_NEAR (next.left[i], 0.0f, 1e-6f) << i;
        }
}

TEST (DelayFault, NonFiniteParametersUseDefaultsAndBypassOneBlock)
{
    StereoDelayDSP delay;
    StereoDelayParameters p;
    p.timeMs = 20.0f;
    p.mixPercent = 50.0f;
    delay.setParameters (p);
    ASSERT_TRUE (delay.prepare (rate, 480));

    p.feedbackPercent = notANumber;
    delay.setParameters (p);
    EXPECT_EQ (delay.getParameters().feedbackPercent, 35.0f);
    auto buffer = Stereo::impulse (480);
    delay.process (buffer.left.data(), buffer.right.data(), buffer.size());
    EXPECT_TRUE (StereoDelayDSPInspector::isFaultLatched (delay));
    EXPECT_EQ (buffer.left[0], 1.0f); // dry for this block

    p.feedbackPercent = 50.0f;
    delay.setParameters (p);
    Stereo next (480);
    delay.process (next.left.data(), next.right.data(), next.size());
    EXPECT_FALSE (StereoDelayDSPInspector::isFaultLatched (delay));

    // The delay block clamps its record itself, so a non-finite value there never
    // reaches the delay: the default stands in and nothing is bypassed.
    PreparedDelay d (delayRecord (20, 50, 50));
    DelayParameters record = delayRecord (20, 50, 50);
    record.mixPercent = notANumber;
    d.block.setParameters (record);
    auto block = Stereo::impulse (480);
    d.block.process (block.left.data(), block.right.data(), block.size());
    EXPECT_FALSE (StereoDelayDSPInspector::isFaultLatched (DelayBlockInspector::delay (d.block)));
    EXPECT_EQ (DelayBlockInspector::delay (d.block).getParameters().mixPercent, 20.0f);
}

TEST (DelayState, CaptureValidateRestore)
{
    StereoDelayDSP delay;
    StereoDelayState state = delay.captureState();
    EXPECT_EQ (state.version, 4u);
    EXPECT_TRUE (StereoDelayDSP::stateIsValid (state));
    state.parameters.timeMs = 3000.0f;
    EXPECT_FALSE (StereoDelayDSP::stateIsValid (state));
    EXPECT_FALSE (delay.restoreState (state));
    state.parameters.timeMs = 800.0f;
    state.version = 3;
    EXPECT_FALSE (delay.restoreState (state));
    state.version = 4;
    EXPECT_TRUE (delay.restoreState (state));
    EXPECT_EQ (delay.getParameters().timeMs, 800.0f);

    oskel::dsp::stability::State stability;
    stability.parameters = { 30, 40, 10, 0, 20 };
    EXPECT_TRUE (StereoDelayDSPInspector::restoreStabilityState (delay, stability));
    EXPECT_EQ (StereoDelayDSPInspector::captureStabilityState (delay).parameters.mix, 100.0f);
}

TEST (DelayTime, ChangesCrossFadeWithoutGaps)
{
    // A steady tone through a fully wet delay: a time change cross-fades two read
    // heads over 20 ms, so the output never drops out or jumps beyond the tone's level.
    PreparedDelay d (delayRecord (100, 0, 100));
    auto tone = Stereo::sine (48000, 220.0, rate, 0.5f);
    d.block.process (tone.left.data(), tone.right.data(), 480);
    for (std::size_t offset = 480; offset < 24000; offset += 480)
        d.block.process (tone.left.data() + offset, tone.right.data() + offset, 480);
    d.block.setParameters (delayRecord (130, 0, 100));
    d.block.process (tone.left.data() + 24000, tone.right.data() + 24000, 240);
    d.block.setParameters (delayRecord (160, 0, 100)); // queued behind the running fade
    d.block.setParameters (delayRecord (190, 0, 100)); // replaces the queued one
    for (std::size_t offset = 24240; offset < 48000; offset += 480)
        d.block.process (tone.left.data() + offset, tone.right.data() + offset, std::min<std::size_t> (480, 48000 - offset));
    float peak = 0.0f;
    for (std::size_t i = 6000; i < 48000; ++i)
        peak = std::max (peak, std::fabs (tone.left[i]));
    EXPECT_LE (peak, 0.5f + 1e-3f);

    // Once settled the tone comes out 190 ms late.
    auto check = Stereo::impulse (19200);
    quarmelo::effects_test::processInBlocks (d.block, check, 480);
    const auto at = (std::size_t) std::distance (check.left.begin(), std::max_element (check.left.begin(), check.left.end()));
    EXPECT_EQ (at, 9120u);
}

TEST (DelayReset, StartsFromAnEmptyLineWithTheSettingsAppliedAtOnce)
{
    PreparedDelay d (delayRecord (20, 80, 30));
    auto loud = Stereo::noise (4800, 8, 0.5f);
    quarmelo::effects_test::processInBlocks (d.block, loud, 480);

    d.block.setParameters (delayRecord (50, 20, 100));
    d.block.reset();
    auto buffer = Stereo::impulse (4800);
    quarmelo::effects_test::processInBlocks (d.block, buffer, 480);
    EXPECT_EQ (buffer.left[0], 0.0f); // fully wet at once: no ramp from the old mix
    for (std::size_t i = 1; i < 2400; ++i)
        ASSERT_NEAR (buffer.left[i], 0.0f, 1e-6f) << i; // nothing of the old repeats
    EXPECT_NEAR (buffer.left[2400], 1.0f, 1e-5f); // the new time, without a glide
}
