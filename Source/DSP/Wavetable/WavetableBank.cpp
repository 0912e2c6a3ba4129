/*
 * Synthesises the built-in tables from harmonic formulas and serves them as 16-bit rows. The
 * constructor walks all table and morph pairs; for each, the builder adds sines into a running sum
 * from the sparsest level to the richest, and a second step centres, normalises and quantises a
 * copy of that sum at each level. Reading goes through an accessor that limits its indices, or
 * through the interpolating lookup built on it.
 */
#include "DSP/Wavetable/WavetableBank.h"

#include "DSP/Wavetable/SineLutQ31.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp
{
namespace
{
// Formula numbers for the two ends of a table's morph range. The three positions between are
// weighted mixes of their coefficients, so morph 1 is 0.75 of the first plus 0.25 of the second.
struct Formula
{
    int morph0;
    int morph4;
};

constexpr Formula formulas[WavetableBank::tableCount] {
    { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 5, 6 },
    { 7, 8 }, { 9, 10 }, { 11, 12 }, { 13, 14 }, { 15, 16 }
};

// Repeats a short amplitude pattern over the harmonics: with size 5, harmonic 6 reads entry 0
// again. The harmonic must be at least 1, which coefficient ensures by returning early.
double cycleEntry (const double* cycle, std::size_t size, int harmonic) noexcept
{
    return cycle[(std::size_t) (harmonic - 1) % size];
}
} // namespace

double WavetableBank::coefficient (int formula, int n) noexcept
{
    if (n < 1)
        return 0.0;
    const double h = n;
    const bool odd = (n % 2) == 1;

    switch (formula)
    {
        case 0: return n == 1 ? 1.0 : 0.0;
        case 1:
            if (! odd)
                return 0.0;
            // Odd harmonics alternate in sign, 1, -1/9, 1/25, the series of a triangle wave.
            return ((n - 1) % 4 == 0 ? 1.0 : -1.0) / (h * h);
        case 2: return 1.0 / h;
        case 3: return odd ? 1.0 / h : 0.0;
        case 4: return n % 3 == 0 ? 0.0 : 1.0 / h;
        case 5:
        {
            constexpr double a[] { 1.0, 0.12, 0.08, 0.0, 0.025 };
            return n <= 5 ? a[n - 1] : 0.0;
        }
        case 6:
        {
            constexpr double a[] { 1.0, 0.28, 0.2, 0.06, 0.08 };
            return n <= 5 ? a[n - 1] : 0.0;
        }
        case 7: return 1.0 / ((0.12 * h + 1.0) * h);
        case 8: return 1.0 / ((0.025 * h + 1.0) * h);
        case 9:
        {
            constexpr double a[] { 1.0, 0.0, -1.0, 0.0 };
            return cycleEntry (a, 4, n) / h;
        }
        case 10:
        {
            constexpr double a[] { 1.0, 0.62, 0.15, -0.35, -0.55 };
            return cycleEntry (a, 5, n) / h;
        }
        case 11:
        {
            constexpr double a[] { 1.0, 0.72, 0.18, -0.28, 0.44 };
            return cycleEntry (a, 5, n) / ((0.035 * h + 1.0) * h);
        }
        case 12:
        {
            constexpr double a[] { 1.0, 0.78, 0.22, -0.46, -0.18, 0.56, 0.34 };
            return cycleEntry (a, 7, n) / ((0.012 * h + 1.0) * h);
        }
        // Puts a bump around harmonic 3, which gets 1.82 / 3 = 0.607, more than the fundamental's
        // 0.54.
        case 13: return (1.6 / ((h - 3.0) * (h - 3.0) + 1.0) + 0.22) / h;
        case 14: return (2.1 / (0.35 * (h - 9.0) * (h - 9.0) + 1.0) + 0.22) / h;
        case 15: return (odd ? 1.0 : 0.08) / ((0.08 * h + 1.0) * h);
        case 16: return (odd ? 1.0 : 0.12) / ((0.015 * h + 1.0) * h);
        default: return 0.0;
    }
}

const WavetableBank& WavetableBank::shared()
{
    static const WavetableBank bank;
    return bank;
}

WavetableBank::WavetableBank()
    : samples (tableCount * morphCount * levelCount * guardedSize, 0)
{
    std::vector<double> partialSum (tableSize);
    std::vector<double> scratch (tableSize);
    for (std::size_t t = 0; t < tableCount; ++t)
        for (std::size_t m = 0; m < morphCount; ++m)
            buildMorph (t, m, partialSum, scratch);
}

void WavetableBank::buildMorph (std::size_t t, std::size_t morph, std::vector<double>& partialSum, std::vector<double>& scratch)
{
    // Level L sums harmonics 1..H_L in order and H_L doubles from the top
    // level down, so one running sum serves every level: each level adds its
    // extra harmonics to the sum the level above it ended with.
    std::fill (partialSum.begin(), partialSum.end(), 0.0);
    const double weightB = (double) morph / 4.0;
    const double weightA = 1.0 - weightB;
    const auto& lut = generated::sineLutQ31;

    int summed = 0;
    for (std::size_t level = levelCount; level-- > 0;)
    {
        const int harmonics = (int) harmonicsAtLevel (level);
        for (int n = summed + 1; n <= harmonics; ++n)
        {
            const double a = coefficient (formulas[t].morph0, n) * weightA + coefficient (formulas[t].morph4, n) * weightB;
            if (a == 0.0)
                continue;
            // Integer phase indexing: every harmonic is an exact sine of the table.
            std::size_t index = 0;
            for (std::size_t j = 0; j < tableSize; ++j)
            {
                partialSum[j] += a * lut[index] / 2147483647.0;
                // The mask wraps the index only because tableSize is a power of two: for n = 3,
                // entry 1000 reads 3000 & 2047 = 952.
                index = (index + (std::size_t) n) & (tableSize - 1);
            }
        }
        summed = harmonics;
        // storeLevel shifts its buffer in place, so it gets a copy; otherwise the mean it removes
        // would leak into the sums of the later levels.
        std::copy (partialSum.begin(), partialSum.end(), scratch.begin());
        storeLevel (t, morph, level, scratch);
    }
}

void WavetableBank::storeLevel (std::size_t t, std::size_t morph, std::size_t level, std::vector<double>& buffer)
{
    double sum = 0.0;
    for (double v : buffer)
        sum += v;
    // 2^-11 is 1 / 2048, so it must change along with tableSize.
    const double mean = sum * 0x1.0p-11;
    double peak = 0.0;
    for (double& v : buffer)
    {
        v -= mean;
        peak = std::max (peak, std::abs (v));
    }

    // Each level gets its own scale, so a level that is not silent peaks at 0.98, stored as 32112
    // in magnitude. A silent buffer gets scale 0 and is written as zeros, which avoids a division
    // by zero.
    const double scale = peak > 2.220446049250313e-16 ? 0.98 / peak : 0.0;
    std::int16_t* out = samples.data() + ((t * morphCount + morph) * levelCount + level) * guardedSize;
    for (std::size_t j = 0; j < tableSize; ++j)
        out[j] = (std::int16_t) std::clamp (std::round (buffer[j] * scale * 32767.0), -32767.0, 32767.0);
    out[tableSize] = out[0];
}

std::span<const std::int16_t> WavetableBank::canonicalTable (Table t, std::size_t morph, std::size_t level) const noexcept
{
    const std::size_t table = t >= tableCount ? 0 : t;
    return { row (table, std::min (morph, morphCount - 1), std::min (level, levelCount - 1)), guardedSize };
}

float WavetableBank::sample (Table t, std::size_t morph, std::size_t level, double phase) const noexcept
{
    const auto data = canonicalTable (t, morph, level);
    // Wraps by floor, so phase -0.25 reads at 0.75, entry 1536. A tiny negative phase can round up
    // to exactly 1; the index is then held at 2047 with fraction 1, which reads the guard sample.
    const double x = std::isfinite (phase) ? (phase - std::floor (phase)) * (double) tableSize : 0.0;
    const auto i = std::min (tableSize - 1, (std::size_t) x);
    const float f = (float) (x - (double) i);
    const float a = wavetableSampleScale * data[i];
    const float b = wavetableSampleScale * data[i + 1];
    return a + f * (b - a);
}
} // namespace vornith::dsp
