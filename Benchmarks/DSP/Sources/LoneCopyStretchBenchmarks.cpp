// A lone sounding copy as the voice renders it ahead: one call a stretch of
// the voice's rows-ahead buffer (64 samples), four stretches a 256-sample
// block, for each voice of a held chord of eight. The copy plays one saw row
// and two muted rows at the voice's pitch, from the note's seeded phases, as
// the simplest patch does; the argument is the stretch length. Items are
// voice-samples.

#include "DSP/TembraV2/Oscillator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace
{
using vornith::dsp::tembra_v2::Oscillator;

constexpr double sampleRate = 48000.0;
constexpr std::size_t block = 256;
constexpr double chordHz[] { 130.8, 164.8, 196.0, 261.6, 329.6, 392.0, 523.3, 659.3 };

void loneCopyByStretches (benchmark::State& state)
{
    const auto stretch = (std::size_t) state.range (0);
    std::array<Oscillator, std::size (chordHz)> voices;
    for (std::size_t v = 0; v < voices.size(); ++v)
    {
        auto& copy = voices[v];
        copy.prepare (sampleRate, block);
        copy.reset (0xC0FFEE + v, 1);
        copy.setRowParameters (0, { Oscillator::saw, 0, 0.0, 0.0, 0.8 });
        for (std::size_t r = 1; r < 3; ++r)
            copy.setRowParameters (r, { Oscillator::saw, 0, 0.0, 0.0, 0.0 });
        copy.setFrequencyHz (chordHz[v]);
        copy.beginNote (100 * v + 1);
        copy.holdBackNoise (true);
    }
    std::vector<float> rows (3 * stretch);
    for (auto _ : state)
    {
        for (std::size_t start = 0; start < block; start += stretch)
        {
            for (auto& voice : voices)
            {
                Oscillator* copies[1] { &voice };
                if (! Oscillator::renderAnalogFramesTogether (copies, 1, stretch, rows.data(), stretch))
                    state.SkipWithError ("a steady stretch did not run ahead");
            }
            benchmark::DoNotOptimize (rows.data());
        }
    }
    state.SetItemsProcessed (state.iterations() * (std::int64_t) (block * voices.size()));
}
BENCHMARK (loneCopyByStretches)->Arg (64)->Arg (16);
} // namespace
