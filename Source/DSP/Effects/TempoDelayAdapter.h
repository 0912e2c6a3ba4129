#pragma once

#include <array>
#include <cstdint>

namespace vornith::dsp
{
/** Tempo-synced delay divisions, in the order of the "delay.division" choices. */
struct TempoDelayAdapter
{
    /** Length of each division in quarter-note beats. */
    static constexpr std::array<double, 20> beatRatios {
        0.25, 0.5, 1.0, 2.0, 0.125, 4.0, 8.0, 16.0, 1.0 / 12.0, 0.1875,
        1.0 / 6.0, 0.375, 1.0 / 3.0, 0.75, 2.0 / 3.0, 1.5, 4.0 / 3.0, 3.0, 8.0 / 3.0, 6.0
    };

    /** The order the delay-time knob steps through under sync: each straight value
        followed by its triplet and its dotted value. */
    static constexpr std::array<std::int32_t, 20> knobOrder {
        4, 8, 9, 0, 10, 11, 1, 12, 13, 2, 14, 15, 3, 16, 17, 5, 18, 19, 6, 7
    };
};
} // namespace vornith::dsp
