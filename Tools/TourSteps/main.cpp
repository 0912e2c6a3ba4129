// Writes steps of the welcome tour for review by eye:
//   quarmelo-tour-steps --out=<folder>
//     -> tour-step-00-1210x679.png ... (the first, a one-target, a many-
//        highlight and the last step at the editor's default size)
//     -> tour-step-01-1000x900.png (a window taller than 16:9)
//     -> tour-step-18-2304x1293.png (the largest editor)
// The tour draws over whatever pictures the build embeds, or over its dark
// ground where a picture is not made.

#include "UI/Resources/TourImages.h"
#include "UI/Tour/WelcomeTour.h"

#include "../Common/PictureFiles.h"

namespace
{
constexpr const char* tool = "quarmelo-tour-steps";

bool writeStep (vornith::ui::WelcomeTour& tour, int step, int width, int height, const juce::File& folder)
{
    tour.setBounds (0, 0, width, height);
    tour.showStep (step);
    const auto image = tour.createComponentSnapshot (tour.getLocalBounds(), true, 1.0f);
    const auto name = "tour-step-" + juce::String (step).paddedLeft ('0', 2);
    return quarmelo::tools::writePictureFile (image, quarmelo::tools::sizedPictureFile (folder, name, image), tool);
}
} // namespace

int main (int argc, char** argv)
{
    juce::File folder;
    if (const int code = quarmelo::tools::preparePictureFolder (argc, argv, tool, folder); code != 0)
        return code;

    const juce::ScopedJuceInitialiser_GUI juce;
    // The editor gives its own look to its pages only; the tour, like every
    // other child of the window, draws with JUCE's default look.

    // Where the first-run check would look, though it never runs here: no
    // window, so its timer does nothing.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (tool);
    vornith::ui::WelcomeTour tour ({ scratch.getChildFile ("installation-id"), tool, scratch.getChildFile ("marker") });
    tour.setPictureLookup (QuarmeloTourImages::getNamedResource);
    tour.setVisible (true);

    bool written = true;

    for (const int step : { 0, 1, 5, 18, 26 })
        written = writeStep (tour, step, 1210, 679, folder) && written;

    written = writeStep (tour, 1, 1000, 900, folder) && written;
    written = writeStep (tour, 18, 2304, 1293, folder) && written;

    return written ? 0 : 1;
}
