// One full rack (all five effects on, the reverb in its largest voicing with tape
// drift, which is its most expensive setting) on a stereo group at 48 kHz, and each
// effect alone at the same settings. The "realTimeFactor" counter is seconds of audio
// per second of processing. The test signal is made before timing starts, so only
// the effects are measured.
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

/** One second of a two-tone stereo signal, played in a loop block by block. */
class TestSignal
{
public:
    TestSignal() : left ((std::size_t) rate), right ((std::size_t) rate)
    {
        double phase = 0.0;
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            left[i] = 0.3f * (float) std::sin (phase);
            right[i] = 0.3f * (float) std::sin (phase * 1.01);
            phase += 6.283185307179586 * 220.0 / rate;
        }
    }

    void fill (std::vector<float>& outLeft, std::vector<float>& outRight) noexcept
    {
        for (std::size_t i = 0; i < outLeft.size(); ++i)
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

void reportRealTime (benchmark::State& state, std::size_t blockSize)
{
    const double audioSeconds = (double) state.iterations() * (double) blockSize / rate;
    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

/** Runs one effect core on its own, with its settings from the full rack and prepared
    as the rack prepares it. */
template <typename Core, typename Settings, typename... PrepareOptions>
void runCore (benchmark::State& state, Settings settings, PrepareOptions... options)
{
    constexpr std::size_t blockSize = 512;
    Core core;
    if (! core.prepare (rate, blockSize, options...))
    {
        state.SkipWithError ("prepare failed");
        return;
    }
    core.setParameters (settings);
    TestSignal signal;
    std::vector<float> left (blockSize), right (blockSize);
    for (auto _ : state)
    {
        signal.fill (left, right);
        core.setParameters (settings);
        core.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    reportRealTime (state, blockSize);
}

void BM_Delay (benchmark::State& state) { runCore<vornith::dsp::fx::DelayBlock> (state, fullRack().delay); }
void BM_Reverb (benchmark::State& state) { runCore<vornith::dsp::fx::ReverbCore> (state, fullRack().reverb); }
void BM_Saturation (benchmark::State& state) { runCore<vornith::dsp::fx::SaturationCore> (state, fullRack().saturation,
                                                                                                  vornith::dsp::fx::SaturationCore::none); }
void BM_LoFi (benchmark::State& state) { runCore<vornith::dsp::fx::LoFiCore> (state, fullRack().loFi); }
void BM_Modulation (benchmark::State& state) { runCore<vornith::dsp::fx::ModulationCore> (state, fullRack().modulation); }
BENCHMARK (BM_Delay)->UseRealTime();
BENCHMARK (BM_Reverb)->UseRealTime();
BENCHMARK (BM_Saturation)->UseRealTime();
BENCHMARK (BM_LoFi)->UseRealTime();
BENCHMARK (BM_Modulation)->UseRealTime();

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
    TestSignal signal;
    std::vector<float> left (blockSize), right (blockSize);
    for (auto _ : state)
    {
        signal.fill (left, right);
        rack.setParameters (fullRack());
        rack.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    reportRealTime (state, blockSize);
}
BENCHMARK (BM_FullRack)->Arg (128)->Arg (512)->UseRealTime();

/** The rack of a voice group whose effects are all off: the delay switched off and
    silent, the four gated slots closed and idle. What every unused group costs. */
void BM_IdleRack (benchmark::State& state)
{
    constexpr std::size_t blockSize = 512;
    auto settings = fullRack();
    settings.delay.enabled = false;
    settings.active = { false, false, false, false, false };
    vornith::dsp::fx::EffectsRack rack;
    rack.setParameters (settings); // before preparing: nothing was ever on, nothing rings out
    if (! rack.prepare (rate, blockSize))
    {
        state.SkipWithError ("prepare failed");
        return;
    }
    TestSignal signal;
    std::vector<float> left (blockSize), right (blockSize);
    for (auto _ : state)
    {
        signal.fill (left, right);
        rack.setParameters (settings);
        rack.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    reportRealTime (state, blockSize);
}
BENCHMARK (BM_IdleRack)->UseRealTime();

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
    TestSignal signal;
    std::vector<float> left (blockSize), right (blockSize);
    for (auto _ : state)
    {
        signal.fill (left, right);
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
    reportRealTime (state, blockSize);
}
BENCHMARK (BM_MasterChain)->UseRealTime();
} // namespace
