#include "Plugin/Editor/Skins/EditorSkinStatus.h"

#include "UI/SettingsMenu/SkinSettingsButton.h"

namespace vornith::plugin
{
EditorSkinStatus::View EditorSkinStatus::viewFor (const NativeSkinReadiness& readiness, bool productionPageOpen)
{
    View view;
    // The reload's error is told even over older artwork still on screen:
    // it says why the chosen skin is not the one shown. An installation
    // without any skin artwork runs silently in its vector look.
    if (readiness.error != noSkinRootText)
        view.menuLine = readiness.error;

    // Shown artwork needs no word; a failure is told in the settings menu
    // while the page stays usable in its vector look.
    if (readiness.ready || ! productionPageOpen || readiness.error.isNotEmpty() || ! readiness.loading)
        return view;

    view.visible = true;
    view.animating = true;
    view.text = LoadingStatusLabel::loadingText;
    return view;
}

EditorSkinStatus::EditorSkinStatus (skin::SkinSettingsButton& settingsButton) : settings (settingsButton)
{
}

void EditorSkinStatus::addTo (juce::Component& editor)
{
    editor.addChildComponent (status);
}

void EditorSkinStatus::update (const NativeSkinReadiness& readiness, bool productionPageOpen)
{
    const auto view = viewFor (readiness, productionPageOpen);

    status.setText (view.text, juce::dontSendNotification);
    status.setVisible (view.visible);
    status.setAnimating (view.animating);

    if (view.visible)
        status.toFront (false);

    settings.artworkStatus = view.menuLine;
    settings.setTooltip (settingsTooltip);
}

juce::Rectangle<int> EditorSkinStatus::boundsIn (const editorlayout::Chrome& chrome) noexcept
{
    const int margin = juce::jmax (4, chrome.buttonUnit / 4);
    const int right = chrome.firstPageButtonX - margin;
    return { margin, chrome.rowTop, juce::jmax (0, right - margin), chrome.buttonHeight };
}

void EditorSkinStatus::place (const editorlayout::Chrome& chrome)
{
    status.setBounds (boundsIn (chrome));

    if (status.isVisible())
        status.toFront (false);
}
} // namespace vornith::plugin
