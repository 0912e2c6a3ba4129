#pragma once

#include "UI/SkinInteraction/ComponentRoutes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace vornith::skin::r27
{
/** The transparent layer laid over a skin picture that makes the picture
    usable. It knows, for every projected control, where the control's live
    widget lies on the native page and where it is drawn in the picture
    (under perspective), finds the widget under a point of the picture and
    hands pointer events, wheel, hover, tooltips and file drops to that
    widget in the widget's own coordinates, so the widget keeps all its
    behaviour. It never keeps widgets of its own: every query resolves them
    afresh through the routing's `resolve`.

    Message thread only. Widget handlers and the owner's callbacks may
    destroy the layer or the widget, or open modal components: the layer
    checks that it and the widget still exist after each of them. */
class ProjectedInteraction : public juce::Component,
                             public juce::TooltipClient,
                             public juce::FileDragAndDropTarget
{
public:
    using Target = r25::ComponentRoutes::Target;

    /** How the layer finds the live widgets behind the projection. */
    struct Routing
    {
        /** Number of controls every projection must carry (greater than 0). */
        std::size_t expectedRoutes = 0;
        /** The live widget of a source id, or the empty Target. */
        std::function<Target (juce::StringRef)> resolve;
        /** The source id a design reference belongs to; empty when none. */
        std::function<juce::String (juce::StringRef)> sourceIdForRef;
        /** Called with every projection handed to setProjection; refuses it
            by throwing a std::exception. May be empty. */
        std::function<void (const juce::var&)> checkReplacement;
        /** Popups opened by a widget are reported only when they lie under
            this component (or under the host when it is null). */
        juce::Component::SafePointer<juce::Component> popupOwner;
    };

    /** The control under a point of the picture. */
    struct Hit
    {
        juce::String sourceId;
        Target target;
        /** The pointer position in the widget's own coordinates. */
        juce::Point<float> point;
        /** Where the control's region is drawn, in layer coordinates. */
        juce::Rectangle<float> anchor;

        /** A Hit without a live widget counts as no hit. */
        bool isHit() const noexcept { return ! target.isAbsent(); }
    };

    /** What the owner is told after each forwarded event. */
    struct DispatchContext
    {
        juce::String sourceId;
        juce::Component::SafePointer<juce::Component> component;
        juce::Rectangle<float> anchor;
        /** The modal popup the event opened under the popup owner; null when none. */
        juce::Component::SafePointer<juce::Component> popup;
    };

    /** Builds the layer over `host`, the native root whose coordinates the
        projection's frames use. Throws std::invalid_argument with the
        error text when the first projection is refused. */
    ProjectedInteraction (juce::Component& host, Routing routing, const juce::var& projection);
    ~ProjectedInteraction() override;

    /** Validates and adopts a projection. On failure the previous
        projection stays in force and error() tells why. */
    bool setProjection (const juce::var& projection);
    juce::String error() const;
    bool isValid() const;

    /** The control under a layer point, as pointer input sees it. */
    Hit hitAt (juce::Point<float> layerPoint) const;
    /** Where a point of a control's widget (widget coordinates) is drawn in the layer. */
    std::optional<juce::Point<float>> projectNativePoint (const juce::String& sourceId, juce::Point<float> point) const;
    /** Where a control's region is drawn in the layer; empty when it cannot be mapped. */
    juce::Rectangle<float> projectedBounds (const juce::String& sourceId) const;
    /** Where a native component (or the nearest mapped ancestor) is drawn, in
        screen coordinates; empty when none is mapped. */
    juce::Rectangle<int> projectedScreenBoundsFor (juce::Component& component) const;

    /** Ends the gesture in progress with a release far outside the widget. */
    void cancelInteraction();
    juce::String capturedSourceId() const;
    juce::String tooltipAt (juce::Point<float> layerPoint) const;
    /** Places a popup just below (or above) an anchor given in layer
        coordinates, inside the area of its parent that is visible. */
    bool placeNativePopupAtAnchor (juce::Component& popup, juce::Rectangle<float> anchor) const;

    /** Called when a forwarded event opened a modal popup under the popup owner. */
    std::function<void (juce::Component&, juce::Rectangle<float>)> onNativePopup;
    /** Called after every forwarded event and after a file drop. */
    std::function<void (const DispatchContext&)> onDispatch;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void enablementChanged() override;
    void resized() override;

    juce::String getTooltip() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The layer's state, defined only inside the layer's own sources. */
    struct Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (ProjectedInteraction)
};
} // namespace vornith::skin::r27
