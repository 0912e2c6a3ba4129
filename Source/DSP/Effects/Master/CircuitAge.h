/*
 * Yields three slowly wandering values per call, scaled by an amount. Each generator glides from
 * one random target to the next and draws a new target and length when its segment ends. Call
 * setRate, then reset, then process: before a reset the segments last a single step.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace quarmelo
{
/** Slow random drift of an ageing circuit: three smooth random-segment generators
    (slow, middle, fast) from one shared xorshift stream. */
class CircuitAge
{
public:
    struct Output
    {
        double drift = 0.0, levelDb = 0.0, asymmetry = 0.0;
    };

    struct Generator
    {
        double from = 0.0, to = 0.0;
        std::uint64_t count = 0, length = 1;
        double minSeconds = 0.0, maxSeconds = 0.0;
    };

    static constexpr double offset = -0.593809986114502;
    static constexpr std::uint32_t resetState = 0x8ff894a5u;

    void setRate (double samplesPerSecond) noexcept;
    void reset() noexcept;
    Output process (double amount) noexcept;

    double getRate() const noexcept { return rate; }

private:
    friend struct CircuitAgeInspector;

    double nextUniform() noexcept;
    double advance (Generator& generator) noexcept;

    double rate = 48000.0;
    std::uint32_t state = resetState;
    std::array<Generator, 3> generators {};
};

// Per-sample steps, kept here so they inline into the wear colour's frame loop.
inline double CircuitAge::nextUniform() noexcept
{
    // Zero would map to itself for good, so the state must start nonzero, as resetState does.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits over 2^24 give a value from 0 up to, but not including, 1.
    return (double) (state >> 8) / 16777216.0;
}

inline double CircuitAge::advance (Generator& g) noexcept
{
    if (++g.count >= g.length)
    {
        g.count = 0;
        // Starting from the old target keeps the output continuous across segments.
        g.from = g.to;
        g.to = 2.0 * nextUniform() - 1.0;
        const double u = nextUniform();
        g.length = (std::uint64_t) std::trunc ((g.minSeconds + u * (g.maxSeconds - g.minSeconds)) * rate) + 1;
    }
    const double t = (double) g.count / (double) g.length;
    // The quintic has zero slope and curvature at both ends, so segments join without a kink; t =
    // 0.5 gives the midpoint.
    return g.from + t * t * t * (t * (6.0 * t - 15.0) + 10.0) * (g.to - g.from);
}

inline CircuitAge::Output CircuitAge::process (double amount) noexcept
{
    // All three share one random stream, so changing this order changes the drift.
    const double slow = advance (generators[0]);
    const double middle = advance (generators[1]);
    const double fast = advance (generators[2]);
    double a = std::clamp (std::isfinite (amount) ? amount : 0.0, 0.0, 1.0);
    a = 3.0 * a * a - 2.0 * a * a * a;
    return { a * (0.18 * fast + 1.6 * middle + 4.1 * slow + offset), a * (0.08 * slow + 0.04 * middle),
             a * (0.007 + 0.003 * slow) };
}
} // namespace quarmelo
