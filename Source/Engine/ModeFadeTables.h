#pragma once

#include <array>
#include <cstddef>

namespace vornith::engine
{
/** The two tables a POLY/MONO switch plays one after the other: cos^2 down to
    exactly 0 on the old path, then sin^2 up to exactly 1 on the new one. They
    sum to 1 at every index. 2.5 ms long, at least 2 and at most 1024 entries. */
struct ModeFadeTables
{
    static constexpr std::size_t capacity = 1024;

    /** Entries needed at a rate: max(2, ceil(0.0025 x rate)); above 1024 the
        rate cannot be served. */
    static std::size_t lengthForRate (double sampleRate) noexcept;

    /** Fills both tables for a rate; false (tables untouched) when too long. */
    bool build (double sampleRate) noexcept;

    std::array<float, capacity> fadeOut {};
    std::array<float, capacity> fadeIn {};
    std::size_t length = 2;
};
} // namespace vornith::engine
