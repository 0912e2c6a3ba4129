/*
 * A knob that combines value edits of one control, depth edits of its first modulation route, and
 * a modulation menu with drops. A press picks one path: depthSlot marks a depth drag, otherwise
 * the JUCE slider drives dragStarted(), valueMoved() and dragEnded(). armed means a press is under
 * way, and gestureModel holds the model whose gesture is open; while either is set,
 * refreshFromModel() leaves the knob alone. On the delay-time knob, syncActive redirects value
 * edits to the division control, while modulation stays with the knob's own control.
 */
#include "UI/Controls/ParameterRotary.h"

#include "State/Parameters/SinglePolivoksParameter.h"
#include "UI/Controls/ModDragPayload.h"
#include "UI/Controls/ReadoutText.h"
#include "UI/Controls/SyncedDelayKnob.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <cmath>

namespace vornith::ui
{
namespace
{
// These index the preview control order and must follow any change to it; otherwise the sync
// handling attaches to other controls.
constexpr std::size_t delayTimeIndex = 39;
constexpr std::size_t delayDivisionIndex = 41;
constexpr std::size_t delaySyncIndex = 44;
constexpr float depthDragPixels = 180.0f;

// Recognises stepped parameters by type. A null parameter fails each cast and counts as
// continuous, so detentCountFor() can use the pointer after this test.
bool isStepped (const juce::RangedAudioParameter* parameter)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (parameter) != nullptr
           || dynamic_cast<const state::SinglePolivoksParameter*> (parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterInt*> (parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterBool*> (parameter) != nullptr;
}

juce::String signedPercent (float depth)
{
    return juce::String (depth >= 0.0f ? "+" : "-") + juce::String (std::abs (depth), 1) + " %";
}
} // namespace

// 0 stands for a continuous knob; it is also the answer for stepped parameters outside 2 to 64
// steps.
int detentCountFor (const ControlEnvironment& environment, preview::Control control)
{
    const auto* parameter = parameterFor (environment, control);
    if (! isStepped (parameter))
        return 0;
    const auto steps = parameter->getNumSteps();
    return steps >= 2 && steps <= 64 ? steps : 0;
}

// Pixels of drag for the full range: 3 detents take 90, 5 take 130, 10 or more take 260, and a
// continuous knob takes 180.
int knobDragDistanceFor (int detents) noexcept
{
    if (detents < 2)
        return 180;
    if (detents <= 3)
        return 90;
    return juce::jmin (26 * detents, 260);
}

ParameterRotary::ParameterRotary (const ControlEnvironment& environment, preview::Control controlToBind)
    : RegisteredControl (environment),
      control (controlToBind),
      syncControl (preview::controlAt (delaySyncIndex)),
      divisionControl (preview::controlAt (delayDivisionIndex)),
      isDelayTime (preview::indexOf (controlToBind) == delayTimeIndex)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // From 225 to 495 degrees clockwise from the top, a sweep of 270 degrees with the gap at the
    // bottom.
    setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setScrollWheelEnabled (false);
    setWantsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setComponentID (controlIdText (control));
    if (environment.lookAndFeel != nullptr)
        setLookAndFeel (environment.lookAndFeel);

    detentCount = detentCountFor (environment, control);
    applyDetents (detentCount);
    if (isDelayTime)
    {
        // Sync is read before the value is loaded, because it decides which control is read and
        // how its value maps to a position.
        syncActive = readSyncFlag();
        if (syncActive)
            applyDetents (SyncedDelayKnob::positionCount);
        repaint();
    }
    setValue (knobPositionOf (storedValue (environment, targetControl())), juce::dontSendNotification);

    // Hooked up last, so that setting the first value cannot reach the model.
    onDragStart = [this] { dragStarted(); };
    onValueChange = [this] { valueMoved(); };
    onDragEnd = [this] { dragEnded(); };
}

ParameterRotary::~ParameterRotary()
{
    // Closes a gesture still open, so that the model is not left with a begin that has no end.
    endValueGesture();
    onDragStart = nullptr;
    onValueChange = nullptr;
    onDragEnd = nullptr;
    if (depthSlot >= 0 && environment().matrix != nullptr)
        environment().matrix->endDepthGesture (depthSlot);
    setLookAndFeel (nullptr);
}

void ParameterRotary::applyDetents (int detents)
{
    getProperties().set ("quarmelo-detent-count", detents);
    // Five detents give steps of 0.25. An interval of 0 makes the slider continuous, and the test
    // also avoids dividing by zero for a count of 1.
    setRange (0.0, 1.0, detents >= 2 ? 1.0 / (detents - 1) : 0.0);
    setMouseDragSensitivity (knobDragDistanceFor (detents));
}

preview::Control ParameterRotary::targetControl() const noexcept
{
    return syncActive ? divisionControl : control;
}

int ParameterRotary::firstSlot() const noexcept
{
    const auto* slots = environment().firstSlots;
    if (slots == nullptr || ! preview::isValidControl (control))
        return -1;
    return (*slots)[preview::indexOf (control)];
}

bool ParameterRotary::readSyncFlag() const
{
    return roundHalfToEven (storedValue (environment(), syncControl)) >= 1.0;
}

float ParameterRotary::knobPositionOf (float targetValue) const noexcept
{
    return syncActive ? (float) SyncedDelayKnob::positionFor (targetValue) : targetValue;
}

// Undoes knobPositionOf(): under sync the knob moves over evenly spaced detents, while the model
// holds the division's normalised value.
float ParameterRotary::targetValueAt (double knobPosition) const noexcept
{
    return syncActive ? SyncedDelayKnob::divisionValueAt (knobPosition) : (float) knobPosition;
}

//==============================================================================
// The value gesture

void ParameterRotary::dragStarted()
{
    endValueGesture();
    gestureCancelled = false;
    // A press arms the gesture and the first change opens it, so a press that changes nothing
    // begins none on the model.
    armed = true;
    // Fixed at the press so that the begin and end calls name the same control.
    gestureControl = targetControl();
    if (environment().showReadout)
        environment().showReadout (this, readoutText());
}

void ParameterRotary::valueMoved()
{
    if (gestureCancelled)
        return;
    auto* model = environment().model;
    if (model == nullptr)
        return;
    // Changes made outside a press are written without a gesture, since armed is false then.
    if (armed && gestureModel == nullptr)
    {
        gestureModel = model;
        model->beginControlGesture (gestureControl);
    }
    model->setNormalizedValue (targetControl(), targetValueAt (getValue()));
    if ((gestureModel != nullptr || isMouseButtonDown()) && environment().showReadout)
        environment().showReadout (this, readoutText());
}

void ParameterRotary::dragEnded()
{
    if (environment().hideReadout)
        environment().hideReadout (this);
    armed = false;
    endValueGesture();
}

void ParameterRotary::endValueGesture()
{
    if (gestureModel == nullptr)
        return;
    // Cleared before the call, so that anything the model triggers from it finds no open gesture
    // and cannot end it twice.
    auto* model = std::exchange (gestureModel, nullptr);
    model->endControlGesture (gestureControl);
}

void ParameterRotary::resetToDefault()
{
    const auto target = targetControl();
    const auto* parameter = parameterFor (environment(), target);
    if (parameter == nullptr)
        return;
    // Its own gesture: JUCE reports the double-click after the second
    // release, when the press's gesture is already over.
    resetToHostDefault (environment(), target);
    setValue (knobPositionOf (parameter->getDefaultValue()), juce::dontSendNotification);
}

// Ends whichever gesture is running and ignores the rest of the press: gestureCancelled stays set
// until the next press or double-click. It writes no earlier value back.
void ParameterRotary::cancelGesture()
{
    if (gestureModel != nullptr || armed || gestureCancelled)
    {
        gestureCancelled = true;
        armed = false;
        endValueGesture();
    }
    else if (depthSlot >= 0)
    {
        gestureCancelled = true;
    }
    if (depthSlot >= 0)
        endDepthDrag();
    else if (environment().hideReadout)
        environment().hideReadout (this);
}

//==============================================================================
// Depth gestures on the first route

void ParameterRotary::beginDepthDrag (int slot)
{
    const auto* snapshot = environment().matrixSnapshot;
    depthSlot = slot;
    // The whole drag is measured from this depth, not from the last event.
    depthAtPress = snapshot != nullptr && slot < preview::modMatrixSlotCount ? snapshot->routes[(std::size_t) slot].depth : 0.0f;
    environment().matrix->beginDepthGesture (slot);
    pushDepthReadout (slot, depthAtPress);
}

void ParameterRotary::flipPolarity (int slot)
{
    const auto* snapshot = environment().matrixSnapshot;
    if (snapshot == nullptr || slot >= preview::modMatrixSlotCount)
        return;
    auto route = snapshot->routes[(std::size_t) slot];
    if (route.source <= 0)
        return;
    route.mode = ! route.mode;
    environment().matrix->setRouting (slot, route);
}

void ParameterRotary::dragDepth (const juce::MouseEvent& e)
{
    auto* matrix = environment().matrix;
    if (matrix == nullptr)
        return;
    const auto factor = e.mods.isShiftDown() ? 0.5f : 1.0f;
    const auto dy = (float) e.getDistanceFromDragStartY();
    // From 20 at the press, 90 px upwards adds 50 and gives 70; with Shift it adds 25 and gives
    // 45. Shift scales the whole distance since the press, not just the part moved while it is
    // held.
    const auto depth = juce::jlimit (-100.0f, 100.0f, depthAtPress + (-dy / depthDragPixels) * 100.0f * factor);
    matrix->setDepthPercent (depthSlot, depth);
    pushDepthReadout (depthSlot, depth);
}

void ParameterRotary::endDepthDrag()
{
    if (environment().matrix != nullptr)
        environment().matrix->endDepthGesture (depthSlot);
    if (environment().hideReadout)
        environment().hideReadout (this);
    // Reset last, since the gesture is ended by its slot number; -1 sends later events to the
    // slider again.
    depthSlot = -1;
}

void ParameterRotary::zeroDepth (int slot)
{
    auto* matrix = environment().matrix;
    // A write during a depth drag joins the gesture already open; otherwise it gets one of its
    // own, so begin calls are not nested.
    const auto gestureOpen = depthSlot >= 0;
    if (! gestureOpen)
        matrix->beginDepthGesture (slot);
    matrix->setDepthPercent (slot, 0.0f);
    if (! gestureOpen)
        matrix->endDepthGesture (slot);
}

//==============================================================================
// Pointer input

void ParameterRotary::mouseDown (const juce::MouseEvent& e)
{
    // JUCE hands presses to disabled components too; a disabled knob opens
    // no menu and starts no depth gesture, as the slider starts no drag.
    if (! isEnabled())
        return;
    gestureCancelled = false;
    const auto& env = environment();
    // Tested before Alt, so Ctrl with Alt opens the menu. Without a matrix the press goes on to
    // the slider.
    if (env.matrix != nullptr && (e.mods.isCtrlDown() || e.mods.isPopupMenu()))
    {
        showModulationMenu();
        return;
    }
    if (e.mods.isAltDown() && env.matrix != nullptr && env.firstSlots != nullptr)
    {
        // Without a route there is no depth to edit, and the Alt press becomes an ordinary value
        // drag.
        if (const auto slot = firstSlot(); slot >= 0)
        {
            if (e.mods.isShiftDown())
                flipPolarity (slot);
            else
                beginDepthDrag (slot);
            return;
        }
    }
    // refreshFromModel() shows the model's display value, but a drag has to start from the stored
    // value, or the first movement would write an offset from the displayed one.
    if (env.model != nullptr)
        setValue (knobPositionOf (storedValue (env, targetControl())), juce::dontSendNotification);
    juce::Slider::mouseDown (e);
}

void ParameterRotary::mouseDrag (const juce::MouseEvent& e)
{
    if (gestureCancelled)
        return;
    if (depthSlot < 0)
        juce::Slider::mouseDrag (e);
    else
        dragDepth (e);
}

void ParameterRotary::mouseUp (const juce::MouseEvent& e)
{
    // Not blocked by gestureCancelled: the slider needs the release to finish a press it saw, even
    // after a cancel.
    if (depthSlot < 0)
        juce::Slider::mouseUp (e);
    else
        endDepthDrag();
}

void ParameterRotary::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    gestureCancelled = false;
    const auto& env = environment();
    if (e.mods.isAltDown() && env.matrix != nullptr && env.firstSlots != nullptr)
    {
        if (const auto slot = firstSlot(); slot >= 0)
        {
            zeroDepth (slot);
            return;
        }
    }
    resetToDefault();
}

//==============================================================================
// Refresh and texts

void ParameterRotary::refreshFromModel()
{
    // Moving the knob during a press would fight the pointer. Staying out also keeps syncActive
    // fixed for the whole gesture, so its writes go to one control.
    if (isMouseButtonDown() || armed || gestureModel != nullptr)
        return;
    if (isDelayTime)
    {
        // Switched before the value is read below, because targetControl() and the position
        // mapping both follow syncActive.
        if (const auto synced = readSyncFlag(); synced != syncActive)
        {
            syncActive = synced;
            applyDetents (synced ? SyncedDelayKnob::positionCount : detentCount);
            repaint();
        }
    }
    const auto* model = environment().model;
    const auto shown = model != nullptr ? juce::jlimit (0.0f, 1.0f, model->getDisplayNormalizedValue (targetControl())) : 0.0f;
    const auto position = (double) knobPositionOf (shown);
    // No notification is sent, otherwise valueMoved() would write the displayed value back to the
    // model.
    if (position != getValue())
        setValue (position, juce::dontSendNotification);
}

juce::String ParameterRotary::readoutText() const
{
    if (! syncActive)
        return readoutTextFor (environment(), control, (float) getValue());

    const auto division = SyncedDelayKnob::divisionAt (getValue());
    const auto* parameter = parameterFor (environment(), divisionControl);
    const auto names = choiceNamesOf (parameter);
    auto name = names.isEmpty() ? juce::String() : parameter->getName (64).trim();
    if (name.isEmpty())
        name = controlIdText (divisionControl);
    const auto value = division < names.size() ? names[division] : juce::String (division);
    return name.toUpperCase() + ": " + value;
}

juce::String ParameterRotary::routingLabel (int slot) const
{
    const auto* snapshot = environment().matrixSnapshot;
    if (snapshot == nullptr || slot < 0 || slot >= preview::modMatrixSlotCount)
        return {};
    const auto* parameter = parameterFor (environment(), control);
    const auto name = parameter != nullptr ? parameter->getName (64).trim() : controlIdText (control);
    return moddrag::sourceName (snapshot->routes[(std::size_t) slot].source) + " -> " + name.toUpperCase();
}

void ParameterRotary::pushDepthReadout (int slot, float depth)
{
    if (environment().showReadout)
        environment().showReadout (this, routingLabel (slot) + ": " + signedPercent (depth));
}

//==============================================================================
// Modulation menu and drops

void ParameterRotary::showModulationMenu()
{
    const auto& env = environment();
    if (env.matrix == nullptr || env.matrixSnapshot == nullptr)
        return;
    const auto items = KnobModulationMenu::items (*env.matrixSnapshot, env.matrix->destinationIndexForControl (control),
                                                  firstSlot());
    if (items.empty())
        return;

    juce::Component::SafePointer<ParameterRotary> knob (this);
    buildPopupMenu (items, env.lookAndFeel)
        .showMenuAsync (popupOptionsFor (env, this, juce::PopupMenu::Options().withMaximumNumColumns (1)),
                        [knob] (int result) {
                            if (knob == nullptr || result == 0)
                                return;
                            const auto& current = knob->environment();
                            if (current.matrix == nullptr || current.matrixSnapshot == nullptr)
                                return;
                            // The action is worked out from the matrix as it is now, not as it was
                            // when the menu opened.
                            knob->performMenuAction (KnobModulationMenu::actionFor (
                                result, *current.matrixSnapshot, current.matrix->destinationIndexForControl (knob->control),
                                knob->firstSlot()));
                        });
}

void ParameterRotary::performMenuAction (const KnobModulationMenu::Action& action)
{
    const auto& env = environment();
    if (env.matrix == nullptr)
        return;
    using Kind = KnobModulationMenu::Action::Kind;
    switch (action.kind)
    {
        case Kind::none:
            break;
        case Kind::selectSource:
            if (env.selectModSource)
                env.selectModSource (action.value);
            break;
        case Kind::zeroDepth:
            for (const auto slot : action.slots)
                zeroDepth (slot);
            break;
        case Kind::clearSlots:
            for (const auto slot : action.slots)
                env.matrix->clearSlot (slot);
            break;
        case Kind::openMatrix:
            if (env.openModMatrix)
                env.openModMatrix (action.value);
            break;
        case Kind::assignSource:
            // Passing -1 makes this a fresh source, so the menu and a drop follow the same rules.
            applyDrop (action.value, -1);
            break;
    }
}

// Carries out the plan for a menu choice or a drop. The plan uses the knob's own control even
// under sync, since that is the modulation destination.
void ParameterRotary::applyDrop (int source, int slot)
{
    const auto& env = environment();
    if (env.matrix == nullptr || env.matrixSnapshot == nullptr)
        return;
    const auto plan = moddrag::planKnobDrop (*env.matrix, *env.matrixSnapshot, control, storedValue (env, control),
                                             source, slot);
    if (plan.ok)
    {
        env.matrix->setRouting (plan.targetSlot, plan.route);
        if (env.selectModSource)
            env.selectModSource (plan.route.source);
    }
    if (plan.message.isNotEmpty() && env.showReadout)
        env.showReadout (this, plan.message);
}

bool acceptsSourceDrop (const ControlEnvironment& environment, const juce::Component& target,
                        preview::Control control, const juce::var& description)
{
    const auto* matrix = environment.matrix;
    // Checks the payload's kind alone; the source and slot numbers are tested on the drop, so a
    // knob can light up for a description that it then ignores.
    return target.isShowing() && target.isEnabled() && matrix != nullptr && moddrag::isModSourcePayload (description)
           && matrix->destinationIndexForControl (control) >= 0;
}

bool ParameterRotary::isInterestedInDragSource (const SourceDetails& details)
{
    return acceptsSourceDrop (environment(), *this, control, details.description);
}

void ParameterRotary::setDropHover (bool hovering)
{
    dropHover = hovering;
    repaint();
}

void ParameterRotary::itemDragEnter (const SourceDetails&)
{
    setDropHover (true);
}

void ParameterRotary::itemDragExit (const SourceDetails&)
{
    setDropHover (false);
}

void ParameterRotary::itemDropped (const SourceDetails& details)
{
    // JUCE does not call itemDragExit() after a drop, so the highlight is cleared here.
    setDropHover (false);
    // A description no drag of this program makes is ignored whole.
    if (const auto dropped = moddrag::readPayload (details.description))
        applyDrop (dropped->source, dropped->slot);
}

void ParameterRotary::paintOverChildren (juce::Graphics& g)
{
    if (! dropHover)
        return;
    // The 1 px inset keeps the 2 px outline inside the bounds; the size is then held at zero or
    // more for very small knobs.
    auto area = getLocalBounds().toFloat().reduced (1.0f);
    area.setSize (juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()));
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (area, 3.0f, 2.0f);
}
} // namespace vornith::ui
