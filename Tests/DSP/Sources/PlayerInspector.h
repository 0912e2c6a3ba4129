/*
 * Static accessors take the player by const reference, so a test can check its fade state without
 * changing it.
 */
#pragma once

#include "DSP/OneShot/Player.h"

#include <cstdint>

namespace vornith::dsp::oneshot
{
/** Reads a one-shot player's private fades and last output. */
struct PlayerInspector
{
    // Returned by reference: it follows the player's later changes and must not outlive it.
    static const Player::Cursor& fadeCursor (const Player& p) noexcept { return p.fadeCursor; }
    static std::uint32_t crossfadeRemaining (const Player& p) noexcept { return p.crossfadeRemaining; }
    static std::uint32_t crossfadeSamples (const Player& p) noexcept { return p.crossfadeSamples; }
    static double endFadeSamples (const Player& p) noexcept { return p.endFadeSamples; }
    // Builds a new frame from both elements, unlike the cursor's reference.
    static Player::Frame lastOutput (const Player& p) noexcept { return { p.lastOutput[0], p.lastOutput[1] }; }
};
} // namespace vornith::dsp::oneshot
