/*
 * Matches incoming controller messages to four macros through atomic words. A pending learn
 * request is taken by the first usable controller message, whose number then overrides the
 * parameter cell until the learned word is reset to -2. Each matching macro keeps only its latest
 * value.
 */
#include "Engine/MacroMidi.h"

#include <cmath>
#include <string>

namespace vornith::engine
{
MacroMidi::MacroMidi (const RuntimeParameterReader::CellLookup& cells)
{
    for (int m = 0; m < 4; ++m)
        macroControllerCells[(size_t) m] = cells ("macro" + std::to_string (m + 1) + ".midi.cc");
}

void MacroMidi::requestMacroLearn (int macro) noexcept
{
    macroLearnRequest.exchange (macro >= 0 && macro <= 3 ? macro : -1, std::memory_order_acq_rel);
}

void MacroMidi::clearMacroMidiPending() noexcept
{
    macroLearnRequest.store (-1, std::memory_order_release);
    for (auto& word : macroReceivedValue)
        word.exchange (-1, std::memory_order_acq_rel);
    for (auto& word : macroLearnedController)
        word.exchange (-2, std::memory_order_acq_rel);
}

void MacroMidi::consumeMacroMidi (const juce::MidiBuffer& hostMidi) noexcept
{
    for (const auto event : hostMidi)
    {
        if (event.numBytes != 3 || event.data == nullptr || (event.data[0] & 0xF0) != 0xB0)
            continue;
        const int controller = event.data[1] & 0x7F;
        const int value = event.data[2] & 0x7F;
        // Numbers 120 to 127 are MIDI channel mode messages, not controllers.
        if (controller >= 120)
            continue;

        // Taking the request and storing the controller before the matching loop lets the same
        // message also deliver its value to the macro that just learned it.
        const int learning = macroLearnRequest.exchange (-1, std::memory_order_acq_rel);
        if (learning >= 0 && learning <= 3)
            macroLearnedController[(size_t) learning].store (controller, std::memory_order_release);

        for (size_t m = 0; m < 4; ++m)
            if (assignedController (m) == controller)
                macroReceivedValue[m].store (value, std::memory_order_release);
    }
}

int MacroMidi::assignedController (std::size_t macro) const noexcept
{
    // A controller learned but not yet stored in the parameter already counts.
    const int learned = macroLearnedController[macro].load (std::memory_order_acquire);
    // Only -2 falls through to the parameter; -1 counts as learned and means no controller.
    if (learned >= -1)
        return learned;
    const auto* cell = macroControllerCells[macro];
    const float v = cell != nullptr ? cell->load (std::memory_order_relaxed) : NAN;
    // A missing or non-finite cell gives -1, which no received controller (0 to 119) equals.
    return std::isfinite (v) ? (int) std::lround (v) : -1;
}
} // namespace vornith::engine
