#pragma once

#include <cstdint>

namespace tralvek
{
/** Version 12's pocket for each category 0..5 (it plays the moods 2..5). */
extern const std::int32_t pocketByMood12[6];
/** The pocket of each mood for versions 13 and 15, indexed by category + 1 (no mood first). */
extern const std::int32_t pocketByCategory[7];
} // namespace tralvek
