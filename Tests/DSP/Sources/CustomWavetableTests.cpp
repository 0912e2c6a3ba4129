/*
 * Feeds raw frames of 2048 samples to CustomWavetable and checks what is refused and what is
 * stored. Accepted input becomes ten band-limited levels per frame, kept in one array and scaled
 * together. A falling saw with an added offset serves as input because the strengths of its
 * harmonics are known.
 */
#include "DSP/Wavetable/CustomWavetable.h"
#include "SpectrumSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using vornith::dsp::CustomWavetable;

std::vector<float> naiveSawFrames (std::size_t frames)
{
    std::vector<float> v (frames * 2048);
    // Frame amplitudes run 1, 2, 3, 4 and repeat, which lets the normalising test compare a quiet
    // frame with a loud one.
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t i = 0; i < 2048; ++i)
            v[f * 2048 + i] = (float) (f % 4 + 1) * (1.0f - 2.0f * (float) i / 2048.0f) + 0.3f; // with DC
    return v;
}

TEST (CustomWavetable, RejectsBadInput)
{
    EXPECT_EQ (CustomWavetable::create ({}), nullptr);
    EXPECT_EQ (CustomWavetable::create (std::vector<float> (2047, 0.5f)), nullptr);
    EXPECT_EQ (CustomWavetable::create (std::vector<float> (2048 * 257, 0.5f)), nullptr);
    auto withNaN = naiveSawFrames (2);
    // Index 3000 lies in the second frame, so a check of the first frame alone would miss it.
    withNaN[3000] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (CustomWavetable::create (withNaN), nullptr);
    auto tooLoud = naiveSawFrames (1);
    tooLoud[7] = 64.5f;
    EXPECT_EQ (CustomWavetable::create (tooLoud), nullptr);
    EXPECT_EQ (CustomWavetable::create (std::vector<float> (2048, 0.25f)), nullptr) << "DC alone is silent";
    EXPECT_EQ (CustomWavetable::create (std::vector<float> (2048 * 256, 0.0f)), nullptr) << "silence";
    EXPECT_NE (CustomWavetable::create (naiveSawFrames (256)), nullptr) << "256 frames are accepted";
}

TEST (CustomWavetable, EveryLevelKeepsOnlyItsHarmonics)
{
    const auto table = CustomWavetable::create (naiveSawFrames (3));
    ASSERT_NE (table, nullptr);
    ASSERT_EQ (table->frames, 3u);
    ASSERT_EQ (table->data.size(), 3u * 10 * 2049);

    for (std::size_t frame = 0; frame < 3; ++frame)
        for (std::size_t level = 0; level < 10; ++level)
        {
            const float* d = table->level (frame, level);
            // The extra sample repeats the first, so interpolating after sample 2047 needs no
            // wrap.
            ASSERT_EQ (d[2048], d[0]);
            const auto power = testsupport::powerSpectrum (std::vector<float> (d, d + 2048), false);
            // The limit halves with each level, from 512 harmonics at level 0 to 1 at level 9.
            const std::size_t keep = std::size_t (512) >> level;
            double kept = 0.0, above = 0.0;
            for (std::size_t k = 1; k < power.size(); ++k)
                (k <= keep ? kept : above) += power[k];
            EXPECT_LT (10.0 * std::log10 (above / kept), -80.0) << frame << "/" << level;
            EXPECT_LT (power[0] / kept, 1e-8) << "DC removed";
            // The harmonics that stay keep the saw's 1/n shape.
            if (keep >= 4)
            {
                // Power is amplitude squared, hence the root. Levels 8 and 9 keep fewer than four
                // harmonics and are left out.
                EXPECT_NEAR (std::sqrt (power[4] / power[1]), 0.25, 0.005);
            }
        }
}

TEST (CustomWavetable, WholeTableIsNormalisedToPointNineEight)
{
    const auto table = CustomWavetable::create (naiveSawFrames (4));
    ASSERT_NE (table, nullptr);
    float peak = 0.0f;
    for (float v : table->data)
        peak = std::max (peak, std::abs (v));
    EXPECT_NEAR (peak, 0.98f, 1e-6f);
    // One scale for the whole table: the louder last frame sets it.
    float firstPeak = 0.0f;
    for (std::size_t i = 0; i < 2049; ++i)
        firstPeak = std::max (firstPeak, std::abs (table->level (0, 0)[i]));
    // Frames 0 and 3 have amplitudes 1 and 4, hence 0.25. Scaling each frame separately would give
    // 1, and an offset left in would give 1.3 / 4.3, about 0.30.
    EXPECT_NEAR (firstPeak / peak, 0.25f, 0.01f);
}
} // namespace
