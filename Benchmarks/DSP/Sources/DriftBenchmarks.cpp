// Cost of the oscillator drift for one voice's eight copies, per copy and
// sample ("items" are copy-samples): one by one through advance() and the
// exponential, and side by side as frequency ratios.
// Run steady (depth arrived) and with a depth ramp always under way.

#include "DSP/TembraV2/OscillatorDrift.h"
#include "DSP/TembraV2/VectorExp2.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string>

namespace
{
using vornith::dsp::tembra_v2::driftExp2;
using vornith::dsp::tembra_v2::OscillatorDrift;

constexpr std::size_t copies = OscillatorDrift::maximumTogether;
constexpr std::size_t stretch = 64; // the oscillator's run-ahead length
constexpr std::size_t rampSamples = 2400;

enum Path { oneByOne, ratiosTogether };

void advanceStretch (Path path, std::array<OscillatorDrift, copies>& drifts, OscillatorDrift* const* pointers,
                     double* out) noexcept
{
    switch (path)
    {
        case oneByOne:
            for (std::size_t k = 0; k < copies; ++k)
                for (std::size_t i = 0; i < stretch; ++i)
                {
                    const auto cents = drifts[k].advance();
                    for (std::size_t r = 0; r < 3; ++r)
                        out[(k * stretch + i) * 3 + r] = driftExp2 (cents[r] / 1200.0);
                }
            break;
        case ratiosTogether:
            OscillatorDrift::advanceRatiosTogether (pointers, copies, stretch, out);
            break;
    }
}

void eightCopiesOfDrift (benchmark::State& state)
{
    const auto path = (Path) state.range (0);
    const bool ramping = state.range (1) != 0;
    std::array<OscillatorDrift, copies> drifts;
    OscillatorDrift* pointers[copies];
    for (std::size_t k = 0; k < copies; ++k)
    {
        drifts[k].setSampleRate (48000.0);
        drifts[k].setDepth (0.5);
        drifts[k].reset (0x5EED + k, 3 * k + 1, 0.1);
        pointers[k] = &drifts[k];
    }
    double out[copies * stretch * 3];
    for (std::size_t done = 0; done < rampSamples; done += stretch)
        OscillatorDrift::advanceRatiosTogether (pointers, copies, stretch, out); // the fade-in is over

    std::size_t sinceDepthChange = 0;
    for (auto _ : state)
    {
        if (ramping && (sinceDepthChange += stretch) >= rampSamples)
        {
            sinceDepthChange = 0;
            for (auto& d : drifts)
                d.setDepth (d.getDepth() == 0.5 ? 0.6 : 0.5); // a new ramp every 50 ms
        }
        advanceStretch (path, drifts, pointers, out);
        benchmark::DoNotOptimize (out);
    }
    state.SetItemsProcessed ((std::int64_t) (state.iterations() * copies * stretch));
    state.SetLabel (std::string (path == oneByOne ? "one by one" : "ratios together")
                    + (ramping ? ", ramping" : ", steady"));
}
BENCHMARK (eightCopiesOfDrift)->ArgsProduct ({ { oneByOne, ratiosTogether }, { 0, 1 } });
} // namespace
