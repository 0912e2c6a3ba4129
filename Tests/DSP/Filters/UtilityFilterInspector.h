#pragma once

#include "DSP/UtilityFilter/UtilityFilter.h"

#include <cstdint>

namespace zarni::dsp::utility_filter
{
/** Reads a utility filter's private mode banks. */
struct FilterInspector
{
    static bool inModeTransition (const Filter& filter) noexcept { return filter.transitionActive; }
    static std::int32_t activeMode (const Filter& filter) noexcept { return filter.banks[filter.activeBank].mode; }
};
} // namespace zarni::dsp::utility_filter
