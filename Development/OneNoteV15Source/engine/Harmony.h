#pragma once

#include "engine/SceneTypes.h"

namespace tralvek
{
/** Relative pitch of a natural-minor degree (degree 7 is the octave). */
int degreePitch (int degree) noexcept;
/** Number of set bits among bits 0..11 of a pitch-class mask. */
int bits7 (int mask) noexcept;
/** Pitch class 0..11 of any relative pitch. */
int pitchClass (int pitch) noexcept;
bool maskHas (std::uint32_t mask, int pitch) noexcept;
/** The natural-minor scale on the tonic as a pitch-class mask. */
constexpr std::uint32_t naturalMinorMask = 0x5ADu;

/** Index of the last cell in use starting at or before tick (0 when none). */
int cellAt (const Scene& scene, int tick) noexcept;
} // namespace tralvek
