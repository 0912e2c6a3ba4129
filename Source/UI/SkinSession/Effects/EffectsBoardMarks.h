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

/** Where the hint's ink lies on a board `canvasWidth` pixels wide, in canvas
    pixels; empty on a board too narrow for the hint. Artwork that sets the
    hint on a plate of its own fits the plate to this. */
juce::Rectangle<float> reorderHintInkBounds (int canvasWidth);

/** Strokes the drop marker's line and caret in the active accent colour:
    two canvas pixels wide, and at least one device pixel wide where the
    board is shown smaller, as far as the marker's bounds leave room. */
void drawDropMarker (juce::Graphics& g, const MarkerGeometry& marker);

/** The marker's stroke width in canvas pixels when one canvas pixel covers
    `devicePixelsPerCanvasPixel` device pixels. */
float dropMarkerThickness (float devicePixelsPerCanvasPixel) noexcept;
} // namespace vornith::skin::native::effects
