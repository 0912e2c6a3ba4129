#pragma once

#include "DSP/Modulation/LfoEngine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vornith::dsp::mod
{
/** Reads an engine's private per-LFO state. */
struct LfoEngineInspector
{
    /** Restarts of the LFO so far, saturating. */
    static std::uint64_t restartCount (const LfoEngine& engine, std::size_t lfo) noexcept
    {
        return engine.lfos[std::min (lfo, LfoEngine::lfoCount - 1)].restarts;
    }

    static std::size_t segmentCount (const LfoEngine& engine) noexcept { return engine.segmentTotal; }
    /** A note-on restarted the LFOs part-way through the block. */
    static bool isSegmentListIrregular (const LfoEngine& engine) noexcept { return engine.irregular; }
    static std::size_t scheduledNoteOnCount (const LfoEngine& engine) noexcept { return engine.scheduleTotal; }
    static std::uint64_t totalSamples (const LfoEngine& engine) noexcept { return engine.sampleClock; }
};
} // namespace vornith::dsp::mod

namespace quarmelo::test::lfo
{
using vornith::dsp::mod::LfoEngineInspector;
using vornith::dsp::mod::LfoEngine;
using vornith::dsp::mod::LfoParameters;
using vornith::dsp::mod::LfoParameterSet;

inline constexpr double testRate = 48000.0;

/** The engine keeps its segment list inside, so tests hold it on the heap. */
inline std::unique_ptr<LfoEngine> makePreparedEngine (const LfoParameterSet& parameters, double sampleRate = testRate)
{
    auto engine = std::make_unique<LfoEngine>();
    engine->prepare (sampleRate);
    engine->setParameters (parameters);
    engine->reset (0);
    return engine;
}

inline LfoParameters lfoWith (float rateHz, std::int32_t shape, float depthPercent = 100.0f)
{
    LfoParameters p;
    p.rateHz = rateHz;
    p.shape = shape;
    p.depthPercent = depthPercent;
    return p;
}

/** Every sample of every LFO, rendered block by block with the given block
    sizes (repeated), with note-ons at absolute samples. A note-on that falls
    on a block boundary is stamped at the end of the earlier block when
    `stampAtBlockEnd`, otherwise at offset 0 of the later one. */
struct RenderedLfos
{
    std::array<std::vector<float>, LfoEngine::lfoCount> values;
};

inline RenderedLfos renderInBlocks (LfoEngine& engine, std::size_t totalSamples,
                                    const std::vector<std::size_t>& blockSizes,
                                    const std::vector<std::size_t>& noteOnSamples = {},
                                    bool stampAtBlockEnd = false)
{
    RenderedLfos out;
    std::size_t done = 0, blockIndex = 0;
    while (done < totalSamples)
    {
        const std::size_t n = std::min (blockSizes[blockIndex++ % blockSizes.size()], totalSamples - done);
        engine.clearScheduledNoteOns();
        for (auto note : noteOnSamples)
        {
            const bool atStart = note == done && ! (stampAtBlockEnd && done > 0);
            const bool inside = note > done && note < done + n;
            const bool atEnd = stampAtBlockEnd && note == done + n;
            if (atStart || inside || atEnd)
                engine.scheduleNoteOn (note - done);
        }
        engine.advance (n);
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t i = 0; i < LfoEngine::lfoCount; ++i)
                out.values[i].push_back (engine.valueAtBlockSample (i, k));
        done += n;
    }
    return out;
}
} // namespace quarmelo::test::lfo
