/*
 * Sets the rate of the drift generators and returns them to a fixed start, so each reset at the
 * same rate replays the same drift.
 */
#include "CircuitAge.h"

#include <algorithm>
#include <cmath>

namespace quarmelo
{
void CircuitAge::setRate (double samplesPerSecond) noexcept
{
    rate = std::clamp (std::isfinite (samplesPerSecond) ? samplesPerSecond : 48000.0, 8000.0, 192000.0);
}

void CircuitAge::reset() noexcept
{
    state = resetState;
    const double limits[3][2] = { { 4.0, 14.0 }, { 0.65, 2.9 }, { 0.08, 0.32 } };
    const double firstTarget[3] = { 0.27406156063079834, 0.47940099239349365, 0.40384960174560547 };
    const double firstSeconds[3] = { 9.152636766433716, 2.2905719369649886, 0.21497282028198242 };
    for (std::size_t i = 0; i < 3; ++i)
    {
        auto& g = generators[i];
        g.from = 0.0;
        g.to = firstTarget[i];
        g.count = 0;
        // Uses the current rate, so setRate must come before reset: at 48 kHz the third generator
        // gets 10318 + 1 samples.
        g.length = (std::uint64_t) std::trunc (firstSeconds[i] * rate) + 1;
        g.minSeconds = limits[i][0];
        g.maxSeconds = limits[i][1];
    }
}

} // namespace quarmelo
