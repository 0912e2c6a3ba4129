/*
 * Checks the shared wavetable bank from outside, through its stored tables and its interpolating
 * read. Expected values come from a formula, from the spectrum of one stored cycle or from the
 * stored entries themselves. The tests only read the one bank that WavetableBank::shared()
 * returns, so they do not depend on each other's order. The last test needs a bank that nobody has
 * used yet and therefore runs its body in a separate process.
 */
#include "DSP/Wavetable/WavetableBank.h"
#include "SpectrumSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
using vornith::dsp::WavetableBank;

TEST (WavetableBank, TableZeroMorphZeroIsAPureSineOnEveryLevel)
{
    const auto& bank = WavetableBank::shared();
    for (std::size_t level = 0; level < 10; ++level)
    {
        const auto t = bank.canonicalTable (0, 0, level);
        int peak = 0;
        for (std::size_t i = 0; i < 2048; ++i)
        {
            peak = std::max (peak, std::abs ((int) t[i]));
            // The scale is 0.98 * 32767 = 32111.66 rounded to a whole number, and the tolerance of
            // 1.0 leaves room for rounding each entry.
            const double expected = 32112.0 * std::sin (2.0 * std::numbers::pi * (double) i / 2048.0);
            ASSERT_NEAR (t[i], expected, 1.0) << "level " << level << " index " << i;
        }
        EXPECT_EQ (peak, 32112);
    }
}

TEST (WavetableBank, GuardSampleRepeatsTheFirstEverywhere)
{
    const auto& bank = WavetableBank::shared();
    for (std::uint8_t t = 0; t < 10; ++t)
        for (std::size_t m = 0; m < 5; ++m)
            for (std::size_t level = 0; level < 10; ++level)
            {
                // A table has 2049 entries for a cycle of 2048, so a read between entry 2047 and
                // the next one needs no index wrap.
                const auto s = bank.canonicalTable (t, m, level);
                ASSERT_EQ (s[2048], s[0]);
                int peak = 0;
                for (auto v : s)
                    peak = std::max (peak, std::abs ((int) v));
                ASSERT_EQ (peak, 32112) << "each level is normalised on its own";
            }
}

TEST (WavetableBank, MorphFourOfTableZeroIsTheBandLimitedTriangle)
{
    const auto s = WavetableBank::shared().canonicalTable (0, 4, 0);
    std::vector<double> expected (2048, 0.0);
    double peak = 0.0;
    for (std::size_t j = 0; j < 2048; ++j)
    {
        for (int n = 1; n <= 512; ++n)
            expected[j] += WavetableBank::coefficient (1, n) * std::sin (2.0 * std::numbers::pi * n * (double) j / 2048.0);
        // The stored level is normalised to its own peak, so the sum has to be divided by the peak
        // found here before the two can be compared.
        peak = std::max (peak, std::abs (expected[j]));
    }
    for (std::size_t j = 0; j < 2048; ++j)
        ASSERT_NEAR (s[j], expected[j] / peak * 0.98 * 32767.0, 1.0) << j;
}

TEST (WavetableBank, EveryLevelHoldsOnlyItsHarmonics)
{
    const auto& bank = WavetableBank::shared();
    for (std::uint8_t t : { 1, 2, 6, 8 })
        for (std::size_t level : { 0u, 3u, 6u, 8u })
        {
            const auto s = bank.canonicalTable (t, 2, level);
            // Leaves out the guard entry. With exactly one period of 2048 samples, bin k of the
            // transform is harmonic k and no window is needed.
            std::vector<float> cycle (s.begin(), s.begin() + 2048);
            const auto power = testsupport::powerSpectrum (cycle, false);
            const std::size_t keep = WavetableBank::harmonicsAtLevel (level);
            double kept = 0.0, above = 0.0;
            for (std::size_t k = 1; k < power.size(); ++k)
                (k <= keep ? kept : above) += power[k];
            // Only the 16-bit rounding noise lies above the level's last harmonic.
            EXPECT_LT (10.0 * std::log10 (above / kept), -70.0) << "table " << (int) t << " level " << level;
            EXPECT_LT (power[0] / kept, 1e-6) << "DC removed";
        }
}

TEST (WavetableBank, SampleClampsAndWrapsItsArguments)
{
    const auto& bank = WavetableBank::shared();
    EXPECT_FLOAT_EQ (bank.sample (3, 1, 2, 1.25), bank.sample (3, 1, 2, 0.25));
    EXPECT_FLOAT_EQ (bank.sample (3, 1, 2, std::nan ("")), bank.canonicalTable (3, 1, 2)[0] * vornith::dsp::wavetableSampleScale);
    // Table 12 falls back to table 0, not to the last table, while morph 9 and level 20 clamp to
    // the last ones, 4 and 9.
    EXPECT_FLOAT_EQ (bank.sample (12, 9, 20, 0.3), bank.sample (0, 4, 9, 0.3));
    // Linear interpolation between neighbouring stored values.
    const auto s = bank.canonicalTable (2, 0, 0);
    const double phase = (100.0 + 0.25) / 2048.0;
    EXPECT_NEAR (bank.sample (2, 0, 0, phase), (s[100] + 0.25f * (s[101] - s[100])) * vornith::dsp::wavetableSampleScale, 1e-6);
}

TEST (WavetableBank, FirstUseFromManyThreadsBuildsOneSharedBank)
{
    // Runs in a fresh process so that the threads really race for the first use.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The parent sees only the exit code of the child, so both checks are folded into it. Entry
    // 512 is a quarter of the sine cycle, where the peak must stand.
    EXPECT_EXIT (
        {
            std::vector<const WavetableBank*> seen (8, nullptr);
            std::vector<std::thread> threads;
            for (std::size_t i = 0; i < seen.size(); ++i)
                threads.emplace_back ([&seen, i] { seen[i] = &WavetableBank::shared(); });
            for (auto& t : threads)
                t.join();
            const bool same = std::all_of (seen.begin(), seen.end(), [&] (auto* b) { return b == seen[0] && b != nullptr; });
            const bool intact = seen[0]->canonicalTable (0, 0, 0)[512] == 32112;
            std::exit (same && intact ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}
} // namespace
