#include "engine/ArtistPresets.h"

namespace vornith::onenote::ulvo
{
namespace
{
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
} // namespace vornith::onenote::ulvo
