// The LFO point graph with synthesised mouse and key events: adding,
// selecting, moving, bending, holding and removing points, hidden endpoints
// of a baseline shape, the double-click rule of JUCE 7's event order, the
// owner's veto and the gesture pairs an undo step is built from.

#include "SyntheticMouse.h"

#include "UI/Panels/LfoGraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using quarmelo::test::SyntheticMouse;
using vornith::dsp::mod::EditableShape;
using vornith::ui044::LfoGraph;

/** A compact-size graph (plot x0 8, y0 8, 228 x 124) that records what it reports. */
struct GraphRig
{
    // Records what the graph reports. Shapes are stored as copies, so a later edit cannot alter an
    // earlier report; gestures hold true for a start and false for an end.
    GraphRig()
    {
        graph.setBounds (0, 0, 244, 140);
        graph.onShapeChanged = [this] (const EditableShape& shape) { reported.push_back (shape); };
        graph.onGesture = [this] (bool starting) { gestures.push_back (starting); };
    }

    // Turns shape coordinates into pixels: x from 0 to 1 covers 8 to 236, and y from -1 to 1
    // covers 132 up to 8, as screen y grows downwards. For example 0.5, 0.3 becomes 122, 51.4.
    static juce::Point<float> at (float x, float y) { return { 8.0f + x * 228.0f, 70.0f - y * 62.0f }; }

    // Declared first: the graph reports an open gesture's end when it goes.
    std::vector<EditableShape> reported;
    std::vector<bool> gestures;
    LfoGraph graph;
    SyntheticMouse mouse { graph };
};

TEST (LfoGraph, ANewGraphShowsTheTriangleOnSixteenDivisions)
{
    LfoGraph graph;
    EXPECT_EQ (graph.getComponentID(), "lfo.curve");
    EXPECT_TRUE (graph.getWantsKeyboardFocus());
    // The triangle is stored as four points, at x 0, 0.25, 0.75 and 1. Later tests rely on these
    // indexes, with 0 and 3 as endpoints. A value grid of 0 leaves y unsnapped.
    EXPECT_EQ (graph.shape.count, 4u);
    EXPECT_EQ (graph.shape.points[1], (EditableShape::Point { 0.25f, 1.0f, 0.0f, 0 }));
    EXPECT_EQ (graph.shape.timeGrid, 16u);
    EXPECT_EQ (graph.shape.valueGrid, 0u);
    EXPECT_EQ (graph.shape.baselineWidth, 0.01f);
    EXPECT_EQ (graph.selectedPoint, -1);
}

TEST (LfoGraph, AClickThatSnapsOntoAPointSelectsItInsteadOfAdding)
{
    GraphRig rig;
    // 0.03 times 16 is 0.48 and rounds to 0, where point 0 already stands. The click is about 50
    // pixels from it, so the match is made on the snapped x and not on distance; adding would give
    // two points at one x.
    rig.mouse.click (GraphRig::at (0.03f, 0.8f)); // far from point 0 on screen, x snaps to 0
    EXPECT_EQ (rig.graph.shape.count, 4u);
    EXPECT_EQ (rig.graph.selectedPoint, 0);
    EXPECT_TRUE (rig.reported.empty());
}

TEST (LfoGraph, AClickOnEmptySpaceAddsASnappedPointAndReportsIt)
{
    GraphRig rig;
    // 0.52 times 16 is 8.32, so x snaps to 8/16. The new point falls between 0.25 and 0.75 and
    // takes index 2, moving the later ones up.
    rig.mouse.click (GraphRig::at (0.52f, 0.3f));
    ASSERT_EQ (rig.reported.size(), 1u);
    EXPECT_EQ (rig.graph.shape.count, 5u);
    EXPECT_EQ (rig.graph.shape.points[2].x, 0.5f);
    // One pixel is 1/62 of the value range, about 0.016, so the tolerance leaves room for a mouse
    // position rounded to a whole pixel.
    EXPECT_NEAR (rig.graph.shape.points[2].y, 0.3f, 0.02f);
    EXPECT_EQ (rig.graph.selectedPoint, 2);
    EXPECT_TRUE (rig.graph.pointJustAdded);
    EXPECT_EQ (rig.reported.back(), rig.graph.shape);
    EXPECT_EQ (rig.gestures, (std::vector<bool> { true, false }));
}

TEST (LfoGraph, DoubleClickRemovesInteriorPointsButNotTheOneItsFirstClickAdded)
{
    GraphRig rig;
    // The first click adds the point, then the double-click event arrives and finds a point under
    // the pointer. pointJustAdded is what keeps it from removing that point at once.
    rig.mouse.doubleClick (GraphRig::at (0.5f, 0.3f));
    EXPECT_EQ (rig.graph.shape.count, 5u) << "the point the first click added stays";

    rig.mouse.doubleClick (GraphRig::at (0.25f, 1.0f)); // an existing interior point
    EXPECT_EQ (rig.graph.shape.count, 4u);
    EXPECT_EQ (rig.graph.shape.points[1].x, 0.5f);
    // Removing a point shifts the indexes after it, so the selection is cleared instead of being
    // left on a neighbour.
    EXPECT_EQ (rig.graph.selectedPoint, -1);

    const auto before = rig.graph.shape;
    rig.mouse.doubleClick (GraphRig::at (0.0f, 0.0f));
    rig.mouse.doubleClick (GraphRig::at (1.0f, 0.0f));
    EXPECT_EQ (rig.graph.shape, before) << "endpoints are never removed";

    // Every gesture was closed again.
    int open = 0;
    for (bool g : rig.gestures)
        open += g ? 1 : -1;
    EXPECT_EQ (open, 0);
}

TEST (LfoGraph, DoubleClickOnEmptySpaceAddsWhenTheFirstClickDidNot)
{
    GraphRig rig;
    // Alt makes the press one that adds nothing, which leaves pointJustAdded unset for the
    // double-click that follows.
    rig.mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier); // Alt presses never add
    rig.mouse.press (GraphRig::at (0.5f, -0.5f));
    rig.mouse.release();
    rig.mouse.keys = {};
    EXPECT_EQ (rig.graph.shape.count, 4u);
    // The event is sent by hand, because the mouse's own doubleClick would begin with two plain
    // presses and the first would already add the point.
    rig.graph.mouseDoubleClick (rig.mouse.event (GraphRig::at (0.5f, -0.5f), false));
    EXPECT_EQ (rig.graph.shape.count, 5u);
}

TEST (LfoGraph, AltDragBendsTheSegmentOnePer100PixelsAndEndsHold)
{
    GraphRig rig;
    rig.graph.shape.points[1].hold = 1;
    rig.mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    // A segment belongs to the point at its left end, here point 1. The press is 62 pixels below
    // the held line and still takes hold of it, since x alone picks the segment.
    rig.mouse.press (GraphRig::at (0.4f, 0.0f)); // segment 1: from 0.25 to 0.75
    rig.mouse.dragTo (0.0f, -50.0f);
    EXPECT_FLOAT_EQ (rig.graph.shape.points[1].curve, 0.5f);
    // A held segment is drawn flat, so a bend would not show until hold is switched off.
    EXPECT_EQ (rig.graph.shape.points[1].hold, 0);
    rig.mouse.dragTo (0.0f, -100.0f);
    EXPECT_FLOAT_EQ (rig.graph.shape.points[1].curve, 1.0f);
    // 180 pixels would be 1.8, which is limited to 1. The shape stays as it was, so no third
    // report follows.
    rig.mouse.dragTo (0.0f, -180.0f);
    EXPECT_FLOAT_EQ (rig.graph.shape.points[1].curve, 1.0f);
    rig.mouse.release();
    EXPECT_EQ (rig.graph.shape.count, 4u);
    EXPECT_EQ (rig.reported.size(), 2u) << "each changing drag event is reported; the clamped one changes nothing";
    EXPECT_EQ (rig.gestures, (std::vector<bool> { true, false }));
}

TEST (LfoGraph, RightButtonOrCtrlTogglesHoldOfTheSegmentUnderThePointer)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys::Flags button;
        int keys;
    };
    // Both forms are tested by their own flags, because JUCE treats Ctrl with the left button as a
    // popup click only on macOS.
    const Case cases[] { { "right button", juce::ModifierKeys::rightButtonModifier, 0 },
                         { "ctrl + left", juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::ctrlModifier } };
    for (const auto& c : cases)
    {
        GraphRig rig;
        rig.graph.selectedPoint = 2;
        rig.mouse.button = c.button;
        rig.mouse.keys = juce::ModifierKeys (c.keys);
        rig.mouse.click (GraphRig::at (0.1f, -0.6f)); // over segment 0, away from points
        EXPECT_EQ (rig.graph.shape.points[0].hold, 1) << c.name;
        EXPECT_EQ (rig.graph.shape.count, 4u) << c.name << ": no point added";
        EXPECT_FALSE (rig.graph.dragging) << c.name;
        // The same click again switches hold back off, and both changes are reported.
        rig.mouse.click (GraphRig::at (0.1f, -0.6f));
        EXPECT_EQ (rig.graph.shape.points[0].hold, 0) << c.name;
        EXPECT_EQ (rig.reported.size(), 2u) << c.name;
    }
}

TEST (LfoGraph, DeleteIsConsumedAlsoWhenItRemovesNothing)
{
    GraphRig rig;
    // The endpoints cannot be removed, but the key still counts as used. JUCE passes an unused key
    // on to the parent components, where Delete could act on something else.
    rig.graph.selectedPoint = 0;
    EXPECT_TRUE (rig.graph.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    rig.graph.selectedPoint = 3;
    EXPECT_TRUE (rig.graph.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (rig.graph.shape.count, 4u);
    EXPECT_TRUE (rig.reported.empty());

    rig.graph.selectedPoint = 2;
    EXPECT_TRUE (rig.graph.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (rig.graph.shape.count, 3u);
    EXPECT_EQ (rig.graph.selectedPoint, -1);
    EXPECT_FALSE (rig.graph.keyPressed (juce::KeyPress ('a')));
}

TEST (LfoGraph, ARefusedEditChangesNothing)
{
    GraphRig rig;
    // onBeginEdit is asked before a change is made. The three inputs below are the separate ways
    // to edit: a press, a double-click and a key.
    rig.graph.onBeginEdit = [] { return false; };
    const auto before = rig.graph.shape;
    rig.mouse.click (GraphRig::at (0.5f, 0.5f));
    rig.mouse.doubleClick (GraphRig::at (0.25f, 1.0f));
    rig.graph.selectedPoint = 1;
    rig.graph.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (rig.graph.shape, before);
    EXPECT_TRUE (rig.reported.empty());
    // A refused press must not start a drag either, or later mouse moves would edit the shape
    // after all.
    EXPECT_FALSE (rig.graph.dragging);
}

TEST (LfoGraph, MovingStopsAtTheSnappedEdgeOfTheFreeRangeUnlessShiftIsHeld)
{
    GraphRig rig;
    rig.mouse.press (GraphRig::at (0.25f, 1.0f));
    ASSERT_EQ (rig.graph.selectedPoint, 1);
    // 0.25 + 0.44 is 0.69, and 0.69 times 16 is 11.04, so x becomes 11/16. In the next move 0.74
    // gives 11.84 and so 12/16, which is the neighbour's own x; the point then keeps its last
    // valid place.
    rig.mouse.dragTo (0.44f * 228.0f, 0.0f); // towards 0.69: snaps to 0.6875
    EXPECT_EQ (rig.graph.shape.points[1].x, 0.6875f);
    rig.mouse.dragTo (0.49f * 228.0f, 0.0f); // snaps to 0.75, the neighbour itself: refused
    EXPECT_EQ (rig.graph.shape.points[1].x, 0.6875f);
    rig.mouse.release();

    rig.mouse.keys = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    rig.mouse.press (GraphRig::at (0.6875f, 1.0f));
    // Shift turns snapping off, so 0.6875 + 0.3 = 0.9875 is limited by the neighbour alone. The
    // point stops one float below 0.75 - 1e-6, which keeps the x values strictly rising.
    rig.mouse.dragTo (0.3f * 228.0f, 0.0f); // far past the neighbour
    EXPECT_EQ (rig.graph.shape.points[1].x, std::nextafter (0.75f - 1.0e-6f, 0.0f));
    rig.mouse.release();

    // Endpoints keep their x.
    rig.mouse.keys = {};
    rig.mouse.press (GraphRig::at (0.998f, 0.0f)); // the plot's right edge itself is outside
    // The 100 pixels sideways are ignored for an endpoint, while 31 of the 62 pixels per unit
    // raise its y from 0 to 0.5.
    rig.mouse.dragTo (-100.0f, -31.0f);
    EXPECT_EQ (rig.graph.shape.points[(std::size_t) rig.graph.shape.count - 1].x, 1.0f);
    EXPECT_FLOAT_EQ (rig.graph.shape.points[(std::size_t) rig.graph.shape.count - 1].y, 0.5f);
}

TEST (LfoGraph, HiddenEndpointsOfABaselineShapeAppearWhenClickedOnto)
{
    GraphRig rig;
    EditableShape preview;
    preview.count = 2;
    preview.points = {};
    preview.points[0] = { 0.0f, 1.0f, 0.0f, 0 };
    preview.points[1] = { 1.0f, -1.0f, 0.0f, 0 };
    // With a baseline set, the two endpoints are only placeholders: they stay in the shape but are
    // neither counted as editable nor hit by the pointer.
    preview.baseline = EditableShape::sawDown;
    rig.graph.showShape (preview);
    EXPECT_EQ (rig.graph.editablePointCount(), 0);
    EXPECT_EQ (rig.graph.nearest (GraphRig::at (0.0f, 1.0f)), -1) << "hidden points cannot be hit";

    // 0.02 times 16 is 0.32 and snaps to 0. The click brings out the endpoint already stored there
    // and moves it to the clicked height, so the count stays 2 while one point becomes editable.
    rig.mouse.click (GraphRig::at (0.02f, 0.5f)); // snaps to x 0
    ASSERT_EQ (rig.reported.size(), 1u);
    EXPECT_EQ (rig.graph.shape.baselineMode, 1u);
    EXPECT_NEAR (rig.graph.shape.points[0].y, 0.5f, 0.02f);
    EXPECT_EQ (rig.graph.shape.count, 2u);
    EXPECT_EQ (rig.graph.editablePointCount(), 1);
    EXPECT_TRUE (rig.graph.pointJustAdded);
}

TEST (LfoGraph, TheTraceStepsOnHeldSegments)
{
    LfoGraph graph;
    graph.setBounds (0, 0, 244, 140);
    EditableShape shape;
    shape.count = 3;
    shape.points = {};
    shape.points[0] = { 0.0f, 1.0f, 0.0f, 1 };
    shape.points[1] = { 0.5f, -1.0f, 0.0f, 1 };
    shape.points[2] = { 1.0f, 1.0f, 0.0f, 0 };
    graph.showShape (shape);
    const auto trace = graph.getTracePath();
    // The values swing from 1 to -1 over the full width, so the trace has to fill the plot
    // exactly, 8 to 236 across and 8 to 132 down.
    EXPECT_EQ (trace.getBounds(), juce::Rectangle<float> (8.0f, 8.0f, 228.0f, 124.0f));
    EXPECT_TRUE (trace.contains (juce::Point<float> (100.0f, 9.0f), 2.0f) == false);
    // A held segment is a horizontal then a vertical line: the path passes
    // (x of point 1, y of point 0) and then point 1.
    juce::Path::Iterator it (trace);
    std::vector<juce::Point<float>> corners;
    while (it.next())
        corners.push_back ({ it.x1, it.y1 });
    // One start point and two lines for each of the two held segments: 8,8 then 122,8 then 122,132
    // then 236,132 and last 236,8.
    ASSERT_EQ (corners.size(), 5u);
    EXPECT_EQ (corners[1], juce::Point<float> (122.0f, 8.0f));
    EXPECT_EQ (corners[2], juce::Point<float> (122.0f, 132.0f));
}
} // namespace
