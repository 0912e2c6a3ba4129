#pragma once

#include "engine/SceneTypes.h"

namespace tralvek
{
const char* blockName (Block role) noexcept;
/** Roles a phrase part may play: Lead, Bass, Chords, Pattern, Countermelody. */
bool allowedV4 (Block role) noexcept;
const char* profileName (int profile) noexcept;
const char* pocketName (int pocket) noexcept;
} // namespace tralvek
