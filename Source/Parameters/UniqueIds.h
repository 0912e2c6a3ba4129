#pragma once

#include "Parameters/Parameter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace vornith::parameters
{

/** True when no two rows share an id. Run by the compiler over the whole
    table, so it sorts a copy of the ids and compares neighbours: comparing
    every pair costs a quarter of a million string comparisons, past the
    constant-evaluation budget some compilers keep. */
template <std::size_t rowCount>
constexpr bool idsAreUnique (const std::array<Parameter, rowCount>& rows)
{
    std::array<std::string_view, rowCount> ids {};
    for (std::size_t row = 0; row < rowCount; ++row)
        ids[row] = rows[row].id;
    std::sort (ids.begin(), ids.end());
    return std::adjacent_find (ids.begin(), ids.end()) == ids.end();
}

} // namespace vornith::parameters
