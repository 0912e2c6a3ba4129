#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::ui
{
/** The dark, flat style of the editor's windows, cards, dialogs and chrome:
    popup menus, text buttons and combo-box text in the menu font, every text
    drawn as an outline. The popup background, borders and the combo box
    itself keep the base look, in this look's colours. */
class MenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MenuLookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool over, bool down) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& text) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

protected:
    /** The button's text colour for its toggle state, faded when disabled. */
    juce::Colour buttonTextColour (const juce::TextButton&) const;
};
} // namespace vornith::ui
