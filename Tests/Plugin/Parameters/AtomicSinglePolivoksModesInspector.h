#pragma once

#include "Model/AtomicSinglePolivoksModes.h"

#include <cstdint>

namespace vornith::model
{
/** Reaches the private decoding of one filter's model from a packed word. */
struct AtomicSinglePolivoksModesInspector
{
    static constexpr int modeInWord (std::uint32_t packed, bool filter) noexcept
    {
        return AtomicSinglePolivoksModes::modeInWord (packed, filter);
    }
};
} // namespace vornith::model
