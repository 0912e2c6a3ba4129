#pragma once

// What the timed benchmark and the fixed instruction-count run share: the full rack's
// settings, the looping two-tone test signal and the master chain as the processor
// runs it after the racks.
#include "DSP/Effects/EffectsRack.h"
#include "DSP/Effects/Master/WearColour.h"
#include "DSP/MasterGain.h"
#include "DSP/MasterOutputGuard.h"
#include "DSP/StereoPeakLimiter.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace quarmelo::bench
{
constexpr double benchmarkRate = 48000.0;

/** The full rack: all five effects on, the reverb in its largest voicing with tape
    drift (its most expensive setting). */
inline vornith::dsp::fx::RackParameters fullRack()
{
    vornith::dsp::fx::RackParameters p;
    p.delay = { 375.0f, 60.0f, 30.0f, true, false, 2, 40.0f, 50.0f, 30.0f };
    p.reverb = { 19, 35.0f, 6.0f, 20.0f, 100.0f, 9000.0f, 60.0f, 7000.0f };
    p.saturation = { 0, 45.0f, 10.0f, 70.0f, 0.0f };
    p.loFi = { 40.0f, 60.0f, 80.0f, 40.0f, 30.0f };
    p.modulation.type = 0;
    p.modulation.feedback = 40.0f;
    p.modulation.fluxDrive = 20.0f;
    p.active = { true, true, true, true, true };
    return p;
}

/** The rack of a voice group whose effects are all off. */
inline vornith::dsp::fx::RackParameters idleRack()
{
    auto p = fullRack();
    p.delay.enabled = false;
    p.active = { false, false, false, false, false };
    return p;
}

/** One second of a two-tone stereo signal (220 Hz left, 1 % higher right), played in
    a loop block by block. It is made up front, so only the effects are measured. */
class TestSignal
{
public:
    TestSignal() : left ((std::size_t) benchmarkRate), right ((std::size_t) benchmarkRate)
    {
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            const double phase = 6.283185307179586 * 220.0 * (double) i / benchmarkRate;
            left[i] = 0.3f * (float) std::sin (phase);
            right[i] = 0.3f * (float) std::sin (phase * 1.01);
        }
    }

    void fill (float* outLeft, float* outRight, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            outLeft[i] = left[position];
            outRight[i] = right[position];
            position = position + 1 == left.size() ? 0 : position + 1;
        }
    }

private:
    std::vector<float> left, right;
    std::size_t position = 0;
};

/** The master chain in the processor's order: wear colour at a heavy setting (both
    magnetic stages working), master gain, peak limiter and output guard. */
class MasterChain
{
public:
    MasterChain()
    {
        wear.targetAmount = 0.9;
        wear.prepare (benchmarkRate);
        gain.prepare (benchmarkRate);
        limiter.release = std::exp (-1.0 / (0.075 * benchmarkRate));
    }

    void process (float* left, float* right, std::size_t n) noexcept
    {
        wear.processBlock (left, right, n);
        gain.processBlock (left, right, n);
        limiter.process (left, right, n);
        float* channels[] = { left, right };
        telemetry.publish (guard.processBlock (channels, 2, (int) n));
    }

private:
    vornith::dsp::fx::WearColour wear;
    vornith::dsp::MasterGain gain;
    zarni::dsp::StereoPeakLimiter limiter;
    vornith::dsp::MasterOutputGuard guard;
    vornith::dsp::MasterOutputGuardTelemetry telemetry;
};
} // namespace quarmelo::bench
