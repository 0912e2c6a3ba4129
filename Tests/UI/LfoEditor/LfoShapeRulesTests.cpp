// The LFO editor's rules that need no window: snapping, the free range around
// a point, inserting and removing points, bending, the pitch grid of a route,
// the preview of a factory waveform and the large editor's scale.

#include "DSP/Modulation/LfoWaveforms.h"
#include "DSP/Modulation/ModDestinations.h"
#include "UI/Panels/LfoExpandedEditor.h"
#include "UI/Panels/LfoPitchGrid.h"
#include "UI/Panels/LfoPreviewShape.h"
#include "UI/Panels/LfoShapeEditing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace
{
using vornith::dsp::mod::EditableShape;
using vornith::ui044::PitchGrid;
namespace lfoedit = vornith::ui044::lfoedit;

// Checks the arithmetic behind the LFO editor by passing plain values to free functions and
// comparing what comes back. The shape tests build an EditableShape, whose default has four
// points, and either read it or let a function change it in place. The pitch tests turn a route
// into a span, an offset and a step, the same three values the vertical snapping test feeds in by
// hand. The remaining tests cover the two-point preview shape and the fitting of the large editor.
// Nothing is shared between tests, so each can run alone. Destinations are looked up by label,
// with -1 for an unknown one.
int destinationNamed (std::string_view label)
{
    // The first matching label wins, and its position in the table is the destination number that
    // routes carry.
    for (std::size_t i = 0; i < vornith::dsp::mod::destinationCount; ++i)
        if (vornith::dsp::mod::destinations[i].label == label)
            return (int) i;
    return -1;
}

// A grid of 0 means no snapping on that axis, so each snapping test passes 0 for the axis it
// leaves out.
EditableShape shapeWithGrids (std::uint32_t time, std::uint32_t value)
{
    EditableShape shape;
    shape.timeGrid = time;
    shape.valueGrid = value;
    return shape;
}

TEST (LfoShapeRules, TimeGridRoundsHalvesAwayFromZeroAndClamps)
{
    struct Case
    {
        std::uint32_t grid;
        float x, expected;
    };
    // Snapping scales by the grid, rounds and scales back: 0.04 * 16 = 0.64 rounds to 1, giving
    // 1/16 = 0.0625, while 0.03 * 16 = 0.48 falls to 0. Results stay within 0 to 1, and a NaN
    // position becomes 0 rather than reaching the shape. In the row with grid 200, the limit of 64
    // makes 0.5/64 exactly half a cell, which rounds up to 1/64.
    const Case cases[] {
        { 16, 0.03f, 0.0f },        { 16, 0.04f, 0.0625f },  { 16, 1.0f / 32.0f, 0.0625f }, // half rounds up
        { 0, 0.123f, 0.123f },      { 4, -0.5f, 0.0f },      { 4, 1.7f, 1.0f },
        { 200, 0.5f / 64.0f, 1.0f / 64.0f }, // grids above 64 act as 64
        { 16, std::nanf (""), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (lfoedit::snapX (shapeWithGrids (c.grid, 0), c.x), c.expected) << c.grid << " " << c.x;
}

TEST (LfoShapeRules, PitchSnapOverridesTheValueGridAndATinySpanSnapsNothing)
{
    struct Case
    {
        float span, offset, step;
        std::uint32_t valueGrid;
        float y, expected;
    };
    // A height y stands for y * span + offset semitones. That is rounded to a multiple of the step
    // and turned back into a height. In the last row 0.5 * -1.5 - 1.5 = -2.25 rounds to -2, and
    // (-2 + 1.5) / -1.5 = 1/3. The value grid works on u = (y + 1) / 2 instead: 0.3 gives 0.65,
    // which rounds to 0.75 on a grid of 4 and returns as 0.5.
    const Case cases[] {
        { 12.0f, 0.0f, 12.0f, 0, 0.4f, 0.0f },   // 4.8 semitones round to the octave 0
        { 24.0f, 0.0f, 12.0f, 0, 0.4f, 0.5f },   // 9.6 semitones round to 12
        { 12.0f, 0.0f, 1.0f, 0, 0.3f, 4.0f / 12.0f }, // 3.6 -> 4 semitones
        { 3.0f, 0.0f, 1.0f, 4, 0.2f, 1.0f / 3.0f },   // pitch wins over the value grid
        { 1.0e-9f, 0.0f, 12.0f, 4, 0.3f, 0.3f }, // tiny span: no snapping at all, not even the value grid
        { 0.0f, 0.0f, 0.0f, 4, 0.3f, 0.5f },     // no pitch snap: the value grid (u 0.65 -> 0.75)
        { -1.5f, -1.5f, 1.0f, 0, 0.5f, 1.0f / 3.0f }, // negative span: -2.25 -> -2 semitones
    };
    for (const auto& c : cases)
    {
        PitchGrid grid;
        grid.span = c.span;
        grid.offset = c.offset;
        grid.step = c.step;
        // The way to semitones and back divides by the span, so the result is compared within a
        // tolerance and not bit for bit.
        EXPECT_NEAR (lfoedit::snapY (shapeWithGrids (0, c.valueGrid), grid, c.y), c.expected, 1.0e-6f)
            << c.span << " " << c.y;
    }
}

TEST (LfoShapeRules, InsertKeepsOrderAndRefusesCrowdingAndThe34thPoint)
{
    EditableShape shape; // (0, 0) (0.25, 1) (0.75, -1) (1, 0)
    int at = -1;
    // The new point lands between 0.25 and 0.75, so it takes index 2 and the point at 0.75 moves
    // up to index 3. The index comes back through the last argument.
    ASSERT_TRUE (lfoedit::insertPoint (shape, 0.5f, 0.2f, at));
    EXPECT_EQ (at, 2);
    EXPECT_EQ (shape.count, 5u);
    EXPECT_EQ (shape.points[2], (EditableShape::Point { 0.5f, 0.2f, 0.0f, 0 }));
    EXPECT_EQ (shape.points[3].x, 0.75f);

    // Within 1e-6 of a neighbour, and exactly at the bound (one float step
    // inside it is the closest allowed).
    EXPECT_FALSE (lfoedit::insertPoint (shape, 0.5f + 1.0e-7f, 0.0f, at));
    EXPECT_FALSE (lfoedit::insertPoint (shape, 0.5f + 1.0e-6f, 0.0f, at));
    const float closest = std::nextafter (0.5f + 1.0e-6f, 1.0f);
    EXPECT_TRUE (lfoedit::insertPoint (shape, closest, 0.0f, at));

    // Cutting the default shape to two points and moving the second to x = 1 leaves the whole
    // width free for inserting.
    EditableShape full;
    full.count = 2;
    full.points[1] = { 1.0f, 0.0f, 0.0f, 0 };
    // Two endpoints and 31 interior points at i/32 make 33, the most a shape takes.
    for (int i = 1; i <= 31; ++i)
        ASSERT_TRUE (lfoedit::insertPoint (full, (float) i / 32.0f, 0.0f, at)) << i;
    EXPECT_EQ (full.count, 33u);
    // 0.9999 lies well clear of both 31/32 and 1, so only the full count can refuse it here, not
    // the spacing rule.
    EXPECT_FALSE (lfoedit::insertPoint (full, 0.9999f, 0.0f, at));
    EXPECT_EQ (full.count, 33u);
}

TEST (LfoShapeRules, EndpointsCannotBeRemoved)
{
    EditableShape shape;
    // Indices 0 and 3 are the two ends of the default four-point shape, and -1 is no point at all.
    // All three are refused, which leaves the shape whole for the removal that follows.
    EXPECT_FALSE (lfoedit::removePoint (shape, 0));
    EXPECT_FALSE (lfoedit::removePoint (shape, 3));
    EXPECT_FALSE (lfoedit::removePoint (shape, -1));
    ASSERT_TRUE (lfoedit::removePoint (shape, 1));
    EXPECT_EQ (shape.count, 3u);
    // Removing index 1 closes the gap: the point from 0.75 slides down from index 2 and the
    // endpoint from index 3 to 2.
    EXPECT_EQ (shape.points[1].x, 0.75f);
    EXPECT_EQ (shape.points[3], EditableShape::Point {}); // the freed slot is cleared
}

TEST (LfoShapeRules, FreeRangeKeepsOneMicroPhasePlusAFloatStepFromNeighbours)
{
    const auto range = lfoedit::freeRange (0.25f, 0.5f);
    // These are the same limits insertPoint uses: the first float beyond 1e-6 from the neighbour.
    // The comparison is exact because one float step decides whether a position is allowed.
    EXPECT_EQ (range.lo, std::nextafter (0.25f + 1.0e-6f, 1.0f));
    EXPECT_EQ (range.hi, std::nextafter (0.5f - 1.0e-6f, 0.0f));
    // With neighbours only 1e-6 apart the lower limit lies above the upper one, so there is no
    // position left and the range must report itself as empty.
    EXPECT_TRUE (lfoedit::freeRange (0.5f, 0.5f + 1.0e-6f).isEmpty());
}

TEST (LfoShapeRules, BendingAddsOnePer100PixelsUpAndClamps)
{
    // Upward drags are negative pixels, so the new curve is the old one minus pixels / 100, held
    // within -1 to 1: 0.5 - 30/100 = 0.2, and -0.9 - 1 = -1.9 stops at -1.
    EXPECT_FLOAT_EQ (lfoedit::bentCurve (0.0f, -100.0f), 1.0f);
    EXPECT_FLOAT_EQ (lfoedit::bentCurve (0.0f, -250.0f), 1.0f);
    EXPECT_FLOAT_EQ (lfoedit::bentCurve (0.5f, 30.0f), 0.2f);
    EXPECT_FLOAT_EQ (lfoedit::bentCurve (-0.9f, 100.0f), -1.0f);
}

TEST (LfoShapeRules, HiddenEndpointsOfABaselineShape)
{
    EditableShape shape;
    shape.baseline = EditableShape::sawDown;
    // With a baseline and mode 0 both ends are hidden, which leaves the two interior points of the
    // four. Mode 2 brings the last point back, and without a baseline all four show.
    EXPECT_FALSE (lfoedit::isVisiblePoint (shape, 0));
    EXPECT_TRUE (lfoedit::isVisiblePoint (shape, 1));
    EXPECT_FALSE (lfoedit::isVisiblePoint (shape, 3));
    EXPECT_EQ (lfoedit::visiblePointCount (shape), 2);
    shape.baselineMode = 2;
    EXPECT_TRUE (lfoedit::isVisiblePoint (shape, 3));
    shape.baseline = 0;
    shape.baselineMode = 0;
    EXPECT_EQ (lfoedit::visiblePointCount (shape), 4);
}

//==============================================================================
TEST (LfoPitchGrid, RoutesGiveSpanOffsetAndText)
{
    const int pitch = destinationNamed ("PITCH");
    const int osc1Fine = destinationNamed ("OSC1 FINE");
    ASSERT_GE (pitch, 0);
    ASSERT_GE (osc1Fine, 0);
    // The matrix cases need a direct destination that is not a pitch, so that the direct route
    // cannot supply the grid. The first such number below 110 will do.
    const int nonPitch = [] {
        for (int i = 0; i < 110; ++i)
            if (! vornith::ui044::isPitchDestination (i))
                return i;
        return -1;
    }();
    ASSERT_GE (nonPitch, 0);

    struct Case
    {
        const char* name;
        float snap;
        int direct;
        float depth;
        int source;
        int matrixSlot, matrixSource, matrixDestination;
        float matrixDepth;
        bool bipolar;
        float span, offset, step;
        const char* text;
        int slotAfter;
    };
    // The span is half the range and the offset its centre. The unipolar matrix route at -50% has
    // -1.5 for both, so y = -1 gives 0 and y = 1 gives -3 semitones. Snap 0, 0.5 and 1 ask for
    // steps of 0, 1 and 12. The text counts matrix slots from 1, so slot 3 reads as MATRIX 4. In
    // the last row the matrix source is 2 but the LFO is 1, so there is no route and the step is 0
    // in spite of the snap setting.
    const Case cases[] {
        { "direct fine", 0.5f, osc1Fine, 100.0f, 2, -1, 0, 0, 0.0f, false, 0.25f, 0.0f, 1.0f,
          "DIRECT \xc2\xb7 100.0% \xc2\xb7 -0.25 to 0.25 st", -1 },
        { "direct pitch", 0.5f, pitch, 50.0f, 1, -1, 0, 0, 0.0f, false, 3.0f, 0.0f, 1.0f,
          "DIRECT \xc2\xb7 50.0% \xc2\xb7 -3.00 to 3.00 st", -1 },
        { "matrix unipolar", 0.0f, nonPitch, 30.0f, 1, 3, 1, pitch, -50.0f, false, -1.5f, -1.5f, 0.0f,
          "MATRIX 4 \xc2\xb7 -50.0% \xc2\xb7 0.00 to -3.00 st", 3 },
        { "matrix bipolar", 1.0f, nonPitch, 30.0f, 17, 5, 17, pitch, 100.0f, true, 6.0f, 0.0f, 12.0f,
          "MATRIX 6 \xc2\xb7 100.0% \xc2\xb7 -6.00 to 6.00 st", 5 },
        { "no route", 1.0f, nonPitch, 100.0f, 1, 2, 2, pitch, 100.0f, false, 0.0f, 0.0f, 0.0f,
          "No pitch route selected", -1 },
    };
    for (const auto& c : cases)
    {
        vornith::preview::ModMatrixSnapshot snapshot;
        if (c.matrixSlot >= 0)
            snapshot.routes[(std::size_t) c.matrixSlot] = { c.matrixSource, c.matrixDestination, c.matrixDepth, c.bipolar };
        vornith::ui044::PitchRouteInputs inputs { true, c.snap, c.direct, c.depth, c.source, &snapshot };
        // Starts at a value no case expects, so the check on the slot also proves that
        // computePitchGrid wrote to it.
        int slot = -2;
        const auto grid = vornith::ui044::computePitchGrid (inputs, slot);
        EXPECT_FLOAT_EQ (grid.span, c.span) << c.name;
        EXPECT_FLOAT_EQ (grid.offset, c.offset) << c.name;
        EXPECT_EQ (grid.step, c.step) << c.name;
        EXPECT_EQ (grid.text, juce::String::fromUTF8 (c.text)) << c.name;
        EXPECT_EQ (slot, c.slotAfter) << c.name;
    }
}

TEST (LfoPitchGrid, AChosenMatrixRouteThatLeftTheLfoAsksForANewOne)
{
    vornith::preview::ModMatrixSnapshot snapshot;
    snapshot.routes[4] = { 2, destinationNamed ("PITCH"), 100.0f, false }; // LFO 2's route, not LFO 1's
    vornith::ui044::PitchRouteInputs inputs { true, 1.0f, 0, 100.0f, 1, &snapshot };
    int slot = 4;
    const auto grid = vornith::ui044::computePitchGrid (inputs, slot);
    EXPECT_EQ (grid.text, "Select a current pitch route");
    // The snap setting of 1 would ask for octaves, but without a valid route the step is 0, and
    // snapY then falls back to the value grid.
    EXPECT_EQ (grid.step, 0.0f);
    EXPECT_EQ (grid.span, 0.0f);
    EXPECT_EQ (slot, 4); // kept until the user chooses another
}

//==============================================================================
TEST (LfoPreviewShape, EachWaveformSitsOnItsBaselineWithHiddenEnds)
{
    EditableShape stored;
    // The preview replaces the stored points but must carry both grids over, so these differ from
    // each other to show a swap.
    stored.timeGrid = 12;
    stored.valueGrid = 8;
    struct Case
    {
        int waveform;
        float a, b;
    };
    const Case cases[] { { 0, vornith::ui044::sineAtPhaseZero(), vornith::ui044::sineAtPhaseZero() },
                         { 1, 0.0f, 0.0f }, { 2, 1.0f, -1.0f }, { 3, -1.0f, 1.0f }, { 4, -1.0f, -1.0f },
                         { 5, 0.5f, 0.5f } };
    for (const auto& c : cases)
    {
        const auto shape = vornith::ui044::previewShape (stored, { c.waveform, 0.75f, 2.0, 48000.0 });
        EXPECT_EQ (shape.count, 2u);
        // A baseline of 0 means none, so the waveform number is stored one higher.
        EXPECT_EQ (shape.baseline, (std::uint32_t) c.waveform + 1);
        EXPECT_EQ (shape.baselineMode, 0u);
        EXPECT_EQ (shape.timeGrid, 12u);
        EXPECT_EQ (shape.valueGrid, 8u);
        EXPECT_EQ (shape.points[0].y, c.a) << c.waveform;
        EXPECT_EQ (shape.points[1].y, c.b) << c.waveform;
        // The points add nothing: the preview plays exactly its baseline.
        for (double phase : { 0.1, 0.3, 0.62, 0.9 })
            EXPECT_NEAR (vornith::dsp::mod::evaluateShape (shape, phase),
                         vornith::dsp::mod::evaluateBaseline (shape, phase), 1.0e-6) << c.waveform << " " << phase;
    }
}

TEST (LfoPreviewShape, TheSineEndsAreTheEngineSineAtPhaseZero)
{
    // Comparing bits pins the value exactly, and the next check ties it to the engine, so a change
    // in either place shows up.
    EXPECT_EQ (std::bit_cast<std::uint32_t> (vornith::ui044::sineAtPhaseZero()), 0xb9e96465u);
    EXPECT_EQ (vornith::ui044::sineAtPhaseZero(), (float) vornith::dsp::mod::wave::sine (0.0));
}

TEST (LfoPreviewShape, SquareEdgeIsOneMillisecondOfTheCycle)
{
    // One millisecond at 2 cycles per second is 0.002 of a cycle. At a 500 Hz sample rate a sample
    // already lasts 2 ms, so 1 Hz gives 0.002 as well. At 1000 Hz a millisecond is the whole
    // cycle, and the width stops at 0.49. A rate of 0 still leaves a tiny width above zero.
    EXPECT_FLOAT_EQ (vornith::ui044::squareEdgeWidth (2.0, 48000.0), 0.002f);
    EXPECT_FLOAT_EQ (vornith::ui044::squareEdgeWidth (1.0, 500.0), 0.002f); // at least one sample
    EXPECT_FLOAT_EQ (vornith::ui044::squareEdgeWidth (1000.0, 48000.0), 0.49f);
    EXPECT_FLOAT_EQ (vornith::ui044::squareEdgeWidth (0.0, 48000.0), 1.0e-9f);
}

TEST (LfoExpandedEditorScale, FitsTwelvePixelsInsideAndNeverGrows)
{
    EXPECT_FLOAT_EQ (vornith::ui044::expandedLfoEditorScale ({ 0, 0, 1200, 700 }), 1.0f);
    // Twelve pixels on each side leave 576 by 376, and the height decides: 376 / 588 = 0.639. In
    // the first case 676 / 588 would exceed 1 and is held there; in the last 10 - 24 is negative
    // and becomes 0.
    EXPECT_FLOAT_EQ (vornith::ui044::expandedLfoEditorScale ({ 0, 0, 600, 400 }), 0.6394558f);
    EXPECT_FLOAT_EQ (vornith::ui044::expandedLfoEditorScale ({ 0, 0, 10, 10 }), 0.0f);
}
} // namespace
