#pragma once

#include "UI/Skin/SkinPalette.h"

namespace vornith::skin
{
/** The colours in force for the live controls: the mounted expansion skin's,
    or the built-in defaults. One process-wide slot, written by the skin reload
    and read by whatever builds or paints a control, at that moment (readers
    keep no copy and get no notice; a change reaches them with the next
    repaint). Message thread only, so it has no lock. */
struct ActiveSkinPalette
{
    native::SkinPalette palette;
    bool fromExpansion = false;

    /** The slot; before any skin is mounted, the default palette and false. */
    static ActiveSkinPalette& storage();

    /** Puts a mounted skin's colours in the slot when they or the flag differ
        from what it holds, and says whether they did: only a change needs the
        editor repainted, so mounting the same skin again repaints nothing. */
    static bool store (const native::SkinPalette& palette, bool fromExpansion);
};
} // namespace vornith::skin
