#pragma once

#include <atomic>
#include <cstdint>

namespace vornith::dsp
{
/** What the output guard found in one block. */
struct GuardReport
{
    float peak = 0.0f;
    std::uint32_t overCeilingSamples = 0;
    std::uint32_t nonFiniteSamples = 0;
    std::int32_t firstChannel = -1;
    std::int32_t firstSample = -1;
    bool active = false;
    bool latch = false;
    bool muted = false;
};

/** The last safety net before the host: a block holding any non-finite sample is
    muted whole, otherwise samples beyond +-0.98 are clamped. */
class MasterOutputGuard
{
public:
    static constexpr float emergencyCeiling = 0.98f;

    GuardReport processBlock (float* const* channels, int numChannels, int numSamples) const noexcept;
};

/** Counters of what the guard did, readable from any thread. */
class MasterOutputGuardTelemetry
{
public:
    struct Snapshot
    {
        std::uint64_t blocks = 0, activeBlocks = 0, latchedBlocks = 0, overCeilingSamples = 0, nonFiniteSamples = 0;
        float maxPeak = 0.0f;
        bool latched = false;
    };

    void publish (const GuardReport& report) noexcept;
    Snapshot read() const noexcept;
    void clearExplicitly() noexcept;

private:
    std::atomic<std::uint64_t> blocks { 0 }, activeBlocks { 0 }, latchedBlocks { 0 }, overCeilingSamples { 0 },
        nonFiniteSamples { 0 };
    // Read by other threads, so these are atomic too (relaxed: they are only indicators).
    std::atomic<std::uint32_t> maxPeak { 0 };
    std::atomic<std::uint32_t> latched { 0 };
};
} // namespace vornith::dsp
