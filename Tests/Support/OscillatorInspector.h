/*
 * Opens an oscillator's private state to tests through static functions that take the oscillator
 * by const reference and keep nothing themselves. The noise readings settle owed steps and then
 * copy the member, while the pitch, mix and update readings go straight to it. Drift is reached
 * through the oscillator's own drift object, with its movement count left to the drift's
 * inspector.
 */
#pragma once

#include "DSP/TembraV2/Oscillator.h"
#include "OscillatorDriftInspector.h"

#include <cstddef>
#include <cstdint>

namespace vornith::dsp::tembra_v2
{
/** Reads an oscillator copy's private state. Noise readings first run the
    steps the copy owes, as its own noise does before it is heard. */
struct OscillatorInspector
{
    static std::uint64_t noiseState (const Oscillator& o) noexcept { o.settleOwedNoise(); return o.noiseState; }
    static double whiteSample (const Oscillator& o) noexcept { o.settleOwedNoise(); return o.whiteSample; }
    static double pinkSample (const Oscillator& o) noexcept { o.settleOwedNoise(); return o.pinkSample; }
    static std::uint64_t noiseAdvanceCount (const Oscillator& o) noexcept { o.settleOwedNoise(); return o.noiseAdvanceCount; }

    static double baseIncrementOf (const Oscillator& o, std::size_t row) noexcept
    {
        // A row at or past rowCount reads row 0 instead of running off the array.
        return o.baseIncrement[row < Oscillator::rowCount ? row : 0];
    }
    static double phase (const Oscillator& o, std::size_t row) noexcept { return o.rowState (row).phase; }
    static double rowFrequencyRatio (const Oscillator& o, std::size_t row) noexcept
    {
        return o.rowFrequencyRatio[row < Oscillator::rowCount ? row : 0];
    }
    // Unlike baseIncrementOf, the row is used as given here and in oneShotMix, so pass one that
    // exists.
    static double wavetableMix (const Oscillator& o, std::size_t row) noexcept { return o.wavetableMix[row]; }
    static double oneShotMix (const Oscillator& o, std::size_t row) noexcept { return o.oneShotMix[row]; }

    static const Oscillator::Drift& drift (const Oscillator& o) noexcept { return o.drift; }
    static double lastDriftCents (const Oscillator& o, std::size_t row) noexcept { return o.drift.lastCentsAt (row); }
    static std::uint64_t driftMovementCount (const Oscillator& o) noexcept { return OscillatorDriftInspector::movementCount (o.drift); }
    static std::uint64_t reducedUpdateCount (const Oscillator& o) noexcept { return o.reducedUpdateCount; }
};
} // namespace vornith::dsp::tembra_v2
