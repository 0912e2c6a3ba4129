#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vornith::plugin
{
/** The editor's edits of the arpeggiator settings word, one field at a time:
    bit 0 enabled, bit 1 latch, bits 2-3 the low two bits of the mode 0..4 and
    bit 9 its third bit, bits 4-6 the rate index 0..7, bits 7-8 the octave
    count minus one. Every other bit is kept. */
namespace arpeggiatorword
{
    /** The word with `key` ("enabled", "latch", "mode", "rate", "octaves")
        set to `value`; nothing for another key or a value out of its range. */
    std::optional<std::uint32_t> with (std::uint32_t word, std::string_view key, int value) noexcept;

    /** Replaces the field on the shared word by compare-and-swap, so the audio
        thread never sees a half-made word; false when nothing was set. */
    bool apply (std::atomic<std::uint32_t>& word, std::string_view key, int value) noexcept;

    /** Clears the enabled bit by compare-and-swap. */
    void switchOff (std::atomic<std::uint32_t>& word) noexcept;
} // namespace arpeggiatorword
} // namespace vornith::plugin
