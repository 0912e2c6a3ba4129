/*
 * Maps roles, profiles and pockets to display names through tables indexed by number, so the table
 * order must follow those numbers. Values outside a table get a fallback name.
 */
#include "engine/Names.h"

namespace tralvek
{
const char* blockName (Block role) noexcept
{
    static constexpr const char* names[] = { "Lead", "Bass", "Chords", "Percs", "Drone", "Texture",
                                             "Accent Run", "Accent Stutter", "Pattern", "Plucks", "Pad",
                                             "Pulse", "Countermelody", "Swell", "Reverse Accent", "Transition FX" };
    // The unsigned cast turns a negative role into a huge index, so one comparison covers both
    // ends.
    const auto index = (std::uint32_t) role;
    return index < 16 ? names[index] : "Unknown";
}

bool allowedV4 (Block role) noexcept
{
    const auto index = (std::uint32_t) role;
    // 0x1107 has bits 0, 1, 2, 8 and 12 set. The bound is tested first because shifting by 32 or
    // more is undefined.
    return index <= 12 && ((0x1107u >> index) & 1u) != 0;
}

const char* profileName (int profile) noexcept
{
    static constexpr const char* names[] = { "Trio", "Call & Response", "Bass + Arp", "Lead + Arp",
                                             "Arp + Counter", "Bass + Counter", "Phrase" };
    return profile >= 0 && profile <= 6 ? names[profile] : "Auto";
}

const char* pocketName (int pocket) noexcept
{
    static constexpr const char* names[] = { "Ominous", "Floating Synth", "Hypnotic", "Sparse Tension",
                                             "Drill", "Rage", "Melodic Trap" };
    return pocket >= 0 && pocket <= 6 ? names[pocket] : "Dark Trap";
}
} // namespace tralvek
