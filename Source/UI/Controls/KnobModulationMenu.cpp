/*
 * Builds a knob's modulation menu from a matrix snapshot and translates the chosen id back into an
 * action. Both directions share the id ranges: a base number plus a slot or source. The building
 * side offers sources when no route reaches the destination, else the routes and what can be done
 * with them. The choosing side changes nothing itself; it returns a description of the action for
 * the caller to carry out.
 */
#include "UI/Controls/KnobModulationMenu.h"

#include "DSP/Modulation/ModDestinations.h"
#include "UI/Controls/ModDragPayload.h"

#include <cmath>

namespace vornith::ui
{
namespace
{
using preview::modMatrixSlotCount;

using moddrag::sourceName;

// Source 0 means the slot is unused, so a destination left in such a slot does not count as a
// route.
bool reaches (const preview::ModRouting& route, int destination)
{
    return route.source > 0 && route.destination == destination;
}

bool isSlot (int slot)
{
    return slot >= 0 && slot < modMatrixSlotCount;
}

std::vector<int> slotsReaching (const preview::ModMatrixSnapshot& snapshot, int destination)
{
    std::vector<int> slots;
    for (int slot = 0; slot < modMatrixSlotCount; ++slot)
        if (reaches (snapshot.routes[(std::size_t) slot], destination))
            slots.push_back (slot);
    return slots;
}

MenuEntry assignSubMenu()
{
    MenuEntries sources;
    // Starts at 1 to leave out source 0, which stands for no route.
    for (int source = 1; source < (int) dsp::mod::modSourceCount; ++source)
        sources.push_back (MenuEntry::item (KnobModulationMenu::assignBase + source, sourceName (source)));
    return MenuEntry::subMenu ("Assign", std::move (sources));
}
} // namespace

juce::String KnobModulationMenu::routeText (int slot, const preview::ModRouting& route)
{
    // The sign is written separately and the depth printed as a magnitude, so slot 2 with depth
    // -25 reads "03", the source name, then "-25.0 %".
    const auto sign = route.depth >= 0.0f ? "+" : "-";
    return juce::String::formatted ("%02d", slot + 1) + "   " + sourceName (route.source) + "   " + sign
           + juce::String (std::abs (route.depth), 1) + " %";
}

MenuEntries KnobModulationMenu::items (const preview::ModMatrixSnapshot& snapshot, int destination, int firstSlot)
{
    MenuEntries items;
    const auto routed = slotsReaching (snapshot, destination);
    if (routed.empty())
    {
        // With no destination there is nothing to assign to, so the menu stays empty.
        if (destination >= 0)
            items.push_back (assignSubMenu());
        return items;
    }

    items.push_back (MenuEntry::sectionHeader ("MODULATION"));
    for (const auto slot : routed)
        items.push_back (MenuEntry::item (routeBase + slot, routeText (slot, snapshot.routes[(std::size_t) slot]),
                                          true, slot == firstSlot));
    items.push_back (MenuEntry::separator());
    // These two rows act on a single slot, so they are left out when the first slot is not a valid
    // one; removing all routes needs no such slot.
    if (isSlot (firstSlot))
    {
        items.push_back (MenuEntry::item (zeroDepth, "Set depth to zero"));
        items.push_back (MenuEntry::item (removeBase + firstSlot,
                                          "Remove " + sourceName (snapshot.routes[(std::size_t) firstSlot].source)));
    }
    items.push_back (MenuEntry::item (removeAll, "Remove all modulation"));
    items.push_back (MenuEntry::separator());
    items.push_back (MenuEntry::item (openMatrix, "Open MOD MATRIX"));
    return items;
}

KnobModulationMenu::Action KnobModulationMenu::actionFor (int id, const preview::ModMatrixSnapshot& snapshot,
                                                          int destination, int firstSlot)
{
    // Takes the source from the snapshot passed in now, so a route changed while the menu was open
    // yields its current source. Id 1002 reads slot 2.
    if (id >= routeBase && id < routeBase + modMatrixSlotCount)
        return { Action::Kind::selectSource, snapshot.routes[(std::size_t) (id - routeBase)].source, {} };
    if (id == zeroDepth)
        return isSlot (firstSlot) ? Action { Action::Kind::zeroDepth, 0, { firstSlot } } : Action {};
    if (id >= removeBase && id < removeBase + modMatrixSlotCount)
        return { Action::Kind::clearSlots, 0, { id - removeBase } };
    // Collects the slots afresh rather than relying on those listed when the menu was built.
    if (id == removeAll)
        return { Action::Kind::clearSlots, 0, slotsReaching (snapshot, destination) };
    if (id == openMatrix)
        return { Action::Kind::openMatrix, firstSlot, {} };
    // The lower bound is exclusive because assignBase itself would mean source 0; id 6003 assigns
    // source 3.
    if (id > assignBase && id < assignBase + (int) dsp::mod::modSourceCount)
        return { Action::Kind::assignSource, id - assignBase, {} };
    return {};
}
} // namespace vornith::ui
