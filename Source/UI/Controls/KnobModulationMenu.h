#pragma once

#include "Preview/ModMatrixTypes.h"
#include "UI/Controls/MenuEntries.h"

#include <vector>

namespace vornith::ui
{
/** The knob's modulation menu: the routes that reach the knob's destination,
    what can be done with its first route, and the sources to assign when no
    route reaches it yet. */
struct KnobModulationMenu
{
    static constexpr int routeBase = 1000;      ///< + slot: select the route's source
    static constexpr int zeroDepth = 2000;
    static constexpr int removeBase = 3000;     ///< + slot: clear that slot
    static constexpr int removeAll = 4000;
    static constexpr int openMatrix = 5000;
    static constexpr int assignBase = 6000;     ///< + source 1..18

    /** The entries for `destination` (-1: none) whose first route is in
        `firstSlot` (-1: none); empty when there is nothing to show. */
    static MenuEntries items (const preview::ModMatrixSnapshot& snapshot, int destination, int firstSlot);

    /** The text of a route entry: "03   LFO 1   +25.0 %". */
    static juce::String routeText (int slot, const preview::ModRouting& route);

    /** What choosing an entry does. */
    struct Action
    {
        enum class Kind
        {
            none,
            selectSource,  ///< `value` = source
            zeroDepth,     ///< `slots` = { slot }
            clearSlots,    ///< every slot in `slots`
            openMatrix,    ///< `value` = slot (-1: none)
            assignSource,  ///< `value` = source
        };

        Kind kind = Kind::none;
        int value = 0;
        std::vector<int> slots;

        bool operator== (const Action&) const = default;
    };

    /** The action of menu result `id` against the matrix as it is at the
        moment of choosing (0 = dismissed). */
    static Action actionFor (int id, const preview::ModMatrixSnapshot& snapshot, int destination, int firstSlot);
};
} // namespace vornith::ui
