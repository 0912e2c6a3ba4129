/*
 * Sorts the modulation destinations into named groups and builds the grouped menu from them. A
 * destination's group comes from fixed index ranges first, then from the prefix of its parameter
 * id, with GLOBAL as the fallback. That group number selects the submenu and its title, and also
 * decides whether the display name needs the filter spelled out. The prefix tables, the group
 * constants and the name list therefore have to agree on the same numbering.
 */
#include "UI/Controls/DestinationMenu.h"

#include "DSP/Modulation/ModDestinations.h"

#include <array>
#include <string_view>
#include <utility>

namespace vornith::ui
{
namespace
{
using Prefix = std::pair<std::string_view, int>;

// Destinations above 70 are the LFO, envelope and later rows, whose ids begin
// with the name of the unit they belong to rather than the sound path.
constexpr std::array<Prefix, 9> laterUnitPrefixes {{
    { "lfo1.", 12 }, { "lfo2.", 13 }, { "lfo3.", 14 }, { "amp.", 15 }, { "filter.env.", 16 },
    { "filter2.env.", 17 }, { "filter3.env.", 18 }, { "aux.env.", 19 }, { "aux2.env.", 20 },
}};

// The dot ends each unit name, so "filter." does not match an id starting with "filter2.". Both
// "delay." and "stability." lead to group 7, DELAY EFFECTS.
constexpr std::array<Prefix, 12> soundPathPrefixes {{
    { "osc1.", 1 }, { "osc2.", 2 }, { "osc3.", 3 }, { "filter.", 4 }, { "filter2.", 5 }, { "filter3.", 6 },
    { "delay.", 7 }, { "reverb.", 8 }, { "sat.", 9 }, { "lofi.", 10 }, { "mod.", 11 }, { "stability.", 7 },
}};

constexpr int macroGroup = 21;
constexpr int arpeggiatorGroup = 22;
constexpr int filter1Group = 4;

template <std::size_t count>
int groupByPrefix (const std::array<Prefix, count>& prefixes, std::string_view id)
{
    for (const auto& [prefix, group] : prefixes)
        if (id.starts_with (prefix))
            return group;
    return -1;
}

// Passes the length along because a string_view need not end in a null character.
juce::String toJuceString (std::string_view text)
{
    return juce::String (text.data(), text.size());
}

// The position in this list is the group number used by the prefix tables and constants, so moving
// a name retitles a group without moving its destinations.
const std::array<juce::String, destinationGroupCount>& groupNames()
{
    static const std::array<juce::String, destinationGroupCount> names {
        "GLOBAL", "OSCILLATOR 1", "OSCILLATOR 2", "OSCILLATOR 3", "FILTER 1", "FILTER 2", "FILTER 3",
        "DELAY EFFECTS", "REVERB EFFECTS", "SATURATION EFFECTS", "LO-FI EFFECTS", "MOD EFFECTS",
        "LFO 1", "LFO 2", "LFO 3", "AMP ENVELOPE", "FILTER ENVELOPE 1", "FILTER ENVELOPE 2",
        "FILTER ENVELOPE 3", "ENV1", "ENV2", "MACROS", "ARPEGGIATOR",
    };
    return names;
}
} // namespace

int destinationMenuGroup (std::size_t d)
{
    if (d >= dsp::mod::destinationCount)
        return -1;
    // These index tests run before any prefix is read, so destinations 101 and 105 to 108 keep
    // their groups whatever their ids begin with.
    if (d >= 105 && d <= 108)
        return macroGroup;
    if (d == 101)
        return arpeggiatorGroup;

    const auto id = dsp::mod::destinations[d].parameterId;
    // The later units must be tried first: "filter.env." also begins with "filter.", so the sound
    // path table would put a filter envelope row into FILTER 1 (4) instead of FILTER ENVELOPE 1
    // (16). An id that matches none of them goes on to the sound path table.
    if (d > 70)
        if (const auto group = groupByPrefix (laterUnitPrefixes, id); group >= 0)
            return group;
    if (const auto group = groupByPrefix (soundPathPrefixes, id); group >= 0)
        return group;
    return 0;
}

juce::String destinationGroupName (int group)
{
    if (group < 0 || group >= destinationGroupCount)
        return {};
    return groupNames()[(std::size_t) group];
}

juce::String destinationDisplayName (std::size_t d)
{
    if (d >= dsp::mod::destinationCount)
        return {};

    const auto label = toJuceString (dsp::mod::destinations[d].label);
    // Filter 1 is recognised by its group, the other two by their label: "F2 RES" loses its first
    // three characters and becomes "FILTER 2 RES".
    if (destinationMenuGroup (d) == filter1Group)
        return "FILTER 1 " + label;
    if (label.startsWith ("F2 "))
        return "FILTER 2 " + label.substring (3);
    if (label.startsWith ("F3 "))
        return "FILTER 3 " + label.substring (3);
    return label;
}

MenuEntries destinationMenuEntries (int selected)
{
    std::array<MenuEntries, destinationGroupCount> groups;
    std::array<bool, destinationGroupCount> holdsSelection {};

    for (std::size_t d = 0; d < dsp::mod::destinationCount; ++d)
    {
        // The cast is sound because d stays below destinationCount, so the group is never -1 here.
        const auto group = (std::size_t) destinationMenuGroup (d);
        const auto ticked = (int) d == selected;
        if (groups[group].empty())
            groups[group].push_back (MenuEntry::sectionHeader (groupNames()[group]));
        // Ids start at 1 because a popup menu returns 0 when dismissed; destination 0 has id 1. A
        // `selected` outside the list, such as -1, ticks nothing.
        groups[group].push_back (MenuEntry::item ((int) d + 1, destinationDisplayName (d), true, ticked));
        holdsSelection[group] = holdsSelection[group] || ticked;
    }

    MenuEntries menu { MenuEntry::sectionHeader ("DESTINATION") };
    // The entries are moved out, so `groups` must not be read after this loop.
    for (std::size_t group = 0; group < groups.size(); ++group)
        menu.push_back (MenuEntry::subMenu (groupNames()[group], std::move (groups[group]), holdsSelection[group]));
    return menu;
}

juce::PopupMenu makeDestinationMenu (int selected, juce::LookAndFeel* look)
{
    return buildPopupMenu (destinationMenuEntries (selected), look);
}
} // namespace vornith::ui
