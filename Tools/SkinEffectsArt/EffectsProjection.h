#pragma once

#include "PedalBoardArt.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quarmelo::skinart::effects
{
/** A skin part's projection: each live control with its frame on the page,
    its plane in the picture (the frame at the picture's scale: the board is
    photographed straight on), its parameters and, when `withPresentation`
    (version 3), how the editor shows it live: lights and selectors composed
    from their widgets, pedal titles engraved. Housing plates carry their
    visible bounds for the drop marker. */
juce::var projectionOf (const std::vector<LiveControl>& controls, const PixelGrid& grid, bool withPresentation);
} // namespace quarmelo::skinart::effects
