/*
 * Checks how the LFO engine plays a user-drawn shape. The tests prepare an engine, mostly give it
 * a shape with two held steps, advance it by blocks and compare samples with evaluateShape at a
 * phase worked out from the sample count. The same shape serves to check where chunks are cut,
 * when the block value is an average and how a note restart sets the phase. Shapes, masks,
 * parameters and note offsets are given before the advance that should use them, and sample
 * indices count from the start of the latest advance.
 */
#include "LfoTestSupport.h"

#include "DSP/Modulation/EditableShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace quarmelo::test::lfo;
using vornith::dsp::mod::EditableShape;
using vornith::dsp::mod::evaluateShape;
using vornith::dsp::mod::sanitizeShape;
namespace shape = vornith::dsp::mod::lfoShape;

/** At this rate the phase advances by exactly 2^-12 a sample, so a cycle is
    4096 samples and every phase below is exact. */
constexpr float exactRateHz = 11.71875f;
constexpr double exactIncrement = 1.0 / 4096.0;

/** Held steps at 1028 / 4096 and 2572 / 4096 of the cycle (both off the
    16-sample grid), then a slope, so any grid interpolation shows. */
constexpr float firstStep = 1028.0f / 4096.0f;
// 1028 is 64 * 16 + 4 and 2572 is 160 * 16 + 12, so both steps fall inside a 16-sample grid cell.
// These fractions are exact in float, so comparing them with a double phase loses nothing.
constexpr float secondStep = 2572.0f / 4096.0f;

EditableShape steppedShape()
{
    EditableShape s;
    s.points = {};
    // A hold of 1 keeps a point's level until the next point. The output is -0.8 up to firstStep,
    // 0.9 up to secondStep, then falls from 0.1 to -0.8, the level the next cycle starts with.
    s.points[0] = { 0.0f, -0.8f, 0.0f, 1 };
    s.points[1] = { firstStep, 0.9f, 0.0f, 1 };
    s.points[2] = { secondStep, 0.1f, 0.0f, 0 };
    s.points[3] = { 1.0f, -0.8f, 0.0f, 0 };
    s.count = 4;
    return sanitizeShape (s);
}

double frac (double x) { return x - std::floor (x); }

TEST (LfoUserShapes, DrawnShapeIsEvaluatedAtEverySample)
{
    auto engine = makePreparedEngine ({ lfoWith (7.3f, shape::user) });
    engine->setEditableShape (0, steppedShape());
    const double increment = 7.3 / testRate;

    std::size_t done = 0;
    // The uneven sizes make later blocks start off the 16-sample grid. Together they are 4652
    // samples, about 0.71 of a cycle at 7.3 Hz, which takes the run past both steps.
    for (std::size_t n : { 100u, 37u, 512u, 3u, 4000u })
    {
        engine->advance (n);
        for (std::size_t k = 0; k < n; ++k)
        {
            // Multiplying the total sample count, instead of adding increments, keeps rounding
            // from building up in the expected phase.
            const double phase = frac ((double) (done + k) * increment);
            ASSERT_NEAR (engine->valueAtBlockSample (0, k), evaluateShape (steppedShape(), phase), 1.0e-6)
                << "sample " << done + k;
        }
        done += n;
    }
}

TEST (LfoUserShapes, StepLandsOnTheExactSampleNotOnTheGrid)
{
    auto engine = makePreparedEngine ({ lfoWith (exactRateHz, shape::user) });
    engine->setEditableShape (0, steppedShape());
    engine->advance (4096);
    EXPECT_FLOAT_EQ (engine->valueAtBlockSample (0, 1027), -0.8f);
    EXPECT_FLOAT_EQ (engine->valueAtBlockSample (0, 1028), 0.9f);
    EXPECT_FLOAT_EQ (engine->valueAtBlockSample (0, 2571), 0.9f);
    EXPECT_FLOAT_EQ (engine->valueAtBlockSample (0, 2572), 0.1f);
    // Sample 3334 is 762 samples into a slope of 1524, so the expected level is -0.35.
    EXPECT_NEAR (engine->valueAtBlockSample (0, 3334), 0.1f + (-0.9f) * 0.5f, 1.0e-6); // halfway down the slope
}

// A point belongs to the segment it starts, hence the strict comparisons.
int shapeSegmentAt (double phase)
{
    return phase < firstStep ? 0 : (phase < secondStep ? 1 : 2);
}

TEST (LfoUserShapes, PerVoiceChunksEndWhereTheShapeBends)
{
    auto engine = makePreparedEngine ({ lfoWith (exactRateHz, shape::user) });
    engine->setEditableShape (0, steppedShape());

    struct Case
    {
        const char* name;
        std::uint32_t voiceMask;
        std::vector<std::size_t> offGridChunkStarts;
    };
    const Case cases[] {
        { "shape feeds voices: chunks cut at its points", 1u, { 1028, 2572 } },
        { "shape feeds only globals: grid chunks", 0u, {} },
        { "another LFO's bit does not cut", 2u, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Restarting at phase 0 puts sample k of each case at k / 4096, so the expected offsets
        // hold for all three.
        engine->reset (0);
        engine->setUserShapeMasks (c.voiceMask, 0);
        engine->advance (4096);

        std::vector<std::size_t> offGrid;
        // With the voice bit set the walk goes 1024, 1028, 1040: a chunk of 4 samples up to the
        // point, then 12 back to the grid.
        for (std::size_t offset = 0; offset < 4096;)
        {
            const std::size_t chunk = engine->samplesToNextGrid (offset);
            // A chunk of zero samples would keep this loop from ending.
            ASSERT_GE (chunk, 1u);
            ASSERT_LE (chunk, 16u);
            if ((c.voiceMask & 1u) != 0)
            {
                ASSERT_EQ (shapeSegmentAt ((double) offset * exactIncrement),
                           shapeSegmentAt ((double) (offset + chunk - 1) * exactIncrement))
                    << "chunk at " << offset << " of " << chunk << " crosses a point";
            }
            offset += chunk;
            if (offset % 16 != 0 && offset < 4096)
                offGrid.push_back (offset);
        }
        EXPECT_EQ (offGrid, c.offGridChunkStarts);
    }
}

TEST (LfoUserShapes, BlockValueAveragesOnlyForGlobalUse)
{
    auto engine = makePreparedEngine ({ lfoWith (3.0f, shape::user) });
    engine->setEditableShape (0, steppedShape());

    engine->setUserShapeMasks (0, 1);
    engine->advance (300);
    double sum = 0.0;
    for (std::size_t k = 0; k < 300; ++k)
        sum += engine->valueAtBlockSample (0, k);
    EXPECT_NEAR (engine->blockValue (0), sum / 300.0, 1.0e-6);

    engine->setUserShapeMasks (1, 0);
    engine->advance (300);
    EXPECT_EQ (engine->blockValue (0), engine->currentValue (0)) << "value at the block end";
    // After both blocks the current value belongs to phase 600 * 3 / 48000 = 0.0375, one sample
    // past the last one rendered.
    EXPECT_NEAR (engine->currentValue (0), evaluateShape (steppedShape(), 600.0 * 3.0 / testRate), 1.0e-6);
}

TEST (LfoUserShapes, SwitchingShapesAndRatesKeepsThePhase)
{
    LfoParameterSet p { lfoWith (4.0f, shape::triangle) };
    auto engine = makePreparedEngine (p);
    engine->advance (123); // off the grid

    struct Step
    {
        const char* name;
        std::int32_t shape;
        float rate;
    };
    const Step steps[] {
        { "into the drawn shape", shape::user, 4.0f },
        { "faster while drawn", shape::user, 9.5f },
        { "back to a built-in shape", shape::sawUp, 9.5f },
        { "into the drawn shape again", shape::user, 9.5f },
    };
    for (const auto& s : steps)
    {
        // The phase is read on both sides of setParameters with no advance between, so a jump can
        // only come from the change itself. The changes fall after 123, 200, 277 and 354 samples,
        // all off the grid.
        const double before = engine->renderedPhase (0);
        p[0].shape = s.shape;
        p[0].rateHz = s.rate;
        engine->setParameters (p);
        EXPECT_NEAR (engine->renderedPhase (0), before, 1.0e-12) << s.name;
        engine->advance (77);
    }

    // After the rate change the drawn phase moves at the new rate from where it was.
    const double before = engine->renderedPhase (0);
    engine->advance (10);
    EXPECT_NEAR (frac (engine->renderedPhase (0) - before), 10.0 * 9.5 / testRate, 1.0e-12);
}

TEST (LfoUserShapes, NoteRestartStartsTheDrawnShapeAtTheStartPhase)
{
    LfoParameters p = lfoWith (exactRateHz, shape::user);
    p.phaseMode = 1;
    // 1028 / 4096 * 360 is 90.3515625 degrees, which float holds exactly, so the phase checks
    // below can demand equality.
    p.startPhaseDegrees = firstStep * 360.0f; // exactly on the rising step
    auto engine = makePreparedEngine ({ p });
    engine->setEditableShape (0, steppedShape());
    engine->advance (41);
    engine->scheduleNoteOn (9);
    engine->advance (64);
    // The note at offset 9 leaves sample 8 on the old course: phase (41 + 8) / 4096, still on the
    // first held step at -0.8.
    EXPECT_FLOAT_EQ (engine->valueAtBlockSample (0, 8), evaluateShape (steppedShape(), 49.0 * exactIncrement));
    EXPECT_FLOAT_EQ (engine->valueAtBlockSample (0, 9), 0.9f);
    // The note opens a new segment at its own sample. Four ticks later the phase is 1032 / 4096,
    // so a tick is one sample here.
    const std::size_t segment = engine->tickIndexAtSample (9);
    EXPECT_EQ (engine->segment (segment).start, 9u);
    EXPECT_EQ (engine->customPhaseAt (0, segment, engine->segment (segment).tick), (double) firstStep);
    EXPECT_EQ (engine->customPhaseAt (0, segment, engine->segment (segment).tick + 4), (double) firstStep + 4.0 * exactIncrement);
}

TEST (LfoUserShapes, EngineStoresSanitisedShapesAndIgnoresBadIndices)
{
    auto engine = makePreparedEngine ({});
    EXPECT_TRUE (engine->editableShape (0) == sanitizeShape (EditableShape {}));

    EditableShape messy;
    messy.count = 1;
    messy.points[0] = { 0.4f, 0.7f, 0.0f, 0 };
    messy.points[1] = {};
    engine->setEditableShape (1, messy);
    EXPECT_TRUE (engine->editableShape (1) == sanitizeShape (messy));
    // Sanitising raises a count of one to two, so the stored shape differs from the one passed in.
    EXPECT_EQ (engine->editableShape (1).count, 2u);

    // The engine holds three shapes, at indices 0 to 2, so index 3 must change none of them.
    engine->setEditableShape (3, steppedShape());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE (engine->editableShape (i) == steppedShape()) << i;
}
} // namespace
