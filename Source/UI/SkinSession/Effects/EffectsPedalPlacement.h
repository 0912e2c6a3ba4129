#pragma once

#include "UI/Skin/EffectsSkinPackage.h"

#include <juce_graphics/juce_graphics.h>

namespace vornith::skin::native::effects
{
/** Rounds to the nearest integer, halves to even, so a pedal half a pixel
    off lands on the same pixel however the rail is walked. A skin may give
    any finite translation, so the result is kept within 2^28 pixels of
    zero, where sums with positions stay inside int. */
int roundHalfEven (double value) noexcept;

/** How far pedal `slot` shown at native position `position` lies from where
    its view was rendered, in canvas pixels: (position - the view's origin)
    times the package's translation per native unit. Exact, for painting. */
juce::Point<double> pedalShift (const EffectsSkinPackage& package, int slot, int position) noexcept;

/** The pedal's picture origin on the canvas with the shift rounded: what
    repaints, rotary checks and composition use. */
juce::Point<int> pedalOrigin (const EffectsSkinPackage& package, int slot, int position) noexcept;

/** The canvas rectangle of the pedal's view at a position; empty while the
    pedal has no view. */
juce::Rectangle<int> pedalBounds (const EffectsSkinPackage& package, int slot, int position) noexcept;

/** The shadow rendered nearest a position (the earlier one on a tie), or
    null for a pedal without shadows. */
const EffectsSkinPackage::Pedal::Shadow* nearestShadow (const EffectsSkinPackage::Pedal& pedal, int position) noexcept;

/** Where that shadow is drawn for a position; empty without shadows. */
juce::Rectangle<int> shadowBounds (const EffectsSkinPackage& package, int slot, int position) noexcept;
} // namespace vornith::skin::native::effects
