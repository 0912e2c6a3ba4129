#include "UI/Resources/EmbeddedResources.h"

#include <cstdint>
#include <cstring>

namespace
{
// The hash the generated lookup switches on: h = 31 h + c over the name's
// bytes taken as signed, wrapping at 32 bits.
std::uint32_t resourceNameHash (const char* name)
{
    std::uint32_t hash = 0;

    for (; *name != 0; ++name)
        hash = 31u * hash + (std::uint32_t) (std::int32_t) (signed char) *name;

    return hash;
}

// Where `name` stands in `names`, or -1. The hash alone would let an unknown
// name that happens to share a resource's hash answer with that resource's
// bytes, so a matching hash is confirmed by comparing the names.
int indexOfResource (const char* name, const char* const* names, int count)
{
    if (name == nullptr || *name == 0)
        return -1;

    const auto hash = resourceNameHash (name);

    for (int i = 0; i < count; ++i)
        if (resourceNameHash (names[i]) == hash && std::strcmp (names[i], name) == 0)
            return i;

    return -1;
}

const char* noResource (int& dataSizeInBytes)
{
    dataSizeInBytes = 0;
    return nullptr;
}
} // namespace

namespace QuarmeloArtworkFontData
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    const auto index = indexOfResource (resourceNameUTF8, namedResourceList, namedResourceListSize);

    if (index < 0)
        return noResource (dataSizeInBytes);

    return files::getNamedResource (namedResourceList[index], dataSizeInBytes);
}

const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)
{
    const auto index = indexOfResource (resourceNameUTF8, namedResourceList, namedResourceListSize);
    return index < 0 ? nullptr : originalFilenames[index];
}
} // namespace QuarmeloArtworkFontData

namespace QuarmeloTourImages
{
const char* const namedResourceList[namedResourceListSize] {
    "ballast_jpg",       "browser_jpg",      "fx_jpg",   "glide_jpg",          "main_jpg",
    "matrix_jpg",        "onenote_jpg",      "play_jpg", "routing_jpg",        "sample_origin_jpg",
    "sample_panel_jpg",  "save_jpg",         "settings_final_jpg", "sound_jpg",
};

const char* const originalFilenames[namedResourceListSize] {
    "ballast.jpg",       "browser.jpg",      "fx.jpg",   "glide.jpg",          "main.jpg",
    "matrix.jpg",        "onenote.jpg",      "play.jpg", "routing.jpg",        "sample_origin.jpg",
    "sample_panel.jpg",  "save.jpg",         "settings_final.jpg", "sound.jpg",
};

const char* getNamedResource (const char*, int& dataSizeInBytes)
{
    return noResource (dataSizeInBytes);
}

const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)
{
    const auto index = indexOfResource (resourceNameUTF8, namedResourceList, namedResourceListSize);
    return index < 0 ? nullptr : originalFilenames[index];
}
} // namespace QuarmeloTourImages
