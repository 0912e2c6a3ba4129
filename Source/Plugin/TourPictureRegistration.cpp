// Hands the welcome tour the pictures this plug-in carries. Compiled into the
// plug-in alone: the shared code is also linked by the program that draws the
// pictures, so it cannot name them itself.

#include "UI/Resources/TourImages.h"
#include "UI/Tour/TourPictureLookup.h"

namespace
{
// Runs when the plug-in is loaded, before a host can open an editor.
const bool tourPicturesRegistered = []
{
    vornith::ui::tour::registerPictureLookup (QuarmeloTourImages::getNamedResource);
    return true;
}();
} // namespace
