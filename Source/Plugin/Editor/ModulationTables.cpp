/*
 * Keeps, for each control, how many modulation routes reach it, which slot represents it and its
 * live position. setDestinations maps controls to destination indexes and should run before
 * update, which takes a fresh snapshot and rebuilds the tables only when the routing differs. Live
 * positions are read on every update, after any rebuild, because rebuilding zeroes them.
 */
#include "Plugin/Editor/ModulationTables.h"

namespace vornith::plugin
{
ModulationTables::ModulationTables()
{
    destinations.fill (-1);
    first.fill (-1);
}

void ModulationTables::setDestinations (const preview::ModMatrixModel* matrix)
{
    destinations.fill (-1);
    if (matrix == nullptr)
        return;
    for (int control = 0; control < (int) preview::controlCount; ++control)
        destinations[(size_t) control] = matrix->destinationIndexForControl ((preview::Control) control);
    // The routes may be unchanged while their controls are not, so the next update must rebuild.
    dirty = true;
}

std::uint64_t ModulationTables::shapeDigest (const preview::ModMatrixSnapshot& snapshot) noexcept
{
    constexpr std::uint64_t prime = 0x100000001b3ull;
    std::uint64_t h = 0x14650fb0739d0383ull;
    for (const auto& route : snapshot.routes)
    {
        // Multiplying after each step makes the digest depend on slot order as well as on the
        // values.
        h = (h ^ (std::uint64_t) ((std::int64_t) route.source + 1)) * prime;
        h = (h ^ (std::uint64_t) ((std::int64_t) route.destination + 1)) * prime;
    }
    return h;
}

bool ModulationTables::update (preview::ModMatrixModel& matrix, int selectedSource)
{
    current = matrix.getModMatrixSnapshot();
    const auto newDigest = shapeDigest (current);
    // The digest catches changed sources or destinations even when the revision number has stayed
    // the same.
    const bool rebuilt = dirty || current.routingRevision != revision || newDigest != digest;
    if (rebuilt)
    {
        revision = current.routingRevision;
        digest = newDigest;
        rebuild (selectedSource);
    }

    // Controls without a route are skipped and keep the 0 set by the rebuild.
    for (int control = 0; control < (int) preview::controlCount; ++control)
        if (count[(size_t) control] > 0)
            live[(size_t) control] = matrix.livePositionForControl ((preview::Control) control);
    return rebuilt;
}

void ModulationTables::rebuild (int selectedSource)
{
    first.fill (-1);
    count.fill (0);
    live.fill (0.0f);

    for (int slot = 0; slot < preview::modMatrixSlotCount; ++slot)
    {
        const auto& route = current.routes[(size_t) slot];
        if (route.source <= 0)
            continue;
        for (int control = 0; control < (int) preview::controlCount; ++control)
        {
            if (destinations[(size_t) control] != route.destination)
                continue;
            ++count[(size_t) control];
            auto& shown = first[(size_t) control];
            // The lowest slot wins unless a later one comes from the selected source. With source
            // 3 selected and slots 2, 4 and 6 from sources 5, 3 and 3, slot 4 replaces 2 and then
            // stays.
            if (shown < 0
                || (route.source == selectedSource && current.routes[(size_t) shown].source != selectedSource))
                shown = (std::int8_t) slot;
        }
    }
    dirty = false;
}
} // namespace vornith::plugin
