// Sample-accurate timing: over minutes of blocks of varied sizes, with other
// MIDI splitting the blocks, every step and every note end lands on the first
// sample at or after its ideal time on the tempo grid. Any drift of the clock
// would move late steps off the grid.

#include "ArpeggiatorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace quarmelo::test::arp;

struct TimingCase
{
    std::int64_t sampleRate;
    int rate;                       // 0..7 synced; -1 free
    std::int64_t tempoNumerator;    // BPM when synced, Hz when free
    std::int64_t tempoDenominator;
};

/** Exact samples per step as a fraction. */
std::pair<std::int64_t, std::int64_t> samplesPerStep (const TimingCase& c)
{
    if (c.rate < 0)
        return { c.sampleRate * c.tempoDenominator, c.tempoNumerator };

    const std::int64_t beatsNumerator = c.rate < 4 ? 1 : 2;
    const std::int64_t beatsDenominator = (c.rate < 4 ? 1 : 3) * (std::int64_t (1) << (c.rate & 3));
    return { beatsNumerator * 60 * c.sampleRate * c.tempoDenominator, beatsDenominator * c.tempoNumerator };
}

TEST (ArpeggiatorTiming, StepsStayOnTheIdealGridForMinutes)
{
    const TimingCase cases[] = {
        { 48000, 0, 120, 1 },
        { 48000, 1, 97, 1 },
        { 44100, 2, 1729, 10 },      // 172.9 BPM
        { 96000, 3, 400, 1 },
        { 48000, 4, 20, 1 },
        { 44100, 5, 333, 2 },        // 166.5 BPM
        { 88200, 6, 127, 1 },
        { 48000, 7, 239, 1 },
        { 48000, -1, 7, 1 },         // free, 7 Hz
        { 44100, -1, 51, 4 },        // free, 12.75 Hz
        { 96000, -1, 1, 8 },         // free, 0.125 Hz
    };
    constexpr std::int64_t seconds = 5 * 60;
    constexpr std::int64_t pressTime = 777;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("rate " + std::to_string (c.rate) + " at " + std::to_string (c.tempoNumerator) + "/"
                      + std::to_string (c.tempoDenominator) + ", " + std::to_string (c.sampleRate) + " Hz");
        ArpeggiatorRig rig ((double) c.sampleRate);
        rig.blockSizes = VariedBlockSizes ((std::uint64_t) c.sampleRate + (std::uint64_t) c.rate);
        const double tempo = (double) c.tempoNumerator / (double) c.tempoDenominator;
        rig.sync = c.rate >= 0;
        rig.bpm = rig.sync ? tempo : 120.0;
        rig.freeRateHz = rig.sync ? 8.0f : (float) tempo;
        rig.setSettings ({ true, false, 0, c.rate >= 0 ? c.rate : 0, 2 });

        const auto total = seconds * c.sampleRate;
        rig.noteOn (pressTime, 48);
        rig.noteOn (pressTime, 55);

        // Controllers scattered through the run split the blocks at arbitrary
        // samples, as a host's automation would.
        for (std::int64_t t = pressTime + 1, i = 0; t < total; t += 1 + (std::int64_t) (splitMix64 ((std::uint64_t) i++) % 20011))
            rig.controller (t, 1, (int) (t % 128));

        rig.run (total);

        const auto [numerator, denominator] = samplesPerStep (c);
        const auto ons = rig.noteOns();
        const auto offs = rig.noteOffs();
        // Steps whose first sample falls before the end of the run.
        const auto expectedSteps = (total - pressTime - 1) * denominator / numerator + 1;
        ASSERT_EQ ((std::int64_t) ons.size(), expectedSteps);
        ASSERT_GE (offs.size() + 1, ons.size());

        int misplaced = 0;
        for (std::int64_t k = 0; k < (std::int64_t) ons.size(); ++k)
        {
            const auto ideal = pressTime + ceilDiv (k * numerator, denominator);
            const auto idealEnd = pressTime + ceilDiv ((2 * k + 1) * numerator, 2 * denominator);
            const bool onGrid = ons[(size_t) k].time == ideal
                             && ((size_t) k >= offs.size() || offs[(size_t) k].time == idealEnd);
            if (! onGrid && misplaced++ < 5)
                ADD_FAILURE() << "step " << k << " at " << ons[(size_t) k].time << " (ideal " << ideal
                              << "), ends at " << ((size_t) k < offs.size() ? offs[(size_t) k].time : -1)
                              << " (ideal " << idealEnd << ")";
        }
        EXPECT_EQ (misplaced, 0);

        // The last step, minutes in, is still exactly on the grid.
        const auto lastStep = (std::int64_t) ons.size() - 1;
        EXPECT_EQ (ons.back().time, pressTime + ceilDiv (lastStep * numerator, denominator));
    }
}

TEST (ArpeggiatorTiming, ARateChangeWhileSyncedPlaysTheNextStepAtOnce)
{
    ArpeggiatorRig rig;
    rig.setSettings ({ true, false, 0, 2, 1 });
    rig.noteOn (0, 60);
    rig.noteOn (0, 67);
    rig.run (14000);   // steps at 0, 6000, 12000; the last one still sounds

    rig.setSettings ({ true, false, 0, 0, 1 });   // "1/4": 24000 samples a step
    rig.run (60000);

    const auto ons = rig.noteOns();
    ASSERT_EQ (ons.size(), 6u);
    const std::int64_t expected[] = { 0, 6000, 12000, 14000, 38000, 62000 };
    for (size_t k = 0; k < ons.size(); ++k)
        EXPECT_EQ (ons[k].time, expected[k]) << "step " << k;
    // The note sounding at the change keeps its length; the new steps last 12000.
    const auto offs = rig.noteOffs();
    ASSERT_GE (offs.size(), 5u);
    EXPECT_EQ (offs[2].time, 14000);   // ended by the step played at once
    EXPECT_EQ (offs[3].time, 26000);

    // The step count carries on: the pattern did not start over.
    EXPECT_EQ (ons[3].message.getNoteNumber(), 67);
}

TEST (ArpeggiatorTiming, SwitchingBetweenSyncedAndFreeRestartsTheClock)
{
    ArpeggiatorRig rig;
    rig.setSettings ({ true, false, 0, 0, 1 });   // "1/4" at 120 BPM: 24000 samples
    rig.noteOn (0, 60);
    rig.noteOn (0, 64);
    rig.run (30000);

    rig.sync = false;
    rig.freeRateHz = 4.0f;                        // 12000 samples a step
    rig.run (30000);

    const auto ons = rig.noteOns();
    const std::int64_t expected[] = { 0, 24000, 30000, 42000, 54000 };
    ASSERT_EQ (ons.size(), std::size (expected));
    for (size_t k = 0; k < ons.size(); ++k)
        EXPECT_EQ (ons[k].time, expected[k]) << "step " << k;
    // The note sounding at the switch ends at the switch.
    EXPECT_EQ (rig.noteOffs()[1].time, 30000);
}

TEST (ArpeggiatorTiming, UnusableTempiAndFreeRatesFallBackOrAreLimited)
{
    struct Case
    {
        const char* name;
        bool sync;
        double bpm;
        float freeRate;
        std::int64_t samplesPerStep;   // at 48000 Hz, "1/16" when synced
    };
    const Case cases[] = {
        { "10 BPM", true, 10.0, 8.0f, 6000 },
        { "500 BPM", true, 500.0, 8.0f, 6000 },
        { "NaN BPM", true, std::nan (""), 8.0f, 6000 },
        { "20 BPM as it is", true, 20.0, 8.0f, 36000 },
        { "400 BPM as it is", true, 400.0, 8.0f, 1800 },
        { "NaN Hz", false, 120.0, std::nanf (""), 6000 },
        { "100 Hz", false, 120.0, 100.0f, 1200 },
        { "0.01 Hz", false, 120.0, 0.01f, 480000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpeggiatorRig rig;
        rig.sync = c.sync;
        rig.bpm = c.bpm;
        rig.freeRateHz = c.freeRate;
        rig.setSettings ({ true, false, 0, 2, 1 });
        rig.noteOn (0, 60);
        rig.run (3 * c.samplesPerStep + 1);

        const auto ons = rig.noteOns();
        ASSERT_EQ (ons.size(), 4u);
        for (size_t k = 0; k < ons.size(); ++k)
            EXPECT_EQ (ons[k].time, c.samplesPerStep * (std::int64_t) k);
    }
}
} // namespace
