#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::ui::dark
{
/** The fixed colours of the dark menus, dialogs, chrome and pages. Accents
    that follow the skin come from the active skin palette instead. */
inline const juce::Colour ground { 0xFF121211u };
inline const juce::Colour raised { 0xFF282726u };
inline const juce::Colour edge { 0xFF3C3B3Au };
inline const juce::Colour ink { 0xFFDCE0DEu };
inline const juce::Colour coolGrey { 0xFF949B9Cu };
} // namespace vornith::ui::dark
