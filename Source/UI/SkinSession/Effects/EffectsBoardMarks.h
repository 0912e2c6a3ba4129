#pragma once

#include "UI/Skin/EffectsSkinPackage.h"

#include <juce_graphics/juce_graphics.h>

namespace vornith::skin::native::effects
{
/** The hint painted on every effects board. */
inline constexpr const char* reorderHint = "DRAG PEDALS TO CHANGE EFFECT ORDER";

/** The hint's ink: the expansion skin's ink on panels while one is mounted,
    else light on the dark Ember boards (ids beginning "ember") and dark on
    every other. */
juce::Colour reorderHintInk (const juce::String& packageId);

/** Fills the hint, centred in its band across the board, in canvas pixels. */
void drawReorderHint (juce::Graphics& g, int canvasWidth, const juce::String& packageId);

/** Strokes the drop marker's line and caret in the active accent colour. */
void drawDropMarker (juce::Graphics& g, const MarkerGeometry& marker);
} // namespace vornith::skin::native::effects
