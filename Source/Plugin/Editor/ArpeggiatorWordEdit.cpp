/*
 * Edits single fields of the packed arpeggiator word: one function computes the new word without
 * side effects, and the atomic edits repeat that computation until their exchange succeeds.
 */
#include "Plugin/Editor/ArpeggiatorWordEdit.h"

namespace vornith::plugin::arpeggiatorword
{
namespace
{
    constexpr std::uint32_t replaced (std::uint32_t word, std::uint32_t mask, std::uint32_t bits) noexcept
    {
        // Bits outside the mask come from the old word, and stray bits of the new value are cut
        // off.
        return (word & ~mask) | (bits & mask);
    }

    constexpr std::uint32_t enabledBit = 1u;
    constexpr std::uint32_t latchBit = 2u;
    constexpr std::uint32_t modeLowBits = 0xCu;
    constexpr std::uint32_t modeHighBit = 0x200u;
    constexpr std::uint32_t rateBits = 0x70u;
    constexpr std::uint32_t octaveBits = 0x180u;
} // namespace

std::optional<std::uint32_t> with (std::uint32_t word, std::string_view key, int value) noexcept
{
    if (key == "enabled")
        return replaced (word, enabledBit, value != 0 ? enabledBit : 0u);
    if (key == "latch")
        return replaced (word, latchBit, value != 0 ? latchBit : 0u);
    // Mode 4 gives 4 % 4 = 0 for bits 2-3 and 4 / 4 = 1 for bit 9; mode 3 gives 3 and 0.
    if (key == "mode" && value >= 0 && value <= 4)
        return replaced (replaced (word, modeLowBits, (std::uint32_t) (value % 4) << 2),
                         modeHighBit, value / 4 != 0 ? modeHighBit : 0u);
    if (key == "rate" && value >= 0 && value <= 7)
        return replaced (word, rateBits, (std::uint32_t) value << 4);
    // Three octaves are stored as 2 << 7 = 0x100.
    if (key == "octaves" && value >= 1 && value <= 4)
        return replaced (word, octaveBits, (std::uint32_t) (value - 1) << 7);
    return std::nullopt;
}

bool apply (std::atomic<std::uint32_t>& word, std::string_view key, int value) noexcept
{
    auto current = word.load (std::memory_order_acquire);
    for (;;)
    {
        const auto next = with (current, key, value);
        if (! next)
            return false;
        // A failed exchange loads the latest word into current, so the next round keeps changes
        // another thread made meanwhile.
        if (word.compare_exchange_weak (current, *next, std::memory_order_acq_rel, std::memory_order_acquire))
            return true;
    }
}

void switchOff (std::atomic<std::uint32_t>& word) noexcept
{
    apply (word, "enabled", 0);
}
} // namespace vornith::plugin::arpeggiatorword
