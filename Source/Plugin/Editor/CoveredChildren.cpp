#include "Plugin/Editor/CoveredChildren.h"

#include <cmath>

namespace vornith::plugin
{
namespace
{
bool coversItsBounds (const juce::Component& child)
{
    return child.isVisible() && child.isOpaque() && child.getAlpha() >= 1.0f && child.isTransformed();
}
} // namespace

void excludeOpaqueTransformedChildren (juce::Graphics& g, const juce::Component& parent)
{
    for (const auto* child : parent.getChildren())
    {
        if (! coversItsBounds (*child))
            continue;

        // The margin keeps rounding in the two transform chains (the child's
        // clip and this footprint) from ever reaching a pixel on its edge.
        const auto footprint = child->getBounds().toFloat().transformedBy (child->getTransform()).reduced (1.0f);
        const auto inside = juce::Rectangle<int>::leftTopRightBottom (
            (int) std::ceil (footprint.getX()), (int) std::ceil (footprint.getY()),
            (int) std::floor (footprint.getRight()), (int) std::floor (footprint.getBottom()));
        if (! inside.isEmpty())
            g.excludeClipRegion (inside);
    }
}
} // namespace vornith::plugin
