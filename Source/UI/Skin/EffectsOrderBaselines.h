#pragma once

#include "UI/Skin/EffectsSkinPackage.h"

#include <juce_core/juce_core.h>

namespace vornith::skin::native::effects
{
/** A skin with order backgrounds has one for every pedal order. */
inline constexpr int orderBaselineCount = 120;

/** What the order backgrounds of a descriptor are read against. */
struct OrderBaselineContext
{
    /** "silver-console" or "ember-walnut". */
    juce::String family;
    /** Where a "shared-pedals" tile archive lies. */
    juce::File pedalFolder;
    const CancelTest& cancelled;
};

/** Reads a descriptor's "orderBaselines" object into the package's
    `orderBaselines`, `correctRailControls` and, with a tile archive,
    `orderArchive` and `archiveImages`. Throws std::runtime_error with the
    sentence the user is shown. */
void readOrderBaselines (EffectsSkinPackage& package, const juce::var& baselines, const OrderBaselineContext& context);
} // namespace vornith::skin::native::effects
