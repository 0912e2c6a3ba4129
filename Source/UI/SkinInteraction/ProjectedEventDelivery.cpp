// Pointer events on the picture handed to the live widget underneath, in
// the widget's own coordinates. A press captures the widget for the whole
// gesture; a watchdog ends the gesture when the widget stops being usable.
//
// Every handler and callback runs synchronously and may destroy the layer,
// destroy the widget or open a modal component, so each step after one
// checks a SafePointer, and the button rule after a drag checks that the
// gesture (its generation) is still the same one.

#include "UI/SkinInteraction/ProjectedInteractionState.h"

namespace vornith::skin::r27
{
namespace
{
using Impl = ProjectedInteraction::Impl;

/** Where a release or exit lands when it must not land on the widget. */
const juce::Point<float> farOutside { -100000.0f, -100000.0f };

// At 30 checks a second, a widget that hides or disappears under a motionless pointer loses its
// gesture within about 33 ms, without waiting for the next drag or release.
constexpr int watchdogHz = 30;

/** The incoming event re-addressed to the widget: everything but the
    positions and press time is the incoming event's. */
juce::MouseEvent eventFor (juce::Component& widget, const juce::MouseEvent& incoming, juce::Point<float> position,
                           juce::Point<float> downPosition, juce::Time downTime)
{
    // The widget is passed as both event component and originator, so it sees an event of its own
    // and not one relayed from the layer.
    return juce::MouseEvent (incoming.source, position, incoming.mods, incoming.pressure, incoming.orientation,
                             incoming.rotation, incoming.tiltX, incoming.tiltY, &widget, &widget, incoming.eventTime,
                             downPosition, downTime, incoming.getNumberOfClicks(),
                             incoming.mouseWasDraggedSinceMouseDown());
}

bool liesInside (const juce::Component& widget, juce::Point<float> position)
{
    // The right and bottom edges are excluded: in a widget 40 wide, x = 39.9 is inside and x = 40
    // is not.
    return position.x >= 0.0f && position.y >= 0.0f && position.x < (float) widget.getWidth()
        && position.y < (float) widget.getHeight();
}

/** A button clicks on release exactly when it is down then, so its state
    follows whether the pointer is over it in the picture rather than where
    the real pointer is. */
void followPointer (juce::Button& button, juce::Point<float> position)
{
    // setState runs the button's listeners, so the button may be gone when this returns. A
    // position of farOutside gives buttonNormal, so a release there does not click.
    button.setState (liesInside (button, position) ? juce::Button::buttonDown : juce::Button::buttonNormal);
}
} // namespace

// Runs one widget handler, then finds out whether it opened a popup, has that popup placed and
// reports the dispatch. The hit is taken by value, so its source id and anchor survive whatever
// the handler does to the capture or hover.
void Impl::deliver (Hit target, const std::function<void (juce::Component&)>& handler)
{
    const juce::Component::SafePointer<ProjectedInteraction> self (&layer);
    const juce::Component::SafePointer<juce::Component> widget (target.target.component);
    // Noted before the handler runs, so that a modal component already open is not mistaken for a
    // popup of this widget.
    const auto* modalBefore = juce::Component::getCurrentlyModalComponent (0);

    if (widget == nullptr)
        return;

    handler (*widget);

    // The code below reads the layer, its routing and the host, so a handler that destroyed the
    // layer ends the delivery here, without a report.
    if (self == nullptr)
        return;

    auto* modalNow = juce::Component::getCurrentlyModalComponent (0);
    juce::Component::SafePointer<juce::Component> popup (modalNow != modalBefore ? modalNow : nullptr);
    // There is no fallback once popupOwnerWasLive is set: if that owner has since died this is
    // null, and the popup is neither placed nor reported.
    auto* owner = popupOwnerWasLive ? routing.popupOwner.getComponent() : host.getComponent();
    auto* root = host.getComponent();

    // A popup counts when it sits somewhere below the owner and the owner shares the host's
    // top-level window. A modal component in a desktop window of its own has no parent and fails
    // the test.
    if (popup != nullptr && owner != nullptr && root != nullptr && owner->isParentOf (popup)
        && owner->getTopLevelComponent() == root->getTopLevelComponent())
    {
        // Called through a copy, because the callback may destroy the layer and its onNativePopup
        // member while it is still running.
        if (auto placePopup = layer.onNativePopup)
        {
            // The anchor is the control's region as drawn, in the layer's coordinates, so the
            // popup can follow the picture and not the real widget.
            placePopup (*popup, target.anchor);

            if (self == nullptr)
                return;
        }
    }
    else
    {
        popup = nullptr;
    }

    // The report is sent even if the handler destroyed the widget, so the widget and popup
    // pointers in it may be null.
    if (auto report = layer.onDispatch)
        report ({ target.sourceId, widget, target.anchor, popup });
}

void Impl::startCapture (const Mapping& mapped, const juce::MouseEvent& press)
{
    auto* widget = mapped.hit.target.component.getComponent();
    // The press is also kept in host coordinates, because downPositionNow needs a fixed point to
    // measure from when the widget itself moves.
    const auto inHost = widget != nullptr && host != nullptr ? host->getLocalPoint (widget, mapped.hit.point) : mapped.hit.point;
    capture.emplace (Capture { mapped, mapped.hit.point, inHost, press.eventTime, std::nullopt });
    // cancelInteraction has no event of its own and builds its release from this one. MouseEvent
    // has const members and cannot be assigned, hence emplace.
    capture->lastEvent.emplace (press);
    ++generation;
    startTimerHz (watchdogHz);
}

// Ends the gesture's bookkeeping and hands its record to the caller, who then calls the widget.
// Anything the widget triggers in turn finds no capture, so a gesture is released once.
std::optional<Impl::Capture> Impl::takeCapture()
{
    if (! capture)
        return {};

    auto taken = std::move (capture);
    // A moved-from optional still holds a value, so without the reset the old gesture would still
    // read as in progress.
    capture.reset();
    ++generation;
    stopTimer();
    return taken;
}

// Resolves the control again and compares it with the press. A recreated component or a changed
// list of parameter ids ends the gesture even if the source id still resolves, so a drag cannot
// carry on into another parameter.
bool Impl::captureValid() const
{
    if (! capture || host == nullptr || ! layer.isEnabled() || ! layer.isVisible() || ! routing.resolve)
        return false;

    const auto& pressed = capture->mapping.hit.target;
    const auto now = routing.resolve (capture->mapping.hit.sourceId);
    return ! now.isAbsent() && now.visible && now.enabled && ! now.paintOnly
        && now.component.getComponent() == pressed.component.getComponent() && now.parameterIds == pressed.parameterIds;
}

// Goes from the layer through the pressed plane to the host and on to the widget. Empty when the
// layer has no usable scale, the plane gives no point or the widget is gone.
std::optional<juce::Point<float>> Impl::convertedPosition (const Capture& captured, juce::Point<float> layerPoint) const
{
    const auto rootPoint = viewToNative (captured.mapping.plane, layerPoint);
    auto* widget = captured.mapping.hit.target.component.getComponent();

    if (! rootPoint || widget == nullptr)
        return {};

    // A widget that moves during its own drag (a pedal being reordered) is
    // followed; any other keeps the geometry it had at the press.
    if ((bool) widget->getProperties()["projectedFollowNativeMovement"])
        return widget->getLocalPoint (host.getComponent(), rootPoint->toFloat());

    return rootPoint->toFloat().transformedBy (captured.mapping.transform);
}

juce::Point<float> Impl::downPositionNow (const Capture& captured) const
{
    // As for a real pointer, the press stays where it was on the host: a
    // widget that moves during its own drag measures the pointer's travel,
    // not the travel less its own movement.
    auto* widget = captured.mapping.hit.target.component.getComponent();
    // Example: a widget at host x 80 pressed at host x 100 has down x 20. Once it has moved to 95,
    // down x is 5 and a pointer at host x 115 reads 20, so the travel is 15, as on the host.
    if (widget != nullptr && host != nullptr && (bool) widget->getProperties()["projectedFollowNativeMovement"])
        return widget->getLocalPoint (host.getComponent(), captured.downInHost);
    return captured.downPosition;
}

// Not a plain query: a gesture that is no longer valid is cancelled here. The cancel runs widget
// code that may destroy the layer, so callers must return at once on false without touching impl.
bool Impl::gestureContinues()
{
    if (! capture)
        return false;

    if (captureValid())
        return true;

    layer.cancelInteraction();
    return false;
}

void Impl::timerCallback()
{
    if (! captureValid())
        layer.cancelInteraction();
}

// Gives the widget the release that matches its press, so it does not stay in its dragging state.
// Calling this with no gesture in progress does nothing.
void ProjectedInteraction::cancelInteraction()
{
    const auto captured = impl->takeCapture();

    if (! captured)
        return;

    auto* widget = captured->mapping.hit.target.component.getComponent();

    if (widget == nullptr)
        return;

    const SafePointer<juce::Component> alive (widget);
    // Built before the button changes state, since that runs listeners that may destroy the layer,
    // and the down position is read through impl.
    const auto release = eventFor (*widget, *captured->lastEvent, farOutside, impl->downPositionNow (*captured), captured->downTime);

    if (auto* button = dynamic_cast<juce::Button*> (widget))
    {
        button->setState (juce::Button::buttonNormal); // a cancelled press never clicks

        if (alive == nullptr)
            return;
    }

    // Called directly and not through deliver, so a cancel places no popup and sends no report.
    widget->mouseUp (release);
}

void ProjectedInteraction::mouseDown (const juce::MouseEvent& e)
{
    const SafePointer<ProjectedInteraction> self (this);
    // A press that arrives during a gesture first ends the old one. That runs widget code, hence
    // the check of self right after.
    cancelInteraction();

    if (self == nullptr || isCurrentlyBlockedByAnotherModalComponent())
        return;

    const auto hit = impl->hit (e.position, Impl::Rules::pointer);

    if (! hit.isHit())
        return;

    auto mapped = impl->mapping (hit.sourceId, Impl::Rules::pointer);

    if (! mapped)
        return;

    // The mapping leaves its hit's point at zero. The hit test's result carries the local press
    // point, which startCapture stores as the down position.
    mapped->hit = hit;
    // The capture exists before the widget hears of the press, so a cancel made from inside its
    // mouseDown finds a gesture to end.
    impl->startCapture (*mapped, e);
    impl->deliver (hit, [&] (juce::Component& widget) {
        widget.mouseDown (eventFor (widget, e, hit.point, hit.point, e.eventTime));
    });
}

void ProjectedInteraction::mouseDrag (const juce::MouseEvent& e)
{
    if (! impl->gestureContinues())
        return;

    impl->capture->lastEvent.emplace (e);
    const auto position = impl->convertedPosition (*impl->capture, e.position);

    if (! position)
        return;

    const SafePointer<ProjectedInteraction> self (this);
    // The handler may end the gesture and clear the capture, so whatever is needed during and
    // after it is copied first.
    const auto gesture = impl->generation;
    const auto hit = impl->capture->mapping.hit;
    const auto downPosition = impl->downPositionNow (*impl->capture);
    const auto downTime = impl->capture->downTime;

    impl->deliver (hit, [&] (juce::Component& widget) {
        widget.mouseDrag (eventFor (widget, e, *position, downPosition, downTime));
    });

    // Testing for a capture alone is not enough: if the press made the generation 1, a cancel and
    // a new press inside the handler make it 3, and the button rule must not touch that new
    // gesture.
    if (self == nullptr || impl->generation != gesture || ! impl->captureValid())
        return;

    // Runs after the widget's own mouseDrag, so this state replaces whatever the button set for
    // itself.
    if (auto* button = dynamic_cast<juce::Button*> (hit.target.component.getComponent()))
        followPointer (*button, *position);
}

void ProjectedInteraction::mouseUp (const juce::MouseEvent& e)
{
    if (! impl->gestureContinues())
        return;

    // Taken out first: the widget's mouseUp sees no gesture in progress.
    const auto captured = impl->takeCapture();
    // A release that cannot be converted lands far outside, which ends the gesture without a
    // click.
    const auto position = impl->convertedPosition (*captured, e.position).value_or (farOutside);

    impl->deliver (captured->mapping.hit, [&] (juce::Component& widget) {
        const SafePointer<juce::Component> alive (&widget);

        // Here the state is set before the widget's handler, the reverse of a drag, because the
        // button decides in mouseUp whether to click.
        if (auto* button = dynamic_cast<juce::Button*> (&widget))
            followPointer (*button, position);

        if (alive != nullptr)
            widget.mouseUp (eventFor (widget, e, position, impl->downPositionNow (*captured), captured->downTime));
    });
}

// For events that stand alone: each is hit-tested afresh and captures nothing, and its down
// position is simply the current point.
void Impl::forwardToWidgetUnder (const juce::MouseEvent& e, const std::function<void (juce::Component&, const juce::MouseEvent&)>& handler)
{
    if (layer.isCurrentlyBlockedByAnotherModalComponent())
        return;

    const auto under = hit (e.position, Rules::pointer);

    if (under.isHit())
        deliver (under, [&] (juce::Component& widget) {
            handler (widget, eventFor (widget, e, under.point, under.point, e.mouseDownTime));
        });
}

void ProjectedInteraction::mouseDoubleClick (const juce::MouseEvent& e)
{
    impl->forwardToWidgetUnder (e, [] (juce::Component& widget, const juce::MouseEvent& event) {
        widget.mouseDoubleClick (event);
    });
}

void ProjectedInteraction::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    impl->forwardToWidgetUnder (e, [&wheel] (juce::Component& widget, const juce::MouseEvent& event) {
        widget.mouseWheelMove (event, wheel);
    });
}

void ProjectedInteraction::mouseMove (const juce::MouseEvent& e)
{
    if (isCurrentlyBlockedByAnotherModalComponent())
        return;

    const auto hit = impl->hit (e.position, Impl::Rules::pointer);
    const SafePointer<ProjectedInteraction> self (this);

    // The component is compared as well as the id, so a widget recreated under the same id gets
    // its own enter.
    if (impl->hover
        && (! hit.isHit() || hit.sourceId != impl->hover->sourceId
            || hit.target.component.getComponent() != impl->hover->target.component.getComponent()))
        mouseExit (e);

    if (self == nullptr)
        return;

    if (! hit.isHit())
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        return;
    }

    // A hover that survived the check above means the pointer is still on the same widget, so
    // mouseEnter is sent once per stay.
    const auto entered = ! impl->hover.has_value();
    impl->hover = hit;
    setMouseCursor (hit.target.component->getMouseCursor());

    impl->deliver (hit, [&] (juce::Component& widget) {
        const SafePointer<juce::Component> alive (&widget);
        const auto event = eventFor (widget, e, hit.point, hit.point, e.mouseDownTime);

        if (entered)
            widget.mouseEnter (event);

        // mouseEnter may have destroyed the widget or the layer, so both are checked before the
        // move follows.
        if (alive != nullptr && self != nullptr)
            widget.mouseMove (event);
    });
}

void ProjectedInteraction::mouseExit (const juce::MouseEvent& e)
{
    if (! impl->hover)
        return;

    const auto left = *impl->hover;
    // Cleared before the widget is told, so a nested move or exit does not send a second mouseExit
    // for the same stay.
    impl->hover.reset();

    if (! left.isHit())
        return;

    impl->deliver (left, [&] (juce::Component& widget) {
        widget.mouseExit (eventFor (widget, e, farOutside, left.point, e.mouseDownTime));
    });
}

bool ProjectedInteraction::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (! isEnabled() || ! isVisible() || impl->host == nullptr || isCurrentlyBlockedByAnotherModalComponent()
        || impl->entries.empty())
        return false;

    // No position is known yet, so one mapped target willing to take the files is enough.
    // filesDropped then asks the target under the drop.
    for (const auto& entry : impl->entries)
        if (const auto mapped = impl->mappingOf (entry, Impl::Rules::fileDrop))
            if (auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (mapped->hit.target.component.getComponent());
                target != nullptr && target->isInterestedInFileDrag (files))
                return true;

    return false;
}

void ProjectedInteraction::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (! isVisible() || isCurrentlyBlockedByAnotherModalComponent())
        return;

    const auto hit = impl->hit ({ (float) x, (float) y }, Impl::Rules::fileDrop);

    if (! hit.isHit())
        return;

    const SafePointer<ProjectedInteraction> self (this);
    const SafePointer<juce::Component> widget (hit.target.component);

    // The widget is tested again at the end because isInterestedInFileDrag runs its code and may
    // destroy it.
    if (auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (widget.getComponent());
        target != nullptr && target->isInterestedInFileDrag (files) && widget != nullptr)
        target->filesDropped (files, juce::roundToInt (hit.point.x), juce::roundToInt (hit.point.y));

    if (self == nullptr)
        return;

    // The drop is reported even when the target declined the files, with no popup.
    if (auto report = onDispatch)
        report ({ hit.sourceId, widget, hit.anchor, nullptr });
}
} // namespace vornith::skin::r27
