// The latency of one ladder stage on its own: the tanh of eight lanes and the
// stage's multiply-add, each stage's input the previous stage's output. In a
// voice nothing else of note runs beside this chain, so its length sets the
// ladder's cost per sample (eight stages a sample); the ladderStretch
// benchmark measures the whole loop around it.
#include "DSP/TembraV2/LadderTanh.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int stagesPerIteration = 1024;

#if QUARMELO_WIDER_VECTORS
using vornith::dsp::tembra_v2::HardwareMultiplyAdd;
using vornith::dsp::tembra_v2::ladderTanhLanes;
using vornith::dsp::tembra_v2::wideLanes::Doubles8;
using vornith::dsp::tembra_v2::wideLanes::Words8;

/** `count` stages in a row from `x`, with a gain and held part of a ladder
    near 1 kHz; the lanes start at arguments of both signs and stay in the
    tanh's working range. */
[[gnu::target ("avx512f,fma")]] [[gnu::noinline]] void runStages (double* lanes, int count) noexcept
{
    Doubles8 x;
    __builtin_memcpy (&x, lanes, sizeof x);
    const Doubles8 gain = Doubles8 {} + 0.9;
    const Doubles8 held = Doubles8 {} + 0.05;
    for (int i = 0; i < count; ++i)
        x = HardwareMultiplyAdd::apply (gain, ladderTanhLanes<Doubles8, Words8, HardwareMultiplyAdd> (x), held);
    __builtin_memcpy (lanes, &x, sizeof x);
}
#endif

void ladderStageChain (benchmark::State& state)
{
#if QUARMELO_WIDER_VECTORS
    __builtin_cpu_init();
    if (! __builtin_cpu_supports ("avx512f") || ! __builtin_cpu_supports ("fma"))
    {
        state.SkipWithError ("the eight-lane ladder needs AVX-512");
        return;
    }
    alignas (64) double lanes[8] { -2.0, -0.7, -0.2, -0.01, 0.01, 0.3, 1.1, 3.0 };
    for (auto _ : state)
    {
        runStages (lanes, stagesPerIteration);
        benchmark::DoNotOptimize (lanes);
    }
    const auto stages = (double) state.iterations() * stagesPerIteration;
    state.counters["ns_per_stage"] = benchmark::Counter (stages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
#else
    state.SkipWithError ("built without the wider vector paths");
#endif
}
BENCHMARK (ladderStageChain);
} // namespace
