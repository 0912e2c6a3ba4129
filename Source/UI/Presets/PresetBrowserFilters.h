#pragma once

#include "State/Presets/PresetManager.h"

namespace vornith::ui
{
/** The texts of the browser's type filter after "All Types": every type (or
    category) the listed presets carry, once each, ordered ignoring case. */
juce::StringArray presetTypeFilterNames (const state::PresetManager& manager, bool showHidden);

/** The sidebar's sound banks: the three fixed banks always, in their order,
    then every other bank the listed presets carry, ordered ignoring case.
    The built-in collections ("Factory", "QUARMELO Factory", "User
    Presets") are not banks of their own here, and banks differing only in
    letter case share one button. */
juce::StringArray presetBankButtonNames (const state::PresetManager& manager, bool showHidden);
} // namespace vornith::ui
