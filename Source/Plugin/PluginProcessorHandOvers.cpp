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

void VornithAudioProcessor::requestMacroLearn (int macro) noexcept
{
    macroLearnRequest.exchange (macro >= 0 && macro <= 3 ? macro : -1, std::memory_order_acq_rel);
}

void VornithAudioProcessor::clearMacroMidiPending() noexcept
{
    macroLearnRequest.store (-1, std::memory_order_release);
    for (auto& word : macroReceivedValue)
        word.exchange (-1, std::memory_order_acq_rel);
    for (auto& word : macroLearnedController)
        word.exchange (-2, std::memory_order_acq_rel);
}

void VornithAudioProcessor::flushMacroMidiUpdates()
{
    const auto nothingPending = [this]
    {
        for (size_t m = 0; m < 4; ++m)
            if (macroLearnedController[m].load (std::memory_order_acquire) != -2
                || macroReceivedValue[m].load (std::memory_order_acquire) != -1)
                return false;
        return true;
    };
    if (nothingPending())
        return;

    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    for (size_t m = 0; m < 4; ++m)
    {
        int learned = macroLearnedController[m].load (std::memory_order_acquire);
        if (learned >= -1 && learned <= 119)
        {
            if (auto* parameter = macroControllerParameters[m])
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) learned));
                parameter->endChangeGesture();
            }
            macroLearnRequest.store (-1, std::memory_order_release);
        }
        if (learned != -2)
            macroLearnedController[m].compare_exchange_strong (learned, -2, std::memory_order_acq_rel);

        int received = macroReceivedValue[m].load (std::memory_order_acquire);
        if (received >= 0)
        {
            if (auto* parameter = macroValueParameters[m])
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost ((float) received / 127.0f);
                parameter->endChangeGesture();
            }
            // A value the audio thread stored meanwhile survives for the next tick.
            macroReceivedValue[m].compare_exchange_strong (received, -1, std::memory_order_acq_rel);
        }
    }
}

void VornithAudioProcessor::timerCallback()
{
    flushMacroMidiUpdates();
    // The edit history picks up finished one-shot edits here (trying the state
    // lock only), and the sample states free bundles the audio thread retired;
    // both join with the samples and state work.
}
