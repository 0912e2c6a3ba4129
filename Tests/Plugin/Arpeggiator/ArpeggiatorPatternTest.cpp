// Which notes the arpeggiator plays, in which order, and when: the five modes
// over one to four octaves at every rate.

#include "ArpeggiatorRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace
{
using namespace quarmelo::test::arp;
using Settings = Arpeggiator::Settings;

constexpr int up = 0, down = 1, upDown = 2, randomMode = 3, asPlayed = 4;
constexpr int freeRate = -1;

/** A rational number of samples, so that reference times are exact. */
struct Rational
{
    std::int64_t numerator;
    std::int64_t denominator;
};

/** Samples per step: synced beats per step x 60 x rate / tempo, or one cycle
    of the free rate. Tempo and free rate are given as fractions. */
Rational samplesPerStep (int rate, Rational tempoOrFreeRate, std::int64_t sampleRate)
{
    if (rate == freeRate)
        return { sampleRate * tempoOrFreeRate.denominator, tempoOrFreeRate.numerator };

    // 1, 1/2, 1/4, 1/8 beats, then the triplets 2/3, 1/3, 1/6, 1/12.
    const std::int64_t beatsNumerator = rate < 4 ? 1 : 2;
    const std::int64_t beatsDenominator = (rate < 4 ? 1 : 3) * (std::int64_t (1) << (rate & 3));
    return { beatsNumerator * 60 * sampleRate * tempoOrFreeRate.denominator,
             beatsDenominator * tempoOrFreeRate.numerator };
}

std::int64_t stepStart (std::int64_t origin, Rational step, std::int64_t k)
{
    return origin + ceilDiv (k * step.numerator, step.denominator);
}

std::int64_t stepEnd (std::int64_t origin, Rational step, std::int64_t k)
{
    return origin + ceilDiv ((2 * k + 1) * step.numerator, 2 * step.denominator);
}

/** The pattern written out from its definition: pitches over the octaves,
    ascending without repeats, or for "AS PLAYED" octave by octave in the
    order the keys were pressed. */
std::vector<int> referencePattern (const std::vector<int>& pressOrder, int mode, int octaves)
{
    std::vector<int> result;

    if (mode == asPlayed)
    {
        for (int o = 0; o < octaves; ++o)
            for (const int pitch : pressOrder)
                if (pitch + 12 * o <= 127 && std::find (result.begin(), result.end(), pitch + 12 * o) == result.end())
                    result.push_back (pitch + 12 * o);
        return result;
    }

    std::set<int> pitches;
    for (int o = 0; o < octaves; ++o)
        for (const int pitch : pressOrder)
            if (pitch + 12 * o <= 127)
                pitches.insert (pitch + 12 * o);
    return { pitches.begin(), pitches.end() };
}

int referenceIndex (std::uint64_t c, int length, int mode)
{
    const auto n = (std::uint64_t) length;
    switch (mode)
    {
        case down: return length - 1 - (int) (c % n);
        case upDown:
        {
            if (length == 1)
                return 0;
            const auto r = (int) (c % (2 * n - 2));
            return r < length ? r : 2 * length - 2 - r;
        }
        case randomMode: return (int) (splitMix64 (c) % n);
        default: return (int) (c % n);
    }
}

struct PatternCase
{
    int mode;
    int octaves;
    int rate;          // 0..7 synced, or freeRate
    Rational tempo;    // BPM when synced, Hz when free
};

std::string describe (const PatternCase& c)
{
    return "mode " + std::to_string (c.mode) + " octaves " + std::to_string (c.octaves) + " rate "
         + std::to_string (c.rate) + " at " + std::to_string (c.tempo.numerator) + "/"
         + std::to_string (c.tempo.denominator);
}

std::vector<PatternCase> everyModeOctaveAndRate()
{
    // Tempi with fractional step lengths in samples, so that rounding to the
    // next sample is exercised, not only whole-sample grids.
    const Rational tempi[] = { { 120, 1 }, { 195, 2 }, { 133, 1 }, { 245, 4 } };
    const Rational freeRates[] = { { 7, 1 }, { 51, 4 }, { 1, 2 }, { 40, 1 } };
    std::vector<PatternCase> cases;
    int variant = 0;

    for (int mode = 0; mode <= 4; ++mode)
        for (int octaves = 1; octaves <= 4; ++octaves)
        {
            for (int rate = 0; rate <= 7; ++rate)
                cases.push_back ({ mode, octaves, rate, tempi[variant++ % 4] });
            cases.push_back ({ mode, octaves, freeRate, freeRates[variant++ % 4] });
        }

    return cases;
}

TEST (ArpeggiatorPattern, EveryModeOctaveRangeAndRatePlaysItsPatternOnTheGrid)
{
    const std::vector<int> pressOrder = { 67, 60, 64 };
    const auto velocityOf = [] (int pitch) { return 30 + (pitch % 12) * 7; };   // 60: 30, 64: 58, 67: 79
    constexpr std::int64_t sampleRate = 48000;
    constexpr std::int64_t pressTime = 100;

    for (const auto& c : everyModeOctaveAndRate())
    {
        SCOPED_TRACE (describe (c));
        ArpeggiatorRig rig ((double) sampleRate);
        rig.setSettings ({ true, false, c.mode, c.rate == freeRate ? 2 : c.rate, c.octaves });
        rig.sync = c.rate != freeRate;
        rig.bpm = rig.sync ? (double) c.tempo.numerator / (double) c.tempo.denominator : 120.0;
        rig.freeRateHz = rig.sync ? 8.0f : (float) c.tempo.numerator / (float) c.tempo.denominator;

        for (const int pitch : pressOrder)
            rig.noteOn (pressTime, pitch, velocityOf (pitch));

        const auto expected = referencePattern (pressOrder, c.mode, c.octaves);
        const auto length = (int) expected.size();
        const int steps = 2 * length + 5;
        const auto step = samplesPerStep (c.rate, c.tempo, sampleRate);
        rig.run (stepStart (pressTime, step, steps));

        const auto ons = rig.noteOns();
        const auto offs = rig.noteOffs();
        ASSERT_EQ ((int) ons.size(), steps);
        ASSERT_EQ ((int) offs.size(), steps);

        for (int k = 0; k < steps; ++k)
        {
            SCOPED_TRACE ("step " + std::to_string (k));
            const int pitch = expected[(size_t) referenceIndex ((std::uint64_t) k, length, c.mode)];
            EXPECT_EQ (ons[(size_t) k].message.getNoteNumber(), pitch);
            EXPECT_EQ (ons[(size_t) k].message.getVelocity(), velocityOf (pitch % 12 + 60));
            EXPECT_EQ (ons[(size_t) k].message.getChannel(), 1);
            EXPECT_EQ (ons[(size_t) k].time, stepStart (pressTime, step, k));
            EXPECT_EQ (offs[(size_t) k].message.getNoteNumber(), pitch);
            EXPECT_EQ (offs[(size_t) k].time, stepEnd (pressTime, step, k));
        }

        // Nothing but the pattern reaches the voices.
        EXPECT_EQ (rig.output.size(), ons.size() + offs.size());
    }
}

TEST (ArpeggiatorPattern, UpOverTwoOctavesAtOneSixteenthMatchesTheWorkedExample)
{
    ArpeggiatorRig rig;
    rig.setSettings ({ true, false, up, 2, 2 });
    for (const int pitch : { 60, 64, 67 })
        rig.noteOn (100, pitch);
    rig.run (100 + 12 * 6000);

    const auto ons = rig.noteOns();
    const auto offs = rig.noteOffs();
    ASSERT_EQ (ons.size(), 12u);
    const int pattern[] = { 60, 64, 67, 72, 76, 79 };

    for (size_t k = 0; k < ons.size(); ++k)
    {
        EXPECT_EQ (ons[k].message.getNoteNumber(), pattern[k % 6]);
        EXPECT_EQ (ons[k].time, 100 + 6000 * (std::int64_t) k);
        EXPECT_EQ (offs[k].time, 3100 + 6000 * (std::int64_t) k);
    }
}

std::vector<int> playFor (const Settings& settings, const std::vector<std::pair<int, int>>& presses,
                          int steps, int channel = 1)
{
    ArpeggiatorRig rig;
    rig.setSettings (settings);
    for (const auto& [pitch, velocity] : presses)
        rig.noteOn (0, pitch, velocity, channel);
    rig.run (6000LL * steps);
    return rig.noteOnPitches();
}

TEST (ArpeggiatorPattern, EdgeCasesOfThePattern)
{
    // "AS PLAYED" keeps the order of pressing within each octave.
    EXPECT_EQ (playFor ({ true, false, asPlayed, 2, 2 }, { { 67, 100 }, { 60, 100 } }, 8),
               (std::vector<int> { 67, 60, 79, 72, 67, 60, 79, 72 }));
    // Transposed pitches stop at the top of the MIDI range.
    EXPECT_EQ (playFor ({ true, false, up, 2, 4 }, { { 100, 100 } }, 6),
               (std::vector<int> { 100, 112, 124, 100, 112, 124 }));
    // One key up and down is that key on every step.
    EXPECT_EQ (playFor ({ true, false, upDown, 2, 1 }, { { 62, 100 } }, 4), (std::vector<int> (4, 62)));
    // Three pitches up and down: indices 0 1 2 1 0 1 2 1.
    EXPECT_EQ (playFor ({ true, false, upDown, 2, 1 }, { { 60, 100 }, { 64, 100 }, { 67, 100 } }, 8),
               (std::vector<int> { 60, 64, 67, 64, 60, 64, 67, 64 }));
    EXPECT_EQ (playFor ({ true, false, down, 2, 2 }, { { 60, 100 }, { 64, 100 }, { 67, 100 } }, 6),
               (std::vector<int> { 79, 76, 72, 67, 64, 60 }));
}

TEST (ArpeggiatorPattern, APitchReachedTwiceKeepsTheKeyThatWasPlayed)
{
    // Key 60 an octave up lands on key 72: the pattern plays 72 once, with the
    // velocity of key 72 itself.
    ArpeggiatorRig rig;
    rig.setSettings ({ true, false, up, 2, 2 });
    rig.noteOn (0, 60, 40);
    rig.noteOn (0, 72, 80);
    rig.run (6000 * 6);

    const auto ons = rig.noteOns();
    ASSERT_EQ (ons.size(), 6u);
    const int pitches[] = { 60, 72, 84 };
    const int velocities[] = { 40, 80, 80 };
    for (size_t k = 0; k < ons.size(); ++k)
    {
        EXPECT_EQ (ons[k].message.getNoteNumber(), pitches[k % 3]);
        EXPECT_EQ (ons[k].message.getVelocity(), velocities[k % 3]);
    }
}

TEST (ArpeggiatorPattern, APitchHeldOnTwoChannelsPlaysFromOneKey)
{
    // Pitch 60 pressed on channel 3, then on channel 2: the lowest channel
    // stands for it, except in "AS PLAYED" where the earlier press does.
    for (int mode = 0; mode <= 4; ++mode)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        ArpeggiatorRig rig;
        rig.setSettings ({ true, false, mode, 2, 1 });
        rig.noteOn (0, 60, 30, 3);
        rig.noteOn (0, 60, 70, 2);
        rig.run (6000 * 3);

        const auto ons = rig.noteOns();
        ASSERT_EQ (ons.size(), 3u);
        for (const auto& on : ons)
        {
            EXPECT_EQ (on.message.getNoteNumber(), 60);
            EXPECT_EQ (on.message.getChannel(), mode == asPlayed ? 3 : 2);
            EXPECT_EQ (on.message.getVelocity(), mode == asPlayed ? 30 : 70);
        }
    }
}

TEST (ArpeggiatorPattern, RandomChoicesDependOnlyOnTheStepCount)
{
    EXPECT_EQ (splitMix64 (0), 0xE220A8397B1DCDAFull);

    ArpeggiatorRig rig;
    rig.setSettings ({ true, false, randomMode, 2, 1 });
    const int chord[] = { 60, 64, 67 };
    const int steps = 20;

    for (const int pitch : chord)
        rig.noteOn (0, pitch);
    for (const int pitch : chord)
        rig.noteOff (6000 * steps - 10, pitch);
    // Pressed again later: the pattern restarts from step 0.
    for (const int pitch : chord)
        rig.noteOn (6000 * (steps + 3) + 17, pitch);
    rig.run (6000 * (2 * steps + 3) + 17);

    const auto pitches = rig.noteOnPitches();
    ASSERT_EQ ((int) pitches.size(), 2 * steps);
    for (int k = 0; k < steps; ++k)
    {
        const int expected = chord[splitMix64 ((std::uint64_t) k) % 3];
        EXPECT_EQ (pitches[(size_t) k], expected) << "first run, step " << k;
        EXPECT_EQ (pitches[(size_t) (k + steps)], expected) << "after the restart, step " << k;
    }
    EXPECT_EQ (pitches[0], 64);   // index 1 of three for step 0
}
} // namespace
