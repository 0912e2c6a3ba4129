// The audio path must never allocate: a counting global operator new proves it for
// the whole rack and the master chain while every kind of change is made.
#include "DSP/Effects/EffectsRack.h"
#include "DSP/Effects/Master/WearColour.h"
#include "DSP/MasterGain.h"
#include "DSP/MasterOutputGuard.h"
#include "DSP/StereoPeakLimiter.h"
#include "AllocationCounter.h"
#include "EffectsTestSupport.h"

#include <gtest/gtest.h>


using AllocationCounter = quarmelo::test::ScopedAllocationCounter;

using namespace vornith::dsp::fx;
using quarmelo::effects_test::Stereo;

// Guards the two tests below: if the counting operator new were not linked in, their expectation
// of zero allocations would hold for any code and prove nothing.
TEST (NoAllocation, CounterSeesAllocations)
{
    AllocationCounter counter;
    int* volatile probe = new int (3); // volatile: the pair may not be elided
    delete probe;
    EXPECT_GE (counter.allocations(), 1u);
}

TEST (NoAllocation, RackProcessingWithEveryKindOfChange)
{
    EffectsRack rack;
    ASSERT_TRUE (rack.prepare (48000.0, 512));
    RackParameters p;
    p.active = { true, true, true, true, true };
    rack.setParameters (p);
    Stereo buffer = Stereo::noise (512, 3, 0.5f);
    Stereo work (512);

    // Created after prepare and after both buffers exist, because those steps may allocate. From
    // here to the final check nothing in the loop may allocate, and that includes the test's own
    // code.
    AllocationCounter counter;
    // The settings change with different periods, so they meet in many combinations. The mode
    // moves each block, the saturation type flips after 7 blocks and the modulation type after 11.
    for (int b = 0; b < 400; ++b)
    {
        p.reverb.mode = b % 22;
        p.reverb.drift = (b % 3) * 40.0f;
        p.saturation.type = (b / 7) % 2;
        p.modulation.type = (b / 11) % 2;
        p.modulation.fluxSync = b % 2;
        p.delay.timeMs = 20.0f + (float) (b % 50) * 30.0f;
        p.delay.sync = (b % 5) == 0;
        p.delay.enabled = (b % 37) != 0;
        // Slot 0 stays active throughout. Slots 1 to 4 toggle every 9, 18, 27 and 36 blocks, so
        // slot 1 is on for blocks 0 to 8 and off for 9 to 17.
        for (std::size_t id = 1; id < 5; ++id)
            p.active[id] = ((b / (int) (id * 9)) % 2) == 0;
        rack.observeHostBpm (90.0 + b);
        rack.setTransport (120.0, b * 0.25, true);
        rack.setParameters (p);
        // The five entries are a rotation of 0 to 4 and so form a valid permutation. Block 13, for
        // example, asks for 3, 4, 0, 1, 2.
        if (b % 13 == 0)
            rack.requestOrder ({ (std::uint8_t) (b % 5), (std::uint8_t) ((b + 1) % 5), (std::uint8_t) ((b + 2) % 5),
                                 (std::uint8_t) ((b + 3) % 5), (std::uint8_t) ((b + 4) % 5) });
        if (b == 200)
            rack.hardReset();
        if (b == 300)
            rack.reset();
        work.left = buffer.left; // copies into existing storage of the same size
        work.right = buffer.right;
        // One bad input sample takes the rack through its handling of non-finite values. The next
        // pass copies clean input over it.
        if (b == 250)
            work.left[9] = std::numeric_limits<float>::quiet_NaN();
        rack.process (work.left.data(), work.right.data(), 512);
        (void) rack.tailSeconds();
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (NoAllocation, MasterChain)
{
    WearColour wear;
    wear.targetAmount = 0.9;
    wear.prepare (48000.0);
    vornith::dsp::MasterGain gain;
    gain.prepare (48000.0);
    zarni::dsp::StereoPeakLimiter limiter;
    const vornith::dsp::MasterOutputGuard guard;
    vornith::dsp::MasterOutputGuardTelemetry telemetry;
    Stereo buffer = Stereo::noise (512, 4, 1.5f);

    AllocationCounter counter;
    // The buffer is processed in place and never refilled, so each pass works on the previous
    // pass's output. The gain target steps from 0 to 0.9 and drops back to 0 every tenth block.
    for (int b = 0; b < 100; ++b)
    {
        gain.setTargetLinearGain ((float) (b % 10) / 10.0f);
        for (std::size_t i = 0; i < buffer.size(); ++i)
        {
            const auto out = wear.process ({ buffer.left[i], buffer.right[i] });
            buffer.left[i] = out[0];
            buffer.right[i] = out[1];
        }
        gain.processBlock (buffer.left.data(), buffer.right.data(), buffer.size());
        limiter.process (buffer.left.data(), buffer.right.data(), buffer.size());
        float* channels[] = { buffer.left.data(), buffer.right.data() };
        telemetry.publish (guard.processBlock (channels, 2, 512));
    }
    EXPECT_EQ (counter.allocations(), 0u);
}
