#pragma once

#include "engine/SceneTypes.h"

namespace vornith::onenote::review20261114
{
/** False for the first-set phrases taken out of rotation after the November 2026 listening
    review; true for every other index. */
bool available (int index) noexcept;

/** The review's fixes to the notes of a few first-set phrases (overlapping re-strikes, a
    part an octave too low, a phrase off the grid); other indices are left alone. */
void apply (int index, tralvek::Part& part) noexcept;
} // namespace vornith::onenote::review20261114
