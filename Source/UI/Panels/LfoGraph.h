#pragma once

#include "DSP/Modulation/EditableShape.h"
#include "UI/Panels/PitchGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui044
{
/** The LFO shape display: one cycle of the shown shape as a line. The owner
    writes the shape (always sanitised) and repaints; the two callbacks are
    the owner's say over edits.

    Interim: it draws the shape only; point editing comes with the LFO shape
    editor. */
class LfoGraph : public juce::Component
{
public:
    LfoGraph();
    ~LfoGraph() override;

    /** Called with the graph's shape after every change the user makes. */
    std::function<void (const dsp::mod::EditableShape&)> onShapeChanged;
    /** Asked before every change; false cancels it. */
    std::function<bool()> onBeginEdit;

    /** The shape shown. An owner that replaces it clears `dragging`, sets
        `selectedPoint` to -1 and repaints. */
    dsp::mod::EditableShape shape;
    PitchGrid pitchGrid;
    /** The point being moved or last touched; -1 none. */
    int selectedPoint = -1;
    /** True while the user edits the shape. */
    bool dragging = false;

    /** Stores the grid and repaints unless it is the grid shown. */
    void setPitchGrid (PitchGrid grid);

    void paint (juce::Graphics&) override;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoGraph)
};
} // namespace vornith::ui044
