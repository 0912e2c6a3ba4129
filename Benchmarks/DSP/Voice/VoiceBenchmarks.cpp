// The voice engine alone (no effects): eight held notes rendered through the
// batch renderer at 48 kHz in 256-sample blocks on one core. The "realtime"
// counter is seconds of audio rendered per second of processing, i.e. the
// real-time factor. Later work reuses these three patches.

#include "DSP/ZedudeZ1Voice.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
using vornith::dsp::ZedudeZ1Parameters;
using vornith::dsp::ZedudeZ1Voice;

constexpr double sampleRate = 48000.0;
constexpr std::size_t blockSize = 256;
constexpr std::array<int, 8> heldNotes { 48, 52, 55, 60, 64, 67, 72, 76 };

ZedudeZ1Parameters heldEnvelopes (ZedudeZ1Parameters p)
{
    p.ampEnvelope = { 0.01f, 0.3f, 0.8f, 0.3f, 0.0f, 0.0f, 0.0f };
    p.filterEnvelope = { 0.01f, 0.4f, 0.5f, 0.3f, 0.0f, 0.0f, 0.0f };
    return p;
}

/** One saw row, one copy, ladder low-pass at 1 kHz with some resonance. */
ZedudeZ1Parameters simplePatch()
{
    ZedudeZ1Parameters p;
    p.rows[0].type = 1;
    p.rows[0].level = 0.8;
    p.rows[1].level = 0.0;
    p.rows[2].level = 0.0;
    p.filterFrequency = 1000.0;
    p.filterResonance = 0.4;
    return heldEnvelopes (p);
}

/** Three saw rows of eight unison copies each through one ladder path. */
ZedudeZ1Parameters matchedHeavyPatch()
{
    ZedudeZ1Parameters p;
    for (auto& row : p.rows)
    {
        row.type = 1;
        row.copies = 8;
        row.unison = 0.6;
        row.spread = 25.0;
        row.level = 0.6;
    }
    p.rows[1].octave = -1;
    p.filterFrequency = 2000.0;
    p.filterResonance = 0.3;
    return heldEnvelopes (p);
}

/** Three rows of eight copies through all three filter paths: a Polivoks
    low-pass (the voice's 4x internal rate), a resonant ladder, and the utility
    filter; rows panned apart so every pair runs both channels, drift on, the
    filter envelope moving the cutoffs. */
ZedudeZ1Parameters worstPatch()
{
    ZedudeZ1Parameters p = matchedHeavyPatch();
    p.rows[0].pan = -0.6;
    p.rows[1].pan = 0.6;
    p.rows[2].pan = 0.2;
    p.rows[2].type = 3;
    p.drift = 0.5;
    p.filterModel = 1;
    p.filterFrequency = 1500.0;
    p.filterResonance = 0.6;
    p.filterDrive = 6.0;
    p.filterEnvAmount = 40.0;
    p.filter2Frequency = 900.0;
    p.filter2Resonance = 0.7;
    p.filter2Drive = 3.0;
    p.filter2EnvAmount = 30.0;
    p.filter3Mode = 5;
    p.filter3Frequency = 300.0;
    p.filter3Resonance = 0.4;
    p.setEnvSources ({ 1, 1, 1 });
    p.oscillatorFilterB = { 0, 1, 0 };
    p.oscillatorFilterC = { false, false, true };
    return heldEnvelopes (p);
}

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
    for (auto _ : state)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        for (auto& voice : *voices)
            voice.setModulatedParameters (patch); // as the processor does every block
        ZedudeZ1Voice::renderBatch (voices->data(), voices->size(), left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    for (const auto& voice : *voices)
        if (! voice.isNoteActive())
            state.SkipWithError ("a held note stopped");
    state.counters["realtime"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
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
