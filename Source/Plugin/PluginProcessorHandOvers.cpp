#include "Plugin/PluginProcessor.h"

#include <cmath>

// Requests from the message thread reach the audio thread only through single
// atomic words it reads at a block start; the 60 Hz timer turns what the audio
// thread left behind into parameter changes on the message thread.

std::array<std::uint8_t, 5> VornithAudioProcessor::getRackOrder() const noexcept
{
    return vornith::dsp::fx::EffectsRack::unpackOrder (requestedRackOrder.load (std::memory_order_acquire));
}

void VornithAudioProcessor::requestRackOrder (const std::array<std::uint8_t, 5>& order) noexcept
{
    if (vornith::dsp::fx::EffectsRack::isValidOrder (order))
        requestedRackOrder.store (vornith::dsp::fx::EffectsRack::packOrder (order), std::memory_order_release);
}

juce::String VornithAudioProcessor::rackOrderToString (const std::array<std::uint8_t, 5>& order)
{
    juce::StringArray digits;
    for (const auto id : order)
        digits.add (juce::String ((int) id));
    return digits.joinIntoString (",");
}

void VornithAudioProcessor::requestRuntimeReset (int modWheelValue) noexcept
{
    const int value = juce::jlimit (0, 127, modWheelValue);
    performanceModWheel.store ((float) value / 127.0f, std::memory_order_relaxed);
    pendingRuntimeReset.store (value, std::memory_order_release);
}

void VornithAudioProcessor::timerCallback()
{
    flushMacroMidiUpdates();
    // Finished sample edits become undo steps (trying the state lock only),
    // then the sample states free the sets the audio thread has let go of.
    syncOneShotHistory (true);
    collectRetiredSamples();
}
