#include "Plugin/PluginProcessor.h"

#include <cmath>

// Four macros, each drivable by one MIDI controller that can be set or
// learned. The sound engine only leaves words behind (a learned controller, a
// received value); the 60 Hz timer turns them into parameter changes here.

namespace
{
float controllerToNormalised (int controller) noexcept
{
    return std::min (1.0f, (float) (controller + 1) / 120.0f);
}
} // namespace

int VornithAudioProcessor::macroMidiController (int macro) const
{
    if (macro < 0 || macro > 3)
        return -1;
    const auto* cell = macroControllerCells[(size_t) macro];
    const float v = cell != nullptr ? cell->load (std::memory_order_relaxed) : NAN;
    return std::isfinite (v) ? (int) std::lroundf (v) : -1;
}

void VornithAudioProcessor::setMacroMidiController (int macro, int controller)
{
    if (macro < 0 || macro > 3 || controller < -1 || controller > 119)
        return;

    // One edit: an assignment is an undo step like any control change.
    const auto control = (vornith::preview::Control) (469 + macro);
    beginControlGesture (control);
    if (auto* parameter = macroControllerParameters[(size_t) macro])
    {
        const float normalised = controllerToNormalised (controller);
        parameter->setValueNotifyingHost (std::isfinite (normalised) ? normalised : 0.0f);
    }
    endControlGesture (control);
    engine.getMacroMidi().requestMacroLearn (-1);
}

void VornithAudioProcessor::flushMacroMidiUpdates()
{
    const auto nothingPending = [this]
    {
        for (size_t m = 0; m < 4; ++m)
            if (engine.getMacroMidi().learnedWord (m).load (std::memory_order_acquire) > -2
                || engine.getMacroMidi().receivedWord (m).load (std::memory_order_acquire) >= 0)
                return false;
        return true;
    };
    if (nothingPending())
        return;

    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    for (size_t m = 0; m < 4; ++m)
    {
        auto& learnedWord = engine.getMacroMidi().learnedWord (m);
        int learned = learnedWord.load (std::memory_order_acquire);
        if (learned >= -1)
        {
            if (learned <= 119)
                setMacroMidiController ((int) m, learned);
            // A controller learned meanwhile survives for the next tick.
            learnedWord.compare_exchange_strong (learned, -2, std::memory_order_acq_rel);
        }

        auto& receivedWord = engine.getMacroMidi().receivedWord (m);
        int received = receivedWord.load (std::memory_order_acquire);
        if (received >= 0)
        {
            // Played macro movement is automation, not an undo step.
            if (auto* parameter = macroValueParameters[m])
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost ((float) received / 127.0f);
                parameter->endChangeGesture();
            }
            receivedWord.compare_exchange_strong (received, -1, std::memory_order_acq_rel);
        }
    }
}
