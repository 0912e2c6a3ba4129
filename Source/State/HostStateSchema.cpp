/*
 * Holds the fixed facts that a stored sound is checked against and turns small pieces of it into
 * usable values. A schema number leads to a table row giving the version texts, parameter count
 * and property limits; an order text becomes five effect positions; a parameter id becomes its
 * row. Nothing here keeps state between calls, and a failed lookup or parse is reported through
 * the return value.
 */
#include "State/HostStateSchema.h"

#include "DSP/Effects/EffectsRack.h"
#include "State/Parameters/ParameterTables.h"

namespace vornith::state
{
namespace
{
    // Every schema the product has written. Schemas 7 and 8 share one version
    // text and schema 6 carries a later one; projects hold them as they are.
    constexpr std::array<SchemaRow, 17> schemaRows {{
        { 1,  "0.1.0",  nullptr, 49,  { 2, 4 },  { 2, 9 } },
        { 2,  "0.2.0",  nullptr, 51,  { 2, 4 },  { 2, 9 } },
        { 3,  "0.3.1",  "0.3.0", 92,  { 3, 5 },  { 3, 10 } },
        { 4,  "0.4.0",  nullptr, 100, { 3, 5 },  { 3, 10 } },
        { 5,  "0.4.1",  nullptr, 173, { 3, 5 },  { 3, 10 } },
        { 6,  "0.5.0",  nullptr, 217, { 3, 5 },  { 3, 10 } },
        { 7,  "0.4.2",  nullptr, 221, { 3, 5 },  { 3, 10 } },
        { 8,  "0.4.2",  nullptr, 222, { 3, 5 },  { 3, 10 } },
        { 9,  "0.4.4",  nullptr, 302, { 4, 7 },  { 4, 11 } },
        { 10, "0.4.6",  nullptr, 389, { 4, 7 },  { 4, 11 } },
        { 11, "0.4.7",  nullptr, 390, { 4, 9 },  { 4, 11 } },
        { 12, "0.4.8",  nullptr, 432, { 4, 9 },  { 4, 11 } },
        { 13, "0.4.9",  nullptr, 434, { 4, 9 },  { 4, 11 } },
        { 14, "0.4.10", nullptr, 436, { 4, 9 },  { 4, 11 } },
        { 15, "0.4.11", nullptr, 473, { 4, 10 }, { 4, 11 } },
        { 16, "0.4.13", nullptr, 476, { 4, 11 }, { 4, 12 } },
        { 17, "0.4.14", nullptr, 506, { 4, 13 }, { 4, 14 } },
    }};
} // namespace

const SchemaRow* findSchemaRow (int version) noexcept
{
    for (const auto& row : schemaRows)
        if (row.version == version)
            return &row;
    // Callers must test for null: 8 finds the row with 222 parameters, 18 finds none.
    return nullptr;
}

bool parseRackOrder (const juce::String& text, std::array<std::uint8_t, 5>& order)
{
    // Five digits and four commas make nine characters.
    if (text.length() != 9)
        return false;

    // Parsed into a local first, so a refused text leaves `order` untouched.
    dsp::fx::EffectsRack::Order parsed {};
    for (int position = 0; position < 9; ++position)
    {
        const auto c = text[position];
        if (position % 2 == 1)
        {
            if (c != ',')
                return false;
        }
        else
        {
            if (c < '0' || c > '9')
                return false;
            // Digits sit at even positions, so position 6 fills entry 3. A digit such as 7 gets
            // through here and is left to the order check below.
            parsed[(std::size_t) (position / 2)] = (std::uint8_t) (c - '0');
        }
    }
    if (! dsp::fx::EffectsRack::isValidOrder (parsed))
        return false;
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = parsed[i];
    return true;
}

bool isNumericVar (const juce::var& value) noexcept
{
    // Text is refused even when it spells a number.
    return value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
}

int parameterIndexOf (std::string_view id) noexcept
{
    for (int row = 0; row < parameterCount; ++row)
        if (parameterIds[(std::size_t) row] == id)
            return row;
    return -1;
}
} // namespace vornith::state
