// The editor's skins: the skin state it owns, the artboard's page hooks that
// mount and close the sessions, and the editor's own names for the skin
// state's functions.

#include "Plugin/Editor/PluginEditor.h"

#include "Plugin/Editor/Artboard.h"
#include "Plugin/PluginProcessor.h"

void VornithAudioProcessorEditor::wireSkins()
{
    vornith::plugin::EditorSkins::Host host {
        *this,
        *skinPreference,
        settingsButton,
        [this] (vornith::plugin::EditorSkins::PopupAnchor anchor)
        {
            // Null while the editor is being destroyed: the closing artboard
            // needs no anchor.
            if (artboard != nullptr)
                artboard->setPopupAnchor (std::move (anchor));
        },
        [this] (const juce::String& chosen, const juce::String& shown) { noteMissingSkin (chosen, shown); },
    };

    auto services = vornith::plugin::EditorSkinServices::forEditor (
        processor.getParameterTree(), this, [this] { return processor.getPresetManager().getUserFolder(); });
    skins = std::make_unique<vornith::plugin::EditorSkins> (std::move (host), std::move (services));
    // The band status, the menu's status line and the tooltip follow every
    // change of what the skin state knows of its artwork.
    skins->onStatusChanged = [this] { updateNativeSkinStatus (getNativeSkinReadiness()); };
}

void VornithAudioProcessorEditor::wireSkinHooks()
{
    artboard->onMainPageOpened = [this] (vornith::ui::r73::MainPage& page)
    {
        mountNativeSkin (page);
        resizeSkinSettings();
    };
    artboard->onMainPageClosing = [this] { closeNativeSkin(); };
    artboard->onEffectsPageOpened = [this] (vornith::ui::r73::EffectsPage& page)
    {
        mountNativeEffectsSkin (page);
        resizeSkinSettings();
    };
    artboard->onEffectsPageClosing = [this] { closeNativeSkin(); };
}

vornith::skin::SkinId VornithAudioProcessorEditor::getSelectedSkin() const
{
    return skins->selection().getSelectedSkin();
}

void VornithAudioProcessorEditor::setSelectedSkin (vornith::skin::SkinId skin, bool persist)
{
    skins->selection().setSelectedSkin (skin, persist);
}

juce::String VornithAudioProcessorEditor::getSelectedSkinIdentifier() const
{
    return skins->selection().getSelectedSkinIdentifier();
}

void VornithAudioProcessorEditor::setSelectedSkinIdentifier (const juce::String& id, bool persist)
{
    skins->selection().setSelectedSkinIdentifier (id, persist);
}

void VornithAudioProcessorEditor::reloadNativeSkin() { skins->reloadNativeSkin(); }
void VornithAudioProcessorEditor::mountNativeSkin (vornith::ui::r73::MainPage& page) { skins->mountNativeSkin (page); }

void VornithAudioProcessorEditor::mountNativeEffectsSkin (vornith::ui::r73::EffectsPage& page)
{
    skins->mountNativeEffectsSkin (page);
}

void VornithAudioProcessorEditor::closeNativeSkin()
{
    // The artboard's hooks fire while a new artboard replaces the old one.
    if (skins != nullptr)
        skins->closeNativeSkin();
}

void VornithAudioProcessorEditor::resizeNativeSkin()
{
    if (skins != nullptr)
        skins->resizeNativeSkin();
}

vornith::plugin::NativeSkinReadiness VornithAudioProcessorEditor::getNativeSkinReadiness() const
{
    return skins->getNativeSkinReadiness();
}
