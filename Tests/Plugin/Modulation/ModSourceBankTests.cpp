/*
 * Checks how modulation source values are produced: key tracking, smoothed wheel, pressure and
 * macro values, and random numbers. A smoothed source has a target that the test writes and a
 * current value in the values array, which smooth moves towards the target tick by tick. prepare
 * sets the coefficients for the sample rate, so it has to run before smooth for the time constants
 * to hold.
 */
#include "DSP/Modulation/ModSourceBank.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

using vornith::dsp::mod::ModSourceBank;

TEST (ModSourceBank, KeytrackSpansTwentyFourSemitonesEitherSide)
{
    // The expected values follow 0.5 + (note - centre) / 48, limited to 0..1. Note 72 around 60
    // gives 0.5 + 12 / 48 = 0.75, while note 127 would give about 1.9 and is held at 1.
    struct Case { int note, centre; float expected; };
    for (const auto& c : { Case { 84, 60, 1.0f }, Case { 36, 60, 0.0f }, Case { 72, 60, 0.75f },
                           Case { 60, 60, 0.5f }, Case { 127, 60, 1.0f }, Case { 0, 60, 0.0f }, Case { 48, 36, 0.75f } })
        EXPECT_FLOAT_EQ (ModSourceBank::keytrackFor (c.note, c.centre), c.expected) << c.note << " around " << c.centre;
}

TEST (ModSourceBank, SmoothingCoefficientsFollowTheirTimeConstants)
{
    // Both numbers fit 1 - exp(-16 / (seconds * rate)), a tick being 16 samples. For 20 ms at 48
    // kHz that is 1 - exp(-1 / 60), about 0.01653.
    EXPECT_NEAR (ModSourceBank::tickCoefficient (0.02, 48000.0), 0.0165285, 1e-6);
    EXPECT_NEAR (ModSourceBank::tickCoefficient (0.01, 48000.0), 0.0327839, 1e-6);

    ModSourceBank bank;
    EXPECT_EQ (bank.wheelCoefficient, 1.0f) << "no smoothing before preparation";
    bank.prepare (48000.0);
    bank.wheelTarget = 1.0f;
    bank.macroTargets[2] = 1.0f;
    // Starting at 0 with a target of 1, a single tick covers exactly the coefficient's share of
    // the distance.
    bank.smooth (1);
    EXPECT_NEAR (bank.values[ModSourceBank::modWheel], 0.0165285, 1e-6);
    bank.smooth (600); // 200 ms: well past the 20 ms constant
    EXPECT_NEAR (bank.values[ModSourceBank::modWheel], 1.0f, 1e-4);
    EXPECT_NEAR (bank.values[ModSourceBank::macro1 + 2], 1.0f, 1e-4);
    EXPECT_EQ (bank.values[ModSourceBank::macro1], 0.0f);

    // A NaN would survive any step computed from the old value, so the follower has to drop it and
    // take the target instead.
    bank.values[ModSourceBank::aftertouch] = NAN;
    bank.pressureTarget = 0.25f;
    bank.smooth (1);
    EXPECT_EQ (bank.values[ModSourceBank::aftertouch], 0.25f) << "a broken value snaps to its target";
}

TEST (ModSourceBank, RandomIsTwentyFourBitsOfTheNextSplitMixValue)
{
    for (const std::uint64_t state : { 0ull, 1ull, 0x4D31414E414C4F47ull, ~0ull })
    {
        const float r = ModSourceBank::randomFor (state);
        EXPECT_GE (r, 0.0f);
        EXPECT_LT (r, 1.0f);
        // 16777216 is 2 to the power 24. Scaling by a power of two is exact here, so a whole
        // result shows that the number is a multiple of 1 / 2^24.
        EXPECT_EQ (r * 16777216.0f, std::floor (r * 16777216.0f));
    }
    EXPECT_NE (ModSourceBank::randomFor (1), ModSourceBank::randomFor (2));
}

TEST (ModSourceBank, ManyTicksAtOnceMatchTickByTickBitForBit)
{
    // smooth (n) stops early once a tick changes nothing; it must land on the
    // very bits n single ticks give, whichever follower is still moving.
    struct Case
    {
        const char* name;
        float wheel, wheelTarget, pressure, pressureTarget, macro, macroTarget;
    };
    // The cases differ in which follower is settled, so stopping early because just one of them
    // rests would show. In the stalled case the pressure is one float step from its target, a gap
    // so small that a fraction of it can round away.
    const Case cases[] {
        { "all settled", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { "wheel settled, one macro still moving", 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f },
        { "pressure moving alone", 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f },
        { "stalled a hair off the target", 0.30000001f, 0.3f, 0.7f, 0.70000005f, 0.9f, 0.9f },
        { "broken target", 0.2f, NAN, 0.0f, 0.0f, 0.0f, 0.0f },
        { "all moving", 0.0f, 1.0f, 1.0f, 0.0f, 0.25f, 0.75f },
    };
    // Comparing bits lets a NaN equal itself, which the broken target case needs, and tells apart
    // values that differ only in the last place.
    const auto bits = [] (float v) { return std::bit_cast<std::uint32_t> (v); };

    for (const auto& c : cases)
        for (const std::size_t ticks : { 1u, 2u, 16u, 300u, 4096u })
        {
            ModSourceBank once, stepped;
            for (auto* bank : { &once, &stepped })
            {
                bank->prepare (48000.0);
                bank->values[ModSourceBank::modWheel] = c.wheel;
                bank->wheelTarget = c.wheelTarget;
                bank->values[ModSourceBank::aftertouch] = c.pressure;
                bank->pressureTarget = c.pressureTarget;
                bank->values[ModSourceBank::macro1 + 3] = c.macro;
                bank->macroTargets[3] = c.macroTarget;
            }
            once.smooth (ticks);
            for (std::size_t t = 0; t < ticks; ++t)
                stepped.smooth (1);

            // The first macro is not set by the cases and stands for the followers left alone; the
            // one three places on is driven.
            for (const auto source : { ModSourceBank::modWheel, ModSourceBank::aftertouch, ModSourceBank::macro1,
                                       (ModSourceBank::Source) (ModSourceBank::macro1 + 3) })
                EXPECT_EQ (bits (once.values[source]), bits (stepped.values[source]))
                    << c.name << ", " << ticks << " ticks, source " << (int) source;
        }
}
