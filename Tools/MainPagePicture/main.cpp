// Writes the synth page alone at two scales:
//   quarmelo-main-page-picture --out=<folder>
//     -> main-page-1536x872.png (design size)
//     -> main-page-1383x785.png (as a 1210 x 679 editor window shows it)

#include "Plugin/PluginProcessor.h"
#include "UI/Controls/ControlEnvironment.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Pages/Main/MainPage.h"

#include "../Common/PictureFiles.h"

namespace
{
// The editor window shows 1344 design units across its width.
constexpr float windowScale = 1210.0f / 1344.0f;

constexpr const char* tool = "quarmelo-main-page-picture";

bool writePicture (juce::Component& page, float scale, const juce::File& folder)
{
    const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, scale);
    return quarmelo::tools::writePictureFile (image, quarmelo::tools::sizedPictureFile (folder, "main-page", image), tool);
}
} // namespace

int main (int argc, char** argv)
{
    juce::File folder;
    if (const int code = quarmelo::tools::preparePictureFolder (argc, argv, tool, folder); code != 0)
        return code;

    const juce::ScopedJuceInitialiser_GUI juce;
    VornithAudioProcessor processor;
    vornith::wireframe::QuarmeloLookAndFeel look;
    vornith::ui::ControlEnvironment environment;
    environment.model = &processor;
    environment.parameters = &processor.getParameterTree();
    environment.lookAndFeel = &look;
    environment.matrix = &processor;

    vornith::ui::r73::MainPage page (environment);
    // The wiring an editor gives the page, so nothing shows switched off.
    page.onOneNoteAction = [] (const juce::String&, juce::Component*) {};
    page.onArpeggiatorSetting = [] (const juce::String&, int) {};
    page.onPresetAction = [] (const juce::String&, juce::Component*) {};
    page.onLfoShapeMenu = [] (int, juce::Component*) {};
    page.onLfoEditStarting = [] { return true; };
    page.onLfoShapeEdited = [] (int, const vornith::dsp::mod::EditableShape&) {};
    page.onPitchWheel = [] (float) {};
    page.onModWheel = [] (float) {};
    page.setVisible (true);
    page.refreshFromModel();

    const bool written = writePicture (page, 1.0f, folder) && writePicture (page, windowScale, folder);
    return written ? 0 : 1;
}
