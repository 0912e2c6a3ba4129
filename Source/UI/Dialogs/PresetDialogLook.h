#pragma once

#include "UI/Look/MenuLookAndFeel.h"

namespace vornith::ui
{
/** The dark card style of the editor's dialogs, also worn by the cards and
    panels that want to look like one: a rounded card with a soft shadow,
    flat outlined buttons and combo boxes, titles in the printed artwork face
    and messages in the menu font. The skin's menu accent is taken once, when
    the look is made. */
class PresetDialogLook : public MenuLookAndFeel
{
public:
    PresetDialogLook();

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** A combo box narrower than this leaves no room for its text. */
    static constexpr int narrowestComboWithText = 35;
};
} // namespace vornith::ui
