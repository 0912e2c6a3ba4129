/*
 * Keeps the process-wide palette slot and turns a finished skin reload into at most one repaint:
 * store reports whether the slot changed, and completeReload acts on that answer.
 */
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::skin
{
ActiveSkinPalette& ActiveSkinPalette::storage()
{
    static ActiveSkinPalette slot;
    return slot;
}

bool ActiveSkinPalette::store (const native::SkinPalette& palette, bool fromExpansion)
{
    auto& slot = storage();

    // Both parts count: an expansion whose colours equal the defaults still differs by its flag.
    if (slot.palette == palette && slot.fromExpansion == fromExpansion)
        return false;

    slot.palette = palette;
    slot.fromExpansion = fromExpansion;
    return true;
}

void ActiveSkinPalette::completeReload (bool failed, const std::optional<native::SkinPalette>& expansionPalette,
                                        const std::function<void()>& repaint)
{
    if (failed)
        return;

    const auto changed = store (expansionPalette.value_or (native::SkinPalette()), expansionPalette.has_value());

    if (changed && repaint)
        repaint();
}
} // namespace vornith::skin
