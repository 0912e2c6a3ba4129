#pragma once

#include "Preview/Control.h"
#include "Preview/ModMatrixModel.h"

#include <array>
#include <cstdint>

namespace vornith::plugin
{
/** Which matrix routes reach each control, as the controls' rings, menus and
    depth gestures read it: per control the slot whose route it shows first,
    how many routes reach it and its modulated position. Rebuilt only when the
    routing revision, the routes' sources and destinations or the selected
    source change; otherwise only the live positions are read again. */
class ModulationTables
{
public:
    using FirstSlots = std::array<std::int8_t, preview::controlCount>;

    ModulationTables();

    /** The destination index (-1 none) of every control, from the matrix model. */
    void setDestinations (const preview::ModMatrixModel* matrix);

    /** Takes a fresh snapshot; returns true when the tables were rebuilt. */
    bool update (preview::ModMatrixModel& matrix, int selectedSource);

    /** Forces the next update to rebuild (the selected source changed). */
    void markDirty() noexcept { dirty = true; }

    /** The digest of the routes' sources and destinations the tables follow. */
    static std::uint64_t shapeDigest (const preview::ModMatrixSnapshot& snapshot) noexcept;

    const preview::ModMatrixSnapshot& snapshot() const noexcept { return current; }
    const FirstSlots& firstSlots() const noexcept { return first; }
    int routeCount (int control) const noexcept { return count[(size_t) control]; }
    float livePosition (int control) const noexcept { return live[(size_t) control]; }
    int destination (int control) const noexcept { return destinations[(size_t) control]; }

private:
    void rebuild (int selectedSource);

    preview::ModMatrixSnapshot current {};
    std::array<std::int32_t, preview::controlCount> destinations {};
    FirstSlots first {};
    std::array<std::uint8_t, preview::controlCount> count {};
    std::array<float, preview::controlCount> live {};
    std::uint32_t revision = 0;
    std::uint64_t digest = 0;
    bool dirty = true;
};
} // namespace vornith::plugin
