#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vornith::dsp
{
/** The ten built-in wavetables: 5 morph positions x 10 band-limited levels of
    2049 signed 16-bit samples each (sample 2048 repeats sample 0 so an
    interpolating reader never wraps). Built additively once per process and
    shared read-only by every voice and the editor preview. */
class WavetableBank
{
public:
    using Table = std::uint8_t;

    static constexpr std::size_t tableCount = 10;
    static constexpr std::size_t morphCount = 5;
    static constexpr std::size_t levelCount = 10;
    static constexpr std::size_t tableSize = 2048;
    static constexpr std::size_t guardedSize = tableSize + 1;

    /** Harmonics kept at each level: 512 at level 0, halving down to 1. */
    static constexpr std::size_t harmonicsAtLevel (std::size_t level) noexcept { return std::size_t (512) >> level; }

    /** The process-wide bank; the first call builds it (thread-safe). */
    static const WavetableBank& shared();

    float sample (Table t, std::size_t morph, std::size_t level, double phase) const noexcept;
    std::span<const std::int16_t> canonicalTable (Table t, std::size_t morph, std::size_t level) const noexcept;

    /** Unchecked row pointer for the oscillator's inner loop. */
    const std::int16_t* row (std::size_t t, std::size_t morph, std::size_t level) const noexcept
    {
        return samples.data() + ((t * morphCount + morph) * levelCount + level) * guardedSize;
    }

    /** Harmonic amplitude of one of the seventeen formulas (0 for others). */
    static double coefficient (int formula, int harmonic) noexcept;

    WavetableBank();

private:
    void buildMorph (std::size_t t, std::size_t morph, std::vector<double>& partialSum, std::vector<double>& scratch);
    void storeLevel (std::size_t t, std::size_t morph, std::size_t level, std::vector<double>& buffer);

    std::vector<std::int16_t> samples;
};

/** Scale from stored 16-bit values to floats. */
constexpr float wavetableSampleScale = 3.0518509447574615e-05f;
} // namespace vornith::dsp
