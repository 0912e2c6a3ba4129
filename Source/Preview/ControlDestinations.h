#pragma once

#include "DSP/Modulation/ModDestinations.h"

#include <span>
#include <string_view>

namespace vornith::preview
{
/** True when `id` matches a destination's parameter text: exactly, or, when the
    text holds a '*', with one decimal digit at the first '*' and every other
    character equal. */
bool destinationPatternMatches (std::string_view pattern, std::string_view id) noexcept;

/** The destination a parameter id drives: the first row whose text equals the
    id, else the first pattern row that matches it, else -1. */
int destinationForParameterId (std::string_view id,
                               std::span<const vornith::dsp::mod::ModulationDestination> rows) noexcept;
} // namespace vornith::preview
