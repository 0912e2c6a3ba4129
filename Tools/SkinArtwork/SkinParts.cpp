#include "SkinParts.h"

#include "BuiltInEffects.h"
#include "MainPageArt.h"
#include "ToolArtworkSource.h"

namespace quarmelo::skinart
{
// Every part of a skin root, in writing order: one line per part. Skin parts
// run for each built-in skin; root parts run after them, so a part that
// lists or digests the skins' files goes last.
SkinPartRegistry skinRootParts()
{
    SkinPartRegistry parts;
    parts.addSkinPart ("main page", mainPageArtWriter());
    parts.addSkinPart ("effects", effects::effectsSkinPart());
    parts.addRootPart ("matrix macros", writeMatrixMacroPart);
    return parts;
}
} // namespace quarmelo::skinart
