#pragma once

// Seeded procedural materials the panels are machined from: brushed
// aluminium, walnut with brass, black anodised, patinated copper. A material is a picture of
// the canvas size; the same recipe and size give the same pixels on every run.

#include "SkinRecipe.h"

#include <juce_graphics/juce_graphics.h>

namespace quarmelo::skinart
{
/** The material's surface, `width` x `height`, opaque ARGB. `pixelsPerUnit`
    keeps the grain the same size in page units at every scale. */
juce::Image materialSurface (PanelMaterial material, std::uint64_t seed, int width, int height, float pixelsPerUnit);

/** The material's mean colour, the one legends must read on. */
juce::Colour materialTone (PanelMaterial material);

/** The ink legends are printed in on this material: the hint colour
    (#303330 dark, #DDD8CD light) that reads on it. */
juce::Colour legendInk (PanelMaterial material);

/** The metal of knob caps and inlays on this material. */
juce::Colour capMetal (PanelMaterial material);

/** The dark glass of a display well set into this material: what a display
    shows before its live content is drawn through the glass. */
juce::Colour displayScreen (PanelMaterial material);

/** WCAG contrast ratio of two opaque colours (1 to 21). */
double contrastRatio (juce::Colour a, juce::Colour b);
} // namespace quarmelo::skinart
