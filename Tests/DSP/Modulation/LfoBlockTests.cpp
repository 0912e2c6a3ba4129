/*
 * Checks that an LFO engine's output depends on the samples and note-ons it gets and not on how
 * they are cut into blocks. The usual path is to build an engine, queue note-ons as offsets into
 * the coming block, call advance, which uses up that queue, and then read values and segments,
 * which describe the latest block. A segment is a straight line that ends at a grid point, 16
 * samples apart, at a restart or at the block end. Restart positions count samples over all
 * blocks, while note and segment offsets count from the block start.
 */
#include "LfoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace
{
using namespace quarmelo::test::lfo;
namespace shape = vornith::dsp::mod::lfoShape;

/** Three LFOs that exercise every path: a smooth free LFO, a random step and
    a square restarting on notes, plus (optionally) a drawn shape. */
LfoParameterSet mixedLfos (bool withUserShape)
{
    LfoParameters restarting = lfoWith (1.1f, shape::square);
    restarting.phaseMode = 1;
    restarting.startPhaseDegrees = 90.0f;
    LfoParameters third = withUserShape ? lfoWith (2.7f, shape::user) : lfoWith (7.0f, shape::randomStep);
    third.phaseMode = 1;
    return { lfoWith (3.3f, shape::sine), restarting, third };
}

TEST (LfoEngineBlocks, BlockSizeNeverChangesTheOutput)
{
    // The notes fall inside some blocks and on the seams of others: 512 and 3008 are multiples of
    // 64 and 16, and 1001 is 77 x 13. Those at 1000 and 1001 leave a segment one sample long
    // between them.
    const std::vector<std::size_t> notes { 37, 500, 512, 1000, 1001, 3000, 3008 };
    // The first pattern, one block of 4096, is the reference, so the loop below starts at pattern
    // 1. Shorter patterns repeat and the last block is cut to fit: 315 blocks of 13 leave one of a
    // single sample.
    const std::vector<std::vector<std::size_t>> patterns { { 4096 }, { 64 }, { 13 }, { 1, 7, 100, 33, 16, 512 }, { 16 } };
    for (bool withUserShape : { false, true })
    {
        SCOPED_TRACE (withUserShape ? "with a drawn shape" : "built-in shapes");
        auto referenceEngine = makePreparedEngine (mixedLfos (withUserShape));
        referenceEngine->reset (7);
        const auto reference = renderInBlocks (*referenceEngine, 4096, patterns[0], notes);

        for (std::size_t p = 1; p < patterns.size(); ++p)
        {
            // With 64-sample blocks the note at 512 is either offset 64 of the block that starts
            // at 448 or offset 0 of the next one. Both must restart the LFO at the same sample.
            for (bool stampAtEnd : { false, true })
            {
                SCOPED_TRACE ("pattern " + std::to_string (p) + (stampAtEnd ? ", boundary notes at the block end" : ""));
                auto engine = makePreparedEngine (mixedLfos (withUserShape));
                engine->reset (7);
                const auto rendered = renderInBlocks (*engine, 4096, patterns[p], notes, stampAtEnd);
                for (std::size_t i = 0; i < 3; ++i)
                {
                    // The sizes are asserted first because the loop indexes both vectors. The
                    // samples are then compared without tolerance, so even a rounding difference
                    // that depends on the block start fails.
                    ASSERT_EQ (rendered.values[i].size(), reference.values[i].size());
                    for (std::size_t k = 0; k < rendered.values[i].size(); ++k)
                        ASSERT_EQ (rendered.values[i][k], reference.values[i][k]) << "LFO " << i << " sample " << k;
                }
                // A seam note applied in both of its blocks, or lost between them, would change
                // this count.
                EXPECT_EQ (LfoEngineInspector::restartCount (*engine, 1), notes.size());
                EXPECT_EQ (engine->lastRestartSample (1), 3008u);
            }
        }
    }
}

TEST (LfoEngineBlocks, NoteOnAtOffsetFiveWithTickThreeRestartsExactlyThere)
{
    LfoParameters p = lfoWith (5.0f, shape::sawUp);
    p.phaseMode = 1;
    p.startPhaseDegrees = 180.0f;
    auto engine = makePreparedEngine ({ p });
    // The next block begins at tick 3 of a grid interval, so its first grid point is at offset 13
    // and a note at offset 5 falls on tick 8.
    engine->advance (3);
    // Saw up rises 2 x increment a sample; sample 4 of the next block is 4 on.
    const float beforeRestart = engine->currentValue (0) + (float) (4.0 * 2.0 * engine->phaseIncrement (0));

    engine->scheduleNoteOn (5);
    const std::size_t count = engine->advance (64);
    EXPECT_TRUE (LfoEngineInspector::isSegmentListIrregular (*engine));
    ASSERT_GE (count, 3u);
    EXPECT_EQ (engine->segment (0).start, 0u);
    EXPECT_EQ (engine->segment (0).length, 5u);
    EXPECT_EQ (engine->segment (1).start, 5u);
    EXPECT_EQ (engine->segment (1).tick, 8u);
    EXPECT_EQ (engine->segment (1).length, 8u); // to the grid point
    EXPECT_EQ (engine->segment (2).start, 13u);

    // The line does not blend across the restart: it reads about -0.9985 at sample 4 and 0 at
    // sample 5.
    EXPECT_NEAR (engine->valueAtBlockSample (0, 4), beforeRestart, 1.0e-6) << "the old line runs up to sample 4";
    EXPECT_NEAR (engine->valueAtBlockSample (0, 5), 0.0f, 1.0e-6) << "saw up at half a cycle";
    EXPECT_EQ (LfoEngineInspector::restartCount (*engine, 0), 1u);
    EXPECT_EQ (engine->lastRestartSample (0), 3u + 5u);

    // Lookups on the irregular list find the segment that holds each offset.
    for (std::size_t offset = 0; offset < 64; ++offset)
    {
        // Dividing by 16 cannot give the index here. Offsets 5 to 12 belong to segment 1, though
        // without the note they would be part of segment 0.
        const auto& seg = engine->segment (engine->tickIndexAtSample (offset));
        ASSERT_GE (offset, seg.start);
        ASSERT_LT (offset, seg.start + seg.length);
    }
}

TEST (LfoEngineBlocks, RetriggerStampedAtTheBlockLengthTakesEffectAtTheSeam)
{
    LfoParameters p = lfoWith (4.0f, shape::triangle);
    p.phaseMode = 1;
    p.startPhaseDegrees = 90.0f; // triangle peak
    auto stampedAtEnd = makePreparedEngine ({ p });
    auto stampedAtStart = makePreparedEngine ({ p });
    auto noNote = makePreparedEngine ({ p });
    for (auto* e : { stampedAtEnd.get(), stampedAtStart.get(), noNote.get() })
        e->advance (90); // tick 10

    // An offset equal to the block length is accepted and restarts the LFO after the last sample.
    // Samples 0 to 99 must therefore match the engine without a note, while currentValue already
    // gives the start phase.
    stampedAtEnd->scheduleNoteOn (100);
    stampedAtEnd->scheduleNoteOn (101); // beyond the block: never applied
    stampedAtEnd->advance (100);
    noNote->advance (100);
    stampedAtStart->advance (100);
    for (std::size_t k = 0; k < 100; ++k)
        ASSERT_EQ (stampedAtEnd->valueAtBlockSample (0, k), noNote->valueAtBlockSample (0, k)) << "sample " << k << " belongs to this block";
    EXPECT_EQ (LfoEngineInspector::restartCount (*stampedAtEnd, 0), 1u);
    EXPECT_EQ (stampedAtEnd->lastRestartSample (0), 190u);
    EXPECT_NEAR (stampedAtEnd->currentValue (0), 1.0f, 1.0e-6);

    // The same note now arrives as offset 0 of the next block. From here both engines must agree
    // exactly, and the one stamped at the end must neither restart again nor pick up the note at
    // 101.
    stampedAtStart->scheduleNoteOn (0);
    stampedAtEnd->advance (64);
    stampedAtStart->advance (64);
    EXPECT_NEAR (stampedAtEnd->valueAtBlockSample (0, 0), 1.0f, 1.0e-6) << "the next block starts at the start phase";
    for (std::size_t k = 0; k < 64; ++k)
        ASSERT_EQ (stampedAtEnd->valueAtBlockSample (0, k), stampedAtStart->valueAtBlockSample (0, k)) << k;
    EXPECT_EQ (LfoEngineInspector::restartCount (*stampedAtEnd, 0), 1u);
}

TEST (LfoEngineBlocks, ScheduleKeepsDistinctOffsetsUpToItsCapacity)
{
    LfoParameters restarting = lfoWith (1.0f, shape::sine);
    restarting.phaseMode = 1;

    auto idle = makePreparedEngine ({ lfoWith (1.0f, shape::sine) });
    idle->scheduleNoteOn (3);
    EXPECT_EQ (LfoEngineInspector::scheduledNoteOnCount (*idle), 0u) << "nothing restarts, nothing is queued";

    // One restarting LFO among several is enough for notes to be queued.
    auto engine = makePreparedEngine ({ lfoWith (1.0f, shape::sine), restarting });
    engine->scheduleNoteOn (8);
    engine->scheduleNoteOn (8);
    EXPECT_EQ (LfoEngineInspector::scheduledNoteOnCount (*engine), 1u) << "two note-ons at one offset restart once";
    // A repeat is merged only with the note-on queued just before it. The 8 that follows the 9
    // counts again, which makes three entries.
    engine->scheduleNoteOn (9);
    engine->scheduleNoteOn (8);
    EXPECT_EQ (LfoEngineInspector::scheduledNoteOnCount (*engine), 3u);
    engine->clearScheduledNoteOns();
    EXPECT_EQ (LfoEngineInspector::scheduledNoteOnCount (*engine), 0u);

    // Offsets 0 to 4096 are 4097 notes for 4096 places. The excess one is refused without
    // displacing an earlier one, as the last restart at 4095 shows.
    for (std::size_t k = 0; k < 4097; ++k)
        engine->scheduleNoteOn (k);
    EXPECT_EQ (LfoEngineInspector::scheduledNoteOnCount (*engine), 4096u) << "the 4097th distinct note-on is dropped";
    engine->advance (8192);
    EXPECT_EQ (LfoEngineInspector::restartCount (*engine, 1), 4096u);
    EXPECT_EQ (engine->lastRestartSample (1), 4095u);
    EXPECT_EQ (LfoEngineInspector::scheduledNoteOnCount (*engine), 0u) << "the schedule belongs to one block";
}

TEST (LfoEngineBlocks, LargestBlockWithMostSplitsStillFitsTheSegmentList)
{
    LfoParameters restarting = lfoWith (1.0f, shape::sine);
    restarting.phaseMode = 1;
    auto engine = makePreparedEngine ({ restarting });
    engine->advance (3); // tick 3: the first segment is 13 samples long
    // Starting at tick 3 costs an extra interval: 13 + 4095 x 16 = 65533 samples fill 4096
    // intervals, and the rest of the block is one more. Offsets 5, 21, 37 and so on lie 8 samples
    // before a grid point, so each note cuts one interval in two and adds a segment.
    for (std::size_t j = 0; j < 4096; ++j)
        engine->scheduleNoteOn (16 * j + 5); // never on a grid point
    const std::size_t count = engine->advance (LfoEngine::maximumBlockSize);
    EXPECT_EQ (count, 4097u + 4096u);
    EXPECT_LE (count, LfoEngine::maximumSegments);
    const auto& last = engine->segment (count - 1);
    EXPECT_EQ (last.start + last.length, LfoEngine::maximumBlockSize);
}

TEST (LfoEngineBlocks, RegularListHasOneSegmentPerGridInterval)
{
    auto engine = makePreparedEngine ({ lfoWith (2.0f, shape::triangle) });
    EXPECT_EQ (engine->advance (64), 4u);
    EXPECT_FALSE (LfoEngineInspector::isSegmentListIrregular (*engine));
    engine->advance (3);
    const std::size_t count = engine->advance (64); // 13 + 3 x 16 + 3
    EXPECT_EQ (count, 5u);
    EXPECT_EQ (engine->segment (0).length, 13u);
    EXPECT_EQ (engine->segment (4).length, 3u);

    // The distance to the next grid point stops at the block end: at offset 61 the grid point is
    // 16 samples off, but only 3 remain. Offsets at or past the end, 64 and 900, use the last
    // segment and report a whole interval.
    const struct { std::size_t offset, segment, toNextGrid; } cases[] {
        { 0, 0, 13 }, { 12, 0, 1 }, { 13, 1, 16 }, { 28, 1, 1 }, { 29, 2, 16 }, { 61, 4, 3 }, { 63, 4, 1 }, { 64, 4, 16 }, { 900, 4, 16 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (engine->tickIndexAtSample (c.offset), c.segment) << c.offset;
        EXPECT_EQ (engine->samplesToNextGrid (c.offset), c.toNextGrid) << c.offset;
    }
}

TEST (LfoEngineBlocks, ValuesAtAnySampleFollowTheGridLine)
{
    auto engine = makePreparedEngine ({ lfoWith (20.0f, shape::sine), lfoWith (0.5f, shape::sawDown), lfoWith (13.0f, shape::triangle) });
    engine->reset (3);
    // Five samples move the grid off the block start, so the 256 that follow split into 11 + 15 x
    // 16 + 5, with a short segment at both ends.
    engine->advance (5);
    engine->advance (256);
    for (std::size_t i = 0; i < 3; ++i)
    {
        // Inside each segment the value moves on a straight line.
        for (std::size_t s = 0; s < LfoEngineInspector::segmentCount (*engine); ++s)
        {
            const auto& seg = engine->segment (s);
            for (std::size_t k = 0; k < seg.length; ++k)
                ASSERT_NEAR (engine->valueAtBlockSample (i, seg.start + k), seg.startValue[i] + seg.slope[i] * (float) k, 1.0e-6);
        }
        EXPECT_EQ (engine->valueAtBlockSample (i, 10'000), engine->valueAtBlockSample (i, 255)) << "offsets past the block read its last sample";
    }
    EXPECT_EQ (engine->valueAtBlockSample (7, 20), engine->valueAtBlockSample (2, 20)) << "LFO index clamps to 2";

    // The sine line passes through the polynomial's values at grid points.
    auto sine = makePreparedEngine ({ lfoWith (10.0f, shape::sine) });
    // A 10 Hz cycle takes 4800 samples at 48 kHz, or 300 grid intervals, so the next block starts
    // at phase 0 and tick 0.
    sine->advance (4800); // 1 s: 10 whole cycles, back at phase 0 on a grid point
    sine->advance (16 * 30);
    // Only grid points are compared, because between them the straight line cuts across the curve.
    // The last one, g = 29, is at phase 464 x 10 / 48000, about 0.097.
    for (std::size_t g = 0; g < 30; ++g)
    {
        const double phase = (double) (16 * g) * 10.0 / 48000.0;
        ASSERT_NEAR (sine->valueAtBlockSample (0, 16 * g), std::sin (2.0 * M_PI * phase), 6.0e-4) << g;
    }
}

TEST (LfoEngineBlocks, BlockValueIsTheAverageOverTheBlock)
{
    auto engine = makePreparedEngine (mixedLfos (false));
    engine->reset (11);
    for (std::size_t n : { 1u, 5u, 64u, 100u, 777u })
    {
        // The note makes the average weigh pieces of different lengths. For n = 1 the offset is 1
        // / 2 = 0, so the restart comes before the only sample. With no reset between blocks they
        // start at ticks 0, 1, 6, 6 and 10.
        engine->scheduleNoteOn (n / 2);
        engine->advance (n);
        for (std::size_t i = 0; i < 3; ++i)
        {
            double sum = 0.0;
            for (std::size_t k = 0; k < n; ++k)
                sum += engine->valueAtBlockSample (i, k);
            EXPECT_NEAR (engine->blockValue (i), sum / (double) n, 1.0e-5) << "LFO " << i << ", block " << n;
        }
    }
}

TEST (LfoEngineBlocks, FreeLinesAreTheSameWhateverTheThirdLfoMakesOfTheBlock)
{
    // Without restarts or drawn shapes a block is walked in whole grid
    // intervals; a restart or a drawn shape on the third LFO makes the engine
    // walk it segment by segment instead. The first two LFOs run free in both
    // and must come out the same to the bit: values, lines and block values.
    const auto lfosWithThird = [] (const LfoParameters& third) -> LfoParameterSet
    {
        LfoParameters saw = lfoWith (1.3f, shape::sawDown);
        saw.startPhaseDegrees = 45.0f;
        return { lfoWith (3.3f, shape::sine), saw, third };
    };
    LfoParameters restarting = lfoWith (7.0f, shape::sawUp);
    restarting.phaseMode = 1;
    const struct { const char* name; LfoParameters third; } disturbances[] {
        { "a restarting third LFO", restarting },
        { "a drawn third LFO", lfoWith (2.7f, shape::user) },
    };
    const std::vector<std::size_t> blockSizes { 1, 7, 100, 33, 16, 512, 13, 256 };
    const std::vector<std::size_t> notes { 0, 37, 500, 513, 1001, 3000 };

    for (const auto& disturbance : disturbances)
    {
        SCOPED_TRACE (disturbance.name);
        auto plain = makePreparedEngine (lfosWithThird (lfoWith (7.0f, shape::randomStep)));
        auto disturbed = makePreparedEngine (lfosWithThird (disturbance.third));
        plain->reset (5);
        disturbed->reset (5);

        std::size_t done = 0, block = 0;
        while (done < 4096)
        {
            const std::size_t n = std::min (blockSizes[block++ % blockSizes.size()], 4096 - done);
            bool noteInBlock = false;
            // Both engines get every note as an offset into the block. The plain one has no
            // restarting LFO and ignores them.
            for (auto note : notes)
                if (note >= done && note < done + n)
                {
                    plain->scheduleNoteOn (note - done);
                    disturbed->scheduleNoteOn (note - done);
                    noteInBlock = true;
                }
            plain->advance (n);
            disturbed->advance (n);
            for (std::size_t i = 0; i < 2; ++i)
            {
                // A restart splits every LFO's segment where it falls, which
                // sums the block average in other pieces.
                if (! noteInBlock || disturbance.third.phaseMode == 0)
                    ASSERT_EQ (disturbed->blockValue (i), plain->blockValue (i)) << "LFO " << i << " at " << done;
                ASSERT_EQ (disturbed->currentValue (i), plain->currentValue (i)) << "LFO " << i << " at " << done;
                for (std::size_t k = 0; k < n; ++k)
                {
                    ASSERT_EQ (disturbed->valueAtBlockSample (i, k), plain->valueAtBlockSample (i, k)) << "LFO " << i << " sample " << done + k;
                    // Segments are looked up by sample, since a split gives the two lists
                    // different indices. The base value is compared and not startValue, because
                    // the second half of a split interval starts further along the same line.
                    const auto& a = disturbed->segment (disturbed->tickIndexAtSample (k));
                    const auto& b = plain->segment (plain->tickIndexAtSample (k));
                    ASSERT_EQ (a.slope[i], b.slope[i]) << "LFO " << i << " sample " << done + k;
                    ASSERT_EQ (a.baseValue[i], b.baseValue[i]) << "LFO " << i << " sample " << done + k;
                }
            }
            done += n;
        }
        EXPECT_EQ (LfoEngineInspector::restartCount (*plain, 2), 0u) << "the plain engine never restarts";
    }
}

TEST (LfoEngineBlocks, EmptyAndOversizedBlocksLayOutNothing)
{
    auto engine = makePreparedEngine ({ lfoWith (5.0f, shape::sawUp) });
    engine->advance (37);
    const double phase = engine->renderedPhase (0);
    const float value = engine->currentValue (0);

    // An empty block and one sample over the limit both return 0. Phase and value stay put, so the
    // second pass is checked against the same numbers as the first.
    for (std::size_t n : { (std::size_t) 0, LfoEngine::maximumBlockSize + 1 })
    {
        EXPECT_EQ (engine->advance (n), 0u) << n;
        EXPECT_EQ (LfoEngineInspector::segmentCount (*engine), 0u);
        EXPECT_EQ (engine->renderedPhase (0), phase) << "the LFO does not move";
        EXPECT_EQ (engine->blockValue (0), value);
        EXPECT_EQ (engine->valueAtBlockSample (0, 3), value) << "queries fall back to the current value";
        // With no segments the answer is a whole interval, although 37 samples leave the grid at
        // tick 5, 11 samples before its next point.
        EXPECT_EQ (engine->samplesToNextGrid (0), 16u);
    }
    EXPECT_EQ (LfoEngineInspector::totalSamples (*engine), 37u);
}

TEST (LfoEngineBlocks, SampleAndHoldIsReproducible)
{
    // Golden values of the random step: one per LFO seed and cycle.
    const struct { std::size_t lfo; std::int64_t cycle; float value; } golden[] {
        { 0, 0, -0.36681294441223145f }, { 0, 1, -0.6733310222625732f }, { 0, 2, 0.2555043697357178f },
        { 0, -1, -0.6732051372528076f }, { 1, 0, -0.18370592594146729f }, { 1, 10, -0.4806554317474365f },
        { 2, 1, -0.9911813735961914f }, { 2, 10, -0.343955397605896f },
    };
    // The values are looked up without advancing, under seed 0. Negative cycles are valid and have
    // values of their own.
    auto engine = makePreparedEngine ({});
    for (const auto& g : golden)
        EXPECT_FLOAT_EQ (engine->sampleHoldValue (g.lfo, g.cycle), g.value) << g.lfo << ", cycle " << g.cycle;

    // Free-running from phase 0: every grid point inside cycle c holds cycle c's value.
    auto free = makePreparedEngine ({ lfoWith (20.0f, shape::randomStep) }); // 2400 samples a cycle
    free->advance (4800 + 48);
    for (std::size_t offset = 48; offset < 4800; offset += 16)
    {
        const auto cycle = (std::int64_t) ((double) offset * 20.0 / 48000.0);
        // Of the offsets visited only 2400 is skipped, the grid point where cycle 0 gives way to
        // cycle 1. At 2416 the index is 2416 x 20 / 48000 = 1.007, cut to 1.
        const bool nearEdge = (offset % 2400) < 16;
        if (! nearEdge)
        {
            ASSERT_FLOAT_EQ (free->valueAtBlockSample (0, offset), free->sampleHoldValue (0, cycle)) << offset;
        }
    }

    // A restart starts the same random sequence again, wherever it falls on
    // the grid: the middle of each cycle holds the same value after every note.
    LfoParameters restarting = lfoWith (20.0f, shape::randomStep);
    restarting.phaseMode = 1;
    auto notes = makePreparedEngine ({ restarting });
    // The gaps put the notes on ticks 0, 5 and 10: 1237 is 77 x 16 + 5, and the 6000 samples
    // between are 375 whole intervals.
    for (std::size_t gap : { 0u, 1237u, 5u })
    {
        notes->advance (gap);
        notes->scheduleNoteOn (0);
        // This covers two and a half cycles, read at 1200 and 3600, far from the steps. The cycle
        // number must return to 0 at each note, or the next round would go on from cycle 2.
        notes->advance (6000);
        for (std::int64_t cycle = 0; cycle < 2; ++cycle)
            EXPECT_EQ (notes->valueAtBlockSample (0, 1200 + 2400 * (std::size_t) cycle), notes->sampleHoldValue (0, cycle))
                << "gap " << gap << ", cycle " << cycle;
    }
}
} // namespace
