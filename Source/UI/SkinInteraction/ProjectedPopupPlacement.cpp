// Placing a popup that a widget opened (or a value read-out) next to where
// the widget is drawn in the picture rather than where it sits on the page.

#include "UI/SkinInteraction/ProjectedInteractionState.h"

namespace vornith::skin::r27
{
namespace
{
/** The part of the parent's bounds that the layer and every further
    ancestor leave visible, in the parent's coordinates. */
juce::Rectangle<int> visibleAreaOf (const juce::Component& parent, const juce::Component& layer)
{
    auto area = parent.getLocalBounds().getIntersection (parent.getLocalArea (&layer, layer.getLocalBounds()));

    for (const auto* ancestor = parent.getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
        area = area.getIntersection (parent.getLocalArea (ancestor, ancestor->getLocalBounds()));

    return area;
}
} // namespace

bool ProjectedInteraction::placeNativePopupAtAnchor (juce::Component& popup, juce::Rectangle<float> anchor) const
{
    auto* parent = popup.getParentComponent();

    if (parent == nullptr || anchor.getWidth() <= 0.0f || anchor.getHeight() <= 0.0f)
        return false;

    const auto top = parent->getLocalPoint (this, anchor.getTopLeft());
    const auto bottom = parent->getLocalPoint (this, anchor.getBottomLeft());
    const auto area = visibleAreaOf (*parent, *this);

    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return false;

    const auto x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - popup.getWidth()),
                                 juce::roundToInt (bottom.x));
    auto y = juce::roundToInt (bottom.y);

    if (y + popup.getHeight() > area.getBottom())
        y = juce::roundToInt (top.y) - popup.getHeight();

    y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - popup.getHeight()), y);

    popup.setTopLeftPosition (x, y);
    popup.toFront (false);
    return true;
}
} // namespace vornith::skin::r27
