#pragma once

#include "State/Parameters/ParameterTables.h"

#include <array>

namespace quarmelo::factory
{
/** Per parameter row, the plain value a host's reset to default gives: the
    default of the instrument's parameter layout, which in a few rows differs
    from the default column that stored states are filled from. Each value is
    the shortest number at the layout default's place in the range (1300,
    not 1300.00012), so a preset holding it reads plainly and loads to
    exactly what a reset gives. */
std::array<float, vornith::state::parameterCount> hostDefaults();
} // namespace quarmelo::factory
