// One full rack (all five effects on, the reverb in its largest voicing with tape
// drift, which is its most expensive setting) on a stereo group at 48 kHz, each
// effect alone at the same settings, the idle rack and the master chain. The
// "realTimeFactor" counter is seconds of audio per second of processing. The test
// signal is made before timing starts, so only the effects are measured.
#include "EffectsBenchmarkSetup.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace quarmelo::bench;

void reportRealTime (benchmark::State& state, std::size_t blockSize)
{
    const double audioSeconds = (double) state.iterations() * (double) blockSize / benchmarkRate;
    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

/** Times `process` on blocks of the looping test signal. */
template <typename Processor>
void timeBlocks (benchmark::State& state, Processor&& process, std::size_t blockSize)
{
    TestSignal signal;
    std::vector<float> left (blockSize), right (blockSize);
    for (auto _ : state)
    {
        signal.fill (left.data(), right.data(), blockSize);
        process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    reportRealTime (state, blockSize);
}

/** Runs an effect core (or the whole rack) with its settings given before every block,
    as the processor gives them. With `setUpFirst` the settings are also given before
    preparation, so a rack with every effect off starts idle instead of letting the
    default delay ring out. */
template <typename Core, typename Settings, typename... PrepareOptions>
void runCore (benchmark::State& state, std::size_t blockSize, bool setUpFirst, Settings settings,
              PrepareOptions... options)
{
    Core core;
    if (setUpFirst)
        core.setParameters (settings);
    if (! core.prepare (benchmarkRate, blockSize, options...))
    {
        state.SkipWithError ("prepare failed");
        return;
    }
    core.setParameters (settings);
    timeBlocks (state, [&] (float* left, float* right, std::size_t n)
                {
                    core.setParameters (settings);
                    core.process (left, right, n);
                },
                blockSize);
}

using namespace vornith::dsp::fx;

void BM_Delay (benchmark::State& state) { runCore<DelayBlock> (state, 512, false, fullRack().delay); }
void BM_Reverb (benchmark::State& state) { runCore<ReverbCore> (state, 512, false, fullRack().reverb); }
void BM_Saturation (benchmark::State& state)
{
    runCore<SaturationCore> (state, 512, false, fullRack().saturation, SaturationCore::none);
}
void BM_LoFi (benchmark::State& state) { runCore<LoFiCore> (state, 512, false, fullRack().loFi); }
void BM_Modulation (benchmark::State& state) { runCore<ModulationCore> (state, 512, false, fullRack().modulation); }
BENCHMARK (BM_Delay)->UseRealTime();
BENCHMARK (BM_Reverb)->UseRealTime();
BENCHMARK (BM_Saturation)->UseRealTime();
BENCHMARK (BM_LoFi)->UseRealTime();
BENCHMARK (BM_Modulation)->UseRealTime();

void BM_FullRack (benchmark::State& state)
{
    runCore<EffectsRack> (state, (std::size_t) state.range (0), false, fullRack());
}
BENCHMARK (BM_FullRack)->Arg (128)->Arg (512)->UseRealTime();

/** The rack of a voice group whose effects are all off: the delay switched off and
    silent, the four gated slots closed and idle. What every unused group costs. */
void BM_IdleRack (benchmark::State& state) { runCore<EffectsRack> (state, 512, true, idleRack()); }
BENCHMARK (BM_IdleRack)->UseRealTime();

void BM_MasterChain (benchmark::State& state)
{
    MasterChain chain;
    timeBlocks (state, [&] (float* left, float* right, std::size_t n) { chain.process (left, right, n); }, 512);
}
BENCHMARK (BM_MasterChain)->UseRealTime();
} // namespace
