// The voice engine alone (no effects): eight held notes rendered through the
// batch renderer at 48 kHz in 256-sample blocks on one core. The "realtime"
// counter is seconds of audio rendered per second of processing, i.e. the
// real-time factor; "p99_us" is the 99th-percentile time of one block and
// "p99_budget_share" that time over the block's 5333 us of audio. Later work
// reuses these three patches.

#include "VoiceReferencePatches.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using vornith::dsp::ZedudeZ1Voice;

using namespace quarmelo::reference;

void renderHeldNotes (benchmark::State& state, const ZedudeZ1Parameters& patch, bool lightCpu)
{
    auto voices = std::make_unique<std::array<ZedudeZ1Voice, 8>>();
    for (std::size_t v = 0; v < voices->size(); ++v)
    {
        auto& voice = (*voices)[v];
        if (! voice.prepare (sampleRate, blockSize, v, 0x5EEDull + v))
        {
            state.SkipWithError ("voice failed to prepare");
            return;
        }
        voice.setParameters (patch);
        voice.setLightCpuModeIfIdle (lightCpu);
        voice.noteOn (heldNotes[v], 0.8f, v + 1);
    }

    std::vector<float> left (blockSize), right (blockSize);
    std::vector<double> micros;
    micros.reserve (1 << 16);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        for (auto& voice : *voices)
            voice.setModulatedParameters (patch); // as the processor does every block
        ZedudeZ1Voice::renderBatch (voices->data(), voices->size(), left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        if (micros.size() < micros.capacity())
            micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
    }

    for (const auto& voice : *voices)
        if (! voice.isNoteActive())
            state.SkipWithError ("a held note stopped");
    state.counters["realtime"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
    if (! micros.empty())
    {
        std::sort (micros.begin(), micros.end());
        const auto index = (std::size_t) std::max (0.0, std::ceil (0.99 * (double) micros.size()) - 1.0);
        const double p99 = micros[std::min (index, micros.size() - 1)];
        state.counters["p99_us"] = p99;
        state.counters["p99_budget_share"] = p99 / (1.0e6 * (double) blockSize / sampleRate);
    }
}

/** The processor's per-block hand-over of a voice's record alone, for a record
    that did not change since the last block (argument 0) and for one whose
    cutoff moves every block (argument 1), on a voice holding a note. */
void modulatedHandOver (benchmark::State& state)
{
    auto voice = std::make_unique<ZedudeZ1Voice>();
    if (! voice->prepare (sampleRate, blockSize, 0, 0x5EEDull))
    {
        state.SkipWithError ("voice failed to prepare");
        return;
    }
    const bool moving = state.range (0) != 0;
    auto record = worstPatch();
    voice->setParameters (record);
    voice->noteOn (heldNotes[0], 0.8f, 1);
    std::vector<float> left (blockSize), right (blockSize);
    voice->render (left.data(), right.data(), blockSize);
    double step = 1.0;
    for (auto _ : state)
    {
        if (moving)
        {
            step = -step;
            record.filterFrequency += step;
        }
        voice->setModulatedParameters (record);
        benchmark::DoNotOptimize (voice->getParameters().filterFrequency);
    }
}

void simple (benchmark::State& state) { renderHeldNotes (state, simplePatch(), false); }
void matchedHeavy (benchmark::State& state) { renderHeldNotes (state, matchedHeavyPatch(), false); }
void worst (benchmark::State& state) { renderHeldNotes (state, worstPatch(), false); }
void worstLightCpu (benchmark::State& state) { renderHeldNotes (state, worstPatch(), true); }
} // namespace

BENCHMARK (simple)->Unit (benchmark::kMicrosecond);
BENCHMARK (matchedHeavy)->Unit (benchmark::kMicrosecond);
BENCHMARK (worst)->Unit (benchmark::kMicrosecond);
BENCHMARK (worstLightCpu)->Unit (benchmark::kMicrosecond);
BENCHMARK (modulatedHandOver)->Arg (0)->Arg (1);
