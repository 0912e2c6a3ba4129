#pragma once

// Writes one skin's main page pictures in the skin's format: "skin.json"
// naming every picture (packed in a "QOBLIRN" art package, or as PNG files),
// the glass over each display, the keyboard with its qualification, and
// "projection.json" recording each live widget's frame and picture quad.

#include "MainPagePictures.h"

namespace quarmelo::skinart
{
juce::Result writeMainPageFiles (const juce::File& skinFolder, const SkinRecipe& recipe, const MainPagePictures& pictures,
                                 LiveMainPage& page, const CanvasGeometry& geometry);
} // namespace quarmelo::skinart
