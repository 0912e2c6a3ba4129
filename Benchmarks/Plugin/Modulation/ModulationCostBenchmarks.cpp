// The heaviest reference patch ("worst": three rows of eight copies through
// all three filter paths, every effect on) at 48 kHz in 256-sample blocks with
// eight notes held, once without modulation and once with all 24 matrix rows
// and all three LFOs moving per-voice and global targets. Compare the mean
// block times (us_per_block) of the two.

#include "../BundleWithPatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

void renderWorst (benchmark::State& state, bool modulated)
{
    // JUCE lives for this benchmark only: when it ends, the instance goes and
    // then the hosted module is unloaded, while the program is whole. Left to
    // the exit handlers, the module was unloaded after its own statics and
    // part of the host's were destroyed, which corrupted the heap now and then.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    const auto extra = modulated ? quarmelo::host::fullModulation() : quarmelo::host::PatchSettings {};
    auto session = quarmelo::bench::loadBundleWithPatch ("worst", extra, sampleRate, blockSize, error);
    if (session == nullptr)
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
