#pragma once

#include <array>

namespace vornith::skin
{
/** The built-in skins. Each one's identifier is also the name of its folder
    below the skin root. */
enum class SkinId : int
{
    silverConsole = 0,
    emberWalnut = 1,
    blackConsole = 2,
};

/** Every built-in skin, in menu order. */
inline constexpr std::array<SkinId, 3> availableSkins { SkinId::silverConsole, SkinId::emberWalnut,
                                                        SkinId::blackConsole };

/** "silver-console", "ember-walnut" or "black-console"; a value outside the
    enumeration is taken as the silver console. */
constexpr const char* skinIdentifier (SkinId skin)
{
    switch (skin)
    {
        case SkinId::emberWalnut:  return "ember-walnut";
        case SkinId::blackConsole: return "black-console";
        case SkinId::silverConsole:
        default:                   return "silver-console";
    }
}
} // namespace vornith::skin
