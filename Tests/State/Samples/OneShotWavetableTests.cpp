/*
 * Checks how a custom wavetable is built from raw sample values, and how a one-shot asset gets
 * that table or is refused it. The inputs are sums of sine partials, so the expected level
 * contents can be worked out by hand, and the stored ones are measured by correlating against a
 * single harmonic. The builder is first called directly on vectors, then through prepareWavetable
 * with assets holding the same kind of data. Refusals are compared with their full message text,
 * so rewording a message breaks these tests.
 */
#include "SamplesTestSupport.h"

#include "State/Samples/OneShotState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace quarmelo::test::samples;
using vornith::dsp::CustomWavetable;
using vornith::state::OneShotAsset;
using vornith::state::OneShotState;

namespace
{
const juce::String stereoRefused = "Wavetables must be mono, with complete 2048-sample frames.";
// The literal is cut after \x93 because a hex escape takes in every hex digit that follows, and
// the 2 of 256 would become part of it. CharPointer_UTF8 has the three bytes read as one dash.
const juce::String framesRefused = juce::String (juce::CharPointer_UTF8 (
    "Use 1\xe2\x80\x93" "256 complete mono frames of 2048 samples containing a finite, non-silent waveform."));

// Each pair is a harmonic number and its amplitude. The phase comes from i % 2048, so it restarts
// with each frame and the frames come out identical. The sum is not normalised.
std::vector<float> harmonics (std::size_t frames, std::initializer_list<std::pair<int, double>> partials)
{
    std::vector<float> values (frames * 2048);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        double v = 0.0;
        for (const auto& [harmonic, amplitude] : partials)
            v += amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * harmonic * (double) (i % 2048) / 2048.0);
        values[i] = (float) v;
    }
    return values;
}

/** Magnitude of one harmonic of a stored level, by direct correlation. */
double harmonicAmplitude (const float* level, int harmonic)
{
    std::complex<double> sum;
    for (int i = 0; i < 2048; ++i)
        sum += (double) level[i] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * harmonic * i / 2048.0);
    // A sine of amplitude A sums to a magnitude of A * 1024, since half of it sits at the negative
    // frequency. Doubling and dividing by 2048 gives A back: 0.98 sums to 1003.52 and returns
    // 0.98.
    return 2.0 * std::abs (sum) / 2048.0;
}

// An empty right channel is what makes the asset mono, so the default argument gives the accepted
// layout.
OneShotAsset wavetableAsset (std::vector<float> left, std::vector<float> right = {})
{
    auto audio = std::make_shared<AudioData>();
    audio->left = std::move (left);
    audio->right = std::move (right);
    auto sample = std::make_shared<Sample>();
    sample->audio = audio;
    return vornith::state::makeAsset (sample, "table.wav");
}
} // namespace

TEST (CustomWavetableBuilding, FrameCountsTable)
{
    struct Case
    {
        std::size_t samples;
        std::uint64_t frames;
    };
    // Zero frames stands for a refusal. The limits are 1 and 256 whole frames: 524288 is 256 *
    // 2048 and passes, 526336 is 257 * 2048 and does not, and 4097 is two frames plus one stray
    // value.
    const Case cases[] = { { 2048, 1 }, { 524288, 256 }, { 0, 0 }, { 2047, 0 }, { 2049, 0 }, { 4097, 0 }, { 526336, 0 } };

    for (const auto& c : cases)
    {
        std::vector<float> values (c.samples);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) (i % 2048) / 2048.0);
        const auto table = CustomWavetable::create (values);
        EXPECT_EQ (table != nullptr, c.frames > 0) << c.samples;
        if (table != nullptr)
        {
            EXPECT_EQ (table->frames, c.frames);
            // Each frame is stored as ten levels of 2049 values, the last being a copy of the
            // first. One frame therefore takes 20490 values.
            EXPECT_EQ (table->data.size(), c.frames * 10 * 2049);
        }
    }
}

TEST (CustomWavetableBuilding, ASineGivesTenEqualLevelsAtPointNineEight)
{
    // Harmonic 1 lies within the range of all ten levels, so band-limiting removes nothing and the
    // levels must match. The input peak of 0.3 shows that the builder scales up to 0.98.
    const auto table = CustomWavetable::create (harmonics (1, { { 1, 0.3 } }));
    ASSERT_NE (table, nullptr);
    for (std::size_t level = 0; level < 10; ++level)
    {
        const float* values = table->level (0, level);
        float peak = 0.0f;
        for (int i = 0; i < 2048; ++i)
        {
            peak = std::max (peak, std::abs (values[i]));
            EXPECT_NEAR (values[i], table->level (0, 0)[i], 1.0e-5f) << level << "/" << i;
        }
        EXPECT_NEAR (peak, 0.98f, 1.0e-4f) << level;
        EXPECT_EQ (values[2048], values[0]) << level;
    }
}

TEST (CustomWavetableBuilding, LevelsKeepTheirHarmonicsOnly)
{
    // The partials sit on both sides of the limits. Level 0 keeps up to harmonic 512 and level 1
    // up to 256, so 513 must vanish from the first and 300 from the second.
    const auto table = CustomWavetable::create (harmonics (1, { { 1, 0.5 }, { 2, 0.25 }, { 300, 0.2 }, { 512, 0.1 }, { 513, 0.4 } }));
    ASSERT_NE (table, nullptr);

    const float* level0 = table->level (0, 0);
    const float* level9 = table->level (0, 9);
    // Dividing by the fundamental of level 0 cancels the gain: harmonic 512 must give 0.1 / 0.5 =
    // 0.2. For level 9 a ratio of 1 also shows that it shares level 0's gain instead of being
    // normalised by itself.
    const double first = harmonicAmplitude (level0, 1);
    EXPECT_NEAR (harmonicAmplitude (level0, 512) / first, 0.2, 0.01) << "level 0 keeps harmonic 512";
    EXPECT_LT (harmonicAmplitude (level0, 513) / first, 1.0e-4) << "and nothing above";
    EXPECT_NEAR (harmonicAmplitude (level9, 1) / first, 1.0, 1.0e-4) << "level 9 keeps harmonic 1";
    EXPECT_LT (harmonicAmplitude (level9, 2) / first, 1.0e-4) << "and nothing else";
    EXPECT_LT (harmonicAmplitude (table->level (0, 1), 300) / first, 1.0e-4) << "level 1 keeps harmonics up to 256 only";
}

TEST (CustomWavetableBuilding, SilentTablesAreRefused)
{
    // A constant 0.7 is loud but holds nothing except harmonic 0, so it counts as silent.
    EXPECT_EQ (CustomWavetable::create (std::vector<float> (2048, 0.7f)), nullptr) << "DC only";
    EXPECT_EQ (CustomWavetable::create (std::vector<float> (2048, 0.0f)), nullptr) << "zeros";

    // Harmonic 1024 alternates between exact values, so nothing of it can
    // leak into the kept harmonics through rounding.
    std::vector<float> nyquist (2048);
    for (std::size_t i = 0; i < nyquist.size(); ++i)
        nyquist[i] = (i % 2 == 0) ? 0.5f : -0.5f;
    EXPECT_EQ (CustomWavetable::create (nyquist), nullptr) << "content above harmonic 512 only";
}

TEST (CustomWavetableBuilding, OneLoudFrameSetsTheGainForAll)
{
    auto values = harmonics (2, { { 1, 0.1 } });
    for (std::size_t i = 2048; i < 4096; ++i)
        values[i] *= 8.0f;
    // The second frame peaks at 0.8, which sets a gain of 0.98 / 0.8 = 1.225. The first frame gets
    // the same gain and ends at 0.1225, keeping the 1:8 ratio.
    const auto table = CustomWavetable::create (values);
    ASSERT_NE (table, nullptr);

    float quiet = 0.0f;
    float loud = 0.0f;
    for (int i = 0; i < 2048; ++i)
    {
        quiet = std::max (quiet, std::abs (table->level (0, 0)[i]));
        loud = std::max (loud, std::abs (table->level (1, 0)[i]));
    }
    EXPECT_NEAR (loud, 0.98f, 1.0e-4f);
    EXPECT_NEAR (quiet, 0.98f / 8.0f, 1.0e-4f);
}

TEST (PrepareWavetable, OutcomesTable)
{
    auto loud = harmonics (1, { { 1, 0.5 } });
    // The rest of the frame is an acceptable sine, so this one value must cause the refusal.
    loud[100] = 64.5f;

    struct Case
    {
        const char* what;
        OneShotAsset asset;
        bool ok;
        juce::String error;
    };
    const Case cases[] = {
        { "a sine frame", wavetableAsset (harmonics (1, { { 1, 0.5 } })), true, {} },
        { "two frames", wavetableAsset (harmonics (2, { { 3, 0.5 } })), true, {} },
        { "stereo", wavetableAsset (harmonics (1, { { 1, 0.5 } }), harmonics (1, { { 1, 0.5 } })), false, stereoRefused },
        { "not whole frames", wavetableAsset (std::vector<float> (3000, 0.25f)), false, framesRefused },
        { "silent", wavetableAsset (std::vector<float> (2048, 0.0f)), false, framesRefused },
    };

    for (const auto& c : cases)
    {
        // An asset without a sample passes prepareWavetable, so a sample that makeAsset turned
        // down would test the wrong path.
        ASSERT_NE (c.asset.sample, nullptr) << c.what;
        // The call works on a copy, which leaves the original sample pointer to compare with.
        auto asset = c.asset;
        juce::String error;
        EXPECT_EQ (OneShotState::prepareWavetable (asset, error), c.ok) << c.what;
        EXPECT_EQ (error, c.error) << c.what;
        EXPECT_EQ (asset.wavetable != nullptr, c.ok) << c.what;
        EXPECT_EQ (asset.sample, c.asset.sample) << "the sample stays: " << c.what;
    }

    // A value beyond 64 cannot even become an asset, so give the builder the
    // sample directly.
    OneShotAsset beyond;
    auto sample = std::make_shared<Sample>();
    sample->audio = std::make_shared<AudioData> (AudioData { loud, {} });
    beyond.sample = sample;
    juce::String error;
    EXPECT_FALSE (OneShotState::prepareWavetable (beyond, error));
    EXPECT_EQ (error, framesRefused);

    OneShotAsset empty;
    // The text of the refusal above is still in here, and the check below must not see it.
    error.clear();
    EXPECT_TRUE (OneShotState::prepareWavetable (empty, error));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (empty.wavetable, nullptr);
    EXPECT_EQ (empty.preview, nullptr);
}
