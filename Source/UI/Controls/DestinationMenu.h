#pragma once

#include "UI/Controls/MenuEntries.h"

#include <cstddef>

namespace vornith::ui
{
/** The destination menu's groups: 23, from "GLOBAL" to "ARPEGGIATOR". */
inline constexpr int destinationGroupCount = 23;

/** The group 0..22 modulation destination `d` is listed under; -1 for a
    number that is no destination. */
int destinationMenuGroup (std::size_t d);

/** The name of group 0..22, empty for any other number. */
juce::String destinationGroupName (int group);

/** The destination's name as menus and selectors show it: its label, with the
    filter named in full ("FILTER 1 CUTOFF", "FILTER 2 RES"). Empty for a
    number that is no destination. */
juce::String destinationDisplayName (std::size_t d);

/** The destination menu as data: a "DESTINATION" header, then one submenu per
    group, in group order, starting with a header of the group's name and
    listing its destinations in index order with id = destination + 1. The
    `selected` destination and the submenu holding it are ticked. */
MenuEntries destinationMenuEntries (int selected);

/** destinationMenuEntries as a popup menu drawn in `look`. */
juce::PopupMenu makeDestinationMenu (int selected, juce::LookAndFeel* look);
} // namespace vornith::ui
