/*
 * Splits the parameter table into one constant array per column, worked out at compile time. Entry
 * i of each array comes from table row i, so the arrays stay in step with the table and with each
 * other.
 */
#include "State/Parameters/ParameterTables.h"

#include "Parameters/ParameterTable.h"

namespace vornith::state
{

namespace
{
    // `read` picks one field from a row. Since the whole result is a constant expression, other
    // static initialisers can rely on the arrays whatever the order of initialisation.
    template <typename Value, typename Column>
    constexpr std::array<Value, parameterCount> column (Column read)
    {
        std::array<Value, parameterCount> values {};

        for (std::size_t row = 0; row < values.size(); ++row)
            values[row] = read (parameters::table[row]);

        return values;
    }

    using parameters::Parameter;
} // namespace

// The stored columns, not the host's: where the two part (see Parameter), stored
// states rely on these.
constexpr std::array<std::string_view, parameterCount> parameterIds = column<std::string_view> ([] (const Parameter& p) { return p.id; });
// The header's extern declarations give these constexpr arrays external linkage; without them each
// would be private to this source.
constexpr std::array<float, parameterCount> parameterDefaults = column<float> ([] (const Parameter& p) { return p.defaultValue; });
constexpr std::array<float, parameterCount> parameterMinimums = column<float> ([] (const Parameter& p) { return p.minimum(); });
constexpr std::array<float, parameterCount> parameterMaximums = column<float> ([] (const Parameter& p) { return p.maximum(); });
constexpr std::array<float, parameterCount> parameterSteps = column<float> ([] (const Parameter& p) { return p.step; });

} // namespace vornith::state

namespace vornith::preview
{

constexpr std::array<std::string_view, vornith::state::parameterCount> controlIds = vornith::state::parameterIds;

} // namespace vornith::preview
