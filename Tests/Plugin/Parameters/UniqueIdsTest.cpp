// The table's unique-id rule, which the build proves over the real table: it
// must refuse a table with a repeated id wherever the two rows stand.

#include "Parameters/UniqueIds.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using vornith::parameters::idsAreUnique;
using vornith::parameters::Parameter;

using Rows = std::array<Parameter, 5>;

constexpr Rows rows (std::string_view a, std::string_view b, std::string_view c, std::string_view d, std::string_view e)
{
    Rows table {};
    table[0].id = a;
    table[1].id = b;
    table[2].id = c;
    table[3].id = d;
    table[4].id = e;
    return table;
}

// The same rule in constant evaluation, where the table is checked.
static_assert (idsAreUnique (rows ("osc1.type", "osc1.level", "lfo1.rate", "fx.mix", "master.volume")));
static_assert (! idsAreUnique (rows ("osc1.type", "osc1.level", "lfo1.rate", "fx.mix", "osc1.type")));

struct Case
{
    const char* what;
    Rows table;
    bool unique;
};

TEST (UniqueIds, RefusesARepeatedIdWhereverItStands)
{
    const Case cases[] {
        { "all different", rows ("osc1.type", "osc1.level", "lfo1.rate", "fx.mix", "master.volume"), true },
        { "ids that share a prefix", rows ("osc1.type", "osc1.typ", "osc1.type2", "osc", "o"), true },
        { "neighbours", rows ("osc1.type", "osc1.type", "lfo1.rate", "fx.mix", "master.volume"), false },
        { "first and last", rows ("master.volume", "osc1.level", "lfo1.rate", "fx.mix", "master.volume"), false },
        { "out of order", rows ("lfo1.rate", "fx.mix", "osc1.level", "fx.mix", "amp.attack"), false },
        { "two pairs", rows ("b", "a", "b", "a", "c"), false },
        { "every row the same", rows ("x", "x", "x", "x", "x"), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (idsAreUnique (c.table), c.unique) << c.what;
}
} // namespace
