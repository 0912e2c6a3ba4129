// The table's own rules, proven once when the table is compiled: a row that
// breaks one stops the build instead of reaching a host or a stored state.

#include "Parameters/ParameterTable.h"
#include "Parameters/UniqueIds.h"

namespace vornith::parameters
{
namespace
{
    // Being consteval, it runs only in the compiler. The first row that fails ends the loop, so an
    // assert below tells which rule broke but not which row. An empty table would pass.
    consteval bool everyRow (bool (*rule) (const Parameter&))
    {
        for (const auto& p : table)
            if (! rule (p))
                return false;
        return true;
    }

    constexpr bool hasAnId (const Parameter& p) { return ! p.id.empty(); }
    // Strictly below: a range of zero width fails too.
    constexpr bool rangeIsOrdered (const Parameter& p) { return p.minimum() < p.maximum(); }
    constexpr bool defaultsAreInRange (const Parameter& p) { return p.bounds.contains (p.defaultValue) && p.bounds.contains (p.hostDefault); }
    constexpr bool stepsAreNotNegative (const Parameter& p) { return p.step >= 0.0f && p.hostStep >= 0.0f; }
    constexpr bool skewIsPositive (const Parameter& p) { return p.skew > 0.0f; }
    // A centre of exactly 0 passes whatever the range is, even 20 to 20000. Any other centre must
    // lie strictly between the ends, so one equal to the minimum or maximum fails.
    constexpr bool centreIsInside (const Parameter& p) { return p.centre == 0.0f || (p.centre > p.minimum() && p.centre < p.maximum()); }

    constexpr bool choiceHasALabelPerIndex (const Parameter& p)
    {
        // Labels belong to choices alone; a row of another kind that carries some fails.
        if (p.kind != Kind::choice)
            return p.labels.empty();
        // The value is the label's index: four labels need the range 0 to 3 exactly.
        return p.minimum() == 0.0f && p.maximum() == static_cast<float> (p.labels.size() - 1);
    }

    // The cast to int drops the fraction: 2.5 becomes 2 and differs, 3.0 comes back unchanged.
    constexpr bool whole (float value) { return value == static_cast<float> (static_cast<int> (value)); }

    constexpr bool discreteValuesAreWhole (const Parameter& p)
    {
        if (p.kind == Kind::floating)
            return true;
        return p.step == 1.0f && whole (p.minimum()) && whole (p.maximum()) && whole (p.defaultValue) && whole (p.hostDefault);
    }

    constexpr bool versionIsKnown (const Parameter& p) { return p.versionHint >= 1; }
} // namespace

// Adding or removing a row stops the build until this count is changed with it.
static_assert (table.size() == 506, "the instrument has 506 host parameters");
static_assert (idsAreUnique (table), "two parameters share an id");
static_assert (everyRow (hasAnId));
static_assert (everyRow (rangeIsOrdered), "a range whose minimum is not below its maximum");
static_assert (everyRow (defaultsAreInRange), "a default outside its range");
static_assert (everyRow (stepsAreNotNegative));
static_assert (everyRow (skewIsPositive));
static_assert (everyRow (centreIsInside), "a centre outside its range");
static_assert (everyRow (choiceHasALabelPerIndex), "a choice whose range is not its label list");
static_assert (everyRow (discreteValuesAreWhole), "a choice, switch or integer with a fractional value");
static_assert (everyRow (versionIsKnown));

} // namespace vornith::parameters
