#pragma once

#include "DSP/Effects/Master/CircuitAge.h"

#include <cstddef>

namespace quarmelo
{
/** Reads the drift's private random-segment generators. */
struct CircuitAgeInspector
{
    static const CircuitAge::Generator& generator (const CircuitAge& age, int index) noexcept
    {
        return age.generators[(std::size_t) index];
    }
};
} // namespace quarmelo
