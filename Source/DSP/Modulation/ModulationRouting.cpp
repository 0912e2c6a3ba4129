/*
 * Turns source values into changes of the modulation targets. buildRoutes writes the three LFO
 * routes followed by one route per listed matrix row; applyModulation folds the routes into one
 * sum per destination, then applies each sum once, clamped to that destination's range.
 * Destinations that share a target, such as AMP and OSC1 LEVEL, act on it one after the other, in
 * the order the routes first reach them.
 */
#include "DSP/Modulation/ModulationRouting.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::mod
{
namespace
{
float snapTo (float d, float step) noexcept
{
    return std::round (d / step) * step;
}
} // namespace

float routeContribution (const ModulationSource& route) noexcept
{
    const auto& destination = destinations[route.destination];
    float x = std::clamp (route.value, -1.0f, 1.0f);
    if (route.bipolar)
        x -= 0.5f;
    const float a = std::clamp (route.amount, -1.0f, 1.0f);
    const float span = destination.span;

    switch (destination.scaleKind)
    {
        case scaleKind::gain:
            // This is the depth of a cut, not a level: at a = 1 a source of 1 gives 0, a source of
            // 0 gives 0.5 and a source of -1 gives 1.
            return a * (1.0f - x) * 0.5f;

        case scaleKind::pitch:
        {
            // The amount is squared with its sign kept, for finer control near zero: a full source
            // at half depth with span 12 moves 3 semitones, not 6.
            const float d = x * a * std::abs (a) * span;
            if (route.pitchSnap == 2)
                return snapTo (d, 12.0f);
            if (route.pitchSnap == 1)
                return std::round (d);
            return d;
        }

        default:
            // Pitch snap stays with the semitone destinations: a fine-tune span
            // of 25 cents would round to nothing and silence the route.
            return x * a * span;
    }
}

void applyAmount (const ModulationDestination& destination, float m, ModulationTargets& targets) noexcept
{
    if (! std::isfinite (m))
        return;

    // A gain sum can only lower the level: 0.25 leaves a factor of 0.75, 1 or more leaves 0, and a
    // negative sum changes nothing.
    const float g = m < 0.0f ? 1.0f : 1.0f - std::min (1.0f, m);
    // Only exponential destinations (frequencies, times) scale by 2^m; every
    // evaluation of every voice passes here, so the others skip the power.
    const bool exponential = destination.scaleKind == scaleKind::exponential;
    const float e = exponential ? std::exp2 (m) : 1.0f;
    for (const auto index : destination.targets)
    {
        if (index < 0 || (std::size_t) index >= ModulationTargets::count)
            continue;
        float t = targets[(std::size_t) index];
        if (! std::isfinite (t))
            t = destination.minimum;

        float moved = exponential                                     ? t * e
                    : destination.scaleKind == scaleKind::gain        ? t * g
                                                                      : t + m;
        if (! std::isfinite (moved))
            moved = t;
        targets[(std::size_t) index] = std::clamp (moved, destination.minimum, destination.maximum);
    }
}

void applyModulation (ModulationTargets& targets, const ModulationSource* routes, std::size_t count) noexcept
{
    if (routes == nullptr || count == 0)
        return;

    // `sums` and `order` start unset; `touched` tells which sums hold a value and `touchedCount`
    // how many entries of `order` do.
    std::array<float, destinationCount> sums;
    std::array<std::uint8_t, destinationCount> order;
    std::array<bool, destinationCount> touched {};
    std::size_t touchedCount = 0;

    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& route = routes[i];
        if (! std::isfinite (route.amount) || route.amount == 0.0f || ! std::isfinite (route.value)
            || route.destination >= destinationCount)
            continue;

        const auto dest = route.destination;
        const float d = routeContribution (route);
        // Cuts combine so that their remaining factors multiply: 0.5 and 0.5 give 0.75, leaving
        // 0.25. The other kinds add up.
        if (! touched[dest])
        {
            touched[dest] = true;
            sums[dest] = d;
            order[touchedCount++] = (std::uint8_t) dest;
        }
        else if (destinations[dest].scaleKind == scaleKind::gain)
            sums[dest] = sums[dest] + d - sums[dest] * d;
        else
            sums[dest] += d;
    }

    for (std::size_t i = 0; i < touchedCount; ++i)
        applyAmount (destinations[order[i]], sums[order[i]], targets);
}

float lfoSourceValue (float lfoValue) noexcept
{
    // 0.5 is also what an LFO output of 0 maps to, so an unusable value reads as the centre.
    if (! std::isfinite (lfoValue))
        return 0.5f;
    return (std::clamp (lfoValue, -1.0f, 1.0f) + 1.0f) * 0.5f;
}

// `out` must have room for count + 3 routes, and each entry of `rows` must be a valid index into
// `slots`.
std::size_t buildRoutes (const SourceValues& values, const MatrixSlot* slots, const std::uint8_t* rows,
                         std::size_t count, const std::array<ModulationSource, 3>& lfoRoutes,
                         const std::array<std::int32_t, 3>& lfoPitchSnap, ModulationSource* out) noexcept
{
    for (std::size_t n = 0; n < 3; ++n)
    {
        out[n] = lfoRoutes[n];
        out[n].pitchSnap = lfoPitchSnap[n];
    }

    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& slot = slots[rows[i]];
        auto& route = out[3 + i];
        // A row without a usable source or destination still fills its place with an empty route,
        // so route 3 + i belongs to row i and the returned count holds.
        if (slot.source < 1 || slot.source >= (std::int32_t) modSourceCount || slot.destination >= destinationCount)
        {
            route = {};
            continue;
        }
        route.value = values[(std::size_t) slot.source];
        route.amount = std::isfinite (slot.depth) ? std::clamp (slot.depth / 100.0f, -1.0f, 1.0f) : 0.0f;
        route.destination = slot.destination;
        route.bipolar = slot.bipolar;
        route.pitchSnap = slot.source == 1 ? lfoPitchSnap[0]
                        : slot.source == 2 ? lfoPitchSnap[1]
                        : slot.source == 17 ? lfoPitchSnap[2] : 0;
    }
    return count + 3;
}

} // namespace vornith::dsp::mod
