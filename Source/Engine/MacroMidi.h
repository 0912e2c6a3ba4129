#pragma once

#include "Engine/RuntimeParameterReader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace vornith::engine
{
/** The four macros' MIDI controllers between the threads. The message thread
    asks for a controller to be learned; the audio thread, reading the block's
    host MIDI, leaves behind the controller it learned and the last value each
    macro's controller sent. The plug-in's timer turns those words into
    parameter changes and takes them by compare-and-swap, so a newer word
    survives. No lock anywhere. */
class MacroMidi
{
public:
    /** Reads each macro's assigned controller from "macro1.midi.cc".."macro4.midi.cc". */
    explicit MacroMidi (const RuntimeParameterReader::CellLookup& cells);

    /** Any thread: the next controller received is assigned to macro 0..3 (else cancels). */
    void requestMacroLearn (int macro) noexcept;
    int getMacroLearnRequest() const noexcept { return macroLearnRequest.load (std::memory_order_acquire); }
    /** Any thread: forgets the learn request and every word left behind. */
    void clearMacroMidiPending() noexcept;

    /** Audio thread: the controllers of the block's host MIDI. */
    void consumeMacroMidi (const juce::MidiBuffer& hostMidi) noexcept;

    /** The controller learned for macro 0..3 (-2 none) and the last value it
        received (-1 none). */
    std::atomic<std::int32_t>& learnedWord (std::size_t macro) noexcept { return macroLearnedController[macro & 3]; }
    std::atomic<std::int32_t>& receivedWord (std::size_t macro) noexcept { return macroReceivedValue[macro & 3]; }
    int getMacroLearnedController (int macro) const noexcept { return macroLearnedController[(std::size_t) (macro & 3)].load(); }
    int getMacroReceivedValue (int macro) const noexcept { return macroReceivedValue[(std::size_t) (macro & 3)].load(); }
    int receivedValueForBlock (std::size_t macro) const noexcept
    {
        return macroReceivedValue[macro & 3].load (std::memory_order_acquire);
    }

private:
    int assignedController (std::size_t macro) const noexcept;

    std::array<RuntimeParameterReader::Cell, 4> macroControllerCells {};
    std::array<std::atomic<std::int32_t>, 4> macroReceivedValue { -1, -1, -1, -1 };
    std::array<std::atomic<std::int32_t>, 4> macroLearnedController { -2, -2, -2, -2 };
    std::atomic<std::int32_t> macroLearnRequest { -1 };
};
} // namespace vornith::engine
