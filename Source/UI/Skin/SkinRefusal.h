#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

namespace vornith::skin
{
/** Stops reading a skin file with the fixed sentence the user is shown. */
[[noreturn]] inline void refuse (const char* sentence)
{
    throw std::runtime_error (sentence);
}

/** A digest as skin files write it: exactly 64 lower-case hex characters. */
inline bool isLowerHexSha256 (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdef");
}
} // namespace vornith::skin
