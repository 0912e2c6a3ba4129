/*
 * Checks one effect core on its own: which rates and block sizes it accepts, how it clamps
 * parameters, when it reports silence, and which calls it ignores. Audio is processed in place,
 * and preparation sets the largest block a later call may pass.
 */
#include "DSP/Effects/LoFi/LoFiCore.h"
#include "EffectsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vornith::dsp::fx;
using quarmelo::effects_test::Stereo;

TEST (LoFiCore, PreparationLimits)
{
    struct Case
    {
        double rate;
        std::size_t block;
        bool ok;
    };
    // Both ends of the range, 8000 and 768000 Hz, are accepted and one step beyond each is
    // refused. NaN must fail as well, although it compares false with either limit.
    const Case cases[] = { { 48000, 512, true }, { 8000, 1, true }, { 768000, 64, true }, { 7999, 512, false },
                           { 768001, 512, false }, { 48000, 0, false }, { std::nan (""), 512, false } };
    for (const auto& c : cases)
    {
        LoFiCore core;
        EXPECT_EQ (core.prepare (c.rate, c.block), c.ok) << c.rate << " " << c.block;
    }
}

TEST (LoFiCore, DefaultsAndClamps)
{
    LoFiCore core;
    auto p = core.getParameters();
    EXPECT_EQ (p.drift, 0.0f);
    EXPECT_EQ (p.rate, 80.0f);
    EXPECT_EQ (p.mix, 100.0f);
    // The values are drift, rate, mix, spread and colour. Finite ones are clamped, so a rate of 5
    // becomes 15, while a NaN mix ends at 100, its default.
    core.setParameters ({ 200.0f, 5.0f, std::nanf (""), -1.0f, 50.0f });
    p = core.getParameters();
    EXPECT_EQ (p.drift, 100.0f);
    EXPECT_EQ (p.rate, 15.0f);
    EXPECT_EQ (p.mix, 100.0f);
    EXPECT_EQ (p.spread, 0.0f);
    EXPECT_EQ (p.colour, 50.0f);
    EXPECT_EQ (core.tailSeconds(), 0.25);
}

TEST (LoFiCore, SilenceTrackingCountsQuietSamples)
{
    LoFiCore core;
    EXPECT_TRUE (core.isSilent()); // not prepared
    ASSERT_TRUE (core.prepare (48000.0, 1000));
    core.setParameters ({ 50.0f, 60.0f, 100.0f, 20.0f, 30.0f });
    EXPECT_TRUE (core.isSilent()); // silent from the start

    auto loud = Stereo::noise (1000, 8, 0.5f);
    core.process (loud.left.data(), loud.right.data(), loud.size());
    EXPECT_FALSE (core.isSilent());

    // 0.25 s is 12000 samples: silent once that many quiet samples have passed.
    Stereo quiet (1000);
    int blocks = 0;
    while (! core.isSilent() && blocks < 100)
    {
        // A fresh buffer each time keeps the core's own output from being fed back as input.
        quiet = Stereo (1000);
        core.process (quiet.left.data(), quiet.right.data(), quiet.size());
        ++blocks;
    }
    // Twelve blocks of 1000 make up the 12000 quiet samples; fewer would mean silence was reported
    // too early.
    EXPECT_GE (blocks, 12);
    EXPECT_LE (blocks, 13); // the transport's short delay may still ring for a moment
    core.process (loud.left.data(), loud.right.data(), loud.size());
    // Reset must report silence at once, without waiting for another 0.25 s of quiet input.
    core.reset();
    EXPECT_TRUE (core.isSilent());
}

TEST (LoFiCore, OversizedBlocksAndNullPointersAreIgnored)
{
    LoFiCore core;
    ASSERT_TRUE (core.prepare (48000.0, 64));
    core.setParameters ({ 100.0f, 15.0f, 100.0f, 100.0f, 100.0f });
    auto buffer = Stereo::noise (65, 2);
    const auto reference = buffer;
    // One sample over the prepared 64 drops the whole call; unlike the rack, the core does not
    // split long blocks.
    core.process (buffer.left.data(), buffer.right.data(), 65);
    core.process (nullptr, buffer.right.data(), 64);
    EXPECT_EQ (buffer.left, reference.left);
    EXPECT_EQ (buffer.right, reference.right);
}
