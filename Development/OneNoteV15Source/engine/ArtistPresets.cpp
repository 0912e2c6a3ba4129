/*
 * Looks up presets in one flat table by group and number, and reads filter and row modes out of
 * their float values. A group is validated before it indexes the offset and size arrays, and mode
 * values are rounded and clamped before use.
 */
#include "engine/ArtistPresets.h"

#include <algorithm>
#include <cmath>

namespace vornith::onenote::ulvo
{
namespace
{
// Each offset is the sum of the sizes before it, so Arp number 10 is entry 30, the last of 31.
constexpr int groupOffsets[3] { 0, 10, 20 };
constexpr int groupSizes[3] { 10, 10, 11 };

bool validGroup (Part group) noexcept
{
    const auto g = static_cast<std::int32_t> (group);
    return g >= 0 && g <= 2;
}
} // namespace

int presetsInGroup (Part group) noexcept
{
    return validGroup (group) ? groupSizes[static_cast<int> (group)] : 0;
}

const PresetSound* preset (Part group, int number) noexcept
{
    if (! validGroup (group) || number < 0 || number >= presetsInGroup (group))
        return nullptr;
    return &presets[(std::size_t) (groupOffsets[static_cast<int> (group)] + number)];
}

namespace
{
// Positions among the stored values (the instrument's parameter order).
constexpr int filterModeIndex = 51;
constexpr int filter2ModeIndex = 209;
constexpr int rowModeIndices[3] { 222, 225, 228 };

int roundedChoice (float value, int highest) noexcept
{
    // NaN and infinity have no usable rounded value, so they become choice 0 before lround.
    if (! std::isfinite (value))
        return 0;
    return (int) std::clamp (std::lround (value), 0L, (long) highest);
}
} // namespace

FilterModels presetFilterModels (const PresetSound& sound) noexcept
{
    const int first = roundedChoice (sound.values[filterModeIndex], 2);
    const int second = roundedChoice (sound.values[filter2ModeIndex], 2);
    return { first, (first != 0 && second != 0) ? 0 : second };
}

int presetRowMode (const PresetSound& sound, int row) noexcept
{
    return roundedChoice (sound.values[(std::size_t) rowModeIndices[std::clamp (row, 0, 2)]], 1);
}
} // namespace vornith::onenote::ulvo
