/*
 * Checks ReverbCore by its measured output and, through ReverbCoreInspector, by private values
 * such as the calibrated decay. A typical test prepares a core, sets a record, resets it, then
 * runs an impulse or noise through it in place and measures the result. Parameter sanitising,
 * make-up and loop filter design are static and are tested without a prepared core. Prepare has to
 * succeed before process does anything, and reset follows setParameters wherever the new settings
 * must hold from the first sample.
 */
#include "DSP/Effects/Reverb/ReverbCore.h"
#include "EffectsTestSupport.h"
#include "ReverbCoreInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vornith::dsp::fx;
using quarmelo::effects_test::Stereo;
using vornith::dsp::fx::ReverbCoreInspector;

namespace
{
constexpr double rate = 48000.0;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Mix is in percent, decay in seconds and pre-delay in milliseconds. Fields not passed here, such
// as size, tone, drift and damping, keep the defaults of ReverbParameters, so the measurements
// below depend on those defaults too.
ReverbParameters reverbRecord (int mode, float mix, float decay, float preDelay = 0.0f)
{
    ReverbParameters p;
    p.mode = mode;
    p.mix = mix;
    p.decaySeconds = decay;
    p.preDelayMs = preDelay;
    return p;
}

// Feeds an impulse through in blocks of 512 and averages both channels. The core keeps its state
// between calls, so callers prepare it for 512 samples and reset it first; otherwise an earlier
// tail would leak into the response.
std::vector<float> impulseResponse (ReverbCore& core, std::size_t length)
{
    auto buffer = Stereo::impulse (length);
    quarmelo::effects_test::processInBlocks (core, buffer, 512);
    std::vector<float> mono (length);
    for (std::size_t i = 0; i < length; ++i)
        mono[i] = 0.5f * (buffer.left[i] + buffer.right[i]);
    return mono;
}
} // namespace

TEST (ReverbParameters, SanitisingTable)
{
    // Two rules are at work. Finite values are clamped to the nearest limit, so mode 25 becomes 21
    // and 900 ms becomes 250 ms. NaN has no nearest limit and is replaced by a fixed fallback,
    // such as 3 s for the decay.
    ReverbParameters raw;
    raw.mode = 25;
    raw.mix = notANumber;
    raw.decaySeconds = notANumber;
    raw.preDelayMs = 900.0f;
    raw.size = notANumber;
    raw.toneHz = 50.0f;
    raw.drift = -4.0f;
    raw.dampingHz = notANumber;
    auto p = ReverbCore::sanitizeParameters (raw);
    EXPECT_EQ (p.mode, 21);
    // The fallback for a NaN mix is 0, which leaves the signal dry.
    EXPECT_EQ (p.mix, 0.0f);
    EXPECT_EQ (p.decaySeconds, 3.0f);
    EXPECT_EQ (p.preDelayMs, 250.0f);
    EXPECT_EQ (p.size, 75.0f);
    EXPECT_EQ (p.toneHz, 1000.0f);
    EXPECT_EQ (p.drift, 0.0f);
    EXPECT_EQ (p.dampingHz, 6000.0f);
    raw.mode = -3;
    raw.decaySeconds = 0.01f;
    EXPECT_EQ (ReverbCore::sanitizeParameters (raw).mode, 0);
    EXPECT_EQ (ReverbCore::sanitizeParameters (raw).decaySeconds, 0.2f);

    ReverbParameters defaults;
    // A default record selects mode 0, while defaultModeIndex names mode 11. The two are separate
    // values, and code that needs the latter must set it explicitly.
    EXPECT_EQ (defaults.mode, 0);
    EXPECT_EQ (ReverbCore::defaultModeIndex, 11);
    EXPECT_STREQ (ReverbCore::modeNames[11], "SILK PLATE");
    EXPECT_STREQ (ReverbCore::modeNames[21], "RETRO HALL");
}

TEST (ReverbMakeup, WorkedNumbersPerMode)
{
    // Where m falls below 0.85 it is raised to that floor, which gives k = 1.78 * 0.85 = 1.513 for
    // modes 3 and 7. Their results still differ, so k is not the only factor in the make-up.
    struct Case
    {
        int mode;
        float expected;
    };
    // m and k worked out by hand from each mode's profile row.
    const Case cases[] = {
        { 0, 4.5970766f },  // GRAND HALL: m = 1.0561830, k = 1.78 m
        { 3, 3.8498644f },  // STUDIO ROOM: m = 0.8102902 < 0.85, k = 1.513
        { 7, 3.0274687f },  // AIR: scale clamped up to 0.5, k = 1.513
        { 14, 4.9929370f }, // GATED: k raised by 1.4000001
        { 18, 5.0835850f }, // VAULT: feed delay 1.4 adds 7.2 %
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ReverbCore::makeupTargetFor (c.mode), c.expected, 2e-5f) << c.mode;
    // An index past the end is clamped to the last mode, so 30 gives the same make-up as 21.
    EXPECT_EQ (ReverbCore::makeupTargetFor (30), ReverbCore::makeupTargetFor (21));
}

TEST (ReverbDecay, CalibrationStaysWithinOneToTwoTimesTheRequestAndSetsTheTail)
{
    for (int mode = 0; mode < ReverbCore::numModes; ++mode)
    {
        for (float decay : { 0.2f, 1.5f, 8.0f, 20.0f })
        {
            ReverbCore core;
            ASSERT_TRUE (core.prepare (rate, 256));
            // No audio is processed before the checks, so setParameters itself has to update the
            // calibrated decay and the tail.
            core.setParameters (reverbRecord (mode, 30, decay, 40.0f));
            const float calibrated = ReverbCoreInspector::calibratedDecay (core);
            EXPECT_GE (calibrated, decay);
            EXPECT_LE (calibrated, 2.0f * decay + 1e-6f);
            // The tail is 1.5 times the calibrated decay plus the 40 ms pre-delay. A calibrated
            // decay of 2 s would give 3.04 s.
            EXPECT_NEAR (core.tailSeconds(), 1.5 * calibrated + 0.04, 1e-6);
        }
    }
    // A loop low-pass far above 1 kHz loses almost nothing there, so the request stands.
    ReverbCore core;
    ASSERT_TRUE (core.prepare (rate, 256));
    auto p = reverbRecord (1, 30, 2.0f);
    p.dampingHz = 12000.0f;
    core.setParameters (p);
    EXPECT_NEAR (ReverbCoreInspector::calibratedDecay (core), 2.0f, 0.01f);
}

TEST (ReverbDecay, MeasuredDecayMatchesTheCalibrationInEveryMode)
{
    // The calibration makes the 1 kHz band decay at the requested time; bands low
    // enough to pass the loop low-pass untouched decay at the calibrated time.
    for (int mode = 0; mode < ReverbCore::numModes; ++mode)
    {
        ReverbCore core;
        ASSERT_TRUE (core.prepare (rate, 512));
        const float decay = 1.5f;
        core.setParameters (reverbRecord (mode, 100, decay));
        core.reset();
        // The calibrated decay may reach twice the request, here 3 s, so 3.5 s of response covers
        // even the slowest case allowed.
        const auto ir = impulseResponse (core, (std::size_t) (rate * 3.5));
        const double atOneK = quarmelo::effects_test::rt60FromResponse (quarmelo::effects_test::bandPass (ir, 1000.0, 1.4, rate), rate);
        const double low = quarmelo::effects_test::rt60FromResponse (quarmelo::effects_test::bandPass (ir, 250.0, 1.4, rate), rate);
        // A quarter either way allows 1.125 to 1.875 s for the 1.5 s request. The low band is
        // compared with the calibrated decay instead, which can be longer than the request.
        EXPECT_NEAR (atOneK, decay, 0.25 * decay) << ReverbCore::modeNames[mode];
        EXPECT_NEAR (low, ReverbCoreInspector::calibratedDecay (core), 0.25 * ReverbCoreInspector::calibratedDecay (core)) << ReverbCore::modeNames[mode];
    }
}

TEST (ReverbMix, ZeroIsBitExactDryFullIsWetOnlyHalfIsEqualPower)
{
    {
        ReverbCore core;
        ASSERT_TRUE (core.prepare (rate, 512));
        core.setParameters (reverbRecord (5, 0, 4.0f, 30.0f));
        core.reset();
        auto buffer = Stereo::noise (9600, 12);
        buffer.left[77] = notANumber;
        auto reference = buffer;
        // The dry path must turn NaN into 0. The reference needs the same replacement, because NaN
        // never compares equal to itself and the vector comparison would fail.
        reference.left[77] = 0.0f;
        quarmelo::effects_test::processInBlocks (core, buffer, 512);
        EXPECT_EQ (buffer.left, reference.left);
        EXPECT_EQ (buffer.right, reference.right);
    }
    {
        // Fully wet with 50 ms pre-delay: nothing before the pre-delay has passed.
        ReverbCore core;
        ASSERT_TRUE (core.prepare (rate, 512));
        core.setParameters (reverbRecord (0, 100, 2.0f, 50.0f));
        core.reset();
        const auto ir = impulseResponse (core, 4800);
        // 50 ms is 2400 samples at 48 kHz. A delay of one sample already reads the current input,
        // so a delay of 2400 can first sound at index 2399, and the exact-zero check stops just
        // before it.
        for (std::size_t i = 0; i < 2399; ++i)
            ASSERT_EQ (ir[i], 0.0f) << i;
        float later = 0.0f;
        for (std::size_t i = 2400; i < 4800; ++i)
            later = std::max (later, std::fabs (ir[i]));
        EXPECT_GT (later, 1e-3f);
    }
    {
        // Pre-delay 0 is one sample that reads the sample pushed in the same step.
        ReverbCore core;
        ASSERT_TRUE (core.prepare (rate, 512));
        core.setParameters (reverbRecord (0, 100, 2.0f, 0.0f));
        core.reset();
        // The smoother is read before any audio has run, so reset must have moved it straight to
        // its target instead of leaving it to glide there.
        EXPECT_EQ (ReverbCoreInspector::preDelaySamples (core), 1.0f);
        const auto ir = impulseResponse (core, 16);
        EXPECT_NE (ir[0], 0.0f);
    }
    {
        ReverbCore wet, half;
        ASSERT_TRUE (wet.prepare (rate, 512));
        ASSERT_TRUE (half.prepare (rate, 512));
        // Both cores get the same settings apart from mix, and both are reset, so their wet
        // signals match and can be compared sample by sample.
        wet.setParameters (reverbRecord (2, 100, 1.0f));
        half.setParameters (reverbRecord (2, 50, 1.0f));
        wet.reset();
        half.reset();
        const auto irWet = impulseResponse (wet, 4800);
        const auto irHalf = impulseResponse (half, 4800);
        // At 50 % dry and wet are each scaled by 0.7071, which keeps their summed power constant.
        // The dry impulse of 1 contributes at index 0 only, so the later samples hold just the
        // scaled wet signal.
        EXPECT_NEAR (irHalf[0], std::sqrt (0.5f) * (1.0f + irWet[0]), 1e-6f);
        for (std::size_t i = 1; i < irWet.size(); ++i)
            ASSERT_NEAR (irHalf[i], std::sqrt (0.5f) * irWet[i], 1e-6f) << i;
    }
}

TEST (ReverbSilence, ReportsSilenceOnlyAfterTheHoldAndTheDecay)
{
    ReverbCore core;
    ASSERT_TRUE (core.prepare (rate, 480));
    core.setParameters (reverbRecord (3, 40, 0.5f, 10.0f));
    core.reset();
    EXPECT_TRUE (core.isSilent()); // a fresh core counts as long silent

    auto loud = Stereo::noise (480, 3, 0.5f);
    core.process (loud.left.data(), loud.right.data(), loud.size());
    EXPECT_FALSE (core.isSilent());
    // 0.4 s plus the 10 ms pre-delay must pass before silence can be reported.
    std::size_t quietSamples = 0;
    // The 20 s limit ends the loop if silence is never reported, so a failure shows up in the
    // check below instead of as a hang.
    while (! core.isSilent() && quietSamples < 48000 * 20)
    {
        Stereo silence (480);
        core.process (silence.left.data(), silence.right.data(), silence.size());
        quietSamples += 480;
    }
    EXPECT_TRUE (core.isSilent());
    // 0.41 s is 19680 samples, or 41 blocks of 480. The upper bound of 4 s leaves room for the 0.5
    // s decay to die away.
    EXPECT_GE (quietSamples, (std::size_t) (0.41 * rate));
    EXPECT_LE (quietSamples, (std::size_t) (4.0 * rate));
}

TEST (ReverbPreparation, RatesSizesAndModeChangesWithoutReallocation)
{
    struct Case
    {
        double rate;
        std::uint64_t block;
        bool ok;
    };
    // 8000 Hz and 768000 Hz are accepted, while 7999 Hz, an empty block and a NaN rate are
    // refused. A refused call must also leave the core marked as unprepared.
    for (const auto& c : { Case { 8000, 64, true }, Case { 44100, 512, true }, Case { 384000, 1024, true },
                           Case { 768000, 64, true }, Case { 7999, 64, false }, Case { 48000, 0, false },
                           Case { std::nan (""), 64, false } })
    {
        ReverbCore core;
        EXPECT_EQ (core.prepare (c.rate, c.block), c.ok) << c.rate;
        EXPECT_EQ (ReverbCoreInspector::isPrepared (core), c.ok);
    }

    ReverbCore core;
    ASSERT_TRUE (core.prepare (rate, 256));
    // Taken right after prepare, then compared once each mode has run at the largest size and
    // pre-delay. A different total would mean a delay line had been resized while processing.
    const auto bytes = ReverbCoreInspector::delayStorageBytes (core);
    EXPECT_GT (bytes, 0u);
    for (int mode = 0; mode < ReverbCore::numModes; ++mode)
    {
        auto p = reverbRecord (mode, 50, 5.0f, 250.0f);
        p.size = 100.0f;
        core.setParameters (p);
        auto buffer = Stereo::noise (256, (std::uint32_t) mode + 1);
        core.process (buffer.left.data(), buffer.right.data(), buffer.size());
        EXPECT_TRUE (buffer.allFinite());
    }
    EXPECT_EQ (ReverbCoreInspector::delayStorageBytes (core), bytes);

    // At 384 kHz the pre-delay line holds 0.175 s, so 250 ms is cut to about that.
    ReverbCore fast;
    ASSERT_TRUE (fast.prepare (384000.0, 512));
    fast.setParameters (reverbRecord (0, 50, 2.0f, 250.0f));
    fast.reset();
    // 0.175 s at 384 kHz is 67200 samples, and the tolerance of 1 ms allows 384 samples either
    // way.
    EXPECT_NEAR (ReverbCoreInspector::preDelaySamples (fast) / 384000.0f, 0.175f, 0.001f);
}

TEST (ReverbLoopFilter, ButterworthWithAFixedLossPerPass)
{
    const auto c = ReverbCore::loopFilterFor (6000.0f, rate);
    EXPECT_FLOAT_EQ (c.b1, 2.0f * c.b0);
    EXPECT_FLOAT_EQ (c.b2, c.b0);
    // The response at 0 Hz is the sum of the b coefficients over one plus the sum of the a
    // coefficients. It sits just under 1, a loss of about 0.0005 dB per pass, so a loop through
    // this filter cannot hold a constant offset for ever.
    const float dcGain = (c.b0 + c.b1 + c.b2) / (1.0f + c.a1 + c.a2);
    EXPECT_NEAR (dcGain, 0.99993896f, 1e-6f);
    const double k = std::tan (3.141592653589793 * 6000.0 / rate);
    // For 6000 Hz at 48 kHz, k = tan (pi / 8) = 0.4142, which makes a1 about -0.943.
    EXPECT_NEAR (c.a1, 2.0 * (k * k - 1.0) / (1.0 + k * std::sqrt (2.0) + k * k), 1e-6);
    ReverbCore core;
    EXPECT_FALSE (ReverbCoreInspector::isPrepared (core));
    auto buffer = Stereo::noise (64, 1);
    const auto reference = buffer;
    core.process (buffer.left.data(), buffer.right.data(), buffer.size()); // unprepared: untouched
    EXPECT_EQ (buffer.left, reference.left);
}

TEST (ReverbMakeup, EveryVoicingComesOutAtAboutTheSameLevel)
{
    // The per-mode make-up evens out the voicings: steady noise through a fully wet
    // reverb lands within 2 dB across all 22 modes.
    double quietest = 1e9, loudest = 0.0;
    for (int mode = 0; mode < ReverbCore::numModes; ++mode)
    {
        ReverbCore core;
        ASSERT_TRUE (core.prepare (rate, 512));
        core.setParameters (reverbRecord (mode, 100, 3.0f, 20.0f));
        core.reset();
        auto buffer = Stereo::noise (48000 * 3, 3, 0.25f);
        quarmelo::effects_test::processInBlocks (core, buffer, 512);
        double energy = 0.0;
        // The first 2 s are skipped so that the reverb can build up, and the level is taken over
        // the last second.
        for (std::size_t i = 96000; i < buffer.size(); ++i)
            energy += (double) buffer.left[i] * buffer.left[i] + (double) buffer.right[i] * buffer.right[i];
        const double rms = std::sqrt (energy / (2.0 * (double) (buffer.size() - 96000)));
        quietest = std::min (quietest, rms);
        loudest = std::max (loudest, rms);
    }
    // 2 dB is an amplitude ratio of about 1.26 between the loudest and the quietest mode.
    EXPECT_LT (20.0 * std::log10 (loudest / quietest), 2.0);
    // Against the input (uniform noise of peak 0.25, rms 0.144) the wet path sits a few
    // dB down: the 8 kHz tone filter takes the top of the white noise away.
    const double inputRms = 0.25 / std::sqrt (3.0);
    EXPECT_GT (quietest / inputRms, 0.25);
    EXPECT_LT (loudest / inputRms, 1.0);
}
