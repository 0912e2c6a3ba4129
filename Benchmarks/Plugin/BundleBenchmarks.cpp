// Real-time factor and block times of the reference patches through the real
// bundle. Each iteration is one 256-sample block at 48 kHz with eight notes
// held; the counters give the real-time factor (audio time per processing
// time), the median block time and the 99th-percentile block time against
// its 5333 us budget.

#include "BundleWithPatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

void renderHeldNotes (benchmark::State& state, const char* patchName)
{
    // JUCE lives for this benchmark only: when it ends, the instance goes and
    // then the hosted module is unloaded, while the program is whole. Left to
    // the exit handlers, the module was unloaded after its own statics and
    // part of the host's were destroyed, which corrupted the heap now and then.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    auto session = quarmelo::bench::loadBundleWithPatch (patchName, {}, sampleRate, blockSize, error);
    if (session == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    auto& plugin = session->instance();
    juce::AudioBuffer<float> buffer (2, blockSize);
    quarmelo::host::holdReferenceNotes (plugin, buffer, 50);
    juce::MidiBuffer midi;

    std::vector<double> micros;
    micros.reserve (1 << 16);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        plugin.processBlock (buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        micros.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        session->playHead().advance (blockSize);
    }

    std::sort (micros.begin(), micros.end());
    double total = 0.0;
    for (const double m : micros)
        total += m;
    const double budget = 1.0e6 * blockSize / sampleRate;
    const double mean = total / (double) std::max<size_t> (1, micros.size());
    const auto p99Index = (size_t) std::max (0.0, std::ceil (0.99 * (double) micros.size()) - 1.0);
    state.counters["realtime_x"] = mean > 0.0 ? budget / mean : 0.0;
    // The median block is what a busy machine disturbs least.
    state.counters["p50_us"] = micros.empty() ? 0.0 : micros[micros.size() / 2];
    state.counters["p99_us"] = micros.empty() ? 0.0 : micros[std::min (p99Index, micros.size() - 1)];
    state.counters["p99_budget_share"] = micros.empty() ? 0.0 : micros[std::min (p99Index, micros.size() - 1)] / budget;
}

void simple (benchmark::State& state) { renderHeldNotes (state, "simple"); }
void matchedHeavyWithEffects (benchmark::State& state) { renderHeldNotes (state, "heavy"); }
void worstAllEffects (benchmark::State& state) { renderHeldNotes (state, "worst"); }
void defaultSound (benchmark::State& state) { renderHeldNotes (state, "default"); }
} // namespace

BENCHMARK (simple)->Unit (benchmark::kMicrosecond)->Iterations (4000);
BENCHMARK (matchedHeavyWithEffects)->Unit (benchmark::kMicrosecond)->Iterations (2000);
BENCHMARK (worstAllEffects)->Unit (benchmark::kMicrosecond)->Iterations (1000);
BENCHMARK (defaultSound)->Unit (benchmark::kMicrosecond)->Iterations (4000);
