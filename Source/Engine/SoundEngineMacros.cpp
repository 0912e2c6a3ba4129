#include "Engine/SoundEngine.h"

#include <cmath>

// Macro MIDI: the message thread asks for a controller to be learned; the
// audio thread leaves behind the controller it learned and the values it
// received, which the plug-in's timer turns into parameter changes.

namespace vornith::engine
{
void SoundEngine::requestMacroLearn (int macro) noexcept
{
    macroLearnRequest.exchange (macro >= 0 && macro <= 3 ? macro : -1, std::memory_order_acq_rel);
}

void SoundEngine::clearMacroMidiPending() noexcept
{
    macroLearnRequest.store (-1, std::memory_order_release);
    for (auto& word : macroReceivedValue)
        word.exchange (-1, std::memory_order_acq_rel);
    for (auto& word : macroLearnedController)
        word.exchange (-2, std::memory_order_acq_rel);
    // Macro sources fall back to the parameters until the next LFO update.
    macroValuesCurrent.store (false, std::memory_order_relaxed);
}

void SoundEngine::consumeMacroMidi (const juce::MidiBuffer& hostMidi) noexcept
{
    for (const auto event : hostMidi)
    {
        if (event.numBytes != 3 || event.data == nullptr || (event.data[0] & 0xF0) != 0xB0)
            continue;
        const int controller = event.data[1] & 0x7F;
        const int value = event.data[2] & 0x7F;
        if (controller >= 120)
            continue;

        const int learning = macroLearnRequest.exchange (-1, std::memory_order_acq_rel);
        if (learning >= 0 && learning <= 3)
            macroLearnedController[(size_t) learning].store (controller, std::memory_order_release);

        for (size_t m = 0; m < 4; ++m)
        {
            int effective = macroLearnedController[m].load (std::memory_order_acquire);
            if (effective < -1)
            {
                const auto* cell = macroControllerCells[m];
                const float v = cell != nullptr ? cell->load (std::memory_order_relaxed) : NAN;
                effective = std::isfinite (v) ? (int) std::lround (v) : -1;
            }
            if (effective == controller)
                macroReceivedValue[m].store (value, std::memory_order_release);
        }
    }
}
} // namespace vornith::engine
