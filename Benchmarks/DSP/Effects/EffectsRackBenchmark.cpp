// One full rack (all five effects on, the reverb in its largest voicing with tape
// drift, which is its most expensive setting) on a stereo group at 48 kHz. The
// "realTimeFactor" counter is seconds of audio per second of processing.
#include "DSP/Effects/EffectsRack.h"
#include "DSP/Effects/Master/WearColour.h"
#include "DSP/MasterGain.h"
#include "DSP/MasterOutputGuard.h"
#include "DSP/StereoPeakLimiter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

vornith::dsp::fx::RackParameters fullRack()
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

void fillInput (std::vector<float>& left, std::vector<float>& right, double& phase)
{
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.3f * (float) std::sin (phase);
        right[i] = 0.3f * (float) std::sin (phase * 1.01);
        phase += 6.283185307179586 * 220.0 / rate;
    }
}

void BM_FullRack (benchmark::State& state)
{
    const auto blockSize = (std::size_t) state.range (0);
    vornith::dsp::fx::EffectsRack rack;
    if (! rack.prepare (rate, blockSize))
    {
        state.SkipWithError ("prepare failed");
        return;
    }
    rack.setParameters (fullRack());
    std::vector<float> left (blockSize), right (blockSize);
    double phase = 0.0;
    for (auto _ : state)
    {
        fillInput (left, right, phase);
        rack.setParameters (fullRack());
        rack.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    const double audioSeconds = (double) state.iterations() * (double) blockSize / rate;
    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_FullRack)->Arg (128)->Arg (512)->UseRealTime();

void BM_MasterChain (benchmark::State& state)
{
    constexpr std::size_t blockSize = 512;
    vornith::dsp::fx::WearColour wear;
    wear.targetAmount = 0.9;
    wear.prepare (rate);
    vornith::dsp::MasterGain gain;
    gain.prepare (rate);
    zarni::dsp::StereoPeakLimiter limiter;
    limiter.release = std::exp (-1.0 / (0.075 * rate));
    const vornith::dsp::MasterOutputGuard guard;
    vornith::dsp::MasterOutputGuardTelemetry telemetry;
    std::vector<float> left (blockSize), right (blockSize);
    double phase = 0.0;
    for (auto _ : state)
    {
        fillInput (left, right, phase);
        for (std::size_t i = 0; i < blockSize; ++i)
        {
            const auto out = wear.process ({ left[i], right[i] });
            left[i] = out[0];
            right[i] = out[1];
        }
        gain.processBlock (left.data(), right.data(), blockSize);
        limiter.process (left.data(), right.data(), blockSize);
        float* channels[] = { left.data(), right.data() };
        telemetry.publish (guard.processBlock (channels, 2, (int) blockSize));
        benchmark::DoNotOptimize (left.data());
    }
    const double audioSeconds = (double) state.iterations() * (double) blockSize / rate;
    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_MasterChain)->UseRealTime();
} // namespace
