#pragma once

#include "UI/SkinInteraction/ComponentRoutes.h"
#include "UI/SkinInteraction/ProjectedInteraction.h"

#include <functional>
#include <map>
#include <memory>

namespace vornith::skin::native
{
/** Shows that a live page still matches the layout a skin's projection was
    recorded from, before pointer input is routed through the picture.

    Every projected control is resolved to its live widget; controls whose
    widget is missing or paint-only stay drawn but take no input. Each kept
    widget must lie inside the page, carry a unique source id and ref, and
    sit exactly where the record says. The projection reduced to the kept
    controls is stored; the routing handed to the interaction layer resolves
    exactly those controls and refuses any other projection later on.

    A handle sharing its state with the routing functions it hands out, so
    a layer keeps working after the handle is gone. Message thread only. */
class NativeProjection
{
public:
    using Target = r25::ComponentRoutes::Target;
    using Resolver = std::function<Target (juce::StringRef sourceId, juce::StringRef ref)>;

    static constexpr int mostControls = 512;

    /** Measures the page against the projection. Throws
        std::invalid_argument with the reason when it does not match. */
    NativeProjection (juce::Component& root, const juce::var& projection, Resolver resolver,
                      juce::Component* popupOwner);

    /** The projection reduced to the kept controls, in their given order. */
    const juce::var& contract() const noexcept;

    /** The page the layer goes over; throws std::invalid_argument "Native
        skin page has been destroyed" once it is gone. */
    juce::Component& page() const;

    /** A new interaction layer over page(), fed with contract() and
        layerRouting(). Throws std::invalid_argument when the page is gone
        or the layer refuses the projection. */
    std::unique_ptr<r27::ProjectedInteraction> createInteraction() const;

    /** The routing for a layer over page() fed with contract(): it resolves
        only the kept controls and refuses any other projection. */
    r27::ProjectedInteraction::Routing layerRouting() const;

    struct Impl;

private:
    std::shared_ptr<const Impl> impl;
};
} // namespace vornith::skin::native
