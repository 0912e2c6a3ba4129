// The projected interaction layer: construction, adopting a projection, and
// the queries that map a control or a native component into the picture.

#include "UI/SkinInteraction/ProjectedInteractionState.h"
#include "UI/SkinSurface/JsonNumber.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace vornith::skin::r27
{
namespace
{
/** Left and top rounded down, right and bottom rounded up, kept inside the
    int range however far off-screen the anchor was projected. */
juce::Rectangle<int> smallestIntegerContainer (juce::Rectangle<float> area)
{
    // Rounded in double and saturated before the rectangle is made, since converting an
    // out-of-range double to int is undefined. An area spanning 10.2 to 20.1 across and 5.0 to 8.5
    // down becomes 10 to 21 by 5 to 9.
    const auto left = saturatedInt (std::floor ((double) area.getX()));
    const auto top = saturatedInt (std::floor ((double) area.getY()));
    const auto right = saturatedInt (std::ceil ((double) area.getRight()));
    const auto bottom = saturatedInt (std::ceil ((double) area.getBottom()));
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
}
} // namespace

// popupOwnerWasLive reads the member routing, which is declared and so initialised before it;
// routes has been moved from by then. The flag tells a popup owner that was given and later
// deleted from one never given, as the SafePointer is null in both cases.
ProjectedInteraction::Impl::Impl (ProjectedInteraction& owner, juce::Component& root, Routing routes)
    : layer (owner), host (&root), routing (std::move (routes)), popupOwnerWasLive (routing.popupOwner != nullptr)
{
}

ProjectedInteraction::Impl::~Impl()
{
    stopTimer();
}

ProjectedInteraction::ProjectedInteraction (juce::Component& host, Routing routing, const juce::var& projection)
    : impl (std::make_unique<Impl> (*this, host, std::move (routing)))
{
    setComponentID ("quarmelo.r27.projected-interaction");
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (false);

    // Throwing here skips the layer's own destructor, but impl is already constructed and is still
    // destroyed, which stops its timer.
    if (! setProjection (projection))
        throw std::invalid_argument (impl->lastError.toStdString());
}

ProjectedInteraction::~ProjectedInteraction()
{
    cancelInteraction();
}

bool ProjectedInteraction::setProjection (const juce::var& projection)
{
    std::optional<Impl::Projection> adopted;

    try
    {
        // Read into a local first, so a refusal changes nothing but the error text: the old
        // entries, the crop and a running gesture all stay.
        adopted = impl->readProjection (projection);
    }
    catch (const std::exception& refusal)
    {
        impl->lastError = refusal.what();
        return false;
    }

    // The gesture in progress was steered through the old planes.
    const SafePointer<ProjectedInteraction> self (this);
    // Cancelling can run widget handlers that delete this layer. impl is then gone too, so no
    // member may be touched before the check below.
    cancelInteraction();

    if (self == nullptr)
        return false;

    impl->entries = std::move (adopted->entries);
    impl->crop = adopted->crop;
    impl->lastError.clear();
    return true;
}

juce::String ProjectedInteraction::error() const
{
    return impl->lastError;
}

bool ProjectedInteraction::isValid() const
{
    return impl->host != nullptr && ! impl->entries.empty();
}

ProjectedInteraction::Hit ProjectedInteraction::hitAt (juce::Point<float> layerPoint) const
{
    return impl->hit (layerPoint, Impl::Rules::pointer);
}

std::optional<juce::Point<float>> ProjectedInteraction::projectNativePoint (const juce::String& sourceId,
                                                                             juce::Point<float> point) const
{
    const auto mapped = impl->mapping (sourceId, Impl::Rules::pointer);

    if (! mapped)
        return {};

    const auto rootPoint = impl->host->getLocalPoint (mapped->hit.target.component.getComponent(), point);
    return impl->nativeToView (mapped->plane, rootPoint.toDouble());
}

juce::Rectangle<float> ProjectedInteraction::projectedBounds (const juce::String& sourceId) const
{
    const auto mapped = impl->mapping (sourceId, Impl::Rules::pointer);
    return mapped ? mapped->hit.anchor : juce::Rectangle<float>();
}

juce::Rectangle<int> ProjectedInteraction::projectedScreenBoundsFor (juce::Component& component) const
{
    const auto* root = impl->host.getComponent();

    if (root == nullptr || ! isEnabled() || ! isVisible())
        return {};

    // Climbs from the component itself, so the closest mapped one wins: an unmapped label inside a
    // mapped knob gets the knob's region. The entries are mapped anew at each step because widgets
    // are resolved live.
    for (const auto* candidate = &component; candidate != nullptr; candidate = candidate->getParentComponent())
    {
        for (const auto& entry : impl->entries)
            if (const auto mapped = impl->mappingOf (entry, Impl::Rules::pointer);
                mapped && mapped->hit.target.component.getComponent() == candidate)
                return localAreaToGlobal (smallestIntegerContainer (mapped->hit.anchor));

        // The root itself has been tested by now; its own ancestors lie outside the page the
        // projection describes.
        if (candidate == root)
            break;
    }

    return {};
}

juce::String ProjectedInteraction::capturedSourceId() const
{
    return impl->capture ? impl->capture->mapping.hit.sourceId : juce::String();
}

juce::String ProjectedInteraction::tooltipAt (juce::Point<float> layerPoint) const
{
    const auto hit = impl->hit (layerPoint, Impl::Rules::hover);

    // Without a hit the pointer is null and the cast yields null as well, so the result is an
    // empty string.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (hit.target.component.getComponent()))
        return client->getTooltip();

    return {};
}

juce::String ProjectedInteraction::getTooltip()
{
    return tooltipAt (getMouseXYRelative().toFloat());
}

void ProjectedInteraction::visibilityChanged()
{
    cancelInteraction();
}

void ProjectedInteraction::enablementChanged()
{
    cancelInteraction();
}

void ProjectedInteraction::resized()
{
    // The picture is fitted into the layer, so after a size change the positions of a running
    // gesture would no longer convert as they did at the press.
    cancelInteraction();
}
} // namespace vornith::skin::r27
