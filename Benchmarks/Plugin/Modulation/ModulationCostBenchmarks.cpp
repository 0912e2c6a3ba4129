// The heaviest reference patch ("worst": three rows of eight copies through
// all three filter paths, every effect on) at 48 kHz in 256-sample blocks with
// eight notes held, once without modulation and once with all 24 matrix rows
// and all three LFOs moving per-voice and global targets. Compare the mean
// block times (us_per_block) of the two.

#include "HostSession.h"
#include "PatchSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

juce::ScopedJuceInitialiser_GUI& juceRuntime()
{
    static juce::ScopedJuceInitialiser_GUI runtime;
    return runtime;
}

std::string slot (int index, const char* field)
{
    const int n = index + 1;
    return std::string ("matrix") + (char) ('0' + n / 10) + (char) ('0' + n % 10) + field;
}

/** Every matrix row in use, sources of every kind, mostly per-voice slow and
    fast targets and a few effect targets; three LFOs of different shapes. */
quarmelo::host::PatchSettings fullModulation()
{
    // {source, base destination} per row; destinations 0..60 need no layer.
    static constexpr int rows[24][2] {
        { 1, 0 }, { 2, 57 }, { 17, 4 }, { 3, 1 }, { 4, 2 }, { 5, 10 }, { 6, 0 }, { 7, 43 },
        { 8, 13 }, { 9, 58 }, { 10, 44 }, { 11, 7 }, { 12, 8 }, { 13, 9 }, { 14, 3 }, { 15, 59 },
        { 16, 11 }, { 18, 45 }, { 1, 16 }, { 2, 18 }, { 17, 26 }, { 6, 49 }, { 7, 12 }, { 10, 60 },
    };
    quarmelo::host::PatchSettings patch;
    for (int i = 0; i < 24; ++i)
    {
        const int source = rows[i][0];
        patch.push_back ({ slot (i, ".source"), (float) std::min (source, 14) });
        patch.push_back ({ slot (i, ".source.filterB"), source == 15 ? 1.0f : 0.0f });
        patch.push_back ({ slot (i, ".source.extended046"), source >= 16 ? (float) (source - 15) : 0.0f });
        patch.push_back ({ slot (i, ".dest"), (float) rows[i][1] });
        patch.push_back ({ slot (i, ".depth"), (i % 2 == 0 ? 35.0f : -25.0f) });
        patch.push_back ({ slot (i, ".mode"), (float) (i % 3 == 0) });
    }
    patch.insert (patch.end(), {
        { "lfo1.rate", 3.0f }, { "lfo1.depth", 40.0f }, { "lfo1.shape", 0.0f }, { "lfo1.dest", 0.0f },
        { "lfo2.rate", 0.7f }, { "lfo2.depth", 60.0f }, { "lfo2.shape", 5.0f }, { "lfo2.dest", 4.0f },
        { "lfo3.rate", 6.0f }, { "lfo3.depth", 50.0f }, { "lfo3.shape", 1.0f }, { "lfo3.dest", 16.0f },
    });
    return patch;
}

void renderWorst (benchmark::State& state, bool modulated)
{
    juceRuntime();
    juce::String error;
    auto session = quarmelo::host::HostSession::load (juce::File (QUARMELO_BENCH_BUNDLE), sampleRate, blockSize, error);
    bool known = false;
    auto patch = quarmelo::host::referencePatch ("worst", known);
    if (modulated)
    {
        const auto more = fullModulation();
        patch.insert (patch.end(), more.begin(), more.end());
    }
    if (session == nullptr || ! known || ! quarmelo::host::applyPatch (*session, patch, error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    auto& plugin = session->instance();
    juce::AudioBuffer<float> buffer (2, blockSize);
    quarmelo::host::holdReferenceNotes (plugin, buffer, 50);
    juce::MidiBuffer midi;

    double totalMicros = 0.0;
    std::int64_t blocks = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        plugin.processBlock (buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        totalMicros += std::chrono::duration<double, std::micro> (end - start).count();
        ++blocks;
        session->playHead().advance (blockSize);
    }
    state.counters["us_per_block"] = blocks > 0 ? totalMicros / (double) blocks : 0.0;
}

void worstUnmodulated (benchmark::State& state) { renderWorst (state, false); }
void worstWith24RowsAndThreeLfos (benchmark::State& state) { renderWorst (state, true); }
} // namespace

BENCHMARK (worstUnmodulated)->Unit (benchmark::kMicrosecond)->Iterations (2000);
BENCHMARK (worstWith24RowsAndThreeLfos)->Unit (benchmark::kMicrosecond)->Iterations (2000);
