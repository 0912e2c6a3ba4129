#pragma once

// A preset browser over a catalogue a test lays out, sized like the editor,
// with ways to reach its children by their component identifiers and to
// click its rows the way the list box hands clicks on.

#include "ComponentById.h"
#include "PresetCatalogueFixture.h"
#include "SyntheticMouse.h"

#include "UI/Presets/PresetBrowser.h"

#include <memory>

namespace quarmelo::test
{
class PresetBrowserHarness : public PresetCatalogueFixture
{
protected:
    std::unique_ptr<vornith::ui::PresetBrowser> open (const vornith::ui::PresetBrowserState& state = {})
    {
        auto browser = std::make_unique<vornith::ui::PresetBrowser> (manager(), favouritesFile(), state);
        browser->setSize (1210, 679);
        return browser;
    }

    template <typename ComponentType = juce::Component>
    static ComponentType& child (vornith::ui::PresetBrowser& browser, const juce::String& id)
    {
        auto* found = dynamic_cast<ComponentType*> (findById (browser, id));

        if (found == nullptr)
            throw std::runtime_error (("no child " + id).toStdString());

        return *found;
    }

    static juce::ListBox& list (vornith::ui::PresetBrowser& browser)
    {
        return child<juce::ListBox> (browser, "preset.browser.results");
    }

    /** Presses and releases on a row of the results list at `x` in the row. */
    static void clickRow (vornith::ui::PresetBrowser& browser, int row, float x,
                          juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier,
                          juce::ModifierKeys keys = {})
    {
        auto& listBox = list (browser);
        juce::Component* rowComponent = nullptr;

        // The list paints its rows itself, so the row components are the
        // list's own, found among the children of its scrolled content.
        for (auto* candidate : listBox.getViewport()->getViewedComponent()->getChildren())
            if (listBox.getRowNumberOfComponent (candidate) == row)
                rowComponent = candidate;

        if (rowComponent == nullptr)
            throw std::runtime_error ("row " + std::to_string (row) + " is not on screen");

        SyntheticMouse mouse (*rowComponent);
        mouse.button = button;
        mouse.keys = keys;
        mouse.click ({ x, 12.0f });
    }

    /** Whether the favourites file on disk stars this identity. */
    bool starredOnDisk (const juce::String& identity) const
    {
        const juce::PropertiesFile file (favouritesFile(), vornith::ui::PresetFavourites::settingsOptions());
        return file.getBoolValue (identity, false);
    }

    juce::String loadedIdentity()
    {
        const auto current = manager().getCurrentIndex();
        return juce::isPositiveAndBelow (current, manager().getNumPresets()) ? manager().getPreset (current).identity
                                                                            : juce::String();
    }

    /** The bank buttons' captions, top to bottom. */
    static juce::StringArray bankButtonCaptions (vornith::ui::PresetBrowser& browser)
    {
        juce::StringArray captions;
        auto& sidebar = *child<juce::Viewport> (browser, "preset.browser.banks").getViewedComponent();

        for (auto* button : sidebar.getChildren())
            if (button->getComponentID().startsWith ("preset.browser.bank."))
                captions.add (dynamic_cast<juce::Button&> (*button).getButtonText());

        return captions;
    }
};
} // namespace quarmelo::test
