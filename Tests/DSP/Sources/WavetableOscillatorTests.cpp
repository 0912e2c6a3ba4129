/*
 * Drives the wavetable oscillator through its setters and checks both the samples it returns and,
 * through the inspector, the private state behind them. Frequency picks a mip level and a blend
 * with the next one, position picks a pair of morphs or custom frames, and a table change fades
 * from the old table to the new. Expected samples come from the bank, from reference oscillators
 * run in step, or from custom tables with constant frames. Those tables are passed as raw
 * pointers, so each test keeps its owning pointer alive while the oscillator plays.
 */
#include "DSP/Wavetable/WavetableOscillator.h"
#include "WavetableOscillatorInspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using vornith::dsp::CustomWavetable;
using vornith::dsp::WavetableBank;
using vornith::dsp::WavetableOscillator;
using vornith::dsp::WavetableOscillatorInspector;

WavetableOscillator preparedWavetableOscillator (double rate = 48000.0)
{
    WavetableOscillator osc;
    osc.prepare (WavetableBank::shared(), rate);
    return osc;
}

/** A custom table whose frame f holds the constant value f at every level,
    so reads show which frames were mixed. */
std::shared_ptr<CustomWavetable> constantFrames (std::size_t frames)
{
    // The data is laid out frame by frame, each with 10 levels of 2049 values, so level L of frame
    // f starts at (f * 10 + L) * 2049.
    auto t = std::make_shared<CustomWavetable>();
    t->frames = frames;
    t->data.resize (frames * 10 * 2049);
    for (std::size_t f = 0; f < frames; ++f)
        std::fill_n (t->data.begin() + (std::ptrdiff_t) (f * 10 * 2049), 10 * 2049, (float) f);
    return t;
}

TEST (WavetableOscillator, LevelChoiceFollowsTheFrequency)
{
    auto osc = preparedWavetableOscillator();
    osc.setFrequencyHz (440.0);
    EXPECT_EQ (WavetableOscillatorInspector::mipLevel (osc), 4u);
    // The top usable frequency is 0.45 * 48000 = 21600 Hz, which leaves room for 49.09 harmonics
    // of 440 Hz. Level 4 holds 32 of them, and 49.09 / 32 - 1 gives the blend of 0.534.
    EXPECT_NEAR (WavetableOscillatorInspector::mipBlend (osc), 21600.0 / 440.0 / 32.0 - 1.0, 1e-6);
    EXPECT_NEAR (WavetableOscillatorInspector::mipBlend (osc), 0.534, 0.001);

    // A blend of 1 plays the chosen level alone and 0 plays the next one alone. At 10800 Hz, level
    // 8 with blend 0 therefore sounds like level 9 with blend 1 just above it, and the switch
    // makes no jump.
    osc.setFrequencyHz (10800.0);
    EXPECT_EQ (WavetableOscillatorInspector::mipLevel (osc), 8u);
    EXPECT_EQ (WavetableOscillatorInspector::mipBlend (osc), 0.0f);
    osc.setFrequencyHz (10801.0);
    EXPECT_EQ (WavetableOscillatorInspector::mipLevel (osc), 9u);
    EXPECT_EQ (WavetableOscillatorInspector::mipBlend (osc), 1.0f);
}

TEST (WavetableOscillator, TopLevelNeverBlendsPastTheLastLevel)
{
    // Between 1 and 2 harmonics of room the top level must play alone: a
    // blend there would read a level that does not exist.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto osc = preparedWavetableOscillator (rate);
        for (double hz = 100.0; hz <= 0.45 * rate; hz *= 1.003)
        {
            osc.setFrequencyHz (hz);
            ASSERT_LE (WavetableOscillatorInspector::mipLevel (osc), 9u);
            if (WavetableOscillatorInspector::mipLevel (osc) == 9)
            {
                ASSERT_EQ (WavetableOscillatorInspector::mipBlend (osc), 1.0f) << hz;
            }
        }
    }

    // One level past the top of frame 0 is level 0 of frame 1 in memory (and
    // past the end of the array for the last frame). Frame 1 holds a marker
    // there that a top-level read of frame 0 must never pick up.
    auto table = constantFrames (2);
    // Overwrites level 0 of frame 1, which starts right after the ten levels of frame 0. Position
    // 0 reads frame 0 alone, whose values are all 0, so a result other than 0 would show a read
    // past level 9.
    std::fill_n (table->data.begin() + 10 * 2049, 2049, 7.0f);
    auto osc = preparedWavetableOscillator();
    osc.setCustomTable (table.get(), false);
    osc.setPosition (0.0f);
    for (double hz : { 10801.0, 15000.0, 21599.0 })
    {
        osc.setFrequencyHz (hz);
        ASSERT_EQ (WavetableOscillatorInspector::mipLevel (osc), 9u);
        EXPECT_FLOAT_EQ (osc.processSample(), 0.0f) << hz;
    }
}

TEST (WavetableOscillator, FrequencySetterClamps)
{
    auto osc = preparedWavetableOscillator();
    osc.setFrequencyHz (30000.0);
    EXPECT_EQ (WavetableOscillatorInspector::frequencyHz (osc), 21600.0);
    osc.setFrequencyHz (-5.0);
    EXPECT_EQ (WavetableOscillatorInspector::frequencyHz (osc), 0.0);
    // A frequency of 0 must give silence and also hold the phase, so the value is kept here and
    // compared after ten samples.
    const double phase = WavetableOscillatorInspector::phase (osc);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (osc.processSample(), 0.0f);
    EXPECT_EQ (WavetableOscillatorInspector::phase (osc), phase);
    osc.setFrequencyHz (std::nan (""));
    EXPECT_EQ (WavetableOscillatorInspector::frequencyHz (osc), 0.0);
}

TEST (WavetableOscillator, PositionSelectsMorphPair)
{
    auto osc = preparedWavetableOscillator();
    // Five morphs span the position range, so 0.8 * 4 = 3.2 reads morphs 3 and 4 with a fraction
    // of 0.2.
    osc.setPosition (0.8f);
    EXPECT_EQ (WavetableOscillatorInspector::morphLow (osc), 3u);
    EXPECT_EQ (WavetableOscillatorInspector::morphHigh (osc), 4u);
    EXPECT_NEAR (WavetableOscillatorInspector::morphFraction (osc), 0.2f, 1e-6f);
    // At the end of the range both indices are 4, which keeps the upper read off a morph 5 that
    // does not exist.
    osc.setPosition (1.0f);
    EXPECT_EQ (WavetableOscillatorInspector::morphLow (osc), 4u);
    EXPECT_EQ (WavetableOscillatorInspector::morphHigh (osc), 4u);
    EXPECT_EQ (WavetableOscillatorInspector::morphFraction (osc), 0.0f);
    osc.setPosition (std::nanf (""));
    EXPECT_EQ (osc.getPosition(), 0.0f);
    EXPECT_EQ (WavetableOscillatorInspector::morphLow (osc), 0u);
    osc.setPosition (7.0f);
    EXPECT_EQ (osc.getPosition(), 1.0f);
}

TEST (WavetableOscillator, PlaysTheBankAtTheRequestedPitch)
{
    auto osc = preparedWavetableOscillator();
    osc.setFrequencyHz (1000.0);
    osc.reset (0.0);
    const auto& bank = WavetableBank::shared();
    for (int i = 0; i < 100; ++i)
    {
        // Sample i is read at the phase before it advances, so the first sample after the reset
        // belongs to phase 0. The phase is worked out from i each time, which keeps rounding
        // errors from adding up in the reference.
        const double phase = std::fmod (i * 1000.0 / 48000.0, 1.0);
        const float a = bank.sample (0, 0, WavetableOscillatorInspector::mipLevel (osc), phase);
        const float b = bank.sample (0, 0, WavetableOscillatorInspector::mipLevel (osc) + 1, phase);
        ASSERT_NEAR (osc.processSample(), b + (a - b) * WavetableOscillatorInspector::mipBlend (osc), 1e-4) << i;
    }
}

TEST (WavetableOscillator, TableChangeCrossfadesOverFiveMilliseconds)
{
    auto osc = preparedWavetableOscillator();
    auto from = preparedWavetableOscillator();
    auto to = preparedWavetableOscillator();
    for (auto* o : { &osc, &from, &to })
    {
        o->setFrequencyHz (300.0);
        o->reset (0.1);
    }
    // The reset has to follow the table change: the reference must play table 5 at full weight
    // from its first sample, at the same phase as the other two.
    to.setTable (5);
    to.reset (0.1);
    osc.setTable (12);
    EXPECT_EQ (WavetableOscillatorInspector::table (osc), 0) << "unknown tables read table 0";
    osc.setTable (5);
    EXPECT_EQ (WavetableOscillatorInspector::fadeLength (osc), 240u);
    // Five milliseconds at 48000 Hz are 240 samples. The first sample after the change already
    // holds 1/240 of the new table, and sample 240 holds nothing of the old one.
    for (int k = 1; k <= 240; ++k)
    {
        const double w = k / 240.0;
        const float expected = from.processSample() * (float) (1.0 - w) + to.processSample() * (float) w;
        ASSERT_NEAR (osc.processSample(), expected, 2e-4) << k;
    }
    EXPECT_FLOAT_EQ (osc.processSample(), to.processSample());
}

TEST (WavetableOscillator, CustomFramesFollowThePosition)
{
    auto five = constantFrames (5);
    auto osc = preparedWavetableOscillator();
    osc.setCustomTable (five.get(), false);
    osc.setFrequencyHz (100.0);
    // Each frame's value equals its index, so the output is the frame position itself: 0.5 * 4 = 2
    // here and 0.625 * 4 = 2.5 below.
    osc.setPosition (0.5f);
    EXPECT_FLOAT_EQ (osc.processSample(), 2.0f);
    osc.setPosition (0.625f);
    EXPECT_FLOAT_EQ (osc.processSample(), 2.5f);
    osc.setPosition (1.0f);
    EXPECT_FLOAT_EQ (osc.processSample(), 4.0f);

    auto single = constantFrames (1);
    // With a single frame there is nothing to morph to, so position 0.7 must still read frame 0.
    osc.setCustomTable (single.get(), false);
    osc.setPosition (0.7f);
    EXPECT_FLOAT_EQ (osc.processSample(), 0.0f);
}

TEST (WavetableOscillator, CustomTableChangeCrossfadesAndRetires)
{
    auto a = constantFrames (5);
    auto b = constantFrames (5);
    std::fill (b->data.begin(), b->data.end(), 4.0f);
    auto osc = preparedWavetableOscillator();
    osc.setFrequencyHz (100.0);
    osc.setPosition (0.25f); // frame 1 of a
    osc.setCustomTable (a.get(), false);
    osc.setCustomTable (b.get(), true);
    EXPECT_TRUE (osc.references (a.get()));
    // Unlike the built-in table change above, this fade starts at weight 0: sample k = 0 is still
    // purely the old value 1, and k = 120 gives 2.5. The old table stays referenced meanwhile, so
    // its owner must not free it yet.
    for (int k = 0; k < 240; ++k)
        ASSERT_NEAR (osc.processSample(), 1.0f + 3.0f * (float) k / 240.0f, 1e-5) << k;
    EXPECT_FLOAT_EQ (osc.processSample(), 4.0f);
    EXPECT_FALSE (osc.references (a.get()));

    osc.setCustomTable (a.get(), true);
    // Retiring in the middle of a fade drops the old table at once, and the next sample is the new
    // table's 1.0 with nothing mixed in.
    osc.retirePreviousCustomTable();
    EXPECT_FALSE (osc.references (b.get()));
    EXPECT_FLOAT_EQ (osc.processSample(), 1.0f);
}

TEST (WavetableOscillator, PrepareReplacesBadRatesAndNothingPlaysWithoutBank)
{
    WavetableOscillator unprepared;
    EXPECT_EQ (unprepared.processSample(), 0.0f);
    auto osc = preparedWavetableOscillator (std::nan (""));
    EXPECT_EQ (WavetableOscillatorInspector::fadeLength (osc), 240u);
    // 768000 Hz is the highest rate accepted, with a fade of 0.005 * 768000 = 3840 samples. One
    // hertz more falls back to the 240 samples of 48000 Hz, as a NaN rate does.
    auto fast = preparedWavetableOscillator (768000.0);
    EXPECT_EQ (WavetableOscillatorInspector::fadeLength (fast), 3840u);
    auto tooFast = preparedWavetableOscillator (768001.0);
    EXPECT_EQ (WavetableOscillatorInspector::fadeLength (tooFast), 240u);
    osc.reset (std::nan (""));
    EXPECT_EQ (WavetableOscillatorInspector::phase (osc), 0.0);
    osc.reset (2.75);
    EXPECT_EQ (WavetableOscillatorInspector::phase (osc), 0.75);
}
} // namespace
