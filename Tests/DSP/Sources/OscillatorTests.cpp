/*
 * Checks the three-row oscillator from its setters through to rendered audio, with two main
 * methods. Some tests compare the output with values worked out by hand: increments, edge
 * midpoints, harmonic levels, fade curves. Others drive two copies with the same seed and settings
 * along different paths, such as whole stretches against single frames, or owed time against
 * stepped time, and require the same bits. Order matters throughout: a copy is prepared,
 * optionally reset with a seed and copy index, given its rows and pitch, and then started with a
 * note, because the note start fixes the phases that a comparison rests on. Inspector helpers read
 * inner state that the public interface does not return.
 */
#include "DSP/OneShot/Player.h"
#include "DSP/TembraV2/Oscillator.h"
#include "DSP/TembraV2/VectorExp2.h"
#include "DSP/Wavetable/WavetableOscillator.h"
#include "OneShotTestSupport.h"
#include "OscillatorInspector.h"
#include "OscillatorTestSupport.h"
#include "SpectrumSupport.h"
#include "WavetableOscillatorInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using namespace testsupport;
using vornith::dsp::CustomWavetable;
using vornith::dsp::WavetableBank;
using vornith::dsp::WavetableOscillator;
using vornith::dsp::oneshot::Player;
using vornith::dsp::tembra_v2::OscillatorInspector;
using vornith::dsp::WavetableOscillatorInspector;

// Uses EXPECT instead of ASSERT because the ASSERT macros return without a value and so cannot
// stand in a function that returns an oscillator. A failed prepare is therefore recorded, but the
// caller still gets the copy and goes on.
Oscillator preparedOscillator (double rate = 48000.0, std::size_t block = 512)
{
    Oscillator osc;
    EXPECT_TRUE (osc.prepare (rate, block));
    return osc;
}

/** Two copies prepared and reset alike, to be driven two ways and compared. */
void prepareAlike (Oscillator& a, Oscillator& b, std::size_t block, std::uint64_t seed, std::size_t copyIndex)
{
    // ASSERT leaves just this helper when it fails, not the test that called it. Callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE so that a failed prepare also ends the test. The copy index
    // is the same for both, since copies with different indices draw different noise.
    for (auto* copy : { &a, &b })
    {
        ASSERT_TRUE (copy->prepare (48000.0, block));
        copy->reset (seed, copyIndex);
    }
}

TEST (Oscillator, PrepareAcceptsOnlyUsableRatesAndBlocks)
{
    struct Case { double rate; std::size_t block; bool ok; };
    // Both ends of the rate range are accepted, 8000 and 384000 Hz, and one hertz beyond either
    // end is refused. NaN and infinity are refused too, as is a block of zero frames, while a
    // block of one frame is enough.
    const Case cases[] {
        { 8000.0, 1, true }, { 384000.0, 1, true }, { 48000.0, 4096, true },
        { 7999.0, 512, false }, { 384001.0, 512, false }, { std::nan (""), 512, false },
        { std::numeric_limits<double>::infinity(), 512, false }, { 48000.0, 0, false },
    };
    for (const auto& c : cases)
    {
        // A new copy for each case, so that isPrepared cannot still be true from an earlier case
        // that succeeded.
        Oscillator osc;
        EXPECT_EQ (osc.prepare (c.rate, c.block), c.ok) << c.rate << " / " << c.block;
        EXPECT_EQ (osc.isPrepared(), c.ok);
        if (! c.ok)
        {
            Oscillator* copies[] { &osc };
            float out[3];
            EXPECT_FALSE (Oscillator::processOneSampleBatch (copies, 1, out)) << "an unprepared copy renders nothing";
        }
    }
}

TEST (Oscillator, FrequencyIsBoundedByTheRate)
{
    auto osc = preparedOscillator (44100.0);
    // The ceiling is a fifth of the sample rate: 44100 / 5 = 8820 Hz here, and 96000 / 5 = 19200
    // Hz below. The floor is 1 Hz, which is where 0.5 Hz ends up.
    EXPECT_EQ (osc.boundedFrequency (12000.0), 8820.0);
    EXPECT_EQ (osc.boundedFrequency (0.5), 1.0);
    auto fast = preparedOscillator (96000.0);
    EXPECT_EQ (fast.boundedFrequency (25000.0), 19200.0);
    // Without a rate of its own a copy still bounds the frequency, to the same 19200 Hz as a copy
    // at 96 kHz.
    Oscillator unprepared;
    EXPECT_EQ (unprepared.boundedFrequency (25000.0), 19200.0);

    setRows (osc, Oscillator::saw);
    // The bound also applies on the way in. The 12000 Hz request becomes 8820 Hz, and
    // updateBaseIncrements turns that into 8820 / 44100 = 0.2 cycles per sample. The increment is
    // read after that call because it is the step that brings the new pitch into the row.
    osc.setFrequencyHz (12000.0);
    osc.updateBaseIncrements();
    EXPECT_DOUBLE_EQ (OscillatorInspector::baseIncrementOf (osc, 0), 8820.0 / 44100.0);
    // NaN must leave the last good pitch in place, so recomputing the increments gives 0.2 again.
    osc.setFrequencyHz (std::nan (""));
    osc.updateBaseIncrements();
    EXPECT_DOUBLE_EQ (OscillatorInspector::baseIncrementOf (osc, 0), 8820.0 / 44100.0) << "non-finite frequencies are ignored";
}

TEST (Oscillator, RowSettersClampAndReplaceNonFiniteValues)
{
    auto osc = preparedOscillator();
    const double nan = std::nan ("");
    struct Case { Oscillator::RowParameters in; int waveform; int octave; double semitone; double fine; double level; };
    // The first two cases push the fields past opposite ends of their ranges: waveform 0 to 7,
    // octave -2 to 2, semitone -12 to 12, fine -50 to 50 cents, level 0 to maximumLevel. NaN
    // becomes 0 instead of an end of the range. The last case lies inside the ranges and must come
    // back unchanged, so fractional semitones and cents are not rounded.
    const Case cases[] {
        { { 9, 3, 13.0, -70.0, 2.0 }, 7, 2, 12.0, -50.0, Oscillator::maximumLevel },
        { { -1, -5, -20.0, 100.0, nan }, 0, -2, -12.0, 50.0, 0.0 },
        { { 3, 1, nan, nan, -0.5 }, 3, 1, 0.0, 0.0, 0.0 },
        { { 4, 0, 5.5, 12.5, 0.5 }, 4, 0, 5.5, 12.5, 0.5 },
    };
    for (const auto& c : cases)
    {
        // The cases run on one copy and one row, so each must also replace what the case before it
        // left there.
        osc.setRowParameters (1, c.in);
        const auto& r = osc.rowState (1);
        EXPECT_EQ (r.waveform, c.waveform);
        EXPECT_EQ (r.octave, c.octave);
        EXPECT_EQ (r.semitone, c.semitone);
        EXPECT_EQ (r.fineCents, c.fine);
        EXPECT_EQ (r.level, c.level);
    }

    // The per-copy pitch offset follows the same rule as the fine tuning: NaN turns into 0, and 80
    // cents is held to 50.
    osc.setRowCopyPitchOffsetCents (0, nan);
    EXPECT_EQ (osc.rowState (0).copyPitchOffsetCents, 0.0);
    osc.setRowCopyPitchOffsetCents (0, 80.0);
    EXPECT_EQ (osc.rowState (0).copyPitchOffsetCents, 50.0);
    osc.setRowCopyPitchOffsetCents (7, 10.0); // no such row: nothing happens

    // Ratios are held between 2^-16 and 2^16, and 2^16 is 65536. Negative and NaN ratios are
    // treated differently from ones that are too large or small: they are dropped, and the ratio
    // set before them stays. The positive 1e-9 is a usable ratio that is merely too small, so it
    // is raised to 2^-16.
    osc.setRowFrequencyRatio (2, 1.0e9);
    EXPECT_EQ (OscillatorInspector::rowFrequencyRatio (osc, 2), 65536.0);
    osc.setRowFrequencyRatio (2, -1.0);
    osc.setRowFrequencyRatio (2, nan);
    EXPECT_EQ (OscillatorInspector::rowFrequencyRatio (osc, 2), 65536.0) << "bad ratios are ignored";
    osc.setRowFrequencyRatio (2, 1.0e-9);
    EXPECT_EQ (OscillatorInspector::rowFrequencyRatio (osc, 2), 0x1.0p-16);
}

TEST (Oscillator, PitchFieldsSetTheRowIncrement)
{
    auto osc = preparedOscillator();
    // Each row reaches its pitch by another route. Row 0 uses the ratio: 220 × 1.5 = 330 Hz. Row 1
    // uses the octave: 220 × 2 = 440 Hz. Row 2 adds 7 semitones, 30 cents of fine tuning and a
    // copy offset of -10 cents, which is 7.2 semitones or about 333.5 Hz.
    osc.setFrequencyHz (220.0);
    osc.setRowParameters (0, { 1, 0, 0.0, 0.0, 1.0 });
    osc.setRowParameters (1, { 1, 1, 0.0, 0.0, 1.0 });
    osc.setRowParameters (2, { 1, 0, 7.0, 30.0, 1.0 });
    osc.setRowCopyPitchOffsetCents (2, -10.0);
    osc.setRowFrequencyRatio (0, 1.5);
    osc.updateBaseIncrements();
    EXPECT_DOUBLE_EQ (OscillatorInspector::baseIncrementOf (osc, 0), 330.0 / 48000.0);
    EXPECT_DOUBLE_EQ (OscillatorInspector::baseIncrementOf (osc, 1), 440.0 / 48000.0) << "one octave up doubles the increment";
    // Fine tuning and copy offset add up before the exponential: (30 - 10) / 100 = 0.2 semitones.
    // The small tolerance leaves room for a last-bit difference between exponential functions,
    // which the plain ratios of rows 0 and 1 do not need.
    EXPECT_NEAR (OscillatorInspector::baseIncrementOf (osc, 2), 220.0 * std::exp2 ((7.0 + 0.2) / 12.0) / 48000.0, 1e-15);
}

TEST (Oscillator, NoiseIsSeededAndReproducible)
{
    auto a = preparedOscillator();
    // Nothing has called reset on this copy yet, so the check also shows that prepare leaves the
    // noise as reset (0, 0) would.
    EXPECT_EQ (OscillatorInspector::noiseState (a), Oscillator::noiseTag) << "reset(0, 0) starts from the tag";

    auto b = preparedOscillator();
    auto c = preparedOscillator();
    // Copies a and b share seed and copy index and must produce the same stream. Copy c differs in
    // the index alone, which has to be enough to give it another one.
    a.reset (1234, 3);
    b.reset (1234, 3);
    c.reset (1234, 4);
    bool allSame = true, anyDifferent = false;
    double sum = 0.0;
    for (int i = 0; i < 4096; ++i)
    {
        a.advanceNoise();
        b.advanceNoise();
        c.advanceNoise();
        allSame = allSame && OscillatorInspector::whiteSample (a) == OscillatorInspector::whiteSample (b) && OscillatorInspector::pinkSample (a) == OscillatorInspector::pinkSample (b);
        anyDifferent = anyDifferent || OscillatorInspector::whiteSample (a) != OscillatorInspector::whiteSample (c);
        // White noise lies in a half-open range that includes -1 but not 1, while pink noise may
        // touch both ends.
        ASSERT_GE (OscillatorInspector::whiteSample (a), -1.0);
        ASSERT_LT (OscillatorInspector::whiteSample (a), 1.0);
        ASSERT_LE (std::abs (OscillatorInspector::pinkSample (a)), 1.0);
        sum += OscillatorInspector::whiteSample (a);
    }
    EXPECT_TRUE (allSame);
    EXPECT_TRUE (anyDifferent) << "copies of one voice must not share their noise";
    // Independent values spread evenly over -1 to 1 have a standard deviation of about 0.577, so
    // the mean of 4096 of them strays by about 0.577 / 64 = 0.009. A limit of 0.05 is more than
    // five times that, yet still catches a stream with a constant offset.
    EXPECT_LT (std::abs (sum / 4096.0), 0.05);
    // Reading the white and pink samples several times per step must not move the stream, so the
    // count equals the number of advanceNoise calls.
    EXPECT_EQ (OscillatorInspector::noiseAdvanceCount (a), 4096u);
}

TEST (Oscillator, PinkNoiseHasLessTopThanWhite)
{
    auto osc = preparedOscillator();
    osc.reset (99, 0);
    std::vector<float> white, pink;
    for (int i = 0; i < 16384; ++i)
    {
        // One advance yields both colours, so the two recordings cover the same stretch of the
        // stream.
        osc.advanceNoise();
        white.push_back ((float) OscillatorInspector::whiteSample (osc));
        pink.push_back ((float) OscillatorInspector::pinkSample (osc));
    }
    // Sums the bins from lo up to, but not including, hi.
    const auto band = [] (const std::vector<double>& p, std::size_t lo, std::size_t hi)
    {
        double s = 0.0;
        for (std::size_t k = lo; k < hi; ++k)
            s += p[k];
        return s;
    };
    const auto pw = powerSpectrum (white, true);
    const auto pp = powerSpectrum (pink, true);
    // Ratio of a low band (100..400 Hz) to a high band (6..12 kHz).
    const double whiteTilt = band (pw, 34, 137) / band (pw, 2048, 4096);
    // With 16384 samples at 48 kHz a bin is about 2.93 Hz wide, so bins 34 to 137 cover roughly
    // 100 to 400 Hz and bins 2048 to 4096 cover 6 to 12 kHz.
    const double pinkTilt = band (pp, 34, 137) / band (pp, 2048, 4096);
    // Dividing by the tilt of the white noise cancels the different widths of the two bands. Ideal
    // 1/f noise would have ln 4 / ln 2 = 2 times the power in the low band, against 103 / 2048 =
    // 0.05 for white noise. That is a factor of about 40, or 16 dB, so 10 dB leaves a margin for
    // an approximate filter and for chance.
    EXPECT_GT (10.0 * std::log10 (pinkTilt / whiteTilt), 10.0);
}

TEST (Oscillator, NotesStartFromSeededPhases)
{
    auto a = preparedOscillator();
    auto b = preparedOscillator();
    a.beginNote (0xABCDEF);
    b.beginNote (0xABCDEF);
    for (std::size_t r = 0; r < 3; ++r)
    {
        EXPECT_EQ (OscillatorInspector::phase (a, r), OscillatorInspector::phase (b, r));
        // Each row mixes its own multiple of the constant into the note seed. Counting from r + 1
        // matters, because a multiplier of 0 would leave row 0 with the bare seed.
        const double u = Oscillator::phaseFromSeed (0xABCDEFull ^ ((r + 1) * 0x9E3779B97F4A7C15ull));
        EXPECT_EQ (OscillatorInspector::phase (a, r), u);
        // The triangle is kept as a running state, so it has to start at the value that belongs to
        // the starting phase. Otherwise the integrated wave would begin away from its proper
        // course.
        EXPECT_EQ (a.rowState (r).triangleState, Oscillator::triangleForPhase (u));
    }
    EXPECT_NE (OscillatorInspector::phase (a, 0), OscillatorInspector::phase (a, 1));
    // This seed differs from the first in its lowest bit alone, and even that must move the
    // starting phase.
    b.beginNote (0xABCDEE);
    EXPECT_NE (OscillatorInspector::phase (a, 0), OscillatorInspector::phase (b, 0));
    EXPECT_TRUE (a.isNoteActive());
    a.endNote();
    EXPECT_FALSE (a.isNoteActive());
}

TEST (Oscillator, BlepCorrectedEdgesMeetAtTheirMidpoint)
{
    // The second argument is the step per sample. At the edge itself the correction is -1, half of
    // a jump of height 2. At 0.995 with a step of 0.01 the phase is half a step before the edge: t
    // = -0.5, and t² + 2t + 1 = 0.25. Far from the edge it is 0, and a step of 0 gives 0 instead
    // of a division by zero.
    EXPECT_DOUBLE_EQ (Oscillator::polyBlep (0.0, 0.01), -1.0);
    EXPECT_NEAR (Oscillator::polyBlep (0.995, 0.01), 0.25, 1e-12);
    EXPECT_DOUBLE_EQ (Oscillator::polyBlep (0.5, 0.01), 0.0);
    EXPECT_DOUBLE_EQ (Oscillator::polyBlep (0.001, 0.0), 0.0);
    EXPECT_DOUBLE_EQ (Oscillator::triangleForPhase (0.25), 0.0);
    EXPECT_DOUBLE_EQ (Oscillator::triangleForPhase (0.75), 0.0);

    // Saw and square rendered at dt = 0.01 from phase 0.
    struct Case { int waveform; std::size_t frame; double expected; };
    // The expected values follow from a falling saw, 1 - 2p, and a square that is 1 in the first
    // half cycle and -1 in the second. For the saw, frame 1 gives 1 - 0.02 = 0.98 and frame 25
    // gives 0.5. At frame 0 the raw value 1 meets the correction of -1, so the jump passes through
    // 0. The square does the same at frames 0 and 50.
    const Case cases[] {
        { Oscillator::saw, 0, 0.0 }, { Oscillator::saw, 1, 0.98 }, { Oscillator::saw, 50, 0.0 }, { Oscillator::saw, 25, 0.5 },
        { Oscillator::square, 0, 0.0 }, { Oscillator::square, 50, 0.0 }, { Oscillator::square, 25, 1.0 }, { Oscillator::square, 75, -1.0 },
    };
    for (const auto& c : cases)
    {
        auto osc = preparedOscillator();
        setRows (osc, c.waveform);
        // 480 / 48000 gives the step of 0.01, so a cycle takes 100 frames. As the note starts at
        // phase 0 and not at a seeded phase, frame n lies at phase n / 100, which the frame
        // numbers in the table depend on.
        osc.setFrequencyHz (480.0);
        osc.beginAuthorityParityNote();
        const auto s = renderStems (osc, 100);
        EXPECT_NEAR (s.row[0][c.frame], c.expected, 1e-6) << c.waveform << " frame " << c.frame;
    }
}

TEST (Oscillator, TriangleIsTheIntegratedSquare)
{
    auto osc = preparedOscillator();
    setRows (osc, Oscillator::triangle);
    osc.setFrequencyHz (100.0);
    osc.beginAuthorityParityNote();
    // At 100 Hz a cycle takes 480 samples, so this covers two whole cycles and reaches both peaks
    // whatever the first one looks like.
    const auto s = renderStems (osc, 960);
    float lo = 1.0f, hi = -1.0f;
    for (float v : s.row[0])
    {
        lo = std::min (lo, v);
        hi = std::max (hi, v);
    }
    EXPECT_NEAR (hi, 1.0f, 0.01f);
    EXPECT_NEAR (lo, -1.0f, 0.01f);
    // Rises by 4 dt per sample in the first half of the cycle.
    EXPECT_NEAR (s.row[0][10] - s.row[0][9], 4.0f * 100.0f / 48000.0f, 1e-5f);
}

TEST (Oscillator, SineFadesItsAddedHarmonicsBeforeTheyFoldOver)
{
    struct Case { double dt; std::size_t samples; int harmonic; bool present; };
    // A harmonic lies at harmonic × dt cycles per sample and folds over above 0.5. The fifth is
    // expected at 5 × 0.08 = 0.40 but gone at 5 × 0.09 = 0.45, and the third likewise at 0.40 and
    // 0.45. The second at 0.15 lies at 0.30 and stays. The sample counts give whole numbers of
    // cycles, for example 0.08 × 12500 = 1000, which keeps the strong fundamental from leaking
    // into the weak partials.
    const Case cases[] {
        { 0.08, 12500, 5, true }, { 0.09, 10000, 5, false },
        { 0.4 / 3.0, 7500, 3, true }, { 0.15, 10000, 3, false },
        { 0.15, 10000, 2, true }, { 0.01, 10000, 2, true },
    };
    // Indexed by harmonic number and relative to the fundamental: the second is at -54 dB, the
    // third at -48 dB and the fifth at -60 dB. The zeros just fill places that no case looks up.
    const double expected[] { 0.0, 0.0, 0.001995262315, 0.003981071706, 0.0, 0.001 };
    for (const auto& c : cases)
    {
        auto osc = preparedOscillator();
        setRows (osc, Oscillator::sine);
        osc.setFrequencyHz (c.dt * 48000.0);
        osc.beginAuthorityParityNote();
        const auto s = renderStems (osc, c.samples);
        const double fundamental = partialAmplitude (s.row[0], c.dt);
        // Dividing by the measured fundamental makes the result a ratio, which is what the table
        // of expected values holds.
        const double partial = partialAmplitude (s.row[0], std::fmod (c.harmonic * c.dt, 1.0)) / fundamental;
        if (c.present)
        {
            EXPECT_NEAR (partial, expected[c.harmonic], 0.25 * expected[c.harmonic]) << "dt " << c.dt << " harmonic " << c.harmonic;
        }
        else
        {
            EXPECT_LT (partial, 0.05 * expected[c.harmonic]) << "dt " << c.dt << " harmonic " << c.harmonic;
        }
        // The fundamental has to keep its level whether or not the harmonics are present, so
        // fading them must not change the loudness of the sine.
        EXPECT_NEAR (fundamental, 0.9036, 0.01);
    }
}

TEST (Oscillator, SwitchToWavetableDuringANoteFadesOverFiveMilliseconds)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto osc = preparedOscillator (rate);
        auto reference = preparedOscillator (rate);
        WavetableOscillator wt, wtReference;
        wt.prepare (WavetableBank::shared(), rate);
        wtReference.prepare (WavetableBank::shared(), rate);
        wt.setTable (2);
        wtReference.setTable (2);
        // Both copies start the same sine from the same seed. The reference never switches, so it
        // supplies the old side of the crossfade for as long as the fade lasts.
        for (auto* o : { &osc, &reference })
        {
            setRows (*o, Oscillator::sine);
            o->setFrequencyHz (330.0);
            o->beginNote (42);
        }
        // Attaches the wavetable without turning it on. The ten frames that follow put the note
        // under way, so the switch below has to fade and cannot be immediate.
        osc.setRowWavetable (0, &wt, false);
        renderStems (osc, 10);
        renderStems (reference, 10);

        osc.setRowWavetable (0, &wt, true);
        // The wavetable is expected to take over at the phase the row has reached, so the separate
        // wavetable starts from there. The phase must be read before the reference renders its
        // next frame.
        wtReference.reset (OscillatorInspector::phase (reference, 0));
        // The fade takes 240 samples at 48 kHz and 480 at 96 kHz. At 44.1 kHz it is 220.5, which
        // is cut to 220 here, and the five extra samples carry the loop past the end at every
        // rate.
        const int fade = (int) std::max (1.0, 0.005 * rate);
        for (int k = 1; k <= fade + 5; ++k)
        {
            const auto a = renderStems (reference, 1).row[0][0];
            wtReference.setFrequencyHz (330.0);
            // Level 1.25 times the oscillator's own scale of 0.8 is 1, which puts the separate
            // wavetable on the same footing as the rendered row.
            const float w = wtReference.processSample() * 1.25f * 0.8f;
            // The first sample after the switch already holds one step of the new sound, 1/240 at
            // 48 kHz. At 44.1 kHz sample 220 is still at 220 / 220.5 = 0.998, and sample 221 is
            // where the limit of 1 takes hold.
            const double mix = std::min (1.0, k * (1.0 / std::max (1.0, 0.005 * rate)));
            const float got = renderStems (osc, 1).row[0][0];
            ASSERT_NEAR (got, a + mix * (w - a), 2e-4) << rate << " sample " << k;
        }
        EXPECT_EQ (OscillatorInspector::wavetableMix (osc, 0), 1.0);
    }
}

TEST (Oscillator, SwitchWhileSilentIsImmediate)
{
    auto osc = preparedOscillator();
    WavetableOscillator wt;
    wt.prepare (WavetableBank::shared(), 48000.0);
    // No note is playing, so there is nothing to click and the mix jumps straight to its end value
    // in both directions.
    osc.setRowWavetable (1, &wt, true);
    EXPECT_EQ (OscillatorInspector::wavetableMix (osc, 1), 1.0);
    // The result is a bit mask and not a count: row 1 on its own gives 1 << 1 = 2.
    EXPECT_EQ (osc.wavetableRows(), 2);
    osc.setRowWavetable (1, &wt, false);
    EXPECT_EQ (OscillatorInspector::wavetableMix (osc, 1), 0.0);
    EXPECT_EQ (osc.wavetableRows(), 0);
}

TEST (Oscillator, OneShotRowFadesInAndCarriesItsRightChannel)
{
    // The left channel is a constant 0.5 and the right one is expected at -0.5 further down, so a
    // row that handed its left channel over as the right would be caught by the sign.
    const auto sample = makeSample (makeAudio (96000, [] (std::size_t) { return 0.5f; }, true));
    auto osc = preparedOscillator();
    Player player;
    player.prepare (48000.0);
    player.setSample (&sample, false);
    setRows (osc, Oscillator::square);
    osc.setFrequencyHz (440.0);
    // Attached but switched off before the note, so that turning it on later happens during a
    // sounding note and takes the fading path.
    osc.setRowOneShot (2, &player, false);
    osc.beginNote (7);
    // Only row 0 is audible (rows 1 and 2 have level 0): give row 2 a level.
    osc.setRowParameters (2, { Oscillator::square, 0, 0.0, 0.0, 1.25 });
    renderStems (osc, 3);

    osc.setRowOneShot (2, &player, true);
    EXPECT_TRUE (player.isPlaying()) << "a row entering one-shot mode from silence restarts its player";
    float last = 0.0f;
    // 240 frames are 5 ms at 48 kHz, the length of the fade. They are rendered singly because
    // rightSample reports on the latest frame, and processStems has no output for a right channel.
    for (int k = 1; k <= 240; ++k)
    {
        osc.updateBaseIncrements();
        const double dt = OscillatorInspector::baseIncrementOf (osc, 2);
        float out[3];
        // This call takes its increments from the caller, which is why updateBaseIncrements runs
        // first. One value serves all three rows because none of them has a pitch offset.
        ASSERT_TRUE (osc.renderFrameWithIncrements ({ dt, dt, dt }, out));
        EXPECT_TRUE (osc.isOneShotFrame());
        last = osc.rightSample (2);
    }
    EXPECT_EQ (OscillatorInspector::oneShotMix (osc, 2), 1.0);
    EXPECT_FLOAT_EQ (last, -0.5f) << "right channel of the sample, unscaled at level 1.25";

    // Going back fades for another 240 frames, and the player is stopped once that is over. At one
    // sample frame per output frame, some 480 of the 96000 frames are used by then, so the player
    // cannot have stopped by reaching the end.
    osc.setRowOneShot (2, &player, false);
    for (int k = 0; k < 240; ++k)
        renderStems (osc, 1);
    EXPECT_EQ (osc.oneShotRows(), 0);
    EXPECT_FALSE (player.isPlaying()) << "a row that has faded out of one-shot mode stops its player";
}

TEST (Oscillator, SilentCopiesKeepTheirTiming)
{
    auto audible = preparedOscillator();
    auto silent = preparedOscillator();
    for (auto* o : { &audible, &silent })
    {
        setRows (*o, Oscillator::saw, 1.0, 1.0, 1.0);
        o->setFrequencyHz (261.6);
        o->reset (5, 1);
        o->beginNote (77);
    }
    silent.setCopySilent (true);
    const auto quiet = renderStems (silent, 1000);
    renderStems (audible, 1000);
    for (float v : quiet.row[1])
        ASSERT_EQ (v, 0.0f);
    // The phases must match exactly, since a silent copy that merely paused would come back out of
    // step with its neighbours.
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_EQ (OscillatorInspector::phase (silent, r), OscillatorInspector::phase (audible, r));

    silent.setCopySilent (false);
    const auto a = renderStems (audible, 64);
    const auto b = renderStems (silent, 64);
    EXPECT_EQ (a.row[2], b.row[2]) << "back in step the moment it is heard again";
}

TEST (Oscillator, NonFiniteOutputLatchesAFaultUntilReset)
{
    // Filled with NaN throughout, so whichever part of the table the pitch selects, the row yields
    // a non-finite sample.
    auto broken = std::make_shared<CustomWavetable>();
    broken->frames = 1;
    broken->data.assign (10 * 2049, std::numeric_limits<float>::quiet_NaN());

    auto osc = preparedOscillator();
    WavetableOscillator wt;
    wt.prepare (WavetableBank::shared(), 48000.0);
    wt.setCustomTable (broken.get(), false);
    setRows (osc, Oscillator::saw, 1.0, 1.0, 1.0);
    // Switching before the note starts makes the change immediate, so the very first frame reads
    // the broken table at full strength.
    osc.setRowWavetable (1, &wt, true);
    osc.setFrequencyHz (440.0);
    osc.beginNote (3);

    Oscillator* copies[] { &osc };
    // The 9.0 marks places that have not been written. Row 0 is a healthy saw and must have
    // replaced its mark, row 1 meets the NaN and must be written as 0, and the fault also sends
    // the phases back to 0.
    float out[3] { 9.0f, 9.0f, 9.0f };
    EXPECT_FALSE (Oscillator::processOneSampleBatch (copies, 1, out));
    EXPECT_FALSE (osc.healthy());
    EXPECT_NE (out[0], 9.0f) << "rows before the fault keep their values";
    EXPECT_EQ (out[1], 0.0f);
    EXPECT_EQ (OscillatorInspector::phase (osc, 0), 0.0);

    // Taking the bad table away removes the cause but not the fault. Both the batch and the stems
    // go on refusing until reset clears it.
    wt.setCustomTable (nullptr, false);
    EXPECT_FALSE (Oscillator::processOneSampleBatch (copies, 1, out)) << "stays latched";
    float stems[3][4];
    EXPECT_FALSE (osc.processStems (stems[0], stems[1], stems[2], 4));

    osc.reset (0, 0);
    EXPECT_TRUE (osc.healthy());
    // The note is started again after the reset, so the last frame is rendered by a playing copy
    // and not by an idle one.
    osc.beginNote (3);
    EXPECT_TRUE (Oscillator::processOneSampleBatch (copies, 1, out));
}

TEST (Oscillator, BatchRejectsBadCountsWithoutTouchingCopies)
{
    auto osc = preparedOscillator();
    // All entries point to one valid copy and the output has room for 65 of them, so the refusal
    // can come from the count or the null pointer alone.
    Oscillator* copies[65];
    for (auto*& c : copies)
        c = &osc;
    float out[3 * 65];
    EXPECT_FALSE (Oscillator::processOneSampleBatch (copies, 0, out));
    EXPECT_FALSE (Oscillator::processOneSampleBatch (copies, 65, out));
    EXPECT_FALSE (Oscillator::processOneSampleBatch (nullptr, 1, out));
    EXPECT_FALSE (Oscillator::processOneSampleBatch (copies, 1, nullptr));
    // A frame that had been started would have stepped the noise, so a count of 0 shows that the
    // arguments are checked before any copy is touched.
    EXPECT_EQ (OscillatorInspector::noiseAdvanceCount (osc), 0u);
}

TEST (Oscillator, BatchMatchesStemsForEveryDriftPath)
{
    struct Case { double depth; bool reduced; };
    // The three cases take the three drift paths: none, full and reduced.
    for (const auto c : { Case { 0.0, false }, Case { 0.7, false }, Case { 0.7, true } })
    {
        Oscillator batch[4], stems[4];
        for (std::size_t k = 0; k < 4; ++k)
            for (auto* o : { &batch[k], &stems[k] })
            {
                o->prepare (48000.0, 256);
                o->reset (1000 + k, k);
                setRows (*o, (int) k + 1, 1.0, 0.5, 0.25);
                o->setFrequencyHz (110.0 * (double) (k + 1));
                o->setDriftDepth (c.depth);
                o->setReducedDriftProcessing (c.reduced);
                // Copy 2 never gets a note, so an idle copy sits between playing ones and must
                // neither disturb them nor fall out of step itself.
                if (k != 2)
                    o->beginNote (k * 31);
            }
        Oscillator* copies[4] { &batch[0], &batch[1], &batch[2], &batch[3] };
        std::vector<float> fromBatch, fromStems;
        for (int i = 0; i < 256; ++i)
        {
            float out[12];
            ASSERT_TRUE (Oscillator::processOneSampleBatch (copies, 4, out));
            // A batch frame holds 12 values, ordered by copy and then by row. Frame i, copy k, row
            // r is therefore found at i × 12 + k × 3 + r.
            fromBatch.insert (fromBatch.end(), out, out + 12);
        }
        std::vector<std::vector<float>> perCopy;
        for (auto& o : stems)
        {
            const auto s = renderStems (o, 256);
            // Stems come out row by row. They are woven into frames of three here, so that both
            // recordings can be indexed by frame and row.
            perCopy.push_back ({});
            for (int i = 0; i < 256; ++i)
                for (auto& row : s.row)
                    perCopy.back().push_back (row[(std::size_t) i]);
        }
        for (std::size_t k = 0; k < 4; ++k)
            for (std::size_t i = 0; i < 256; ++i)
                for (std::size_t r = 0; r < 3; ++r)
                    ASSERT_EQ (fromBatch[i * 12 + k * 3 + r], perCopy[k][i * 3 + r]) << "depth " << c.depth << " copy " << k;
        EXPECT_EQ (OscillatorInspector::lastDriftCents (batch[1], 0), OscillatorInspector::lastDriftCents (stems[1], 0));
    }
}

TEST (Oscillator, IdleCopiesStayParkedAtPhaseZero)
{
    auto osc = preparedOscillator();
    osc.setDriftDepth (0.5);
    osc.beginNote (1);
    renderStems (osc, 10);
    osc.endNote();
    const auto s = renderStems (osc, 10);
    for (float v : s.row[0])
        EXPECT_EQ (v, 0.0f);
    // Ending the note sends the phase back to 0, and the ten idle frames must not move it from
    // there. Noise and drift count all 20 frames, ten with the note and ten without.
    EXPECT_EQ (OscillatorInspector::phase (osc, 0), 0.0);
    EXPECT_EQ (OscillatorInspector::noiseAdvanceCount (osc), 20u) << "noise keeps running without a note";
    EXPECT_EQ (OscillatorInspector::driftMovementCount (osc), 20u) << "so does the drift";
}
TEST (Oscillator, VectorisedExponentialMatchesTheScalarReference)
{
    using namespace vornith::dsp::tembra_v2;
#if ! defined(__APPLE__)
    EXPECT_EQ (resolvedVectorExp2(), nullptr) << "no unverified symbol is ever picked up here";
#endif
    // The lane loop and the scalar function agree bit for bit, at any count
    // (whole vectors and a remainder), and stay within an ulp of exp2.
    double in[203], out[203];
    // The inputs run from -101 / 1616 to 101 / 1616, which is -1/16 to 1/16 of an octave, with an
    // exact 0 in the middle. A count of 203 is odd, so vectors of two, four or eight lanes all
    // leave a remainder for the tail code.
    for (int i = 0; i < 203; ++i)
        in[i] = (i - 101) / 1616.0;
    exp2Batch (out, in, 203);
    for (int i = 0; i < 203; ++i)
    {
        const double scalar = driftExp2 (in[i]);
        // Compares the bytes, because a copy may be computed in a vector lane in one run and by
        // the scalar function in another, and the two must not differ even in the last bit.
        EXPECT_EQ (std::memcmp (&out[i], &scalar, sizeof (double)), 0) << in[i];
        EXPECT_LE (std::fabs (out[i] - std::exp2 (in[i])), std::ldexp (1.0, -52)) << in[i];
    }
}

TEST (Oscillator, DriftExponentialAcrossItsReduction)
{
    using vornith::dsp::tembra_v2::driftExp2;
    struct Case { double x; double exact; };
    // Whole powers leave no fraction to approximate, so the results must be exact. 1023 and -1022
    // are the largest and smallest exponents of a normal double.
    const Case exactCases[] = { { 0.0, 1.0 }, { -0.0, 1.0 }, { 1.0, 2.0 }, { -1.0, 0.5 }, { 10.0, 1024.0 },
                                { -20.0, std::ldexp (1.0, -20) }, { 1023.0, std::ldexp (1.0, 1023) },
                                { -1022.0, std::ldexp (1.0, -1022) } };
    for (const auto& c : exactCases)
        EXPECT_EQ (driftExp2 (c.x), c.exact) << c.x;

    // Halfway points of the reduction and arbitrary values: within an ulp.
    const double near[] = { 0.5, -0.5, 0.49999999999999994, 1.5, -2.5, 0.0625, -0.0625, 3.7, -17.3, 100.01, -500.9 };
    for (double x : near)
    {
        const double expected = std::exp2 (x);
        // The limit is scaled by the expected value because the results reach from about 2^-501 to
        // 2^100, where no single absolute limit would fit.
        EXPECT_LE (std::fabs (driftExp2 (x) - expected), expected * 0x1.0p-52) << x;
    }
    EXPECT_TRUE (std::isnan (driftExp2 (std::nan (""))));
    EXPECT_EQ (driftExp2 (5000.0), std::ldexp (1.0, 1023)) << "held to the largest normal power";
}

TEST (Oscillator, SilentCopyKeepsWavetableAndPlayerMoving)
{
    const auto sample = makeSample (makeAudio (96000, [] (std::size_t i) { return sineAt (i); }));
    auto osc = preparedOscillator();
    WavetableOscillator wt;
    wt.prepare (WavetableBank::shared(), 48000.0);
    Player player;
    player.prepare (48000.0);
    player.setSample (&sample, false);
    setRows (osc, Oscillator::saw, 1.0, 1.0, 1.0);
    osc.setRowWavetable (0, &wt, true);
    osc.setRowOneShot (1, &player, true);
    osc.setFrequencyHz (440.0);
    osc.beginNote (5);
    osc.setCopySilent (true);
    // Taken after the note has started, so whatever phase that start leaves in the wavetable is
    // the baseline.
    const double wtPhase = WavetableOscillatorInspector::phase (wt);
    const auto out = renderStems (osc, 100);
    EXPECT_EQ (out.row[0][99], 0.0f);
    EXPECT_EQ (out.row[1][99], 0.0f);
    // The hundred silent frames move the wavetable by 100 × 440 / 48000 = 0.917 cycles. The
    // remainder allows for a start late enough in the cycle to wrap.
    EXPECT_NEAR (WavetableOscillatorInspector::phase (wt), std::fmod (wtPhase + 100 * 440.0 / 48000.0, 1.0), 1e-9);
    EXPECT_NEAR (player.getCursor().position, 100.0 * 440.0 / 440.0 * 1.0, 1e-9) << "root 69 at 440 Hz: one frame per sample";
}
TEST (Oscillator, BatchRowSetterReachesEveryCopy)
{
    Oscillator copies[4];
    // The values pass through the same limits as in the single setter: waveform 9 becomes 7 and
    // octave -3 becomes -2. The copies have not been prepared, and setting rows does not need it.
    Oscillator::setRowParametersBatch (copies, 3, 1, { 9, -3, 4.0, 10.0, 0.25 });
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (copies[k].rowState (1).waveform, 7);
        EXPECT_EQ (copies[k].rowState (1).octave, -2);
        EXPECT_EQ (copies[k].rowState (1).level, 0.25);
    }
    EXPECT_EQ (copies[3].rowState (1).waveform, 2) << "only the given count";
    // Neither call may change anything, the first because of its row index and the second because
    // of its null array. Waveform 5 serves as the mark, since a row index wrapped round to 0 would
    // leave it in row 0.
    Oscillator::setRowParametersBatch (copies, 4, 3, { 5, 0, 0.0, 0.0, 1.0 });
    Oscillator::setRowParametersBatch (nullptr, 4, 0, { 5, 0, 0.0, 0.0, 1.0 });
    for (const auto& c : copies)
        for (std::size_t r : { 0u, 2u })
            EXPECT_NE (c.rowState (r).waveform, 5) << "row 3 does not exist and wraps nowhere";
}

} // namespace

// Copies whose rows run ahead side by side must write, frame for frame, what
// the sample-by-sample batch writes, and end in the same phase and triangle
// states: every analog waveform, one to eight copies, steady pitch (where
// runs of steps between edges are taken in one go), full and reduced drift,
// a middle row at level 0 (it only keeps time and writes zeros), and copies
// that differ (full drift beside still and reduced copies, so every copy's
// increments must come from its own lane).
TEST (Oscillator, RowsRunAheadTogetherMatchFrameByFrame)
{
    using vornith::dsp::tembra_v2::Oscillator;
    // The copies lie 173 Hz apart, starting from lowestHz, and their rows are spread over four
    // octaves. From 61 Hz the first copy's rows run at about 15, 61 and 245 Hz, so edges fall at
    // very different distances within one stretch.
    struct Case { std::int32_t waveform; std::size_t copies; double drift; bool reduced; double middleLevel = 0.7; bool mixed = false;
                  double lowestHz = 61.0; };
    const Case cases[] = {
        { Oscillator::triangle, 1, 0.0, false }, { Oscillator::saw, 3, 0.0, false }, { Oscillator::square, 8, 0.0, false },
        { Oscillator::wide, 5, 0.0, false },     { Oscillator::narrow, 8, 0.0, false }, { Oscillator::sine, 2, 0.0, false },
        { Oscillator::triangle, 8, 0.6, false }, { Oscillator::saw, 4, 0.6, true },   { Oscillator::sine, 8, 0.6, true },
        { Oscillator::saw, 1, 0.0, false, 0.0 }, { Oscillator::wide, 6, 0.0, false, 0.0 }, { Oscillator::saw, 8, 0.6, false, 0.0 },
        { Oscillator::saw, 8, 0.6, false, 0.7, true },  { Oscillator::square, 7, 0.3, false, 0.0, true },
        { Oscillator::sine, 5, 0.6, false, 0.7, true },
        // The top of the pitch range: the upper rows step by more than half a
        // cycle (and by more than a whole one), where a phase no longer stays
        // inside one cycle.
        { Oscillator::saw, 8, 0.0, false, 0.7, false, 19200.0 }, { Oscillator::triangle, 3, 0.0, false, 0.7, false, 19200.0 },
        { Oscillator::sine, 5, 0.0, false, 0.7, false, 12000.0 }, { Oscillator::narrow, 4, 0.0, false, 0.7, false, 19200.0 },
    };
    for (const auto& c : cases)
    {
        // A steady pitch may run ahead further than a drifting one, in parts;
        // a drifting one forms its increments a part at a time, so its longer
        // stretches cross from one part to the next.
        const bool steady = c.drift == 0.0;
        // The stride is the distance between rows in the output and must be no shorter than the
        // longest stretch, or a row would run into the next. Row r of copy k starts at (3k + r) ×
        // stride, so row 2 of copy 1 starts at 5 × stride.
        const std::size_t stride = steady ? 3 * Oscillator::maximumAheadSteps : Oscillator::maximumAheadSteps;
        // The uneven lengths, repeated over 30 passes without a restart, make the joins between
        // stretches fall at ever new places in the cycle.
        std::vector<std::size_t> stretches { 64, 1, 17, 64, 63, 64, 40 };
        if (steady)
            stretches.insert (stretches.end(), { 3 * Oscillator::maximumAheadSteps, 131 });
        else
            stretches.insert (stretches.end(), { Oscillator::maximumAheadSteps, 200 });
        SCOPED_TRACE (testing::Message() << "waveform " << c.waveform << ", copies " << c.copies << ", drift " << c.drift
                                         << (c.reduced ? " reduced" : "") << ", middle level " << c.middleLevel
                                         << (c.mixed ? ", mixed copies" : "") << ", from " << c.lowestHz << " Hz");
        std::vector<Oscillator> together (c.copies), alone (c.copies);
        std::vector<Oscillator*> pointers;
        for (std::size_t k = 0; k < c.copies; ++k)
        {
            for (auto* copy : { &together[k], &alone[k] })
            {
                ASSERT_TRUE (copy->prepare (48000.0, 256));
                copy->reset (0xC0FFEE, k);
                const std::int32_t octaves[3] { -2, 0, 2 };
                for (std::size_t r = 0; r < 3; ++r)
                    copy->setRowParameters (r, { c.waveform, octaves[r], 0.0, 5.0 * (double) r, r == 1 ? c.middleLevel : 0.7 });
                copy->setFrequencyHz (c.lowestHz + 173.0 * (double) k);
                // Mixed: every third copy still, every third one reduced.
                copy->setDriftDepth (c.mixed && k % 3 == 1 ? 0.0 : c.drift);
                // In a mixed group, copies 0, 3 and 6 have full drift, 1, 4 and 7 stand still, and
                // 2 and 5 are reduced.
                copy->setReducedDriftProcessing (c.mixed ? k % 3 == 2 : c.reduced);
                copy->beginNote (40 + k);
                copy->holdBackNoise (true);
            }
            pointers.push_back (&together[k]);
        }

        std::vector<float> ahead (3 * c.copies * stride);
        bool identical = true;
        for (int pass = 0; pass < 30; ++pass)
            for (const std::size_t steps : stretches)
            {
                // Asked again before each stretch, since running ahead is valid just while every
                // copy in the group allows it.
                for (std::size_t k = 0; k < c.copies; ++k)
                    ASSERT_TRUE (together[k].analogFramesCanRunAhead());
                ASSERT_TRUE (Oscillator::renderAnalogFramesTogether (pointers.data(), c.copies, steps, ahead.data(), stride));
                for (std::size_t i = 0; i < steps; ++i)
                    for (std::size_t k = 0; k < c.copies; ++k)
                    {
                        // The comparison copies are run in batches of one, so nothing can pass
                        // between them from one lane to another.
                        Oscillator* one[1] { &alone[k] };
                        float frame[3];
                        ASSERT_TRUE (Oscillator::processOneSampleBatch (one, 1, frame));
                        for (std::size_t r = 0; r < 3; ++r)
                        {
                            const float a = ahead[(3 * k + r) * stride + i];
                            // A muted row's zeros may differ in sign only, which no sum can tell.
                            const bool muted = r == 1 && c.middleLevel == 0.0;
                            identical = identical && (muted ? a == 0.0f && frame[r] == 0.0f
                                                            : std::memcmp (&frame[r], &a, sizeof (float)) == 0);
                        }
                    }
            }
        EXPECT_TRUE (identical);
        for (std::size_t k = 0; k < c.copies; ++k)
            for (std::size_t r = 0; r < 3; ++r)
            {
                // Equal audio is not enough on its own: a muted row writes zeros whatever its
                // phase, so its timing shows up here alone.
                EXPECT_EQ (OscillatorInspector::phase (together[k], r), OscillatorInspector::phase (alone[k], r)) << "copy " << k << " row " << r;
                EXPECT_EQ (together[k].rowState (r).triangleState, alone[k].rowState (r).triangleState) << "copy " << k << " row " << r;
            }
    }
}

// A silent copy owes its phase-only frames instead of running them; whatever
// comes next (a look at its rows, a pitch change, its gain coming back, a new
// note) must find exactly the rows of a copy that ran every frame.
TEST (Oscillator, SilentCopyOwesItsTimingAndLandsOnTheSteppedState)
{
    enum class Then { look, bend, hear, newNote };
    struct Case { std::size_t owed; Then then; };
    // At 48 kHz with blocks of 256 a copy may owe 8192 frames. The cases of 1000, 5000 and 7000
    // stay below that. With 30000 frames, 21808 have to be run along the way and 8192 remain owed.
    const Case cases[] {
        { 1000, Then::look }, { 30000, Then::look }, { 5000, Then::bend },
        { 30000, Then::bend }, { 30000, Then::hear }, { 7000, Then::newNote },
    };
    const auto sameRows = [] (const Oscillator& a, const Oscillator& b)
    {
        // Calling rowState makes the owing copy catch up first, so the comparison is itself the
        // look that settles the debt. Comparing bytes also tells 0 from -0.
        for (std::size_t r = 0; r < 3; ++r)
            if (std::memcmp (&a.rowState (r).phase, &b.rowState (r).phase, sizeof (double)) != 0
                || std::memcmp (&a.rowState (r).triangleState, &b.rowState (r).triangleState, sizeof (double)) != 0)
                return false;
        return true;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.owed);
        auto owing = std::make_unique<Oscillator>();
        auto stepped = std::make_unique<Oscillator>();
        ASSERT_NO_FATAL_FAILURE (prepareAlike (*owing, *stepped, 256, 0xABC, 2));
        for (auto* copy : { owing.get(), stepped.get() })
        {
            for (std::size_t r = 0; r < 3; ++r)
                copy->setRowParameters (r, { (std::int32_t) (r == 0 ? Oscillator::saw : Oscillator::sine), (std::int32_t) r - 1,
                                             0.0, 4.0 * (double) r, 0.5 });
            copy->setFrequencyHz (330.0);
            copy->beginNote (9);
            copy->setCopySilent (true);
        }
        Oscillator* owingCopies[1] { owing.get() };
        Oscillator* steppedCopies[1] { stepped.get() };
        // The second copy is silent as well but takes its frames singly, which makes it the
        // measure for the first. For 30000 frames the first gets 117 blocks of 256 and a last one
        // of 48.
        const auto run = [&] (std::size_t frames)
        {
            // Owed a block at a time, as the voice owes them.
            for (std::size_t done = 0; done < frames; done += 256)
                Oscillator::advanceSilentFramesTogether (owingCopies, 1, std::min<std::size_t> (256, frames - done));
            float frame[3];
            for (std::size_t i = 0; i < frames; ++i)
                ASSERT_TRUE (Oscillator::processOneSampleBatch (steppedCopies, 1, frame));
        };
        run (c.owed);
        if (c.owed <= owing->owedFramesLimit())
            EXPECT_EQ (owing->owedSilentFrames(), c.owed) << "nothing ran yet";
        else
            EXPECT_EQ (owing->owedSilentFrames(), owing->owedFramesLimit()) << "only what went past the limit ran";

        switch (c.then)
        {
            case Then::look:
                EXPECT_TRUE (sameRows (*owing, *stepped));
                break;
            case Then::bend:
                // The owed frames belong to 330 Hz. If they were still waiting when the pitch
                // changed, 5000 or more frames would later be run at 415 Hz and the phase would
                // land elsewhere.
                owing->setFrequencyHz (415.0);
                stepped->setFrequencyHz (415.0);
                EXPECT_EQ (owing->owedSilentFrames(), 0u) << "owed at the old pitch, run before the new one";
                run (700);
                EXPECT_TRUE (sameRows (*owing, *stepped));
                break;
            case Then::hear:
            {
                // Nothing settles the debt explicitly here, so the first audible frame has to do
                // it before it renders.
                owing->setCopySilent (false);
                stepped->setCopySilent (false);
                bool identical = true;
                double heard = 0.0;
                for (int i = 0; i < 500; ++i)
                {
                    float a[3];
                    float b[3];
                    ASSERT_TRUE (Oscillator::processOneSampleBatch (owingCopies, 1, a));
                    ASSERT_TRUE (Oscillator::processOneSampleBatch (steppedCopies, 1, b));
                    identical = identical && std::memcmp (a, b, sizeof a) == 0;
                    heard += std::abs (a[0]) + std::abs (a[1]) + std::abs (a[2]);
                }
                EXPECT_TRUE (identical);
                // Guards the comparison above, which two silent copies would pass just as well.
                EXPECT_GT (heard, 1.0);
                break;
            }
            case Then::newNote:
                // The note start sets new phases from its seed, so running the old frames first
                // would change nothing and they can be dropped.
                owing->beginNote (21);
                stepped->beginNote (21);
                EXPECT_EQ (owing->owedSilentFrames(), 0u) << "a new note voids what the old one owed";
                EXPECT_TRUE (sameRows (*owing, *stepped));
                break;
        }
    }
}

// Noise steps owed by a copy whose rows play no noise land on the stream of a
// copy that stepped every sample, whenever the noise is next read or advanced;
// a reset voids them.
TEST (Oscillator, OwedNoiseLandsOnTheSteppedStream)
{
    enum class Then { look, playPink, reset };
    struct Case { std::size_t owed; Then then; };
    // The limit is 8192 steps here too, so 900 and 4000 are owed in full, while 30000 forces a
    // part of them to be run on the way.
    const Case cases[] { { 900, Then::look }, { 30000, Then::look }, { 30000, Then::playPink }, { 4000, Then::reset } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.owed);
        auto owing = std::make_unique<Oscillator>();
        auto stepped = std::make_unique<Oscillator>();
        ASSERT_NO_FATAL_FAILURE (prepareAlike (*owing, *stepped, 256, 0xD1CE, 5));
        Oscillator* owingCopies[1] { owing.get() };
        for (std::size_t done = 0; done < c.owed; done += 256)
            Oscillator::advanceNoiseStepsTogether (owingCopies, 1, std::min<std::size_t> (256, c.owed - done));
        for (std::size_t i = 0; i < c.owed; ++i)
            stepped->advanceNoise();
        EXPECT_EQ (owing->owedNoiseSteps(), std::min (c.owed, owing->owedFramesLimit()));

        switch (c.then)
        {
            case Then::look:
                // Reading the noise has to bring it up to date first. The pink sample is compared
                // as well, because it depends on earlier steps and would show a stream that had
                // merely been moved to the right place.
                EXPECT_EQ (OscillatorInspector::noiseState (*owing), OscillatorInspector::noiseState (*stepped));
                EXPECT_EQ (OscillatorInspector::pinkSample (*owing), OscillatorInspector::pinkSample (*stepped));
                EXPECT_EQ (OscillatorInspector::noiseAdvanceCount (*owing), (std::uint64_t) c.owed);
                break;
            case Then::playPink:
            {
                bool identical = true;
                for (auto* copy : { owing.get(), stepped.get() })
                {
                    // The row becomes pink while steps are still owed. They must be run before the
                    // first audible frame, or the row would play an older part of the stream.
                    copy->setRowParameters (0, { Oscillator::pinkNoise, 0, 0.0, 0.0, 1.0 });
                    copy->beginNote (3);
                }
                for (int i = 0; i < 300; ++i)
                {
                    float a[3];
                    float b[3];
                    Oscillator* one[1] { owing.get() };
                    Oscillator* other[1] { stepped.get() };
                    ASSERT_TRUE (Oscillator::processOneSampleBatch (one, 1, a));
                    ASSERT_TRUE (Oscillator::processOneSampleBatch (other, 1, b));
                    identical = identical && std::memcmp (a, b, sizeof a) == 0;
                }
                EXPECT_TRUE (identical);
                EXPECT_EQ (owing->owedNoiseSteps(), 0u);
                break;
            }
            case Then::reset:
                // The same seed and index are given again, so the count of 0 shows that the owed
                // steps were dropped and not run on the new stream.
                owing->reset (0xD1CE, 5);
                EXPECT_EQ (owing->owedNoiseSteps(), 0u) << "a fresh stream owes nothing";
                EXPECT_EQ (OscillatorInspector::noiseAdvanceCount (*owing), 0u);
                break;
        }
    }
}

// What a copy may owe is counted in blocks, fewer at higher rates, where a
// block leaves less time for the catch-up.
TEST (Oscillator, OwedLimitIsThirtyTwoBlocksAt48kHz)
{
    struct Case { double rate; std::size_t block; std::size_t limit; };
    // The limit is 32 × block × 48000 / rate. At 96 kHz that is 16 blocks, 4096 frames, and at 384
    // kHz 4 blocks, 1024 frames. For 44.1 kHz and 512 it comes to 17832.9, which gives 17833, so
    // the result is not cut off. A block of one frame at 384 kHz still allows 4.
    const Case cases[] { { 48000.0, 256, 8192 }, { 96000.0, 256, 4096 }, { 48000.0, 64, 2048 },
                         { 384000.0, 256, 1024 }, { 44100.0, 512, 17833 }, { 384000.0, 1, 4 } };
    for (const auto& c : cases)
    {
        auto osc = std::make_unique<Oscillator>();
        ASSERT_TRUE (osc->prepare (c.rate, c.block));
        EXPECT_EQ (osc->owedFramesLimit(), c.limit) << c.rate << " Hz, " << c.block;
    }
}

// A copy without a note lets its drift wander unheard over a whole stretch;
// the next note must start from exactly the drift (and rows) of a copy that
// was stepped frame by frame: full and reduced drift, no drift, and a copy
// whose note ended before the stretch.
TEST (Oscillator, StemsWithoutANoteLeaveTheDriftOfSteppedFrames)
{
    struct Case { double drift; bool reduced; bool noteEnded; };
    const Case cases[] {
        { 0.6, false, false }, { 1.0, false, true }, { 0.6, true, false }, { 0.0, false, true },
    };
    // The state carries over from one stretch to the next, 3357 frames in all. The longest fits
    // the block of 4096 that the copies were prepared with.
    const std::size_t stretches[] { 256, 1, 100, 3000 };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "drift " << c.drift << (c.reduced ? " reduced" : "") << (c.noteEnded ? ", note ended" : ""));
        auto stems = std::make_unique<Oscillator>();
        auto stepped = std::make_unique<Oscillator>();
        ASSERT_NO_FATAL_FAILURE (prepareAlike (*stems, *stepped, 4096, 0x5EED, 3));
        for (auto* copy : { stems.get(), stepped.get() })
        {
            for (std::size_t r = 0; r < 3; ++r)
                copy->setRowParameters (r, { Oscillator::saw, 0, 0.0, 3.0 * (double) r, 0.7 });
            copy->setFrequencyHz (220.0);
            copy->setDriftDepth (c.drift);
            copy->setReducedDriftProcessing (c.reduced);
            if (c.noteEnded)
            {
                // This case plays 64 frames before its note ends, so the silent stretch begins
                // from a drift that is already under way and not from a fresh one.
                copy->beginNote (7);
                std::vector<float> rows (3 * 64);
                ASSERT_TRUE (copy->processStems (rows.data(), rows.data() + 64, rows.data() + 128, 64));
                copy->endNote();
            }
        }

        // Filled with ones, so that a frame which the silent path failed to clear would show up as
        // a sum other than 0.
        std::vector<float> rows (3 * 3000, 1.0f);
        for (const std::size_t frames : stretches)
        {
            ASSERT_TRUE (stems->processStems (rows.data(), rows.data() + 3000, rows.data() + 6000, frames));
            for (std::size_t i = 0; i < frames; ++i)
                EXPECT_EQ (rows[i] + rows[3000 + i] + rows[6000 + i], 0.0f) << "a copy without a note is silent";
            Oscillator* one[1] { stepped.get() };
            float frame[3];
            for (std::size_t i = 0; i < frames; ++i)
                ASSERT_TRUE (Oscillator::processOneSampleBatch (one, 1, frame));
        }
        EXPECT_EQ (OscillatorInspector::driftMovementCount (*stems), OscillatorInspector::driftMovementCount (*stepped));
        for (std::size_t r = 0; r < 3; ++r)
            EXPECT_EQ (OscillatorInspector::lastDriftCents (*stems, r), OscillatorInspector::lastDriftCents (*stepped, r)) << "row " << r;

        // Heard from the next note on, the two must agree bit for bit.
        std::vector<float> heardStems (3 * 512), heardStepped (3 * 512);
        // Equal seeds give both copies equal starting phases, so any difference in what follows
        // must come from the drift they carried through the silence.
        stems->beginNote (9);
        stepped->beginNote (9);
        ASSERT_TRUE (stems->processStems (heardStems.data(), heardStems.data() + 512, heardStems.data() + 1024, 512));
        for (std::size_t i = 0; i < 512; ++i)
        {
            Oscillator* one[1] { stepped.get() };
            float frame[3];
            ASSERT_TRUE (Oscillator::processOneSampleBatch (one, 1, frame));
            // Stored row by row, as processStems writes them, so that the two buffers can be
            // compared as one block of bytes.
            for (std::size_t r = 0; r < 3; ++r)
                heardStepped[r * 512 + i] = frame[r];
        }
        EXPECT_EQ (0, std::memcmp (heardStems.data(), heardStepped.data(), heardStems.size() * sizeof (float)));
        if (c.drift != 0.0 && ! c.reduced)
        {
            // Without this check, two copies whose drift had never left 0 would agree as well. It
            // is asked of full drift alone.
            EXPECT_NE (OscillatorInspector::lastDriftCents (*stems, 0), 0.0) << "the drift really wandered";
        }
    }
}

// Silent copies run stretches clear of the waveform edges as plain sums of
// the phase and triangle; at every pitch, from a crawl where a stretch spans
// whole blocks to the highest the rows allow where edges come every few
// frames, the rows must land exactly where frame-by-frame stepping puts them.
TEST (Oscillator, SilentRowsLandOnTheSteppedStateAtEveryPitch)
{
    // 375 Hz steps by exactly 2^-7, so the sums can come to rest right at an
    // edge's reach.
    const double pitches[] { 0.37, 27.5, 375.0, 440.0, 3100.0, 9000.0 };
    // At 0.37 Hz the lowest row needs about 259000 frames for a cycle, so a block of 256 covers a
    // thousandth of it. At 9000 Hz the top row moves about 0.38 cycles per frame and meets an edge
    // nearly every frame.
    for (const double hz : pitches)
    {
        SCOPED_TRACE (hz);
        auto owing = std::make_unique<Oscillator>();
        auto stepped = std::make_unique<Oscillator>();
        ASSERT_NO_FATAL_FAILURE (prepareAlike (*owing, *stepped, 256, 0x51E7, 1));
        for (auto* copy : { owing.get(), stepped.get() })
        {
            // Row 0 is an octave down and has no fine offset, so at 375 Hz it steps by exactly
            // 2^-8. The other rows are detuned by 7 and 14 cents, which keeps the three from
            // meeting their edges together.
            for (std::size_t r = 0; r < 3; ++r)
                copy->setRowParameters (r, { Oscillator::triangle, (std::int32_t) r - 1, 0.0, 7.0 * (double) r, 0.5 });
            copy->setFrequencyHz (hz);
            copy->beginNote (12);
            copy->setCopySilent (true);
        }
        Oscillator* owingCopies[1] { owing.get() };
        Oscillator* steppedCopies[1] { stepped.get() };
        float frame[3];
        bool same = true;
        for (int block = 0; block < 60; ++block)
        {
            Oscillator::advanceSilentFramesTogether (owingCopies, 1, 256);
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (Oscillator::processOneSampleBatch (steppedCopies, 1, frame));
            // Looking at every seventh block lets 7 × 256 = 1792 frames build up first. That is
            // well under the 8192 a copy may owe here, so it is the look that sets them running
            // and not the limit.
            if (block % 7 == 6)
                for (std::size_t r = 0; r < 3; ++r) // a look settles what is owed
                    same = same && std::memcmp (&owing->rowState (r).phase, &stepped->rowState (r).phase, sizeof (double)) == 0
                                && std::memcmp (&owing->rowState (r).triangleState, &stepped->rowState (r).triangleState, sizeof (double)) == 0;
        }
        EXPECT_TRUE (same);
    }
}
