#include "Engine/SoundEngine.h"

// Requests from the message thread reach the audio thread only through single
// atomic words it reads at a block start.

namespace vornith::engine
{
std::array<std::uint8_t, 5> SoundEngine::getRackOrder() const noexcept
{
    return vornith::dsp::fx::EffectsRack::unpackOrder (requestedRackOrder.load (std::memory_order_acquire));
}

void SoundEngine::requestRackOrder (const std::array<std::uint8_t, 5>& order) noexcept
{
    if (vornith::dsp::fx::EffectsRack::isValidOrder (order))
        requestedRackOrder.store (vornith::dsp::fx::EffectsRack::packOrder (order), std::memory_order_release);
}

void SoundEngine::requestRuntimeReset (int modWheelValue) noexcept
{
    const int value = juce::jlimit (0, 127, modWheelValue);
    performanceInput.setPerformanceModWheel ((float) value / 127.0f);
    pendingRuntimeReset.store (value, std::memory_order_release);
}
} // namespace vornith::engine
