#pragma once

#include "DSP/Effects/EffectParameters.h"
#include "DSP/StereoDelayDSP.h"

#include <cstddef>
#include <cstring>

namespace vornith::dsp::fx
{
/** The rack's delay slot: clamps the rack's delay record, turns a synced division into
    milliseconds at the host tempo and drives the stereo delay. */
class DelayBlock
{
public:
    bool prepare (double sampleRate, std::size_t maxBlockSize);
    void setParameters (const DelayParameters& raw) noexcept;
    void process (float* left, float* right, std::size_t n) noexcept { delay.process (left, right, n); }
    void observeHostBpm (double bpm) noexcept;
    void reset() noexcept { delay.reset(); }
    void hardReset() noexcept;
    void releaseResources() noexcept;

    /** How long the delay may still be heard: nothing once it is off and its repeats
        have died, otherwise the ring-out of the current time and feedback. */
    double tailSeconds() const noexcept;
    bool isSilent() const noexcept { return delay.isSilent(); }

    /** Milliseconds for the record: the free time, or the synced division folded into
        the delay time's range by octaves when a host tempo is known. */
    static float resolveTimeMs (const DelayParameters& raw, bool hasHostBpm, double hostBpm) noexcept;

private:
    friend struct DelayBlockInspector;

    /** The ring-out of the last time and feedback asked for: the rack asks every
        block, the answer takes two logarithms and the controls rarely move. */
    struct TailMemo
    {
        float timeMs = 0.0f, feedbackPercent = 0.0f;
        double seconds = 0.0;
        bool valid = false;
    };

    StereoDelayDSP delay;
    mutable TailMemo tailMemo;
    double hostBpm = 0.0;
    bool hasHostBpm = false;
};
} // namespace vornith::dsp::fx
