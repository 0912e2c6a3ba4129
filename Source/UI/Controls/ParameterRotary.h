#pragma once

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Controls/KnobModulationMenu.h"

namespace vornith::ui
{
/** The detents of a control's knob: the steps of a choice, filter-model,
    integer or switch parameter when there are 2..64 of them, else 0
    (continuous). */
int detentCountFor (const ControlEnvironment& environment, preview::Control control);

/** The drag distance in pixels over the knob's whole range for `detents`. */
int knobDragDistanceFor (int detents) noexcept;

/** Whether `target`, bound to `control`, takes a dragged description: a
    modulation source, while the target shows and is enabled, with a matrix
    in which the control is a destination. Knobs and value fields accept
    exactly the same drops. */
bool acceptsSourceDrop (const ControlEnvironment& environment, const juce::Component& target,
                        preview::Control control, const juce::var& description);

/** The instrument's knob: a rotary slider bound to one control.

    A drag edits the control as one undoable gesture with a floating readout;
    a double-click returns it to its default, as a gesture of its own. With
    Alt the knob edits the depth of its first modulation route instead (Alt
    with Shift flips that route's polarity); Control-click or a right click
    opens the modulation menu, which reaches the same routes for desktops that
    keep Alt-drags for themselves. A modulation source dropped onto the knob
    makes or moves a route. The delay-time knob becomes a tempo-division
    selector while the delay is synced. */
class ParameterRotary : public juce::Slider,
                        public RegisteredControl,
                        public juce::DragAndDropTarget
{
public:
    ParameterRotary (const ControlEnvironment& environment, preview::Control control);
    ~ParameterRotary() override;

    /** Sets the detent count (read by the look to draw detent marks), the
        slider's step and its drag distance. */
    void applyDetents (int detents);

    /** Ends the open value and depth gestures at once (the owner replaces the
        model or closes the page); the rest of the drag is ignored. */
    void cancelGesture();

    void refreshFromModel() override;

    /** The readout text for the knob's current position. */
    juce::String readoutText() const;

    /** "<source> -> <PARAMETER NAME>" for matrix slot `slot`; empty without
        a snapshot or for a slot above 23. */
    juce::String routingLabel (int slot) const;

    /** Shows "<routing label>: +12.5 %" as the readout. */
    void pushDepthReadout (int slot, float depth);

    /** Opens the modulation menu (only with a matrix and a snapshot). */
    void showModulationMenu();

    /** Carries out a choice from the modulation menu. */
    void performMenuAction (const KnobModulationMenu::Action& action);

    /** Routes `source` (or moves the route of matrix `slot`) to this knob's
        destination as the drop plan decides, and tells the user why not when
        it refuses. */
    void applyDrop (int source, int slot);

    /** The control the knob edits now: "delay.division" while the delay-time
        knob is synced, else its own. */
    preview::Control targetControl() const noexcept;

    bool isSyncActive() const noexcept { return syncActive; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    int firstSlot() const noexcept;
    bool readSyncFlag() const;
    float knobPositionOf (float targetValue) const noexcept;
    float targetValueAt (double knobPosition) const noexcept;

    void dragStarted();
    void valueMoved();
    void dragEnded();
    void endValueGesture();
    void resetToDefault();

    void beginDepthDrag (int slot);
    void flipPolarity (int slot);
    void dragDepth (const juce::MouseEvent&);
    void endDepthDrag();
    void zeroDepth (int slot);

    void setDropHover (bool hovering);

    const preview::Control control;
    const preview::Control syncControl;
    const preview::Control divisionControl;
    const bool isDelayTime;
    bool syncActive = false;
    int detentCount = 0;

    // The value gesture: armed by the press, opened by the first value it
    // sends, so a click that changes nothing (and each press of a
    // double-click) leaves no empty gesture behind.
    bool armed = false;
    preview::Control gestureControl {};
    preview::UiModel* gestureModel = nullptr;
    bool gestureCancelled = false;

    int depthSlot = -1;
    float depthAtPress = 0.0f;
    bool dropHover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterRotary)
};
} // namespace vornith::ui
