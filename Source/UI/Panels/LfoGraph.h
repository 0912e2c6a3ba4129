#pragma once

#include "DSP/Modulation/EditableShape.h"
#include "UI/Panels/PitchGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui044
{
/** The LFO point graph: shows one user shape and lets the user add, move,
    bend, hold and remove its points, snapping to the time, value or pitch
    grid. It knows nothing about the processor: its owner decides through
    `onBeginEdit` whether a change may start and receives every change, also
    during a drag, through `onShapeChanged`. */
class LfoGraph : public juce::Component
{
public:
    LfoGraph();
    ~LfoGraph() override;

    /** Called with the graph's own (sanitised) shape after every change the
        user makes. */
    std::function<void (const dsp::mod::EditableShape&)> onShapeChanged;
    /** Asked before every change; false cancels it. Unset allows all. */
    std::function<bool()> onBeginEdit;
    /** Told when a press that may change the shape starts (true) and when it
        ends (false), so the owner can make the whole gesture one undo step.
        Calls always come in pairs. */
    std::function<void (bool starting)> onGesture;

    /** The shape shown. An owner that replaces it clears `dragging`, sets
        `selectedPoint` to -1 and repaints (see `showShape`). */
    dsp::mod::EditableShape shape;
    PitchGrid pitchGrid;
    /** The point being moved or last touched; -1 none. */
    int selectedPoint = -1;
    /** The segment under the last press (segment i runs from point i). */
    int activeSegment = 0;
    float dragStartCurve = 0.0f;
    bool dragging = false;
    bool bending = false;
    /** The first click of the current click sequence added a point. */
    bool pointJustAdded = false;

    /** Replaces the shape as an owner does: sanitised, drag ended, no
        selection, repainted. */
    void showShape (const dsp::mod::EditableShape& newShape);

    /** Stores the grid and repaints unless it equals the grid shown. */
    void setPitchGrid (PitchGrid grid);

    /** The trace for the current bounds: held segments as steps, curved
        ones as 32 evaluations each, exactly as the engine plays them. */
    juce::Path getTracePath() const;

    /** The visible point within 10 px of `position`, nearest first; -1. */
    int nearest (juce::Point<float> position) const;
    int editablePointCount() const;
    /** The segment under screen x: the last interior point left of it. */
    int segmentAt (float screenX) const;

    void addPoint (juce::Point<float> position);
    void movePoint (int index, juce::Point<float> position, bool free);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

private:
    bool mayEdit() const;
    void report();
    void bendActiveSegment (float dy);
    void toggleHold();
    bool removeSelectedInteriorPoint();
    void beginGesture();
    void endGesture();
    void paintGrid (juce::Graphics&, juce::Colour colour) const;

    bool gestureOpen = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LfoGraph)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoGraph)
};
} // namespace vornith::ui044
