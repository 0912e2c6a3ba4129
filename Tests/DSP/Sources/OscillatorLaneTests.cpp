// Work that many copies run side by side (owed noise steps and phase-only
// frames, several vectors of lanes at once) must leave every copy exactly
// where stepping it alone, sample by sample, leaves it: lanes must never
// swap, mix or drop a copy, whatever the count and grouping.

#include "DSP/TembraV2/Oscillator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using vornith::dsp::tembra_v2::Oscillator;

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
        ASSERT_GT (twins.together.back()->noiseAdvanceCountForTest(), 0u);

        for (std::size_t k = 0; k < c.copies; ++k)
        {
            SCOPED_TRACE (k);
            const std::size_t steps = block * (k < c.lateCopies ? blocks - c.lateBlocks : blocks);
            auto& alone = *twins.alone[k];
            for (std::size_t i = 0; i < steps; ++i)
                alone.advanceNoise();
            auto& together = *twins.together[k];
            EXPECT_EQ (together.noiseAdvanceCountForTest(), (std::uint64_t) steps);
            EXPECT_EQ (together.noiseStateForTest(), alone.noiseStateForTest());
            EXPECT_TRUE (sameBits (together.whiteSampleForTest(), alone.whiteSampleForTest()));
            EXPECT_TRUE (sameBits (together.pinkSampleForTest(), alone.pinkSampleForTest()));
        }
        EXPECT_NE (twins.together[0]->noiseStateForTest(), twins.together[c.copies - 1]->noiseStateForTest())
            << "each copy has a stream of its own";
    }
}
// Silent copies owing phase-only frames past the limit run the excess with
// every row of every copy a lane, four lanes to a vector (spare lanes filled
// and dropped). Copies at different pitches, rows octaves apart, counts that
// fill the vectors exactly or leave spare lanes, and a copy that joins later
// (so it owes a different number of frames) must each land on their own
// stepped rows.
TEST (OscillatorLanes, SilentFramesOwedByManyCopiesLandOnEachCopysSteppedRows)
{
    struct Case { std::size_t copies; double lowestHz; std::size_t lateBlocks; };
    const Case cases[] { { 1, 55.0, 0 }, { 4, 110.0, 0 }, { 7, 131.0, 0 }, { 8, 440.0, 3 }, { 8, 2600.0, 0 } };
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
