#pragma once

#include <array>
#include <cstdint>

namespace vornith::dsp::generated
{
/** One cycle of a sine in Q31, 2048 entries. */
extern const std::array<std::int32_t, 2048> sineLutQ31;
} // namespace vornith::dsp::generated
