#pragma once

#include "UI/Skin/EffectsSkinPackage.h"

#include <juce_core/juce_core.h>

namespace vornith::skin::native::effects
{
/** The most controls one projection object may place. */
inline constexpr int mostProjectionControls = 512;

/** Checks a projection object {"controls": [...]} of an effects skin part:
    identities, frames on the live page, measured camera corners inside a
    canvas of `canvas`, and, when `r17` (version 3 descriptors), how each
    control is presented. Throws std::runtime_error with the sentence the
    user is shown; returns only for a sound object. */
void validateEntries (const juce::var& projection, juce::Point<int> canvas, bool r17);

/** The drop marker under the one housing plane ("PN-") of a grounded view:
    a 48-pixel line 8 pixels beyond the middle of the housing's visible
    bottom edge, a caret pointing back at it, and their box grown by 3.
    Throws when the housing is missing, doubled, too short, or the marker
    leaves the canvas. */
MarkerGeometry computeMarkerGeometry (const juce::var& projection, juce::Point<int> canvas);
} // namespace vornith::skin::native::effects
