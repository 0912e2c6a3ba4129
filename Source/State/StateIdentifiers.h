#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** Type of the host state tree and of the preset root element. */
inline const juce::Identifier rootType { "VORNITH_ANALOG_M1" };

inline const juce::Identifier schemaVersionProperty { "schemaVersion" };
inline const juce::Identifier productVersionProperty { "productVersion" };
inline const juce::Identifier rackOrderProperty { "rackOrder" };

inline constexpr int currentSchemaVersion = 17;
inline constexpr const char* currentProductVersion = "0.4.14";
} // namespace vornith::state
