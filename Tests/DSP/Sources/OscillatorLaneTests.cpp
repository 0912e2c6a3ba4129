// Work that many copies run side by side (owed noise steps and phase-only
// frames, several vectors of lanes at once) must leave every copy exactly
// where stepping it alone, sample by sample, leaves it: lanes must never
// swap, mix or drop a copy, whatever the count and grouping.

#include "DSP/TembraV2/Oscillator.h"
#include "OscillatorInspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using vornith::dsp::tembra_v2::Oscillator;
using vornith::dsp::tembra_v2::OscillatorInspector;

constexpr std::size_t block = 256;

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

/** `count` copies driven together and their twins stepped one by one, each
    pair prepared and reset alike, each copy with its own stream. */
struct TwinCopies
{
    std::vector<std::unique_ptr<Oscillator>> together;
    std::vector<std::unique_ptr<Oscillator>> alone;

    explicit TwinCopies (std::size_t count)
    {
        for (std::size_t k = 0; k < count; ++k)
        {
            together.push_back (std::make_unique<Oscillator>());
            alone.push_back (std::make_unique<Oscillator>());
            for (auto* copy : { together.back().get(), alone.back().get() })
            {
                EXPECT_TRUE (copy->prepare (48000.0, block));
                copy->reset (0x5EED0000 + 31 * k, k);
            }
        }
    }

    /** The copies driven together from `first` on. */
    std::vector<Oscillator*> togetherFrom (std::size_t first) const
    {
        std::vector<Oscillator*> out;
        for (std::size_t k = first; k < together.size(); ++k)
            out.push_back (together[k].get());
        return out;
    }
};

// Copies owing noise past the limit run the excess side by side (four or
// eight to a vector, several vectors in one loop, spare lanes dropped), in
// groups that owe alike. Counts
// around the vector sizes and copies that start owing at different blocks
// (so the groups differ) must each land on their own stepped stream.
TEST (OscillatorLanes, NoiseOwedByManyCopiesLandsOnEachCopysSteppedStream)
{
    struct Case { std::size_t copies; std::size_t lateCopies; std::size_t lateBlocks; };
    const Case cases[] {
        { 3, 0, 0 }, { 4, 0, 0 }, { 7, 0, 0 }, { 8, 0, 0 }, { 8, 3, 5 }, { 13, 0, 0 }, { 16, 8, 1 },
        // Several voices' copies in one call: more than one loop's worth, a
        // loop's worth that is not a whole number of eights.
        { 36, 0, 0 }, { 64, 20, 2 }, { 21, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.copies << " copies, " << c.lateCopies << " late by " << c.lateBlocks);
        TwinCopies twins (c.copies);
        const std::size_t blocks = 40; // well past the owed limit
        const auto all = twins.togetherFrom (0);
        const auto early = twins.togetherFrom (c.lateCopies);
        for (std::size_t b = 0; b < blocks; ++b)
        {
            const auto& owing = b < c.lateBlocks ? early : all;
            Oscillator::advanceNoiseStepsTogether (owing.data(), owing.size(), block);
        }
        ASSERT_GT (OscillatorInspector::noiseAdvanceCount (*twins.together.back()), 0u);

        for (std::size_t k = 0; k < c.copies; ++k)
        {
            SCOPED_TRACE (k);
            const std::size_t steps = block * (k < c.lateCopies ? blocks - c.lateBlocks : blocks);
            auto& alone = *twins.alone[k];
            for (std::size_t i = 0; i < steps; ++i)
                alone.advanceNoise();
            auto& together = *twins.together[k];
            EXPECT_EQ (OscillatorInspector::noiseAdvanceCount (together), (std::uint64_t) steps);
            EXPECT_EQ (OscillatorInspector::noiseState (together), OscillatorInspector::noiseState (alone));
            EXPECT_TRUE (sameBits (OscillatorInspector::whiteSample (together), OscillatorInspector::whiteSample (alone)));
            EXPECT_TRUE (sameBits (OscillatorInspector::pinkSample (together), OscillatorInspector::pinkSample (alone)));
        }
        EXPECT_NE (OscillatorInspector::noiseState (*twins.together[0]), OscillatorInspector::noiseState (*twins.together[c.copies - 1]))
            << "each copy has a stream of its own";
    }
}
// Silent copies owing phase-only frames past the limit run the excess with
// every row of every copy a lane, four or eight lanes to a vector (spare lanes filled
// and dropped). Copies at different pitches, rows octaves apart, counts that
// fill the vectors exactly or leave spare lanes, and a copy that joins later
// (so it owes a different number of frames) must each land on their own
// stepped rows. The voice batch hands every voice's silent copies to one
// call, whose vectors queue for a few places in flight and leave them at
// different rounds (the pitches differ): many copies, a count that is not a
// whole number of vectors, more copies than one call takes, and a late copy
// among them whose group then differs from its neighbours'.
TEST (OscillatorLanes, SilentFramesOwedByManyCopiesLandOnEachCopysSteppedRows)
{
    struct Case { std::size_t copies; double lowestHz; std::size_t lateBlocks; };
    const Case cases[] { { 1, 55.0, 0 },   { 4, 110.0, 0 },  { 7, 131.0, 0 }, { 8, 440.0, 3 },
                         { 8, 2600.0, 0 }, { 21, 98.0, 0 },  { 56, 65.4, 0 }, { 56, 130.8, 4 },
                         { 17, 220.0, 2 }, { 64, 73.4, 0 }, { 70, 98.0, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.copies << " copies from " << c.lowestHz << " Hz");
        TwinCopies twins (c.copies);
        for (std::size_t k = 0; k < c.copies; ++k)
        {
            for (auto* copy : { twins.together[k].get(), twins.alone[k].get() })
            {
                for (std::size_t r = 0; r < 3; ++r)
                    copy->setRowParameters (r, { Oscillator::saw, (std::int32_t) r - 1, 0.0, 0.0, 0.0 });
                copy->setFrequencyHz (c.lowestHz * (1.0 + 0.137 * (double) k));
                copy->beginNote (40 + k);
                copy->setCopySilent (true);
            }
        }
        const std::size_t blocks = 40; // well past the owed limit
        const auto all = twins.togetherFrom (0);
        const auto early = twins.togetherFrom (1);
        for (std::size_t b = 0; b < blocks; ++b)
        {
            const auto& owing = b < c.lateBlocks ? early : all;
            Oscillator::advanceSilentFramesTogether (owing.data(), owing.size(), block);
        }
        ASSERT_GT (twins.together.back()->owedSilentFrames(), 0u);

        for (std::size_t k = 0; k < c.copies; ++k)
        {
            SCOPED_TRACE (k);
            const std::size_t frames = block * (k == 0 ? blocks - c.lateBlocks : blocks);
            Oscillator* alone[1] { twins.alone[k].get() };
            float frame[3];
            for (std::size_t i = 0; i < frames; ++i)
                ASSERT_TRUE (Oscillator::processOneSampleBatch (alone, 1, frame));
            for (std::size_t r = 0; r < 3; ++r)
            {
                EXPECT_TRUE (sameBits (twins.together[k]->rowState (r).phase, alone[0]->rowState (r).phase)) << r;
                EXPECT_TRUE (sameBits (twins.together[k]->rowState (r).triangleState, alone[0]->rowState (r).triangleState)) << r;
            }
        }
    }
}
} // namespace

namespace
{
/** Copies whose rows step through owed phase-only frames side by side, and
    twins stepped one frame at a time. Prepared for one-sample blocks, so only
    a few frames stay owed and every later call runs exactly its own steps. */
struct SilentTwins : TwinCopies
{
    SilentTwins (std::size_t count, const double* hz, std::size_t hzCount) : TwinCopies (count)
    {
        for (std::size_t k = 0; k < count; ++k)
        {
            for (auto* copy : { together[k].get(), alone[k].get() })
            {
                EXPECT_TRUE (copy->prepare (48000.0, 1));
                copy->reset (0xFACADE + 17 * k, k);
                // Rows four octaves apart and a few cents off: every lane of a
                // vector at a pitch of its own.
                const std::int32_t octaves[3] { -2, 0, 2 };
                for (std::size_t r = 0; r < 3; ++r)
                    copy->setRowParameters (r, { Oscillator::saw, octaves[r], 0.0, 7.0 * (double) r, 0.0 });
                copy->setFrequencyHz (hz[k % hzCount]);
                copy->beginNote (70 + k);
                copy->setCopySilent (true);
            }
        }
    }
};

void expectSameRows (const Oscillator& together, const Oscillator& alone)
{
    for (std::size_t r = 0; r < 3; ++r)
    {
        EXPECT_TRUE (sameBits (together.rowState (r).phase, alone.rowState (r).phase)) << "row " << r;
        EXPECT_TRUE (sameBits (together.rowState (r).triangleState, alone.rowState (r).triangleState)) << "row " << r;
    }
}
} // namespace

// Silent lanes step in rounds: each lane runs plain steps up to its own next
// edge (at most a round's worth), then full steps across the edge, several
// vectors side by side, each lane keeping its own count of steps left. Lanes
// of very different pitches (runs cut by the round's length at the bottom of
// the range, more than a quarter turn a step at the top), stretches around a
// round's length (so lanes and vectors finish in different rounds), and one
// to eight copies (one vector up to several side by side) must each land on
// the rows of their twin stepped frame by frame.
TEST (OscillatorLanes, SilentRoundsOfLanesAtTheirOwnPitchesLandOnEachCopysSteppedRows)
{
    const double hz[] { 1.0, 9600.0, 27.5, 440.0, 3000.0, 61.0, 150.0, 5000.0 };
    const std::size_t stretches[] { 40, 1, 2, 23, 24, 25, 26, 27, 47, 48, 49, 256, 3, 100, 511 };
    for (const std::size_t copies : { 1u, 2u, 3u, 6u, 8u })
    {
        SCOPED_TRACE (::testing::Message() << copies << " copies");
        SilentTwins twins (copies, hz, std::size (hz));
        const auto all = twins.togetherFrom (0);
        std::size_t frames = 0;
        for (int pass = 0; pass < 4; ++pass)
            for (const std::size_t steps : stretches)
            {
                Oscillator::advanceSilentFramesTogether (all.data(), all.size(), steps);
                frames += steps;
            }
        ASSERT_LT (twins.together[0]->owedSilentFrames(), 40u) << "owed frames ran together";

        for (std::size_t k = 0; k < copies; ++k)
        {
            SCOPED_TRACE (k);
            Oscillator* alone[1] { twins.alone[k].get() };
            float frame[3];
            for (std::size_t i = 0; i < frames; ++i)
                ASSERT_TRUE (Oscillator::processOneSampleBatch (alone, 1, frame));
            expectSameRows (*twins.together[k], *alone[0]);
        }
    }
}

// Pitches a hair apart in every lane, so that edges of neighbouring lanes fall
// on nearby steps, and the same pitch in every lane at phases of their own:
// many lanes stop in the same round while others run on.
TEST (OscillatorLanes, SilentRoundsOfCrowdedEdgesLandOnEachCopysSteppedRows)
{
    struct Case { double hz; double apart; };
    const Case cases[] { { 523.3, 0.0 }, { 523.3, 1.0e-7 }, { 2400.0, 0.0 }, { 12.0, 3.0e-4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.hz << " Hz, " << c.apart << " apart");
        std::vector<double> hz;
        for (std::size_t k = 0; k < 8; ++k)
            hz.push_back (c.hz * (1.0 + c.apart * (double) k));
        SilentTwins twins (8, hz.data(), hz.size());
        const auto all = twins.togetherFrom (0);
        for (std::size_t b = 0; b < 30; ++b)
            Oscillator::advanceSilentFramesTogether (all.data(), all.size(), 256);
        for (std::size_t k = 0; k < 8; ++k)
        {
            SCOPED_TRACE (k);
            Oscillator* alone[1] { twins.alone[k].get() };
            float frame[3];
            for (std::size_t i = 0; i < 30 * 256; ++i)
                ASSERT_TRUE (Oscillator::processOneSampleBatch (alone, 1, frame));
            expectSameRows (*twins.together[k], *alone[0]);
        }
    }
}

// A pitch change part way through a half turn leaves the triangle off its
// centre: at the lower pitch it runs into its clamp between edges, inside a
// round's plain slots, which must then be taken again with the clamp (and the
// round's full steps with them). Copies stepped in rounds across such changes
// must land on their twins stepped frame by frame.
TEST (OscillatorLanes, SilentRoundsAcrossPitchDropsThatClampTheTriangleLandOnEachCopysSteppedRows)
{
    struct Case { double fromHz; double toHz; std::size_t stepsBefore; };
    const Case cases[] { { 880.0, 55.0, 13 }, { 2000.0, 110.0, 7 }, { 440.0, 27.5, 40 }, { 55.0, 1.0, 300 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.fromHz << " Hz to " << c.toHz << " Hz");
        const double hz[] { c.fromHz, c.fromHz * 1.01, c.fromHz * 0.97 };
        SilentTwins twins (8, hz, std::size (hz));
        const auto all = twins.togetherFrom (0);
        Oscillator::advanceSilentFramesTogether (all.data(), all.size(), c.stepsBefore);
        for (std::size_t k = 0; k < 8; ++k)
        {
            Oscillator* alone[1] { twins.alone[k].get() };
            float frame[3];
            for (std::size_t i = 0; i < c.stepsBefore; ++i)
                ASSERT_TRUE (Oscillator::processOneSampleBatch (alone, 1, frame));
            twins.together[k]->setFrequencyHz (c.toHz * (1.0 + 0.01 * (double) k));
            twins.alone[k]->setFrequencyHz (c.toHz * (1.0 + 0.01 * (double) k));
        }
        // Stretches that end anywhere, some while a triangle rests on its
        // clamp, each checked against the twins.
        const std::size_t stretches[] { 37, 5, 200, 64, 1, 129, 256, 19 };
        for (int pass = 0; pass < 3; ++pass)
            for (const std::size_t steps : stretches)
            {
                Oscillator::advanceSilentFramesTogether (all.data(), all.size(), steps);
                for (std::size_t k = 0; k < 8; ++k)
                {
                    SCOPED_TRACE (::testing::Message() << "copy " << k << ", stretch of " << steps);
                    Oscillator* alone[1] { twins.alone[k].get() };
                    float frame[3];
                    for (std::size_t i = 0; i < steps; ++i)
                        ASSERT_TRUE (Oscillator::processOneSampleBatch (alone, 1, frame));
                    expectSameRows (*twins.together[k], *alone[0]);
                }
            }
    }
}

// A lone sounding copy at a steady pitch whose sounding rows share a waveform
// runs its three rows as the lanes of one vector, muted rows keeping time at
// level 0. Every waveform, rows at pitches of their own (one stepping by more
// than a quarter turn), muted rows of other waveforms, and rows playing
// different waveforms (which run row by row) must write what the frame by
// frame batch writes (a muted row zeros) and end on the same rows.
TEST (OscillatorLanes, LoneCopysRowsInOneVectorMatchFrameByFrame)
{
    using R = Oscillator::RowParameters;
    struct Case { R rows[3]; double hz; };
    const Case cases[] {
        { { { Oscillator::saw, 0, 0.0, 0.0, 0.8 }, { Oscillator::sine, 0, 0.0, 0.0, 0.0 }, { Oscillator::square, 0, 0.0, 0.0, 0.0 } }, 130.8 },
        { { { Oscillator::triangle, -1, 0.0, 3.0, 0.5 }, { Oscillator::triangle, 0, 7.0, 0.0, 0.7 }, { Oscillator::saw, 1, 0.0, 0.0, 0.0 } }, 261.6 },
        { { { Oscillator::wide, 0, 0.0, 0.0, 0.0 }, { Oscillator::narrow, -2, 0.0, 0.0, 0.0 }, { Oscillator::wide, 2, 0.0, 9.0, 0.6 } }, 659.3 },
        { { { Oscillator::narrow, 0, 0.0, 0.0, 0.9 }, { Oscillator::narrow, 1, 0.0, 0.0, 0.9 }, { Oscillator::narrow, 2, 0.0, 0.0, 0.9 } }, 1500.0 },
        { { { Oscillator::square, 0, 0.0, 0.0, 0.4 }, { Oscillator::saw, 0, 0.0, 0.0, 0.0 }, { Oscillator::square, 0, 0.0, 0.0, 0.4 } }, 55.0 },
        { { { Oscillator::sine, 2, 0.0, 0.0, 0.8 }, { Oscillator::sine, 0, 0.0, 0.0, 0.0 }, { Oscillator::sine, -2, 0.0, 0.0, 0.3 } }, 7000.0 },
        // Sounding rows of two waveforms, and every row muted.
        { { { Oscillator::saw, 0, 0.0, 0.0, 0.8 }, { Oscillator::square, 1, 0.0, 0.0, 0.5 }, { Oscillator::sine, 0, 0.0, 0.0, 0.0 } }, 196.0 },
        { { { Oscillator::saw, 0, 0.0, 0.0, 0.0 }, { Oscillator::triangle, 1, 0.0, 0.0, 0.0 }, { Oscillator::sine, 0, 0.0, 0.0, 0.0 } }, 392.0 },
    };
    const std::size_t stretches[] { 256, 1, 17, 64, 63, 200, 3, 131 };
    constexpr std::size_t stride = 256;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.rows[0].waveform << "/" << c.rows[1].waveform << "/" << c.rows[2].waveform
                                           << " at " << c.hz << " Hz");
        Oscillator together, alone;
        for (auto* copy : { &together, &alone })
        {
            ASSERT_TRUE (copy->prepare (48000.0, 256));
            copy->reset (0xBADC0DE, 0);
            for (std::size_t r = 0; r < 3; ++r)
                copy->setRowParameters (r, c.rows[r]);
            copy->setFrequencyHz (c.hz);
            copy->beginNote (5);
            copy->holdBackNoise (true);
        }
        Oscillator* copies[1] { &together };
        Oscillator* one[1] { &alone };
        std::vector<float> ahead (3 * stride);
        bool identical = true;
        for (int pass = 0; pass < 12; ++pass)
            for (const std::size_t steps : stretches)
            {
                ASSERT_TRUE (together.analogFramesCanRunAhead());
                // Whatever the buffer held before, a muted row's samples come out as zeros.
                std::fill (ahead.begin(), ahead.end(), 7.0f);
                ASSERT_TRUE (Oscillator::renderAnalogFramesTogether (copies, 1, steps, ahead.data(), stride));
                for (std::size_t i = 0; i < steps; ++i)
                {
                    float frame[3];
                    ASSERT_TRUE (Oscillator::processOneSampleBatch (one, 1, frame));
                    for (std::size_t r = 0; r < 3; ++r)
                    {
                        const float a = ahead[r * stride + i];
                        // A muted row's zeros may differ in sign only, which no sum can tell.
                        identical = identical && (c.rows[r].level == 0.0 ? a == 0.0f && frame[r] == 0.0f
                                                                         : std::memcmp (&frame[r], &a, sizeof a) == 0);
                    }
                }
            }
        EXPECT_TRUE (identical);
        expectSameRows (together, alone);
    }
}

// The lone copies of several voices run each row as one vector across the
// voices, a voice per lane. Every voice at its own pitch and phase, rows that
// some voices mute and others sound, rows muted in every voice, every
// waveform, and one to eight voices (spare lanes in a vector of four or
// eight) must write into each voice's buffer what its frame by frame batch
// writes (a muted row zeros) and leave each copy on the same rows.
TEST (OscillatorLanes, LoneCopiesOfSeveralVoicesMatchEachVoiceFrameByFrame)
{
    using R = Oscillator::RowParameters;
    struct Case { int waveforms[3]; double levels[3]; };
    const Case cases[] {
        { { Oscillator::saw, Oscillator::sine, Oscillator::square }, { 0.8, 0.0, 0.0 } },
        { { Oscillator::triangle, Oscillator::triangle, Oscillator::saw }, { 0.5, 0.7, 0.0 } },
        { { Oscillator::wide, Oscillator::narrow, Oscillator::wide }, { 0.0, -1.0, 0.6 } },
        { { Oscillator::narrow, Oscillator::square, Oscillator::sine }, { 0.9, 0.9, -0.3 } },
        { { Oscillator::square, Oscillator::saw, Oscillator::square }, { -0.4, 0.0, 0.4 } },
        { { Oscillator::sine, Oscillator::triangle, Oscillator::saw }, { 0.0, 0.0, 0.0 } },
    };
    // A negative level: that row sounds in even voices and is muted in odd ones.
    const double pitches[] { 130.8, 164.8, 196.0, 246.9, 293.7, 349.2, 2093.0, 55.0 };
    const std::size_t stretches[] { Oscillator::maximumAheadSteps, 1, 17, 63, 3, 40, 100 };
    constexpr std::size_t stride = Oscillator::maximumAheadSteps;
    for (const auto& c : cases)
        for (const std::size_t count : { 2u, 3u, 4u, 5u, 8u })
        {
            SCOPED_TRACE (::testing::Message() << c.waveforms[0] << "/" << c.waveforms[1] << "/" << c.waveforms[2]
                                               << " with " << count << " voices");
            TwinCopies twins (count);
            const auto level = [&c] (std::size_t r, std::size_t k) { return c.levels[r] >= 0.0 ? c.levels[r] : (k % 2 == 0 ? -c.levels[r] : 0.0); };
            for (std::size_t k = 0; k < count; ++k)
                for (auto* copy : { twins.together[k].get(), twins.alone[k].get() })
                {
                    for (std::size_t r = 0; r < 3; ++r)
                        copy->setRowParameters (r, R { c.waveforms[r], (int) r - 1, 0.0, 3.0 * (double) r, level (r, k) });
                    copy->setFrequencyHz (pitches[k]);
                    copy->beginNote (5);
                    copy->holdBackNoise (true);
                }
            const auto copies = twins.togetherFrom (0);
            std::vector<std::vector<float>> ahead (count, std::vector<float> (3 * stride));
            std::vector<float*> outs;
            for (auto& buffer : ahead)
                outs.push_back (buffer.data());
            bool identical = true;
            for (int pass = 0; pass < 6; ++pass)
                for (const std::size_t steps : stretches)
                {
                    // Whatever the buffers held before, muted rows come out as zeros.
                    for (auto& buffer : ahead)
                        std::fill (buffer.begin(), buffer.end(), 7.0f);
                    std::vector<std::uint8_t> holdingZeros (count, 0);
                    ASSERT_TRUE (Oscillator::renderLoneCopiesTogether (copies.data(), count, steps, outs.data(), stride,
                                                                       holdingZeros.data()));
                    // Rows muted in every voice are known to hold zeros now; no other row is.
                    for (std::size_t k = 0; k < count; ++k)
                        for (std::size_t r = 0; r < 3; ++r)
                        {
                            bool mutedEverywhere = true;
                            for (std::size_t j = 0; j < count; ++j)
                                mutedEverywhere = mutedEverywhere && level (r, j) == 0.0;
                            identical = identical && ((holdingZeros[k] >> r & 1u) != 0) == mutedEverywhere;
                        }
                    for (std::size_t k = 0; k < count; ++k)
                    {
                        Oscillator* one[1] { twins.alone[k].get() };
                        for (std::size_t i = 0; i < steps; ++i)
                        {
                            float frame[3];
                            ASSERT_TRUE (Oscillator::processOneSampleBatch (one, 1, frame));
                            for (std::size_t r = 0; r < 3; ++r)
                            {
                                const float a = ahead[k][r * stride + i];
                                // A muted row's zeros may differ in sign only, which no sum can tell.
                                identical = identical && (level (r, k) == 0.0 ? a == 0.0f && frame[r] == 0.0f
                                                                              : std::memcmp (&frame[r], &a, sizeof a) == 0);
                            }
                        }
                    }
                }
            EXPECT_TRUE (identical);
            for (std::size_t k = 0; k < count; ++k)
                expectSameRows (*twins.together[k], *twins.alone[k]);
        }
}

// What the shared vectors cannot run is refused before any row moves: a row
// sounding different waveforms in different voices, a drifting copy, a
// stretch longer than the lanes keep, and bad arguments.
TEST (OscillatorLanes, LoneCopiesRefuseWhatTheyCannotRunTogether)
{
    using R = Oscillator::RowParameters;
    const auto make = [] (TwinCopies& twins, int secondWaveform, double depth)
    {
        for (std::size_t k = 0; k < twins.together.size(); ++k)
            for (auto* copy : { twins.together[k].get(), twins.alone[k].get() })
            {
                copy->setRowParameters (0, R { k == 1 ? secondWaveform : Oscillator::saw, 0, 0.0, 0.0, 0.8 });
                copy->setFrequencyHz (220.0 + 50.0 * (double) k);
                copy->setDriftDepth (k == 1 ? depth : 0.0);
                copy->beginNote (5);
                copy->holdBackNoise (true);
            }
    };
    struct Case { const char* what; int secondWaveform; double depth; std::size_t count; std::size_t steps; std::size_t stride; };
    const Case cases[] {
        { "waveforms differ", Oscillator::square, 0.0, 3, 32, 64 },
        { "a copy drifts", Oscillator::saw, 0.5, 3, 32, 64 },
        { "longer than the lanes keep", Oscillator::saw, 0.0, 3, Oscillator::maximumAheadSteps + 1, 2 * Oscillator::maximumAheadSteps },
        { "longer than the buffer", Oscillator::saw, 0.0, 3, 40, 32 },
        { "no copies", Oscillator::saw, 0.0, 0, 32, 64 },
        { "more than eight", Oscillator::saw, 0.0, 9, 32, 64 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TwinCopies twins (std::max<std::size_t> (c.count, 2));
        make (twins, c.secondWaveform, c.depth);
        const auto copies = twins.togetherFrom (0);
        std::vector<float> buffer (3 * c.stride * twins.together.size());
        std::vector<float*> outs;
        for (std::size_t k = 0; k < twins.together.size(); ++k)
            outs.push_back (buffer.data() + 3 * c.stride * k);
        std::vector<std::uint8_t> holdingZeros (twins.together.size(), 0);
        EXPECT_FALSE (Oscillator::renderLoneCopiesTogether (copies.data(), c.count, c.steps, outs.data(), c.stride,
                                                            holdingZeros.data()));
        for (std::size_t k = 0; k < twins.together.size(); ++k)
            expectSameRows (*twins.together[k], *twins.alone[k]);
    }
}

// A row that is known to hold its zeros already is not written again, and
// the zeros of a row muted in every voice are written through the whole row
// the first time, so later stretches of any length find them.
TEST (OscillatorLanes, LoneCopiesWriteAMutedRowsZerosOnce)
{
    using R = Oscillator::RowParameters;
    constexpr std::size_t count = 3;
    constexpr std::size_t stride = 64;
    TwinCopies twins (count);
    for (std::size_t k = 0; k < count; ++k)
        for (auto* copy : { twins.together[k].get(), twins.alone[k].get() })
        {
            copy->setRowParameters (0, R { Oscillator::saw, 0, 0.0, 0.0, 0.8 });
            copy->setRowParameters (1, R { Oscillator::square, 0, 0.0, 0.0, 0.0 });
            copy->setRowParameters (2, R { Oscillator::sine, 1, 0.0, 0.0, 0.0 });
            copy->setFrequencyHz (200.0 + 30.0 * (double) k);
            copy->beginNote (5);
            copy->holdBackNoise (true);
        }
    const auto copies = twins.togetherFrom (0);
    std::vector<std::vector<float>> ahead (count, std::vector<float> (3 * stride, 7.0f));
    std::vector<float*> outs;
    for (auto& buffer : ahead)
        outs.push_back (buffer.data());

    // Row 2 claims to hold zeros already in copy 1: it is left as it was.
    std::vector<std::uint8_t> holdingZeros { 0, 1u << 2, 0 };
    ASSERT_TRUE (Oscillator::renderLoneCopiesTogether (copies.data(), count, 10, outs.data(), stride, holdingZeros.data()));
    for (std::size_t k = 0; k < count; ++k)
    {
        EXPECT_EQ (holdingZeros[k], (1u << 1) | (1u << 2)) << "copy " << k;
        for (std::size_t i = 0; i < stride; ++i)
        {
            EXPECT_EQ (ahead[k][1 * stride + i], 0.0f) << "copy " << k << " sample " << i;
            EXPECT_EQ (ahead[k][2 * stride + i], k == 1 ? 7.0f : 0.0f) << "copy " << k << " sample " << i;
        }
    }
    // The sounding row is written for the stretch only.
    EXPECT_NE (ahead[0][9], 7.0f);
    EXPECT_EQ (ahead[0][10], 7.0f);
}
