#pragma once

#include <juce_core/juce_core.h>

namespace vornith::skin
{
/** The built-in skins. Each one's identifier is also the name of its folder
    directly below the skin root. */
enum class SkinId : int
{
    silverConsole = 0,
    emberWalnut = 1,
    blackConsole = 2,
};

/** "silver-console", "ember-walnut" or "black-console"; a value outside the
    table (from a stored setting, say) is the silver console. */
inline juce::String skinIdentifier (SkinId skin)
{
    switch (static_cast<int> (skin))
    {
        case 1: return "ember-walnut";
        case 2: return "black-console";
        default: return "silver-console";
    }
}
} // namespace vornith::skin
