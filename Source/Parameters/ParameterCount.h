#pragma once

namespace vornith::parameters
{

/** Number of host parameters (the rows of ParameterTable.h), for code that sizes
    by it without reading the table itself. */
inline constexpr int parameterCount = 506;

} // namespace vornith::parameters
