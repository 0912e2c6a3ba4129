#include "UI/Look/CompactControlLook.h"

#include "UI/Look/Fonts.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::ui
{
namespace
{
const juce::Colour ground { 0xFF121211u };
const juce::Colour raised { 0xFF282726u };
const juce::Colour edge { 0xFF3C3B3Au };
const juce::Colour controlInk { 0xFFDCE0DEu };
const juce::Colour coolGrey { 0xFF949B9Cu };

// Room the combo box keeps right of its text for the arrow.
constexpr int arrowRoom = 32;
} // namespace

CompactControlLook::CompactControlLook()
{
    setColour (juce::ComboBox::backgroundColourId, ground);
    setColour (juce::ComboBox::textColourId, controlInk);
    setColour (juce::ComboBox::outlineColourId, edge);
    setColour (juce::PopupMenu::backgroundColourId, ground);
    setColour (juce::PopupMenu::textColourId, controlInk);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, raised);
    // Taken once: a skin mounted later recolours the menus of looks built after it.
    setColour (juce::PopupMenu::highlightedTextColourId, skin::ActiveSkinPalette::storage().palette.menuAccent);
    setColour (juce::TextButton::textColourOffId, controlInk);
    setColour (juce::TextButton::textColourOnId, controlInk);
    setColour (juce::ScrollBar::thumbColourId, coolGrey);
}

void CompactControlLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();
    g.setColour (over || down || button.getToggleState() ? raised : ground);
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);
}

juce::Font CompactControlLook::getTextButtonFont (juce::TextButton& button, int)
{
    return menuFont (9.0f, button.getToggleState());
}

void CompactControlLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (ground);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    const float w = (float) width;
    const float cy = (float) height / 2.0f;
    juce::Path arrow;
    arrow.startNewSubPath (w - 19.0f, cy - 2.0f);
    arrow.lineTo (w - 16.0f, cy + 1.0f);
    arrow.lineTo (w - 13.0f, cy - 2.0f);
    g.setColour (controlInk);
    g.strokePath (arrow, juce::PathStrokeType (1.2f));
}

juce::Font CompactControlLook::getComboBoxFont (juce::ComboBox&)
{
    return menuFont (9.0f, false);
}

void CompactControlLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int width = box.getWidth() <= arrowRoom ? 0 : box.getWidth() - arrowRoom;
    label.setBounds (8, 1, width, std::max (0, box.getHeight() - 2));
    label.setFont (getComboBoxFont (box));
}
} // namespace vornith::ui
