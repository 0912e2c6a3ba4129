/*
 * Checks what prepareToPlay accepts, corrects or refuses, and what it sets up from the sample rate
 * and block size. Parametrised cases cover the limits, and separate tests follow the fade lengths,
 * bus layouts, runtime seed, mod wheel and effect tail. Several tests prepare one harness more
 * than once, because some state must outlast a release or a refused call, like the wheel, and some
 * must be built anew, like the fade tables.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quarmelo::test
{
namespace
{
// One call to prepareToPlay and its outcome. The expected figures are compared only when prepared
// is true, so refused cases carry 0 there.
struct PreparationCase
{
    double rate;
    int block;
    bool prepared;
    double expectedRate;
    int expectedBlock;
};

class PreparationLimits : public ::testing::TestWithParam<PreparationCase> {};

TEST_P (PreparationLimits, AcceptsRefusesOrReplacesTheHostsFigures)
{
    const auto c = GetParam();
    ProcessorHarness p;
    p->prepareToPlay (c.rate, c.block);

    EXPECT_EQ (p->getEngine().isPrepared(), c.prepared);
    if (c.prepared)
    {
        EXPECT_EQ (p->getEngine().getPreparedSampleRate(), c.expectedRate);
        EXPECT_EQ (p->getEngine().getMaxBlockSize(), c.expectedBlock);
    }
}

const double nan = std::numeric_limits<double>::quiet_NaN();

// A rate of 0, NaN or below 8000 is replaced by 48000, a block size of 0 becomes 1, and 65536 is
// the longest block taken. The mode fade lasts 2.5 ms, so 768000 Hz would need 1920 table entries,
// while 384000 Hz needs 960.
INSTANTIATE_TEST_SUITE_P (Cases, PreparationLimits, ::testing::Values (
    PreparationCase { 48000.0, 512, true, 48000.0, 512 },
    PreparationCase { 768000.0, 512, false, 0, 0 },      // passes the rate test, too long a mode fade
    PreparationCase { 768001.0, 512, false, 0, 0 },
    PreparationCase { 384000.0, 512, true, 384000.0, 512 },    // the voices' highest rate
    PreparationCase { 0.0, 512, true, 48000.0, 512 },
    PreparationCase { nan, 512, true, 48000.0, 512 },
    PreparationCase { 7999.0, 64, true, 48000.0, 64 },
    PreparationCase { 44100.0, 0, true, 44100.0, 1 },
    PreparationCase { 48000.0, 1, true, 48000.0, 1 },
    PreparationCase { 48000.0, 65536, true, 48000.0, 65536 },
    PreparationCase { 48000.0, 65537, false, 0, 0 }));

TEST (Preparation, ARefusedCallChangesNothingButThePreparedFlag)
{
    ProcessorHarness p;
    p->prepareToPlay (44100.0, 256);
    p->requestRuntimeReset (64);

    // The rate alone would be accepted; the block is one sample over the limit. The earlier
    // figures and the pending reset must survive the refusal.
    p->prepareToPlay (96000.0, 65537);

    EXPECT_FALSE (p->getEngine().isPrepared());
    EXPECT_EQ (p->getEngine().getPreparedSampleRate(), 44100.0);
    EXPECT_EQ (p->getEngine().getMaxBlockSize(), 256);
    EXPECT_EQ (p->getEngine().getPendingRuntimeReset(), 64);
}

TEST (Preparation, At48kHzTheFadesRampsAndTablesHaveTheirLengths)
{
    ProcessorHarness p;
    p->prepareToPlay (48000.0, 512);

    const auto& tables = p->getEngine().getModeFadeTables();
    ASSERT_EQ (tables.length, 120u);
    EXPECT_EQ (tables.fadeOut[119], 0.0f);
    EXPECT_EQ (tables.fadeIn[119], 1.0f);
    // Entry i stands for the fraction (i + 1) / 120 of the fade, so entry 59 is the midpoint, 60 /
    // 120, and entry 119 is the exact end.
    EXPECT_NEAR (tables.fadeIn[59], 0.5f, 1.0e-6f);
    for (size_t i = 0; i < tables.length; ++i)
    {
        EXPECT_NEAR (tables.fadeOut[i] + tables.fadeIn[i], 1.0f, 1.0e-6f) << i;
        if (i > 0)
            EXPECT_LT (tables.fadeOut[i], tables.fadeOut[i - 1]) << i;
    }
    // The route fade and the voice count ramp both run for 5 ms, which is 240 samples at 48 kHz.
    EXPECT_FLOAT_EQ (p->getEngine().getRouteFadeStep(), 1.0f / 240.0f);
    EXPECT_EQ (p->getEngine().getVoiceCountRampLength(), 240);
}

TEST (Preparation, FadeTableLengthFollowsTheRate)
{
    ProcessorHarness p;
    // The length is 2.5 ms of samples, rounded up: 44100 * 0.0025 = 110.25 gives 111.
    for (const auto [rate, length] : { std::pair { 8000.0, 20u }, { 44100.0, 111u }, { 96000.0, 240u },
                                       { 192000.0, 480u }, { 384000.0, 960u } })
    {
        p->prepareToPlay (rate, 128);
        EXPECT_TRUE (p->getEngine().isPrepared()) << rate;
        EXPECT_EQ (p->getEngine().getModeFadeTables().length, length) << rate;
    }
}

TEST (Preparation, BusesLayoutIsStereoOutWithoutInput)
{
    ProcessorHarness p;
    using Set = juce::AudioChannelSet;
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (Set::stereo());
    EXPECT_TRUE (p->isBusesLayoutSupported (layout));

    layout.inputBuses.add (Set::disabled());
    EXPECT_TRUE (p->isBusesLayoutSupported (layout));

    layout.inputBuses.getReference (0) = Set::mono();
    EXPECT_FALSE (p->isBusesLayoutSupported (layout));

    juce::AudioProcessor::BusesLayout mono;
    mono.outputBuses.add (Set::mono());
    EXPECT_FALSE (p->isBusesLayoutSupported (mono));
}

TEST (Preparation, RuntimeResetSeedsAndWheel)
{
    ProcessorHarness p;
    p->prepareToPlay (48000.0, 256);

    // Seed 0 is replaced by a fixed non-zero one, while 5 is kept. The wheel is clamped to 0..1
    // and lands on seven-bit steps: 0.5 * 127 = 63.5 becomes 64.
    p->getEngine().resetRuntime (0, 0.3f);
    EXPECT_EQ (p->getEngine().getRuntimeSeed(), 0x4D31414E414C4F47ull);
    p->getEngine().resetRuntime (5, 0.5f);
    EXPECT_EQ (p->getEngine().getRuntimeSeed(), 5u);
    EXPECT_FLOAT_EQ (p->getPerformanceModWheel(), 64.0f / 127.0f);
    p->getEngine().resetRuntime (5, 1.7f);
    EXPECT_FLOAT_EQ (p->getPerformanceModWheel(), 1.0f);
    p->getEngine().resetRuntime (5, -0.2f);
    EXPECT_FLOAT_EQ (p->getPerformanceModWheel(), 0.0f);
}

TEST (Preparation, ReleaseKeepsTheWheelForTheNextPreparation)
{
    ProcessorHarness p;
    p->prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 100), 0);
    p.renderBlock (midi, 256);
    EXPECT_FLOAT_EQ (p->getPerformanceModWheel(), 100.0f / 127.0f);

    p->releaseResources();
    EXPECT_FALSE (p->getEngine().isPrepared());
    EXPECT_FLOAT_EQ (p->getPerformanceModWheel(), 100.0f / 127.0f);

    p->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (p->getEngine().isPrepared());
    EXPECT_FLOAT_EQ (p->getEngine().getPerformanceInput().getModWheel(), 100.0f / 127.0f);
}

TEST (Preparation, ReleaseThenPrepareAgainPlaysAsBefore)
{
    ProcessorHarness p;
    p.switchEffectsOff();
    p->prepareToPlay (48000.0, 256);
    const auto first = p.render (chord ({ 60, 64, 67 }, 10, 2000), 4096, 256);

    p->releaseResources();
    p->prepareToPlay (48000.0, 256);
    const auto second = p.render (chord ({ 60, 64, 67 }, 10, 2000), 4096, 256);

    // The chord must be heard from the very sample of its note-ons. State left over from the first
    // run could break the exact comparison below.
    EXPECT_EQ (firstNonZeroSample (first), 10);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (first.getSample (0, i), second.getSample (0, i)) << i;
}

TEST (Preparation, TailIsTheLongestRackTail)
{
    ProcessorHarness p;
    p->prepareToPlay (48000.0, 256);
    double longest = 0.0;
    // A host may stop processing once the reported tail has passed, so the longest of the three
    // racks has to be the one reported.
    for (int r = 0; r < 3; ++r)
        longest = std::max (longest, p->getEngine().getRack (r).tailSeconds());
    EXPECT_EQ (p->getTailLengthSeconds(), longest);
    EXPECT_GT (longest, 0.0); // the default sound has its delay on
}
} // namespace
} // namespace quarmelo::test
