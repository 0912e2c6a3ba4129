#pragma once

#include "Preview/Control.h"
#include "Preview/ModMatrixModel.h"
#include "Preview/UiModel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vornith::wireframe
{
class QuarmeloLookAndFeel;
}

namespace vornith::ui
{
class BoundControl;

/** What every model-bound control is built from. The editor fills one record
    when it opens and keeps it for its lifetime; a page may copy it and replace
    the copy's look and registry. The record owns nothing but its callbacks:
    whatever a pointer names belongs to the owner and outlives every control
    built from the record. A missing piece switches the features that need it
    off silently. */
struct ControlEnvironment
{
    using AnchorFunction = std::function<juce::Rectangle<int> (juce::Component&)>;
    using FirstSlotTable = std::array<std::int8_t, preview::controlCount>;

    /** Where a projected skin picture currently shows the component on screen;
        empty (or no function) when the component is shown directly. */
    AnchorFunction popupAnchor;
    /** The model the controls read and edit. Read through on every use, so the
        owner can point it elsewhere between gestures. */
    preview::UiModel* model = nullptr;
    /** Parameter metadata only (names, labels, texts, choices, defaults,
        ranges); controls never write values through it. */
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    wireframe::QuarmeloLookAndFeel* lookAndFeel = nullptr;
    /** The owner's live bound controls, refreshed on every tick; null leaves
        the controls unregistered. */
    std::vector<BoundControl*>* registry = nullptr;
    /** Shows the floating value readout beside the component. */
    std::function<void (juce::Component*, const juce::String&)> showReadout;
    /** Hides the readout when the component owns it; null hides it anyway. */
    std::function<void (juce::Component*)> hideReadout;
    /** Null switches every modulation feature of the controls off. */
    preview::ModMatrixModel* matrix = nullptr;
    /** Per control, the matrix slot its knob gestures, menus and rings act on,
        -1 when no route targets it. Kept current by the owner's refresh. */
    const FirstSlotTable* firstSlots = nullptr;
    /** The owner's copy of the 24 routes, refreshed at 30 Hz. */
    const preview::ModMatrixSnapshot* matrixSnapshot = nullptr;
    /** The selected modulation source, 0..18. */
    int* selectedSource = nullptr;
    /** Makes a source the selected one. */
    std::function<void (int)> selectModSource;
    /** Opens the matrix page on the next message-loop turn with the slot in
        view (-1: none). */
    std::function<void (int)> openModMatrix;
};

/** A control that follows the model: the owner calls `refreshFromModel` on the
    message thread on every refresh tick. */
class BoundControl
{
public:
    virtual ~BoundControl() = default;

    /** Pulls what the control shows from the model; repaints only on change. */
    virtual void refreshFromModel() = 0;
};

/** A bound control that stays in its environment's registry for as long as it
    exists. */
class RegisteredControl : public BoundControl
{
public:
    explicit RegisteredControl (const ControlEnvironment& environment);
    ~RegisteredControl() override;

    const ControlEnvironment& environment() const noexcept { return *boundEnvironment; }

    RegisteredControl (const RegisteredControl&) = delete;
    RegisteredControl& operator= (const RegisteredControl&) = delete;

private:
    const ControlEnvironment* boundEnvironment;
};

//==============================================================================
// What every bound control shares.

/** The control's id: its parameter id and component id; empty above 505. */
juce::String controlIdText (preview::Control control);

/** The control whose id is `id`; one past the last control (no control)
    when there is none. */
preview::Control controlForId (std::string_view id);

/** The control's parameter in the environment's tree, or null. */
juce::RangedAudioParameter* parameterFor (const ControlEnvironment& environment, preview::Control control);

/** The stored value clamped to 0..1; 0 without a model. */
float storedValue (const ControlEnvironment& environment, preview::Control control);

/** One undoable edit: begin, set (clamped to 0..1), end, in direct
    succession. Nothing without a model. */
void editAsOneGesture (const ControlEnvironment& environment, preview::Control control, float normalisedValue);

/** `value` rounded to the nearest integer, halves to the even neighbour. */
double roundHalfToEven (double value) noexcept;

/** The choice shown for normalised `value` among `count` names: 0 when fewer
    than two, else the nearest index to (count - 1) * value, ties to even. */
int choiceIndexFor (float value, int count) noexcept;

/** The choice names of a choice or filter-model parameter; empty for others. */
juce::StringArray choiceNamesOf (const juce::RangedAudioParameter* parameter);

/** Returns the options targeted at the component, and at the screen area the
    anchor reports for it when that area is not empty, so a menu opens where
    the user sees the control even when a skin picture shows it elsewhere. */
juce::PopupMenu::Options popupOptionsFor (const ControlEnvironment& environment, juce::Component* component,
                                          juce::PopupMenu::Options options);
juce::PopupMenu::Options popupOptionsFor (const ControlEnvironment::AnchorFunction& anchor,
                                          juce::Component* component, juce::PopupMenu::Options options);

/** True when the component or one of its parents carries the property
    "quarmelo.dark.editor" set to true: it then draws in the dark look of the
    expanded editors. */
bool isOnDarkEditor (const juce::Component& component);

/** Sets the control to its parameter's default as one gesture; nothing
    without tree, parameter or model. */
void resetToHostDefault (const ControlEnvironment& environment, preview::Control control);

} // namespace vornith::ui
