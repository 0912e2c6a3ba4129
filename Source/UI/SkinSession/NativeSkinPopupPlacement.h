#pragma once

#include "UI/SkinInteraction/ProjectedInteraction.h"

namespace vornith::skin::native
{
/** How a call-out's anchor is rounded to whole pixels. */
enum class AnchorRounding
{
    halvesAwayFromZero,
    halvesToEven
};

/** Places a popup opened from a projected control and brings it to the
    front: a call-out box opens above the control's anchor (given in the
    layer's coordinates) within its parent, kept 8 pixels from the edges;
    any other popup is placed by the layer. */
void placeNativeSkinPopup (const r27::ProjectedInteraction& layer, juce::Component& popup,
                           juce::Rectangle<float> anchor,
                           AnchorRounding rounding = AnchorRounding::halvesAwayFromZero);

/** The anchor in whole pixels, each value rounded on its own. However far
    off a projection put it, every value is kept within 2^28 pixels of the
    origin (NaN reads as 0), so moving the rectangle between components
    stays inside int. */
juce::Rectangle<int> anchorInPixels (juce::Rectangle<float> anchor, AnchorRounding rounding);

/** The area a call-out box of `boxHeight` may use inside a parent of
    `parentBounds` to open above `target`: inset by 8 pixels, its bottom
    moved up to 8 pixels above the target unless the box would no longer fit. */
juce::Rectangle<int> callOutAreaAbove (juce::Rectangle<int> parentBounds, juce::Rectangle<int> target, int boxHeight);
} // namespace vornith::skin::native
