/*
 * Finds the modulation destination a parameter id drives by comparing the id with each row's text,
 * first for equality and then as a pattern whose star stands for one digit.
 */
#include "Preview/ControlDestinations.h"

namespace vornith::preview
{
bool destinationPatternMatches (std::string_view pattern, std::string_view id) noexcept
{
    const auto star = pattern.find ('*');
    // Text without a star fails here, as equality is tested by the caller. "lfo*.x" fits "lfo2.x"
    // but not "lfo12.x", whose length differs.
    if (star == std::string_view::npos || pattern.size() != id.size())
        return false;

    for (size_t i = 0; i < id.size(); ++i)
    {
        const bool same = (i == star) ? (id[i] >= '0' && id[i] <= '9') : (pattern[i] == id[i]);
        if (! same)
            return false;
    }
    return true;
}

int destinationForParameterId (std::string_view id,
                               std::span<const vornith::dsp::mod::ModulationDestination> rows) noexcept
{
    // Exact rows win over patterns wherever they stand in the table.
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row].parameterId == id)
            return (int) row;

    for (size_t row = 0; row < rows.size(); ++row)
        if (destinationPatternMatches (rows[row].parameterId, id))
            return (int) row;

    return -1;
}
} // namespace vornith::preview
