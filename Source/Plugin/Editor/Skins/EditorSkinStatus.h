#pragma once

#include "Plugin/Editor/EditorLayout.h"
#include "Plugin/Editor/Skins/LoadingStatusLabel.h"
#include "Plugin/Editor/Skins/NativeSkinReadiness.h"

namespace vornith::skin
{
class SkinSettingsButton;
}

namespace vornith::plugin
{
/** How the editor tells where its skin artwork stands. Pages never wait for
    artwork: while it loads a small spinning status sits in the chrome band,
    left of the page buttons, and takes no clicks; why artwork cannot be
    shown is a disabled line in the settings menu, never a cover over the
    page. Message thread only. */
class EditorSkinStatus
{
public:
    /** What the status shows for one readiness. */
    struct View
    {
        bool visible = false;
        bool animating = false;
        juce::String text;
        /** The settings menu's status line; empty for none. */
        juce::String menuLine;

        bool operator== (const View& other) const
        {
            return visible == other.visible && animating == other.animating && text == other.text
                   && menuLine == other.menuLine;
        }
    };

    /** The status for `readiness` with a production page (the main page or
        the pedal board) open or not: shown and spinning only while artwork
        for an open production page loads without error. */
    static View viewFor (const NativeSkinReadiness& readiness, bool productionPageOpen);

    /** `settings` gets the menu line and the tooltip; it must outlive this. */
    explicit EditorSkinStatus (skin::SkinSettingsButton& settings);

    EditorSkinStatus (const EditorSkinStatus&) = delete;
    EditorSkinStatus& operator= (const EditorSkinStatus&) = delete;

    /** Adds the status to `editor`, hidden. */
    void addTo (juce::Component& editor);

    /** Shows the readiness: the status's text, visibility and animation, the
        settings menu's line and the settings button's tooltip. */
    void update (const NativeSkinReadiness& readiness, bool productionPageOpen);

    /** Places the status for the chrome as laid out. */
    void place (const editorlayout::Chrome& chrome);

    /** The status's place in the band: between the window's left edge and
        the first page button, on the buttons' row. */
    static juce::Rectangle<int> boundsIn (const editorlayout::Chrome& chrome) noexcept;

    LoadingStatusLabel& label() noexcept { return status; }

    static constexpr const char* settingsTooltip = "Settings: skin, interface size and artwork status";

private:
    skin::SkinSettingsButton& settings;
    LoadingStatusLabel status;
};
} // namespace vornith::plugin
