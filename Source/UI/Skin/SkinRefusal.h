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
} // namespace vornith::skin
