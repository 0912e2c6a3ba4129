// Writes the companion envelope and LFO panels for review by eye:
//   quarmelo-panel-pictures --out=<folder>
//     -> envelope-panel-276x470.png         (compact: AMP over ENV1)
//     -> envelope-panel-filter-276x470.png  (compact: filter 2, its envelope off)
//     -> envelope-panel-552x940.png         (compact at twice the size)
//     -> envelope-expanded-784x740.png      (the expanded editor)
//     -> lfo-panel-276x470.png, lfo-panel-552x940.png (compact LFO 1)

#include "Plugin/Editor/ProcessorLfoShapes.h"
#include "Plugin/PluginProcessor.h"
#include "UI/Controls/ControlEnvironment.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Panels/EnvelopePanel.h"
#include "UI/Panels/LfoPanel.h"

#include "../Common/PictureFiles.h"

namespace
{
/** The artboard's ground under the companion panels. */
class WhiteGround : public juce::Component
{
public:
    // Pictures of the compact panels are taken from this parent, so whatever a panel leaves
    // unpainted comes out white.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

constexpr const char* tool = "quarmelo-panel-pictures";

bool writePicture (juce::Component& component, juce::Rectangle<int> area, float scale, const juce::String& name,
                   const juce::File& folder)
{
    // The area is in the component's own coordinates and the scale multiplies the pixels: 276 x
    // 470 at scale 2 gives 552 x 940. The file name is made from the finished image, which keeps
    // two scales of one name apart.
    const auto image = component.createComponentSnapshot (area, true, scale);
    return quarmelo::tools::writePictureFile (image, quarmelo::tools::sizedPictureFile (folder, name, image), tool);
}

// Sets a control from its normalised value, wrapped in a gesture; each begin needs its matching
// end.
void chooseSource (VornithAudioProcessor& processor, const char* id, float normalised)
{
    const auto control = vornith::ui::controlForId (id);
    processor.beginControlGesture (control);
    processor.setNormalizedValue (control, normalised);
    processor.endControlGesture (control);
}
} // namespace

int main (int argc, char** argv)
{
    juce::File folder;
    if (const int code = quarmelo::tools::preparePictureFolder (argc, argv, tool, folder); code != 0)
        return code;

    // Must come before any component is made and, being declared first among these objects, is
    // destroyed after them.
    const juce::ScopedJuceInitialiser_GUI juce;
    VornithAudioProcessor processor;
    vornith::wireframe::QuarmeloLookAndFeel look;
    // Holds plain pointers to the processor and the look, so both are declared earlier and outlive
    // the panels that use it.
    vornith::ui::ControlEnvironment environment;
    environment.model = &processor;
    environment.parameters = &processor.getParameterTree();
    environment.lookAndFeel = &look;
    environment.matrix = &processor;

    WhiteGround ground;
    ground.setBounds (0, 0, 1600, 1000);
    vornith::ui044::EnvelopePanel panel (environment, [] { return 48000.0; });
    panel.setBounds (8, 8, 276, 470);
    ground.addAndMakeVisible (panel);
    // No message loop runs in this tool, so refresh is called by hand.
    panel.refresh();

    vornith::plugin::ProcessorLfoShapes shapes (processor);
    vornith::ui044::LfoPanel lfoPanel (environment, shapes);
    // Starts at 300, clear of the envelope panel's right edge at 8 + 276 = 284, so neither shows
    // in the other's picture.
    lfoPanel.setBounds (300, 8, 276, 470);
    ground.addAndMakeVisible (lfoPanel);
    lfoPanel.refresh();

    const auto compact = panel.getBounds();
    // The first failed write stops the later ones through the short-circuit, and the failure
    // carries on to the exit code.
    bool written = writePicture (ground, compact, 1.0f, "envelope-panel", folder)
                   && writePicture (ground, compact, 2.0f, "envelope-panel", folder)
                   && writePicture (ground, lfoPanel.getBounds(), 1.0f, "lfo-panel", folder)
                   && writePicture (ground, lfoPanel.getBounds(), 2.0f, "lfo-panel", folder);

    // Filter 2 with its envelope switched off: its own envelope, greyed.
    chooseSource (processor, "filter2.env.source", 1.0f / 6.0f);
    panel.family = 1;
    panel.target = 1;
    // The two fields are set directly, so the panel is refreshed before the next picture.
    panel.refresh();
    written = written && writePicture (ground, compact, 1.0f, "envelope-panel-filter", folder);

    panel.openExpanded();
    if (auto* expanded = panel.getExpandedEditor())
    {
        // Empty braces mean the identity transform, so the editor is pictured at its own size.
        expanded->setTransform ({});
        written = written && writePicture (*expanded, expanded->getLocalBounds(), 1.0f, "envelope-expanded", folder);
    }
    return written ? 0 : 1;
}
