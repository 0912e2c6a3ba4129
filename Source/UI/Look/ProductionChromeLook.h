#pragma once

#include "UI/Look/MenuLookAndFeel.h"

namespace vornith::ui
{
/** The editor's production chrome: page navigation buttons captioned in the
    printed face like the panel, and their menus. */
class ProductionChromeLook : public MenuLookAndFeel
{
public:
    /** The printed face, its cap height 0.27 of the button's height kept to
        6..10, and 2 smaller for the four page navigation buttons. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool over, bool down) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& text) override;
};

/** The chrome's light-CPU toggle: a check box and its label, in the skin's
    menu accent. Its toggle state is the setting. */
class LightCpuButton : public juce::TextButton
{
public:
    LightCpuButton();

    static constexpr const char* caption = "Light CPU Mode";

    /** Set by the editor while a requested setting has not yet reached the
        audio thread; the box then shows a dash. */
    bool switching = false;

    /** Whether a button this wide shows its caption on one line; a narrower
        one breaks it into two smaller lines. */
    static bool captionFitsOnOneLine (int width);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
} // namespace vornith::ui
