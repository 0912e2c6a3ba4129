/*
 * Serves embedded resources by name: both lookups first turn the whole name into a list index,
 * which then picks the bytes or the original filename.
 */
#include "UI/Resources/EmbeddedResources.h"

#include "UI/Resources/ResourceNames.h"

using vornith::ui::resources::indexOfResource;
using vornith::ui::resources::noResource;

namespace QuarmeloArtworkFontData
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    const auto index = indexOfResource (resourceNameUTF8, namedResourceList, namedResourceListSize);

    if (index < 0)
        return noResource (dataSizeInBytes);

    // Only a name matched in full gets this far; a shared hash is not enough.
    return files::getNamedResource (namedResourceList[index], dataSizeInBytes);
}

const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)
{
    const auto index = indexOfResource (resourceNameUTF8, namedResourceList, namedResourceListSize);
    return index < 0 ? nullptr : originalFilenames[index];
}
} // namespace QuarmeloArtworkFontData
