#pragma once

// The private state of the projected interaction layer: the adopted
// projection, the fit of the picture into the layer, the mapping of one
// control onto its live widget, and the gesture in progress.

#include "UI/SkinInteraction/ProjectedInteraction.h"
#include "UI/SkinSurface/PerspectivePlane.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vornith::skin::r27
{
struct ProjectedInteraction::Impl : private juce::Timer
{
    using Plane = PerspectivePlane;

    /** Which widgets a query accepts. Pointer input needs an enabled widget
        that takes input; hover (tooltips) accepts a disabled one; a file drop
        needs an enabled drop target and skips the widget's own hit test. */
    enum class Rules
    {
        pointer,
        hover,
        fileDrop
    };

    struct Entry
    {
        juce::String sourceId;
        /** The base plane first, then one per state variant. */
        std::vector<Plane> planes;
    };

    /** The part of the full render the picture shows, in full-render pixels. */
    struct Crop
    {
        double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    };

    struct Projection
    {
        std::vector<Entry> entries;
        Crop crop;
    };

    /** One control tied to its live widget right now. */
    struct Mapping
    {
        Hit hit;
        Plane plane;
        /** Root coordinates to the widget's own, as they were when mapped. */
        juce::AffineTransform transform;
    };

    struct Capture
    {
        Mapping mapping;
        juce::Point<float> downPosition;
        /** The press in the host's coordinates, where it stays while a
            widget that follows its own drag moves away under it. */
        juce::Point<float> downInHost;
        juce::Time downTime;
        /** The last event the layer itself received during the gesture. */
        std::optional<juce::MouseEvent> lastEvent;
    };

    Impl (ProjectedInteraction& owner, juce::Component& root, Routing routes);
    ~Impl() override;

    // Projection (ProjectionReading.cpp)
    Projection readProjection (const juce::var& projection) const;

    // Fit, mapping and hit test (ProjectedHitTest.cpp)
    std::optional<juce::Point<float>> nativeToView (const Plane& plane, juce::Point<double> rootPoint) const;
    std::optional<juce::Point<double>> viewToNative (const Plane& plane, juce::Point<float> layerPoint) const;
    std::optional<Mapping> mapping (const juce::String& sourceId, Rules rules) const;
    std::optional<Mapping> mappingOf (const Entry& entry, Rules rules) const;
    Hit hit (juce::Point<float> layerPoint, Rules rules) const;
    std::vector<int> depthPath (const juce::Component& component) const;

    // Gesture and delivery (ProjectedEventDelivery.cpp)
    void deliver (Hit hit, const std::function<void (juce::Component&)>& handler);
    /** Hands an event to the widget under its position (double click, wheel). */
    void forwardToWidgetUnder (const juce::MouseEvent& e,
                               const std::function<void (juce::Component&, const juce::MouseEvent&)>& handler);
    void startCapture (const Mapping& mapped, const juce::MouseEvent& press);
    std::optional<Capture> takeCapture();
    bool captureValid() const;
    /** True while a valid gesture is captured; a gesture no longer valid is cancelled. */
    bool gestureContinues();
    std::optional<juce::Point<float>> convertedPosition (const Capture& captured, juce::Point<float> layerPoint) const;
    /** Where the press lies in the widget's coordinates now. */
    juce::Point<float> downPositionNow (const Capture& captured) const;
    void timerCallback() override;

    ProjectedInteraction& layer;
    juce::Component::SafePointer<juce::Component> host;
    Routing routing;
    bool popupOwnerWasLive = false;
    std::vector<Entry> entries;
    Crop crop;
    juce::String lastError;
    std::optional<Capture> capture;
    std::uint64_t generation = 0;
    std::optional<Hit> hover;
};
} // namespace vornith::skin::r27
