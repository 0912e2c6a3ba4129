#pragma once

#include "Parameters/ParameterCount.h"

#include <array>
#include <string_view>

namespace vornith::state
{

/** Number of host parameters. A parameter's row is one number everywhere: host
    parameter index, control number, row of every table below and position in
    the stored state. */
inline constexpr int parameterCount = parameters::parameterCount;

// The columns of the parameter table (Parameters/ParameterTable.h) that stored
// states are read and written with.

/** The parameter ids in host order. They are stored in host projects and preset
    files and therefore never change. */
extern const std::array<std::string_view, parameterCount> parameterIds;

/** Per row: the default in plain units (choice index; 0 or 1 for switches), the
    lowest and highest plain value, and the step of the plain value (0 = continuous).
    Stored states are checked against these and filled from the default column. */
extern const std::array<float, parameterCount> parameterDefaults;
extern const std::array<float, parameterCount> parameterMinimums;
extern const std::array<float, parameterCount> parameterMaximums;
extern const std::array<float, parameterCount> parameterSteps;

} // namespace vornith::state

namespace vornith::preview
{

/** The ids of the editor's controls: control i is bound to parameter i, so these
    are the parameter ids in the same order. */
extern const std::array<std::string_view, vornith::state::parameterCount> controlIds;

} // namespace vornith::preview
