#pragma once

#include "UI/Look/MenuLookAndFeel.h"

namespace vornith::ui
{
/** The dark look of small text buttons and note menus (combo boxes) and
    their popup menus, on the routing page and in the preset browser. */
class CompactControlLook : public MenuLookAndFeel
{
public:
    CompactControlLook();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool over, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonWidth, int buttonHeight, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
} // namespace vornith::ui
