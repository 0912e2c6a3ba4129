#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace vornith::state
{
/** Largest host-state blob read (76 MiB): a full sound with three lanes of
    samples and three custom wavetables fits well inside. */
inline constexpr std::size_t maximumHostStateBytes = 79691776;

/** One row of the table of stored schemas: the product version that wrote it,
    the number of parameters it stored, and how many root properties a host
    state or a preset of that schema may carry. */
struct SchemaRow
{
    int version;
    const char* productVersion;
    const char* alternateProductVersion; ///< a second text some releases wrote, or null
    int parameterCount;
    int hostProperties[2];               ///< inclusive range
    int presetProperties[2];
};

/** The row of `version`, or null for a schema never written. */
const SchemaRow* findSchemaRow (int version) noexcept;

/** Five slot digits joined by commas ("2,3,4,0,1"), a permutation of 0..4.
    The output is written only on success. */
bool parseRackOrder (const juce::String& text, std::array<std::uint8_t, 5>& order);

/** An int, 64-bit int, double or bool. */
bool isNumericVar (const juce::var& value) noexcept;

/** Row of a parameter id, or -1. */
int parameterIndexOf (std::string_view id) noexcept;
} // namespace vornith::state
