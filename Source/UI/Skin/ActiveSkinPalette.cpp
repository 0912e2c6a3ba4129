#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::skin
{
ActiveSkinPalette& ActiveSkinPalette::storage()
{
    static ActiveSkinPalette slot;
    return slot;
}
} // namespace vornith::skin
