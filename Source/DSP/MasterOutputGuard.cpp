/*
 * Checks each output block against a ceiling and alters it only when a sample is non-finite or too
 * loud. A quick scan settles clean blocks; otherwise a second pass counts the offenders before the
 * audio is muted or clamped. The telemetry class accumulates the resulting reports in relaxed
 * atomics, which other threads can read while blocks are being published.
 */
#include "MasterOutputGuard.h"

#include "MasterPeakScan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vornith::dsp
{
GuardReport MasterOutputGuard::processBlock (float* const* channels, int numChannels, int numSamples) const noexcept
{
    GuardReport report;
    if (numSamples <= 0 || channels == nullptr || numChannels <= 0)
        return report;

    // Nearly every block is clean: its report is its peak alone.
    bool clean = true;
    for (int ch = 0; ch < numChannels && clean; ++ch)
    {
        if (channels[ch] == nullptr)
            continue;
        const auto scan = peakWithin (channels[ch], (std::size_t) numSamples, emergencyCeiling);
        clean = scan.clean;
        report.peak = std::max (report.peak, scan.peak);
    }
    if (clean)
        return report;
    // The quick scan stopped at the first offending channel and may have met an infinity, so the
    // peak is rebuilt from finite samples of all channels, before clamping.
    report.peak = 0.0f;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* data = channels[ch];
        if (data == nullptr)
            continue;
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = data[i];
            bool offending = false;
            if (! std::isfinite (x))
            {
                ++report.nonFiniteSamples;
                offending = true;
            }
            else
            {
                report.peak = std::max (report.peak, std::fabs (x));
                if (std::fabs (x) > emergencyCeiling)
                {
                    ++report.overCeilingSamples;
                    offending = true;
                }
            }
            // Channels are scanned one after another, so this is the first in channel order, not
            // in time: offenders at channel 0 sample 40 and channel 1 sample 3 report 0 and 40.
            if (offending && report.firstChannel < 0)
            {
                report.firstChannel = ch;
                report.firstSample = i;
            }
        }
    }

    report.active = report.latch = report.overCeilingSamples > 0 || report.nonFiniteSamples > 0;
    // Muting comes before clamping: one NaN in one channel silences them all.
    if (report.nonFiniteSamples > 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            if (channels[ch] != nullptr)
                std::fill_n (channels[ch], numSamples, 0.0f);
        report.muted = true;
    }
    else if (report.overCeilingSamples > 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            if (channels[ch] != nullptr)
                for (int i = 0; i < numSamples; ++i)
                    channels[ch][i] = std::clamp (channels[ch][i], -emergencyCeiling, emergencyCeiling);
    }
    return report;
}

void MasterOutputGuardTelemetry::publish (const GuardReport& report) noexcept
{
    blocks.fetch_add (1, std::memory_order_relaxed);
    overCeilingSamples.fetch_add (report.overCeilingSamples, std::memory_order_relaxed);
    nonFiniteSamples.fetch_add (report.nonFiniteSamples, std::memory_order_relaxed);
    if (report.active)
        activeBlocks.fetch_add (1, std::memory_order_relaxed);
    if (report.latch)
    {
        latchedBlocks.fetch_add (1, std::memory_order_relaxed);
        latched.store (1, std::memory_order_relaxed);
    }
    std::uint32_t bits = 0;
    std::memcpy (&bits, &report.peak, sizeof (bits));
    // Bit patterns of non-negative floats sort like the values, so integers can be compared: 0.5
    // is 0x3f000000, 1.0 is 0x3f800000. The separate load and store rely on a single publishing
    // thread.
    if (bits > maxPeak.load (std::memory_order_relaxed))
        maxPeak.store (bits, std::memory_order_relaxed);
}

MasterOutputGuardTelemetry::Snapshot MasterOutputGuardTelemetry::read() const noexcept
{
    // Each field is loaded on its own, so a snapshot taken during publish can mix two blocks.
    Snapshot s;
    s.blocks = blocks.load (std::memory_order_relaxed);
    s.activeBlocks = activeBlocks.load (std::memory_order_relaxed);
    s.latchedBlocks = latchedBlocks.load (std::memory_order_relaxed);
    s.overCeilingSamples = overCeilingSamples.load (std::memory_order_relaxed);
    s.nonFiniteSamples = nonFiniteSamples.load (std::memory_order_relaxed);
    const std::uint32_t bits = maxPeak.load (std::memory_order_relaxed);
    std::memcpy (&s.maxPeak, &bits, sizeof (bits));
    s.latched = latched.load (std::memory_order_relaxed) != 0;
    return s;
}

void MasterOutputGuardTelemetry::clearExplicitly() noexcept
{
    for (auto* counter : { &blocks, &activeBlocks, &latchedBlocks, &overCeilingSamples, &nonFiniteSamples })
        counter->store (0, std::memory_order_relaxed);
    maxPeak.store (0, std::memory_order_relaxed);
    // publish only ever sets the latch; it stays set until this call.
    latched.store (0, std::memory_order_relaxed);
}
} // namespace vornith::dsp
