/*
 * Fixed lookup tables that give the pocket for a mood category.
 */
#include "engine/data/MoodPockets.h"

namespace tralvek
{
const std::int32_t pocketByMood12[6] = { 3, 3, 6, 1, 1, 3 };
const std::int32_t pocketByCategory[7] = { 0, 0, 6, 6, 1, 1, 3 };
} // namespace tralvek
