#pragma once

#include <array>

namespace vornith::build
{
/** The release of the instrument as (major, minor, patch). Packages and skins
    that name a minimum release are compared with it, major first. */
inline constexpr std::array<int, 3> productVersion { 1, 2, 0 };

/** The release as the editor shows it to the user (the settings menu's header). */
inline constexpr const char* visibleVersionLabel = "v1.2.0";
} // namespace vornith::build
