/*
 * Colours and draws small buttons and combo boxes in the fixed dark palette. The constructor sets
 * the colours for text, popup menus and scroll bars; the draw methods use the palette directly and
 * ignore the colour or arrow rectangle JUCE hands them. `drawComboBox` paints box and arrow, and
 * `positionComboBoxText` keeps the label out of the arrow's strip.
 */
#include "UI/Look/CompactControlLook.h"

#include "UI/Look/DarkPalette.h"
#include "UI/Look/Fonts.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::ui
{
namespace
{
// Room the combo box keeps right of its text for the arrow.
constexpr int arrowRoom = 32;
} // namespace

CompactControlLook::CompactControlLook()
{
    setColour (juce::ComboBox::backgroundColourId, dark::ground);
    setColour (juce::ComboBox::textColourId, dark::ink);
    setColour (juce::ComboBox::outlineColourId, dark::edge);
    setColour (juce::PopupMenu::backgroundColourId, dark::ground);
    setColour (juce::PopupMenu::textColourId, dark::ink);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, dark::raised);
    // Taken once: a skin mounted later recolours the menus of looks built after it.
    setColour (juce::PopupMenu::highlightedTextColourId, skin::ActiveSkinPalette::storage().palette.menuAccent);
    setColour (juce::TextButton::textColourOffId, dark::ink);
    setColour (juce::TextButton::textColourOnId, dark::ink);
    setColour (juce::ScrollBar::thumbColourId, dark::coolGrey);
}

void CompactControlLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();
    // A toggled button keeps the raised fill, so its state shows without the pointer over it.
    g.setColour (over || down || button.getToggleState() ? dark::raised : dark::ground);
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (dark::edge);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);
}

// The size stays at 9 whatever the button's height; just the toggle state varies the font.
juce::Font CompactControlLook::getTextButtonFont (juce::TextButton& button, int)
{
    return menuFont (9.0f, button.getToggleState());
}

void CompactControlLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (dark::ground);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (dark::edge);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    const float w = (float) width;
    const float cy = (float) height / 2.0f;
    juce::Path arrow;
    // Fixed distances from the right edge: in a box 100 wide the arrow runs from 81 to 87, with
    // its tip at 84.
    arrow.startNewSubPath (w - 19.0f, cy - 2.0f);
    arrow.lineTo (w - 16.0f, cy + 1.0f);
    arrow.lineTo (w - 13.0f, cy - 2.0f);
    g.setColour (dark::ink);
    g.strokePath (arrow, juce::PathStrokeType (1.2f));
}

juce::Font CompactControlLook::getComboBoxFont (juce::ComboBox&)
{
    return menuFont (9.0f, false);
}

void CompactControlLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // A box of 100 gives a label from 8 to 76, 5 pixels short of the arrow; at 32 or less the
    // width is held at 0 rather than going negative.
    const int width = box.getWidth() <= arrowRoom ? 0 : box.getWidth() - arrowRoom;
    label.setBounds (8, 1, width, std::max (0, box.getHeight() - 2));
    label.setFont (getComboBoxFont (box));
}
} // namespace vornith::ui
