#pragma once

namespace vornith::plugin
{
/** One output meter bar as the editor shows it: the peak read since the last
    tick jumps the bar up at once, holds it for eight more ticks and then lets
    it fall by 1/75 of the scale per tick. The scale spans -60 dB to 0 dB. */
struct MeterBallistics
{
    static constexpr int holdTicks = 8;
    static constexpr float fallPerTick = 1.0f / 75.0f;

    float level = 0.0f;
    int hold = 0;

    /** The bar position 0..1 of a linear peak; 0 for silence, NaN and
        anything at or below -60 dB. */
    static float positionOfPeak (float peak) noexcept;

    /** Takes one tick's peak; true when the shown level changed. */
    bool advance (float peak) noexcept;

    void reset() noexcept { level = 0.0f; hold = 0; }
};

/** Equal within float precision: equal, or apart by at most the smallest
    normal float or by one float epsilon of the larger magnitude; non-finite
    values only when exactly equal. */
bool nearlyEqualFloats (float a, float b) noexcept;
} // namespace vornith::plugin
