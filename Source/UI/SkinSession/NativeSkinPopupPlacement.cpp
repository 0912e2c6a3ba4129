/*
 * Places popups opened from the skin, giving a call-out box an anchor converted to its parent's
 * coordinates and a limited area above it, and leaving other popups to the layer.
 */
#include "UI/SkinSession/NativeSkinPopupPlacement.h"

#include "UI/SkinSurface/JsonNumber.h"

#include <cmath>

namespace vornith::skin::native
{
namespace
{
constexpr int edgeMargin = 8;

// For 2.5, halvesToEven gives 2 and the other mode 3. std::nearbyint follows the current
// floating-point rounding mode, which is to even by default.
int nearest (float value, AnchorRounding rounding)
{
    // Neither matches juce::roundToInt, which rounds halves up.
    return r27::saturatedPixel (rounding == AnchorRounding::halvesToEven ? std::nearbyint ((double) value)
                                                                         : std::round ((double) value));
}
} // namespace

juce::Rectangle<int> anchorInPixels (juce::Rectangle<float> anchor, AnchorRounding rounding)
{
    return { nearest (anchor.getX(), rounding), nearest (anchor.getY(), rounding), nearest (anchor.getWidth(), rounding),
             nearest (anchor.getHeight(), rounding) };
}

juce::Rectangle<int> callOutAreaAbove (juce::Rectangle<int> parentBounds, juce::Rectangle<int> target, int boxHeight)
{
    auto available = parentBounds.reduced (edgeMargin);
    available.setSize (juce::jmax (0, parentBounds.getWidth() - 2 * edgeMargin),
                       juce::jmax (0, parentBounds.getHeight() - 2 * edgeMargin));
    // With the parent's top at 0 and a box 100 high, a target at y 300 gives a bottom of 292. At y
    // 50 the bottom is 108, not 42: the box keeps its height and may cover the target.
    available.setBottom (juce::jmax (target.getY() - edgeMargin, available.getY() + boxHeight));
    return available;
}

void placeNativeSkinPopup (const r27::ProjectedInteraction& layer, juce::Component& popup, juce::Rectangle<float> anchor,
                           AnchorRounding rounding)
{
    if (auto* box = dynamic_cast<juce::CallOutBox*> (&popup))
    {
        auto* parent = box->getParentComponent();
        if (parent == nullptr)
            return;

        const auto target = parent->getLocalArea (&layer, anchorInPixels (anchor, rounding));
        box->updatePosition (target, callOutAreaAbove (parent->getLocalBounds(), target, box->getHeight()));
    }
    else
    {
        // The layer gets the unrounded anchor; `rounding` matters only to call-outs.
        layer.placeNativePopupAtAnchor (popup, anchor);
    }

    // Raises the popup without giving it keyboard focus.
    popup.toFront (false);
}
} // namespace vornith::skin::native
