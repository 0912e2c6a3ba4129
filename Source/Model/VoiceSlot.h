#pragma once

#include <cstdint>

namespace vornith::model
{
/** The life of a POLY voice slot, as the values of `VoiceSlot::state`. */
struct SlotState
{
    static constexpr std::uint8_t free = 0;
    static constexpr std::uint8_t keyDown = 1;
    static constexpr std::uint8_t sustained = 2; // key up, held by its channel's pedal
    static constexpr std::uint8_t releasing = 3;
};

/** One of the eight POLY slots; slot i drives voice i. A free slot has every
    field zero. */
struct VoiceSlot
{
    std::uint8_t state = SlotState::free;
    std::uint64_t startSample = 0;         // clock at the note-on
    std::uint64_t keyUpSample = 0;         // clock at key up, 0 while held
    std::uint64_t releaseStartSample = 0;  // clock at which the tail began
    std::uint64_t serial = 0;              // orders copies of the same key
    std::uint32_t voiceId = 0;             // note id handed to the voice
    std::uint32_t releaseRemaining = 0;    // samples left of the tail
    float velocity = 0.0f;                 // 0..1
    std::uint8_t channel = 0;              // 1..16
    std::uint8_t note = 0;                 // 0..127
};

/** A copy of one slot, as the processor reads it at a mode change to restart
    held notes and to publish them to the editor. */
using VoiceSnapshot = VoiceSlot;
} // namespace vornith::model
