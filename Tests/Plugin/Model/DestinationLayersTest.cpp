/*
 * Checks how six layered float values, given as an array or as pointers to atomic cells, decode to
 * one destination number. The topmost layer that holds a usable value wins, and its rounded choice
 * is added to that layer's offset. One table of cases feeds both entry points, so the two must
 * agree. The last test walks the layer rules themselves and shows that their ranges join up
 * without gap or overlap over the destination table.
 */
#include "DSP/Modulation/DestinationLayers.h"
#include "DSP/Modulation/ModDestinations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <limits>
#include <ostream>
#include <string>

namespace
{
using namespace vornith::dsp::mod;

// Non-finite input counts as unset, unlike a huge finite value, which clamps to the top choice:
// 1.0e30 in the base gives 60, infinity gives 0.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// One row of input with the destination that both readers must return.
struct LayerCase
{
    // Must stay unique even after caseName has replaced its punctuation, because it becomes part
    // of the test's name.
    const char* name;
    DestinationLayerValues values; // base, extended, filter3, semitone, modulator, aftertouch
    int destination;
};

// Upper layers count as set from 0.5 on, so 0.49 falls through to the layer below. Worked case:
// semitone 1.5 rounds to choice 2, and with that layer's offset of 67 gives 69, although filter3
// holds 4.
const LayerCase layerCases[] {
    { "nothing set", { 0, 0, 0, 0, 0, 0 }, 0 },
    { "base rounds half up", { 30.5f, 0, 0, 0, 0, 0 }, 31 },
    { "base just under half", { 30.49f, 0, 0, 0, 0, 0 }, 30 },
    { "small positive base", { 0.3f, 0, 0, 0, 0, 0 }, 0 },
    { "base half", { 0.5f, 0, 0, 0, 0, 0 }, 1 },
    { "base top", { 60, 0, 0, 0, 0, 0 }, 60 },
    { "base above range", { 75, 0, 0, 0, 0, 0 }, 60 },
    { "base 59.5", { 59.5f, 0, 0, 0, 0, 0 }, 60 },
    { "negative base", { -5, 0, 0, 0, 0, 0 }, 0 },
    { "NaN base", { nan, 0, 0, 0, 0, 0 }, 0 },
    { "infinite base", { inf, 0, 0, 0, 0, 0 }, 0 },
    { "huge base", { 1.0e30f, 0, 0, 0, 0, 0 }, 60 },

    { "extended 1 over base", { 42, 1, 0, 0, 0, 0 }, 61 },
    { "extended 2.5", { 0, 2.5f, 0, 0, 0, 0 }, 63 },
    { "extended below half falls through", { 12, 0.49f, 0, 0, 0, 0 }, 12 },
    { "extended above range", { 0, 9, 0, 0, 0, 0 }, 63 },

    { "filter3 1", { 0, 3, 1, 0, 0, 0 }, 64 },
    { "filter3 2", { 0, 0, 2, 0, 0, 0 }, 65 },
    { "filter3 3.49", { 0, 0, 3.49f, 0, 0, 0 }, 66 },
    { "filter3 4", { 0, 0, 4, 0, 0, 0 }, 67 },

    { "semitone 1.5", { 0, 0, 4, 1.5f, 0, 0 }, 69 },
    { "semitone 3", { 0, 0, 0, 3, 0, 0 }, 70 },
    { "NaN semitone falls through", { 0, 0, 2, nan, 0, 0 }, 65 },

    { "modulator 1 over base 60", { 60, 0, 0, 0, 1, 0 }, 71 },
    { "modulator half", { 0, 0, 0, 0, 0.5f, 0 }, 71 },
    { "modulator 17", { 0, 0, 0, 3, 17, 0 }, 87 },
    { "modulator 37.5", { 0, 0, 0, 0, 37.5f, 0 }, 108 },
    { "modulator top", { 0, 0, 0, 0, 38, 0 }, 108 },
    { "huge modulator", { 0, 0, 0, 0, 3.0e38f, 0 }, 108 },
    { "infinite modulator falls through", { 5, 0, 0, 0, inf, 0 }, 5 },
    { "negative modulator falls through", { 5, 0, 0, 0, -20, 0 }, 5 },

    { "aftertouch over everything", { 60, 3, 4, 3, 38, 1 }, 109 },
    { "aftertouch half", { 0, 0, 0, 0, 0, 0.5f }, 109 },
    { "aftertouch below half", { 0, 0, 0, 0, 2, 0.49f }, 72 },
    { "NaN aftertouch", { 7, 0, 0, 0, 0, nan }, 7 },
};

// Names the case in test output instead of dumping its bytes.
void PrintTo (const LayerCase& layerCase, std::ostream* os)
{
    *os << layerCase.name;
}

class LayeredDestination : public ::testing::TestWithParam<LayerCase>
{
};

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "extended 2.5"
// becomes "extended_2_5".
std::string caseName (const ::testing::TestParamInfo<LayerCase>& info)
{
    std::string name;
    // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
    for (const char* c = info.param.name; *c != 0; ++c)
        name += std::isalnum (static_cast<unsigned char> (*c)) ? *c : '_';
    return name;
}

} // namespace

TEST_P (LayeredDestination, DecodesTheHighestSetLayer)
{
    EXPECT_EQ (decodeLayeredDestination (GetParam().values), GetParam().destination);
}

TEST_P (LayeredDestination, ReadsTheSameThroughValueCells)
{
    const auto& values = GetParam().values;
    // Before C++20 a default-constructed atomic holds no defined value, so the loop must store
    // into all six before the read.
    std::atomic<float> cells[6];
    for (std::size_t i = 0; i < 6; ++i)
        cells[i].store (values[i]);

    // The pointers go in the same order as the array: base first, aftertouch last.
    EXPECT_EQ (readExtendedDestination (&cells[0], &cells[1], &cells[2], &cells[3], &cells[4], &cells[5]),
               GetParam().destination);
}

INSTANTIATE_TEST_SUITE_P (Layers, LayeredDestination, ::testing::ValuesIn (layerCases), caseName);

// A null pointer acts like a cell holding 0. With only filter3 at 3, the result is 63 + 3 = 66.
TEST (ReadExtendedDestination, MissingCellsReadAsUnset)
{
    std::atomic<float> filter3 { 3.0f };
    std::atomic<float> base { 42.0f };

    EXPECT_EQ (readExtendedDestination (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ (readExtendedDestination (nullptr, nullptr, &filter3, nullptr, nullptr, nullptr), 66);
    EXPECT_EQ (readExtendedDestination (&base, nullptr, nullptr, nullptr, nullptr, nullptr), 42);
}

TEST (DestinationLayerRules, EveryLayerValueNamesTheRowItsChoiceLabelShows)
{
    // Choice k of a layer and destination offset + k carry the same label, so
    // a destination written into a layer reads back as itself.
    const char* suffixes[] { ".dest", ".dest.extended", ".dest.filter3",
                             ".dest.semitone", ".dest.modulator", ".dest.aftertouch" };

    // The destination expected next; it carries on across layers, which is what exposes a gap or
    // an overlap.
    int next = 0;
    for (std::size_t layer = 0; layer < destinationLayerCount; ++layer)
    {
        const auto& rule = destinationLayerRules[layer];
        EXPECT_EQ (rule.idSuffix, suffixes[layer]);

        // Choice 0 is a real destination only in the base layer. Higher up it means unset, and
        // counting it would visit the previous layer's last destination twice.
        const int first = layer == 0 ? 0 : 1;
        for (int k = first; k <= rule.count; ++k)
        {
            DestinationLayerValues values {};
            values[layer] = static_cast<float> (k);
            EXPECT_EQ (decodeLayeredDestination (values), rule.offset + k) << rule.idSuffix << " " << k;
            EXPECT_EQ (rule.offset + k, next) << "destinations must be covered once, in order";
            ++next;
        }
    }

    // The layers add up to 61 + 3 + 4 + 3 + 38 + 1 = 110 destinations.
    EXPECT_EQ (next, static_cast<int> (destinations.size()));
}
