// The steady stretches step the envelopes in runs of straight steps: a run
// must leave an envelope exactly where as many single steps leave it.

#include "DSP/AmpEnvelope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using vornith::dsp::AmpEnvelope;
using Stage = AmpEnvelope::Stage;

// Compares the stored bytes, because == would accept 0.0 against -0.0 and would reject two
// identical NaNs.
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// One starting point on the envelope, described by the parameters and the steps that lead to it.
struct RunCase
{
    const char* name;
    AmpEnvelope::Parameters parameters;
    int stepsBeforeRun;  // single steps taken first (into decay, say)
    bool releaseFirst;   // note released before those steps
    bool expectStraight; // whether the segment reached has straight steps
};

class EnvelopeStraightRun : public ::testing::TestWithParam<RunCase>
{
};

// Brings one envelope to the start of a run, copies it, then advances the copy with a single run
// and the original step by step. Values, level, stage and remaining count have to agree
// afterwards.
TEST_P (EnvelopeStraightRun, RunMatchesSingleStepsBitForBit)
{
    const RunCase& c = GetParam();
    AmpEnvelope single;
    single.prepare (48000.0);
    single.setParameters (c.parameters);
    single.noteOn();
    if (c.releaseFirst)
    {
        // In the release case, attack and decay take 96 + 480 = 576 steps at 48000 Hz, so 600
        // steps reach the sustain level before the note is released.
        for (int i = 0; i < 600; ++i)
            single.getNextValue();
        single.noteOff();
    }
    for (int i = 0; i < c.stepsBeforeRun; ++i)
        single.getNextValue();
    // The copy has to be taken after the lead-in steps, so that both envelopes start from the same
    // state.
    AmpEnvelope run = single;

    const std::uint32_t steps = run.straightStepsLeft();
    ASSERT_EQ (steps > 0, c.expectStraight);
    if (steps == 0)
        return;
    // The last step of a segment is not part of the run, since it is the one that changes the
    // stage. A run over all straight steps therefore leaves exactly one.
    ASSERT_EQ (steps, single.getRemaining() - 1);

    std::vector<float> values (steps);
    const float last = run.nextStraightValues (steps, values.data());
    for (std::uint32_t i = 0; i < steps; ++i)
        ASSERT_EQ (values[i], single.getNextValue()) << "step " << i;
    EXPECT_EQ (last, values.back());
    EXPECT_TRUE (sameBits (run.getValue(), single.getValue()));
    EXPECT_EQ (run.getRemaining(), 1u);
    EXPECT_EQ (run.getRemaining(), single.getRemaining());
    EXPECT_EQ (run.getStage(), single.getStage());
    EXPECT_EQ (run.straightStepsLeft(), 0u);
    // The step after the run leaves the segment the same way for both.
    EXPECT_EQ (run.getNextValue(), single.getNextValue());
    EXPECT_EQ (run.getStage(), single.getStage());
    EXPECT_TRUE (sameBits (run.getValue(), single.getValue()));
}

INSTANTIATE_TEST_SUITE_P (
    Segments, EnvelopeStraightRun,
    ::testing::Values (
        RunCase { "attack", { 0.01f, 0.3f, 0.8f, 0.3f, 0.0f, 0.0f, 0.0f }, 1, false, true },
        RunCase { "decay", { 0.01f, 0.3f, 0.8f, 0.3f, 0.0f, 0.0f, 0.0f }, 500, false, true },
        RunCase { "release to silence", { 0.002f, 0.01f, 0.5f, 0.05f, 0.0f, 0.0f, 0.0f }, 3, true, true },
        RunCase { "curved attack", { 0.01f, 0.3f, 0.8f, 0.3f, 0.5f, 0.0f, 0.0f }, 1, false, false },
        RunCase { "held sustain", { 0.001f, 0.001f, 0.6f, 0.3f, 0.0f, 0.0f, 0.0f }, 2000, false, false }),
    [] (const ::testing::TestParamInfo<RunCase>& info)
    {
        // Test names may hold only letters, digits and underscores, so "held sustain" becomes
        // "held_sustain".
        std::string name = info.param.name;
        for (auto& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST (EnvelopeStraightRun, ShorterRunLeavesTheRestOfTheSegmentStraight)
{
    AmpEnvelope single;
    single.prepare (48000.0);
    single.setParameters ({ 0.01f, 0.3f, 0.8f, 0.3f, 0.0f, 0.0f, 0.0f });
    single.noteOn();
    single.getNextValue();
    AmpEnvelope run = single;
    const std::uint32_t before = run.straightStepsLeft();
    ASSERT_GT (before, 10u);

    // A null output advances the envelope without storing the values, so only the state is
    // compared here.
    run.nextStraightValues (10, nullptr);
    for (int i = 0; i < 10; ++i)
        single.getNextValue();
    EXPECT_EQ (run.straightStepsLeft(), before - 10);
    EXPECT_TRUE (sameBits (run.getValue(), single.getValue()));
}
} // namespace
