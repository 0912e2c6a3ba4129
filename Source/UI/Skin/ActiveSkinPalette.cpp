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

    if (slot.palette == palette && slot.fromExpansion == fromExpansion)
        return false;

    slot.palette = palette;
    slot.fromExpansion = fromExpansion;
    return true;
}
} // namespace vornith::skin
