/*
 * Draws one editable LFO curve and turns mouse and key input into changes of it. A press opens a
 * gesture, picks the nearest point and the segment under the cursor, and may add a point; the drag
 * then moves that point or, with Alt held at the press, bends the segment, until the release
 * closes the gesture. Each user edit changes `shape` in place and goes through `report`, which
 * sanitises it and hands it to the owner. The owner may refuse an edit or delete the graph while
 * handling one, so the handlers ask `mayEdit` before an edit and check a weak reference before
 * touching the graph after it.
 */
#include "UI/Panels/LfoGraph.h"

#include "UI/Panels/EditorText.h"
#include "UI/Panels/LfoShapeEditing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornith::ui044
{
namespace
{
    constexpr int stepsPerCurvedSegment = 32;
    constexpr float hitRadius = 10.0f;

    struct GraphColours
    {
        juce::uint32 fill, border, grid, centre, trace;
    };
    constexpr GraphColours darkColours { 0xff111413u, 0xff4b4f4cu, 0xff2b302du, 0xff414640u, 0xffff6255u };
    constexpr GraphColours lightColours { 0xfff5f5f5u, 0xffb6b6b6u, 0xffddddddu, 0xffbbbbbbu, 0xff505050u };

    // The tolerance is 2^-23 of the larger magnitude, plus a tiny absolute one for values next to
    // zero. For 12 the limit is about 1.43e-6, so the next float above, 9.5e-7 away, still counts
    // as equal and the one after it does not. NaN equals nothing, itself included.
    bool nearlyEqual (float a, float b) noexcept
    {
        const float difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min()
            || difference <= std::max (std::abs (a), std::abs (b)) * 0x1.0p-23f;
    }

    bool isPopupClick (const juce::ModifierKeys& mods) noexcept
    {
        // Linux reports only the right button as a popup click; Ctrl counts too.
        return mods.isRightButtonDown() || mods.isCtrlDown();
    }
} // namespace

LfoGraph::LfoGraph()
{
    setComponentID ("lfo.curve");
    setWantsKeyboardFocus (true);
}

LfoGraph::~LfoGraph()
{
    // Closes a press that is still open, so the owner gets its `false` even when the graph goes
    // mid-drag. This runs `onGesture` from the destructor: what the callback uses must still
    // exist, or the owner must unset it first.
    endGesture();
}

void LfoGraph::showShape (const dsp::mod::EditableShape& newShape)
{
    shape = dsp::mod::sanitizeShape (newShape);
    // `mouseDrag` would otherwise go on with an index taken from the old shape. An open gesture is
    // left open, because the release still closes it.
    dragging = false;
    selectedPoint = -1;
    repaint();
}

void LfoGraph::setPitchGrid (PitchGrid grid)
{
    if (nearlyEqual (grid.span, pitchGrid.span) && nearlyEqual (grid.offset, pitchGrid.offset)
        && nearlyEqual (grid.step, pitchGrid.step) && grid.text == pitchGrid.text)
        return;
    pitchGrid = std::move (grid);
    repaint();
}

//==============================================================================
int LfoGraph::nearest (juce::Point<float> position) const
{
    const auto plot = lfoedit::PlotArea::of (getLocalBounds().toFloat());
    int best = -1;
    // Starting at the hit radius lets one comparison do both jobs: a point must be closer than 10
    // px and closer than the best so far. On a tie the lower index wins.
    float bestDistance = hitRadius;
    for (int i = 0; i < (int) shape.count; ++i)
    {
        if (! lfoedit::isVisiblePoint (shape, i))
            continue;
        const auto& p = shape.points[(std::size_t) i];
        const float distance = plot.toScreen (p.x, p.y).getDistanceFrom (position);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

int LfoGraph::editablePointCount() const
{
    return lfoedit::visiblePointCount (shape);
}

int LfoGraph::segmentAt (float screenX) const
{
    const auto plot = lfoedit::PlotArea::of (getLocalBounds().toFloat());
    int segment = 0;
    // Only interior points are tested, so with two or more points the result stays within 0 to
    // count - 2, wherever the press is. With points at x 0, 0.25, 0.5 and 1, a press at 0.6 passes
    // points 1 and 2 and gives segment 2.
    for (int i = 1; i <= (int) shape.count - 2; ++i)
        if (plot.toScreen (shape.points[(std::size_t) i].x, 0.0f).x <= screenX)
            segment = i;
    return segment;
}

bool LfoGraph::mayEdit() const
{
    return ! onBeginEdit || onBeginEdit();
}

void LfoGraph::report()
{
    shape = dsp::mod::sanitizeShape (shape);
    if (onShapeChanged)
    {
        // The owner may replace this graph's state while it handles the change.
        const juce::WeakReference<LfoGraph> self (this);
        onShapeChanged (shape);
        // The callback may have deleted the graph; no member may be touched after that.
        if (self == nullptr)
            return;
    }
    repaint();
}

void LfoGraph::addPoint (juce::Point<float> position)
{
    if (! mayEdit())
        return;
    const auto plot = lfoedit::PlotArea::of (getLocalBounds().toFloat());
    if (! plot.contains (position))
        return;

    const auto unsnapped = plot.toShape (position);
    const float x = lfoedit::snapX (shape, unsnapped.x);
    const float y = lfoedit::snapY (shape, pitchGrid, unsnapped.y);

    const int last = (int) shape.count - 1;
    for (int i = 0; i <= last; ++i)
    {
        auto& p = shape.points[(std::size_t) i];
        if (std::abs (p.x - x) >= 1.0e-6f)
            continue;
        const bool hiddenEnd = shape.baseline != 0 && (i == 0 || i == last) && ! lfoedit::isVisiblePoint (shape, i);
        selectedPoint = i;
        if (hiddenEnd)
        {
            // A click at the x of a hidden end point sets that end's bit in `baselineMode`, 1 for
            // the first point and 2 for the last, and gives it the clicked height. Or-ing leaves
            // the other end's bit alone.
            shape.baselineMode |= (i == 0 ? 1u : 2u);
            p.y = y;
            report();
        }
        return;
    }

    int inserted = -1;
    if (! lfoedit::insertPoint (shape, x, y, inserted))
        return;
    selectedPoint = inserted;
    report();
}

void LfoGraph::movePoint (int index, juce::Point<float> position, bool free)
{
    const int last = (int) shape.count - 1;
    if (index < 0 || index > last)
        return;
    const auto plot = lfoedit::PlotArea::of (getLocalBounds().toFloat());
    const auto target = plot.toShape (position);
    // `std::clamp` would let NaN through, so a non-finite coordinate becomes 0 first.
    float x = std::isfinite (target.x) ? std::clamp (target.x, 0.0f, 1.0f) : 0.0f;
    float y = std::isfinite (target.y) ? std::clamp (target.y, -1.0f, 1.0f) : 0.0f;
    if (! free)
    {
        x = lfoedit::snapX (shape, x);
        y = lfoedit::snapY (shape, pitchGrid, y);
    }

    auto& p = shape.points[(std::size_t) index];
    if (index == 0)
        x = 0.0f;
    else if (index == last)
        x = 1.0f;
    else
    {
        const auto range = lfoedit::freeRange (shape.points[(std::size_t) index - 1].x,
                                               shape.points[(std::size_t) index + 1].x);
        // With a time grid on, a snapped x beyond the neighbours is dropped, because clamping
        // could park the point off the grid. If `freeRange` gives 0.30 to 0.45 and x snaps to 0.5,
        // the point keeps its old x; a free drag clamps it to 0.45 instead.
        if (range.isEmpty() || (! range.contains (x) && shape.timeGrid != 0 && ! free))
            x = p.x;
        else
            x = std::clamp (x, range.lo, range.hi);
    }

    if (p.x == x && p.y == y)
        return;
    p.x = x;
    p.y = y;
    report();
}

void LfoGraph::bendActiveSegment (float dy)
{
    if (activeSegment < 0 || activeSegment > (int) shape.count - 2)
        return;
    auto& p = shape.points[(std::size_t) activeSegment];
    // `dy` is the whole distance since the press and is applied to the curve stored at that
    // moment, so the bend does not build up from one drag event to the next.
    const float curve = lfoedit::bentCurve (dragStartCurve, dy);
    if (p.hold == 0 && p.curve == curve)
        return;
    p.hold = 0;
    p.curve = curve;
    report();
}

void LfoGraph::toggleHold()
{
    if (activeSegment < 0 || activeSegment > (int) shape.count - 2)
        return;
    auto& p = shape.points[(std::size_t) activeSegment];
    p.hold = p.hold == 1 ? 0 : 1;
    report();
}

bool LfoGraph::removeSelectedInteriorPoint()
{
    if (! lfoedit::removePoint (shape, selectedPoint))
        return false;
    // Cleared before the report, as removal moves the later points down and the index would now
    // name a different one.
    selectedPoint = -1;
    report();
    return true;
}

void LfoGraph::beginGesture()
{
    if (gestureOpen)
        return;
    gestureOpen = true;
    if (onGesture)
        onGesture (true);
}

void LfoGraph::endGesture()
{
    if (! gestureOpen)
        return;
    gestureOpen = false;
    if (onGesture)
        onGesture (false);
}

//==============================================================================
void LfoGraph::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    const auto plot = lfoedit::PlotArea::of (getLocalBounds().toFloat());
    if (! plot.contains (e.position) || ! mayEdit())
        return;

    const juce::WeakReference<LfoGraph> self (this);
    grabKeyboardFocus();
    const bool singleClick = e.getNumberOfClicks() == 1;
    // Left alone on the second press of a double click, so that `mouseDoubleClick` does not remove
    // the point the first press has just added.
    if (singleClick)
        pointJustAdded = false;
    selectedPoint = nearest (e.position);
    activeSegment = segmentAt (e.position.x);
    dragStartCurve = shape.points[(std::size_t) activeSegment].curve;
    bending = e.mods.isAltDown();
    dragging = false;
    // Opened before any change, so a point added or a hold toggled by this press belongs to the
    // same gesture as the drag that follows.
    beginGesture();

    if (isPopupClick (e.mods))
    {
        if (mayEdit())
            toggleHold();
        if (self != nullptr)
            repaint();
        return;
    }
    if (! e.mods.isLeftButtonDown())
        return;

    if (! bending && selectedPoint < 0 && singleClick)
    {
        // `addPoint` may refuse or merely select an existing point, so the visible points are
        // counted before and after.
        const int before = editablePointCount();
        addPoint (e.position);
        if (self == nullptr)
            return;
        if (editablePointCount() > before)
            pointJustAdded = true;
    }
    dragging = true;
    repaint();
}

void LfoGraph::mouseDrag (const juce::MouseEvent& e)
{
    // When the owner replaces the shape it clears `dragging`, and the rest of that drag does
    // nothing until a new press.
    if (! dragging || ! mayEdit())
        return;
    if (bending)
        bendActiveSegment (e.position.y - e.mouseDownPosition.y);
    else if (selectedPoint >= 0)
        movePoint (selectedPoint, e.position, e.mods.isShiftDown());
}

void LfoGraph::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    endGesture();
}

void LfoGraph::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (pointJustAdded || ! isEnabled())
        return;
    const int hit = nearest (e.position);
    const int last = (int) shape.count - 1;
    if (hit == 0 || hit == last)
        return;

    // JUCE sends the double click after the second release, so `mouseUp` has already closed that
    // press's gesture and this edit needs its own.
    beginGesture();
    const juce::WeakReference<LfoGraph> self (this);
    if (hit > 0)
    {
        if (mayEdit())
        {
            selectedPoint = hit;
            removeSelectedInteriorPoint();
        }
    }
    else
        addPoint (e.position);
    if (self != nullptr)
        endGesture();
}

bool LfoGraph::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::deleteKey && key != juce::KeyPress::backspaceKey)
        return false;
    if (selectedPoint > 0 && selectedPoint < (int) shape.count - 1 && mayEdit())
    {
        const juce::WeakReference<LfoGraph> self (this);
        beginGesture();
        removeSelectedInteriorPoint();
        if (self != nullptr)
            endGesture();
    }
    // Both keys count as handled even when nothing was removed, so they do not travel on to a
    // parent component.
    return true;
}

//==============================================================================
juce::Path LfoGraph::getTracePath() const
{
    const auto plot = lfoedit::PlotArea::of (getLocalBounds().toFloat());
    juce::Path path;
    const int count = (int) shape.count;
    if (count < 2)
        return path;
    // JUCE stores three values per line, hence the factor. Two points reserve 3 * (2 * 32 + 2) =
    // 198 values, ample for the 99 that one curved segment needs.
    path.preallocateSpace (3 * (count * stepsPerCurvedSegment + 2));
    path.startNewSubPath (plot.toScreen (0.0f, shape.points[0].y));
    for (int i = 0; i + 1 < count; ++i)
    {
        const auto& a = shape.points[(std::size_t) i];
        const auto& b = shape.points[(std::size_t) i + 1];
        if (a.hold == 1)
        {
            path.lineTo (plot.toScreen (b.x, a.y));
            path.lineTo (plot.toScreen (b.x, b.y));
            continue;
        }
        for (int k = 1; k <= stepsPerCurvedSegment; ++k)
        {
            const double x = (double) a.x + k * ((double) b.x - (double) a.x) / stepsPerCurvedSegment;
            path.lineTo (plot.toScreen ((float) x, dsp::mod::evaluateShape (shape, x)));
        }
    }
    return path;
}

void LfoGraph::paintGrid (juce::Graphics& g, juce::Colour colour) const
{
    const auto plot = lfoedit::PlotArea::of (getLocalBounds().toFloat());
    g.setColour (colour);
    if (shape.timeGrid >= 2)
    {
        const int n = (int) std::min<std::uint32_t> (shape.timeGrid, 64);
        for (int i = 1; i < n; ++i)
            g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (plot.x0 + (float) i * plot.w / (float) n), plot.y0,
                                                1.0f, plot.h));
    }

    auto horizontal = [&] (float y)
    { g.fillRect (juce::Rectangle<float> (plot.x0, (float) juce::roundToInt (y), plot.w, 1.0f)); };

    // A usable pitch grid takes the place of the value grid. A zero step would never advance and a
    // zero span would divide by zero below.
    if (pitchGrid.step > 0.0f && std::abs (pitchGrid.span) > 1.0e-8f && std::isfinite (pitchGrid.step))
    {
        const float low = std::min (pitchGrid.offset - pitchGrid.span, pitchGrid.offset + pitchGrid.span);
        const float high = std::max (pitchGrid.offset - pitchGrid.span, pitchGrid.offset + pitchGrid.span);
        // A wide sweep on a fine step would draw a line per pixel; stop there.
        int lines = 0;
        // Starts at the first multiple of the step inside the range. With offset 0, span 12 and
        // step 5, ceil(-2.4) * 5 gives -10, followed by -5, 0, 5 and 10; -10 lands at -10 / 12 =
        // -0.83 on the graph's -1 to 1 scale. The small margin keeps a top line that repeated
        // addition has pushed just past `high`.
        for (float m = std::ceil (low / pitchGrid.step) * pitchGrid.step; m <= high + 1.0e-4f && lines < 512;
             m += pitchGrid.step, ++lines)
            horizontal (plot.toScreen (0.0f, (m - pitchGrid.offset) / pitchGrid.span).y);
    }
    else if (shape.valueGrid >= 2)
    {
        const int n = (int) std::min<std::uint32_t> (shape.valueGrid, 64);
        for (int i = 1; i < n; ++i)
            horizontal (plot.y0 + (float) i * plot.h / (float) n);
    }
}

void LfoGraph::paint (juce::Graphics& g)
{
    const auto& colours = isOnDarkEditor (*this) ? darkColours : lightColours;
    const auto bounds = getLocalBounds();
    const auto plot = lfoedit::PlotArea::of (bounds.toFloat());

    g.fillAll (juce::Colour (colours.fill));
    g.setColour (juce::Colour (colours.border));
    g.drawRect (bounds, 1);
    paintGrid (g, juce::Colour (colours.grid));
    g.setColour (juce::Colour (colours.centre));
    g.fillRect (juce::Rectangle<float> (plot.x0, (float) juce::roundToInt (plot.y0 + plot.h * 0.5f), plot.w, 1.0f));

    const juce::Colour trace (colours.trace);
    g.setColour (trace);
    g.strokePath (getTracePath(), juce::PathStrokeType (1.5f));

    for (int i = 0; i < (int) shape.count; ++i)
    {
        if (! lfoedit::isVisiblePoint (shape, i))
            continue;
        const auto& p = shape.points[(std::size_t) i];
        const auto dot = juce::Rectangle<float> (6.0f, 6.0f).withCentre (plot.toScreen (p.x, p.y));
        g.setColour (i == selectedPoint ? trace : juce::Colours::white);
        g.fillEllipse (dot);
        g.setColour (trace);
        g.drawEllipse (dot, 1.0f);
    }
}
} // namespace vornith::ui044
