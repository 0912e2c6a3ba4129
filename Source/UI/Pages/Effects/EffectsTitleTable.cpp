// The pedal titles: ids, frame, shown text, an unused second text and the
// module slot.

#include "UI/Pages/Effects/EffectsGeometry.h"

namespace vornith::ui::r73::effectsGeometry
{
const std::array<TitleRow, 5> titles {{
    { "r40-c93b39efbda8fac32dc0f9d3", "MENU-157", { 147, 161, 202, 29 }, "SATURATION", "", 2 },
    { "r40-f39fcce90a25a04e3308ae8d", "MENU-158", { 407, 161, 202, 29 }, "LOFI", "", 3 },
    { "r40-10a37d8c2ce7e371404e46ba", "MENU-159", { 667, 161, 202, 29 }, "MOD", "", 4 },
    { "r40-2a930cb5085e9430559ce1a5", "MENU-160", { 927, 161, 202, 29 }, "DELAY", "", 0 },
    { "r40-72279b6dec87a250a6cafedc", "MENU-161", { 1187, 161, 202, 29 }, "REVERB", "", 1 },
}};
} // namespace vornith::ui::r73::effectsGeometry
