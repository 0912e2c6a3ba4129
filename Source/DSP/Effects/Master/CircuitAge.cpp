#include "CircuitAge.h"

#include <algorithm>
#include <cmath>

namespace quarmelo
{
namespace
{
double smootherStep (double t) noexcept
{
    return t * t * t * (t * (6.0 * t - 15.0) + 10.0);
}
} // namespace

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
        g.length = (std::uint64_t) std::trunc (firstSeconds[i] * rate) + 1;
        g.minSeconds = limits[i][0];
        g.maxSeconds = limits[i][1];
    }
}

double CircuitAge::nextUniform() noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (double) (state >> 8) / 16777216.0;
}

double CircuitAge::advance (Generator& g) noexcept
{
    if (++g.count >= g.length)
    {
        g.count = 0;
        g.from = g.to;
        g.to = 2.0 * nextUniform() - 1.0;
        const double u = nextUniform();
        g.length = (std::uint64_t) std::trunc ((g.minSeconds + u * (g.maxSeconds - g.minSeconds)) * rate) + 1;
    }
    return g.from + smootherStep ((double) g.count / (double) g.length) * (g.to - g.from);
}

CircuitAge::Output CircuitAge::process (double amount) noexcept
{
    const double slow = advance (generators[0]);
    const double middle = advance (generators[1]);
    const double fast = advance (generators[2]);
    double a = std::clamp (std::isfinite (amount) ? amount : 0.0, 0.0, 1.0);
    a = 3.0 * a * a - 2.0 * a * a * a;
    return { a * (0.18 * fast + 1.6 * middle + 4.1 * slow + offset), a * (0.08 * slow + 0.04 * middle),
             a * (0.007 + 0.003 * slow) };
}
} // namespace quarmelo
