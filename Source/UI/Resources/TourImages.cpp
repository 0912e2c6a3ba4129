/*
 * Looks up tour pictures by name in two stages: the name must stand in the fixed list, and the
 * generated lookup must then have bytes for it.
 */
#include "UI/Resources/TourImages.h"

#include "UI/Resources/ResourceNames.h"

// The generated pictures. Only the lookup by name is used, so the set of
// pictures that exist may be smaller than the list below.
namespace QuarmeloTourImages::files
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace QuarmeloTourImages
{
using vornith::ui::resources::indexOfResource;
using vornith::ui::resources::noResource;

// One index reads both this list and originalFilenames, so their order must agree: "glide_jpg" and
// "glide.jpg" are both at 3. Too few entries would still compile and leave nulls at the end, which
// the name hash would read through.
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

const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    const auto index = indexOfResource (resourceNameUTF8, namedResourceList, namedResourceListSize);

    if (index < 0)
        return noResource (dataSizeInBytes);

    // A listed picture may not have been made, so a null answer is expected here.
    if (const auto* bytes = files::getNamedResource (namedResourceList[index], dataSizeInBytes); bytes != nullptr)
        return bytes;

    // Sets the count to 0 whatever the generated lookup left in it.
    return noResource (dataSizeInBytes);
}

const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)
{
    const auto index = indexOfResource (resourceNameUTF8, namedResourceList, namedResourceListSize);
    return index < 0 ? nullptr : originalFilenames[index];
}
} // namespace QuarmeloTourImages
