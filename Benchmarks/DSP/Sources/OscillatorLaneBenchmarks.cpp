// The lane loops that carry copies nobody hears yet, and a lone sounding copy,
// as a held chord of eight voices runs them each block: seven silent copies a
// voice owing their rows' timing (settled block by block once past the owed
// limit), and one sounding copy with a single saw row and two muted rows.
// Items are voice-samples.

#include "DSP/TembraV2/Oscillator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
using vornith::dsp::tembra_v2::Oscillator;

constexpr double sampleRate = 48000.0;
constexpr std::size_t block = 256;
constexpr double chordHz[] { 130.8, 164.8, 196.0, 261.6, 329.6, 392.0, 523.3, 659.3 };

/** Eight voices of `copies` copies each, a voice per note of the chord. */
struct Chord
{
    std::vector<std::vector<std::unique_ptr<Oscillator>>> voices;
    std::vector<std::vector<Oscillator*>> pointers;
};

/** `detuned`: copies spread in pitch and a row an octave down (each lane at a
    pitch of its own); otherwise every row of every copy at the voice's pitch,
    as unison copies of a patch without unison are. */
std::unique_ptr<Chord> chordOf (std::size_t copies, bool detuned, const Oscillator::RowParameters& firstRow,
                                bool silent)
{
    auto chord = std::make_unique<Chord>();
    for (std::size_t v = 0; v < std::size (chordHz); ++v)
    {
        chord->voices.emplace_back();
        chord->pointers.emplace_back();
        for (std::size_t k = 0; k < copies; ++k)
        {
            auto copy = std::make_unique<Oscillator>();
            copy->prepare (sampleRate, block);
            copy->reset (0xC0FFEE + v, k + 1);
            for (std::size_t r = 0; r < 3; ++r)
            {
                auto row = r == 0 ? firstRow : Oscillator::RowParameters { Oscillator::saw, 0, 0.0, 0.0, 0.0 };
                if (detuned)
                {
                    row.octave = r == 1 ? -1 : 0;
                    row.fineCents = 3.0 * (double) k - 10.0;
                }
                copy->setRowParameters (r, row);
            }
            copy->setFrequencyHz (chordHz[v]);
            copy->beginNote (100 * v + k + 1);
            copy->holdBackNoise (true);
            copy->setCopySilent (silent);
            chord->pointers.back().push_back (copy.get());
            chord->voices.back().push_back (std::move (copy));
        }
    }
    return chord;
}

/** Seven silent copies a voice, settled once a block: voice by voice
    (argument 1 = 0), or every voice's copies in one call (1). */
void silentCopiesOfChord (benchmark::State& state)
{
    const bool detuned = state.range (0) != 0;
    const bool gathered = state.range (1) != 0;
    auto chord = chordOf (7, detuned, { Oscillator::saw, 0, 0.0, 0.0, 0.0 }, true);
    std::vector<std::vector<Oscillator*>> calls;
    if (gathered)
    {
        calls.emplace_back();
        for (auto& voice : chord->pointers)
            calls.back().insert (calls.back().end(), voice.begin(), voice.end());
    }
    else
    {
        calls = chord->pointers;
    }
    // Past the owed limit every call runs a whole block's frames.
    for (std::size_t b = 0; b * block <= 2 * chord->voices[0][0]->owedFramesLimit(); ++b)
        for (auto& call : calls)
            Oscillator::advanceSilentFramesTogether (call.data(), call.size(), block);
    for (auto _ : state)
        for (auto& call : calls)
            Oscillator::advanceSilentFramesTogether (call.data(), call.size(), block);
    state.SetItemsProcessed (state.iterations() * (std::int64_t) (block * chord->voices.size()));
    state.SetLabel (std::string (detuned ? "copies and rows at pitches of their own" : "every lane at the voice's pitch")
                    + (gathered ? ", voices gathered" : ", voice by voice"));
}
BENCHMARK (silentCopiesOfChord)->ArgsProduct ({ { 0, 1 }, { 0, 1 } });

/** One sounding copy a voice: a saw row and two muted rows, a block ahead. */
void loneSoundingCopyOfChord (benchmark::State& state)
{
    auto chord = chordOf (1, false, { Oscillator::saw, 0, 0.0, 0.0, 0.8 }, false);
    std::vector<float> rows (3 * block);
    for (auto _ : state)
    {
        for (auto& voice : chord->pointers)
            Oscillator::renderAnalogFramesTogether (voice.data(), 1, block, rows.data(), block);
        benchmark::DoNotOptimize (rows.data());
    }
    state.SetItemsProcessed (state.iterations() * (std::int64_t) (block * chord->voices.size()));
}
BENCHMARK (loneSoundingCopyOfChord);
} // namespace
