#pragma once

#include "UI/Skin/SkinPalette.h"

#include <functional>
#include <optional>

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

    /** The palette's part of a skin reload's completion. A reload that
        failed leaves the colours in force as they are (the skin on screen
        stays); one that mounted an expansion stores its palette, one that
        mounted a built-in skin the defaults, and `repaint` runs only when
        that changed what the slot holds. */
    static void completeReload (bool failed, const std::optional<native::SkinPalette>& expansionPalette,
                                const std::function<void()>& repaint);
};
} // namespace vornith::skin
