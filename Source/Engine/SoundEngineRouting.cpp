/*
 * Sorts the three rows into effect groups and mixes the groups back together. updateEffectRouting
 * compares the switches with the routing in use and steers the fade, configureEffectRouting
 * rebuilds the groups, and processRoutedEffects runs one rack per group and sums the results.
 * Group 0 lives in the output buffer itself and group g in groupScratch[g - 1], so those buffers
 * must be cleared before the voices render and mixed in afterwards.
 */
#include "Engine/SoundEngine.h"

// Effect groups: rows with equal effect switches share a group with its own
// rack. A change of the switches fades the whole output out over 5 ms,
// rebuilds the groups (racks start from silence) and fades back in.

namespace vornith::engine
{
std::array<std::uint8_t, 3> SoundEngine::readEffectRouteMasks() const noexcept
{
    return parameterReader->effectRouteMasks();
}

void SoundEngine::configureEffectRouting (const std::array<std::uint8_t, 3>& masks) noexcept
{
    effectRouting = EffectRouting::fromMasks (masks);

    const auto order = racks[0].getRequestedOrder();
    racks[0].hardReset();
    for (size_t r = 1; r < racks.size(); ++r)
    {
        racks[r].requestOrder (order);
        racks[r].hardReset();
    }

    for (auto& voice : voices)
        voice.configureEffectGroups (effectRouting.rowGroup, (std::size_t) effectRouting.effectGroupCount);
}

void SoundEngine::updateEffectRouting (int numSamples) noexcept
{
    const auto masks = routeMasksRead.readIfMoved (parameterChanges, [this] { return readEffectRouteMasks(); });
    if (routeFade.getState() == RouteFade::fadingOut)
    {
        // The rebuild waits for zero gain because hardReset cuts the racks' tails. The masks are
        // the ones just read, so switches moved again during the fade are covered by the same
        // rebuild.
        if (routeFade.getGain() <= 0.0f)
        {
            configureEffectRouting (masks);
            routeFade.startFadeIn();
        }
    }
    else if (masks != effectRouting.routeMasks)
    {
        routeFade.startFadeOut();
    }

    for (std::uint64_t g = 1; g < effectRouting.effectGroupCount; ++g)
        for (int c = 0; c < 2; ++c)
            groupScratch[(size_t) g - 1].clear (c, 0, numSamples);
}

void SoundEngine::processRoutedEffects (float* left, float* right, int n) noexcept
{
    racks[0].process (left, right, (std::size_t) n);
    for (std::uint64_t g = 1; g < effectRouting.effectGroupCount; ++g)
    {
        auto& scratch = groupScratch[(size_t) g - 1];
        auto* groupLeft = scratch.getWritePointer (0);
        auto* groupRight = scratch.getWritePointer (1);
        racks[(size_t) g].process (groupLeft, groupRight, (std::size_t) n);
        for (int i = 0; i < n; ++i)
        {
            left[i] += groupLeft[i];
            right[i] += groupRight[i];
        }
    }
    // Applied after the sum, so one gain fades every group and its effect tails together.
    routeFade.apply (left, right, n);
}

void SoundEngine::adoptRackOrder() noexcept
{
    const auto order = vornith::dsp::fx::EffectsRack::unpackOrder (requestedRackOrder.load (std::memory_order_acquire));
    for (auto& rack : racks)
        rack.requestOrder (order);
}
} // namespace vornith::engine
