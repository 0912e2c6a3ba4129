#pragma once

#include "DSP/Effects/Reverb/ReverbCore.h"

#include <cstddef>

namespace vornith::dsp::fx
{
/** Reads a reverb's private state: its preparation, decay calibration,
    pre-delay and the memory its delay lines hold. */
struct ReverbCoreInspector
{
    static bool isPrepared (const ReverbCore& core) noexcept { return core.prepared; }
    static float calibratedDecay (const ReverbCore& core) noexcept { return core.calibratedDecay; }
    static float preDelaySamples (const ReverbCore& core) noexcept { return core.preDelaySmoother.current; }

    static std::size_t delayStorageBytes (const ReverbCore& core) noexcept
    {
        std::size_t total = core.preDelayLine.buffer.size() + core.feedDelayLine.buffer.size();
        for (const auto& line : core.earlyLines)
            total += line.buffer.size();
        for (const auto& line : core.tankLines)
            total += line.buffer.size();
        return total * sizeof (float);
    }
};
} // namespace vornith::dsp::fx
