/*
 * Gives rows with equal effect masks one group, and ramps the output gain sample by sample. The
 * fade's gain and state persist between calls, so one fade can span several blocks.
 */
#include "Engine/EffectRouting.h"

#include <algorithm>
#include <cmath>

namespace vornith::engine
{
EffectRouting EffectRouting::fromMasks (const Masks& masks) noexcept
{
    EffectRouting routing;
    routing.groupMask = { 0, 0, 0 };
    std::uint64_t groups = 0;

    for (std::size_t row = 0; row < 3; ++row)
    {
        const auto mask = (std::uint8_t) (masks[row] & allEffects);
        routing.routeMasks[row] = mask;

        std::uint64_t group = 0;
        // Masks 0x1F, 0x03, 0xFF give groups 0, 1, 0, as 0xFF is cut to 0x1F first.
        while (group < groups && routing.groupMask[group] != mask)
            ++group;
        if (group == groups)
            routing.groupMask[groups++] = mask;
        routing.rowGroup[row] = (std::uint8_t) group;
    }

    routing.effectGroupCount = groups;
    return routing;
}

float RouteFade::stepForRate (double sampleRate) noexcept
{
    const double samples = std::round (0.005 * sampleRate); // std::round halves away from zero
    return 1.0f / (float) std::max (1.0, samples);
}

void RouteFade::apply (float* left, float* right, int n) noexcept
{
    if (n <= 0 || state == idle)
        return;

    const float direction = state == fadingOut ? -1.0f : 1.0f;
    for (int i = 0; i < n; ++i)
    {
        gain = std::clamp (gain + direction * step, 0.0f, 1.0f);
        const float g = gain * gain * (3.0f - 2.0f * gain);
        left[i] *= g;
        right[i] *= g;

        // Only a fade-in ends by itself: a finished fade-out stays at gain 0 and keeps silencing
        // blocks until startFadeIn.
        if (state == fadingIn && gain >= 1.0f)
        {
            state = idle;
            return;
        }
    }
}
} // namespace vornith::engine
