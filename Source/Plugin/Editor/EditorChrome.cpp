/*
 * Builds, styles and places the navigation chrome, and forwards its clicks to the editor's
 * callbacks. The constructor styles the components, addTo() attaches them, and layOut() positions
 * them and sets their stacking order. Visibility is split: layOut() shows the band, page and
 * history buttons, while the Light CPU toggle appears only through setProductionMode().
 */
#include "Plugin/Editor/EditorChrome.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextLine.h"

namespace vornith::plugin
{
namespace
{
    const char* const pageNames[EditorChrome::pageCount] { "SYNTH", "FX", "MOD MATRIX", "ROUTING" };
} // namespace

EditorChrome::EditorChrome()
{
    setUpBand();
    setUpPageButtons();
    setUpHistoryButtons();

    lightCpu.setAlwaysOnTop (true);
    lightCpu.onClick = [this] { if (onLightCpu) onLightCpu(); };
}

EditorChrome::~EditorChrome()
{
    // `look` is declared after the buttons and so destroyed before them; they must let go of it
    // first.
    for (auto& button : pageButtons)
        button.setLookAndFeel (nullptr);
    undo.setLookAndFeel (nullptr);
    redo.setLookAndFeel (nullptr);
}

void EditorChrome::setUpBand()
{
    band.setComponentID ("quarmelo.navigation.panel");
    band.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    band.setOpaque (true);
    // The band takes clicks itself, so they do not fall through to whatever lies beneath it.
    band.setInterceptsMouseClicks (true, false);
    band.setAlwaysOnTop (true);
}

void EditorChrome::setUpPageButtons()
{
    for (int i = 0; i < pageCount; ++i)
    {
        auto& button = pageButtons[(size_t) i];
        button.setButtonText (pageNames[i]);
        button.setLookAndFeel (&look);
        button.setComponentID ("quarmelo.navigation." + juce::String (i));
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff20201f));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff753d3d));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe8e5de));
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button.setAlwaysOnTop (true);
        // The callback is tested at click time, so it may be set or replaced after construction.
        button.onClick = [this, i] { if (onPageButton) onPageButton (i); };
    }
}

void EditorChrome::setUpHistoryButtons()
{
    struct Setup
    {
        ui::ProductionIconButton& button;
        const char* id;
        const char* description;
        // A pointer to the member rather than the callback's value, because onUndo and onRedo are
        // still empty when this runs.
        std::function<void()> EditorChrome::*action;
    };
    for (auto& s : { Setup { undo, "quarmelo.undo", "Undo the last edit or One Note roll", &EditorChrome::onUndo },
                     Setup { redo, "quarmelo.redo", "Redo the last undone edit", &EditorChrome::onRedo } })
    {
        s.button.setLookAndFeel (&look);
        s.button.setAlwaysOnTop (true);
        s.button.setComponentID (s.id);
        s.button.setTooltip (s.description);
        s.button.setDescription (s.description);
        // `action` is copied, since the setup entries vanish after the loop.
        s.button.onClick = [this, action = s.action] { if (this->*action) (this->*action)(); };
    }
}

void EditorChrome::addTo (juce::Component& editor)
{
    editor.addChildComponent (band);
    for (auto& button : pageButtons)
        editor.addChildComponent (button);
    editor.addChildComponent (lightCpu);
    editor.addChildComponent (undo);
    editor.addChildComponent (redo);
}

void EditorChrome::setProductionMode (bool production)
{
    for (auto* button : { &undo, &redo })
    {
        // Setting the same mode again causes no repaint of these buttons.
        if (button->drawsIcon != production)
        {
            button->drawsIcon = production;
            button->repaint();
        }
    }
    lightCpu.setVisible (production);
}

float EditorChrome::lightCpuCaptionWidth()
{
    return ui::TextLine (ui::artworkFont (7.0f, ui::printedFace), ui::LightCpuButton::caption).getWidth();
}

void EditorChrome::layOut (int width, int height, int openPage)
{
    placed = editorlayout::chromeFor (width, height, lightCpuCaptionWidth());

    band.setBounds (placed.band);
    band.setVisible (true);
    // The band is raised first and the buttons after it, so they end up above it; `false` leaves
    // the keyboard focus where it was.
    band.toFront (false);

    for (int i = 0; i < pageCount; ++i)
    {
        auto& button = pageButtons[(size_t) i];
        button.setBounds (placed.pageButtons[(size_t) i]);
        // No notification, because lighting a button must not run its onClick. With -1 no index
        // matches and every page button is unlit.
        button.setToggleState (i == openPage, juce::dontSendNotification);
        button.setVisible (true);
        button.toFront (false);
    }

    for (auto* button : { static_cast<juce::Button*> (&redo), static_cast<juce::Button*> (&undo) })
    {
        button->setBounds (button == &redo ? placed.redo : placed.undo);
        button->setVisible (true);
        button->toFront (false);
    }

    // Visibility is not touched here, so the choice made by setProductionMode() stands.
    lightCpu.setBounds (placed.lightCpu);
    lightCpu.toFront (false);
}
} // namespace vornith::plugin
