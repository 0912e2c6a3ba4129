// Cost per block of the three LFOs in a demanding set-up: one drawn shape
// evaluated per sample (feeding both voices and effects), one synced to a
// running transport and one random step restarting on notes.

#include "DSP/Modulation/LfoEngine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using vornith::dsp::mod::EditableShape;
using vornith::dsp::mod::LfoEngine;
using vornith::dsp::mod::LfoParameterSet;
using vornith::dsp::mod::LfoParameters;
namespace shape = vornith::dsp::mod::lfoShape;

constexpr double sampleRate = 48000.0;
constexpr std::size_t voices = 8;

EditableShape drawnShape()
{
    EditableShape s;
    s.count = 9;
    for (std::uint32_t i = 0; i < s.count; ++i)
    {
        const float x = (float) i / 8.0f;
        s.points[i] = { x, (i % 2 == 0) ? 0.8f - 0.1f * (float) i : -0.6f, (i % 3 == 0) ? 0.5f : -0.3f, i == 4 ? 1 : 0 };
    }
    s.baseline = EditableShape::sine;
    return s;
}

LfoParameterSet benchmarkLfos()
{
    LfoParameters drawn;
    drawn.rateHz = 3.7f;
    drawn.depthPercent = 60.0f;
    drawn.shape = shape::user;
    drawn.destination = 0; // cutoff, per voice

    LfoParameters synced;
    synced.depthPercent = 40.0f;
    synced.shape = shape::sine;
    synced.sync = true;
    synced.division = 2;
    synced.destination = 18; // reverb mix, global

    LfoParameters sampleHold;
    sampleHold.rateHz = 7.0f;
    sampleHold.depthPercent = 50.0f;
    sampleHold.shape = shape::randomStep;
    sampleHold.phaseMode = 1;
    sampleHold.destination = 4; // pan, per voice
    return { drawn, synced, sampleHold };
}

struct Fixture
{
    std::unique_ptr<LfoEngine> engine = std::make_unique<LfoEngine>();
    LfoParameterSet parameters = benchmarkLfos();
    double songPosition = 0.0;
    std::size_t block = 0;

    Fixture()
    {
        engine->prepare (sampleRate);
        engine->setEditableShape (0, drawnShape());
        engine->setParameters (parameters);
        engine->reset (1234);
    }

    /** What the processor does with the engine once per block. */
    void runBlock (std::size_t n)
    {
        engine->setParameters (parameters);
        engine->setUserShapeMasks (1u, 1u);
        engine->setTransport (128.0, songPosition, true);
        engine->clearScheduledNoteOns();
        if (block++ % 4 == 0)
            engine->scheduleNoteOn (n / 3);
        engine->advance (n);
        songPosition += (double) n * 128.0 / 60.0 / sampleRate;
    }
};

void BM_LfoEngineAdvance (benchmark::State& state)
{
    Fixture f;
    const auto n = (std::size_t) state.range (0);
    for (auto _ : state)
    {
        f.runBlock (n);
        benchmark::DoNotOptimize (f.engine->blockValue (1));
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) n);
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * (double) n,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Advance plus the per-voice reads: every voice walks the block in render
    chunks (cut at grid points and at the drawn shape's points) and reads the
    three LFOs at each chunk start. */
void BM_LfoEngineAdvanceWithVoiceReads (benchmark::State& state)
{
    Fixture f;
    const auto n = (std::size_t) state.range (0);
    for (auto _ : state)
    {
        f.runBlock (n);
        float sum = 0.0f;
        for (std::size_t v = 0; v < voices; ++v)
            for (std::size_t offset = 0; offset < n; offset += f.engine->samplesToNextGrid (offset))
                for (std::size_t i = 0; i < LfoEngine::lfoCount; ++i)
                    sum += f.engine->valueAtBlockSample (i, offset);
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) n);
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * (double) n,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (BM_LfoEngineAdvance)->Arg (64)->Arg (256)->Arg (512)->Arg (2048);
BENCHMARK (BM_LfoEngineAdvanceWithVoiceReads)->Arg (64)->Arg (256)->Arg (512)->Arg (2048);
