#pragma once

#include "UI/Controls/ParameterRotary.h"
#include "UI/Panels/LfoPanel.h"

namespace vornith::ui044
{
/** The large "LFO EDITOR" card the compact panel opens over the page: bank
    tabs, a large graph, buttons for the shape menu, grids, pitch snap, route,
    time mode, phase, segment type, point removal and reset, the depth, curve
    and start knobs, value captions and a footer with the pitch route. Built
    for the panel's shown LFO; a bank change replaces it. */
class LfoPanel::Expanded : public juce::Component
{
public:
    explicit Expanded (LfoPanel& owner);
    ~Expanded() override;

    /** Called by the owner's refresh: grid, captions, tab, selection. */
    void update (PitchGrid grid);
    /** Rewrites the segment caption and curve knob for the active segment
        and repaints the captions when depth, start or curve changed. */
    void syncSelection();
    /** Asks the owner to destroy this editor on the next message-loop turn. */
    void closeSoon();
    void openSegmentMenu();
    /** The segment menu's answer: 1 curve, 2 hold. */
    void applySegmentMenu (int choice);
    void removeSelectedPoint();
    /** The curve knob moved to `value`. */
    void curveKnobChanged (double value);

    LfoGraph graph;
    LfoPanel& owner;
    /** The undo step of a press in the graph or a turn of the curve knob. */
    LfoShapeEditSpan graphEdit { &owner.processor };
    EditorTabs bankTabs;
    EditorAction closeAction, shapeAction, saveAction, timeGridAction, valueGridAction, pitchSnapAction, routeAction,
        timeModeAction, phaseAction, segmentAction, removePointAction, resetAction;
    ui::ParameterRotary depthKnob;
    ui::ParameterRotary startKnob;
    juce::Slider curveKnob;
    juce::String pitchText;
    bool updatingCurveKnob = false;
    float shownDepth = 0.0f, shownStart = 0.0f, shownCurve = 0.0f;
    bool shownValid = false;

    void paint (juce::Graphics&) override;

private:
    void layOut();
    void wire();
    void updateCaptions();
    int validActiveSegment() const;
    /** Applies a change to the graph's shape when an edit may start. */
    template <typename Change>
    void editSegment (Change change);

    JUCE_DECLARE_WEAK_REFERENCEABLE (Expanded)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Expanded)
};

/** The large editor's scale in an area: it fits 12 px inside and never grows. */
float expandedLfoEditorScale (juce::Rectangle<int> area) noexcept;
/** Where the large editor (784 x 588) sits in an area of its parent: scaled
    by `expandedLfoEditorScale`, in the top right corner 12 px from the edges. */
juce::AffineTransform expandedLfoEditorPlacement (juce::Rectangle<int> area) noexcept;
} // namespace vornith::ui044
