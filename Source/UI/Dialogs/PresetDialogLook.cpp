/*
 * Draws alert windows, buttons and combo boxes as flat dark cards. The constructor fills in colour
 * ids, which serve parts not drawn here, such as the caret, text editors and popup menus; the draw
 * methods take fills and edges straight from the dark palette. `drawComboBox` and
 * `positionComboBoxText` depend on each other: one puts the chevron in a strip at the right, the
 * other keeps the text out of it. A component wearing the look must drop it before the look is
 * destroyed.
 */
#include "UI/Dialogs/PresetDialogLook.h"

#include "UI/Look/DarkPalette.h"
#include "UI/Look/Fonts.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <algorithm>

namespace vornith::ui
{
namespace
{
    // The card's corners, shadow offsets and outline are multiples of one
    // unit, the outline's width.
    constexpr float cardUnit = 1.484f;
    constexpr float cardCorner = 7.0f * cardUnit;
    constexpr float shadowCorner = 8.0f * cardUnit;
    constexpr float controlCorner = 3.0f;
    const juce::Colour shadow = juce::Colours::black.withAlpha (0.2f);

    // One ink for plain and highlighted text alike, so a selection is marked by its background,
    // not by a change of text colour.
    void setTextColours (juce::LookAndFeel& look, juce::Colour ink)
    {
        for (const int id : { (int) juce::AlertWindow::textColourId, (int) juce::ComboBox::textColourId,
                              (int) juce::TextEditor::textColourId, (int) juce::Label::textColourId,
                              (int) juce::TextButton::textColourOffId, (int) juce::TextButton::textColourOnId,
                              (int) juce::PopupMenu::textColourId, (int) juce::CaretComponent::caretColourId,
                              (int) juce::TextEditor::highlightedTextColourId,
                              (int) juce::PopupMenu::highlightedTextColourId })
            look.setColour (id, ink);
    }
} // namespace

PresetDialogLook::PresetDialogLook()
{
    // This copy stays as it is for the life of the look, while `drawComboBox` reads the accent
    // anew at each paint.
    const auto accent = skin::ActiveSkinPalette::storage().palette.menuAccent;

    for (const int id : { (int) juce::AlertWindow::backgroundColourId, (int) juce::ComboBox::backgroundColourId,
                          (int) juce::TextEditor::backgroundColourId, (int) juce::PopupMenu::backgroundColourId })
        setColour (id, dark::ground);

    setTextColours (*this, dark::ink);

    for (const int id : { (int) juce::AlertWindow::outlineColourId, (int) juce::ComboBox::outlineColourId,
                          (int) juce::TextEditor::outlineColourId })
        setColour (id, dark::edge);

    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    setColour (juce::ComboBox::focusedOutlineColourId, accent);
    setColour (juce::TextEditor::highlightColourId, accent.withAlpha (0.35f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, dark::raised);
}

void PresetDialogLook::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                     juce::TextLayout& textLayout)
{
    const auto bounds = window.getLocalBounds().toFloat();
    // One pixel inside the window; the clamps keep a window under 2 pixels from yielding negative
    // sizes.
    const juce::Rectangle<float> r { bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                                     std::max (0.0f, bounds.getWidth() - 2.0f),
                                     std::max (0.0f, bounds.getHeight() - 2.0f) };

    // The shadow goes first, two units wider at each side and five units lower at the bottom, so
    // the opaque card laid over it leaves just a rim.
    g.setColour (shadow);
    g.fillRoundedRectangle ({ r.getX() - 2.0f * cardUnit, r.getY() + cardUnit, r.getWidth() + 4.0f * cardUnit,
                              r.getHeight() + 4.0f * cardUnit },
                            shadowCorner);

    g.setColour (dark::ground);
    g.fillRoundedRectangle (r, cardCorner);

    g.setColour (dark::edge);
    // The outline runs inside the card's edge, so its whole width shows.
    const juce::Rectangle<float> outline { r.getX() + cardUnit / 2.0f, r.getY() + cardUnit / 2.0f,
                                           std::max (0.0f, r.getWidth() - cardUnit),
                                           std::max (0.0f, r.getHeight() - cardUnit) };
    g.drawRoundedRectangle (outline, cardCorner, cardUnit);

    textLayout.draw (g, textArea.toFloat());
}

void PresetDialogLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool highlighted, bool down)
{
    // The half-pixel inset puts the one-pixel outline, which straddles its path, on whole pixels.
    // The colour JUCE passes in is ignored, so a button's own background colour has no effect
    // here.
    const auto area = button.getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (highlighted || down ? dark::raised : dark::ground);
    g.fillRoundedRectangle (area, controlCorner);
    g.setColour (dark::edge);
    g.drawRoundedRectangle (area, controlCorner, 1.0f);
}

juce::Font PresetDialogLook::getAlertWindowTitleFont()
{
    return artworkFont (14.0f, printedFace);
}

juce::Font PresetDialogLook::getAlertWindowMessageFont()
{
    return menuFont (9.0f, false);
}

juce::Font PresetDialogLook::getAlertWindowFont()
{
    return artworkFont (9.0f, printedFace);
}

// The arrow rectangle JUCE offers is ignored; the chevron hangs at fixed distances from the right
// edge. A box 100 wide has it from 83 to 89, with its tip at 86, one pixel under the middle.
void PresetDialogLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox& box)
{
    const juce::Rectangle<float> area { 0.5f, 0.5f, std::max (0.0f, (float) width - 1.0f),
                                        std::max (0.0f, (float) height - 1.0f) };
    g.setColour (dark::raised);
    g.fillRoundedRectangle (area, controlCorner);

    // `true` counts focus in a child as well, such as the label of an editable box.
    const bool focused = box.hasKeyboardFocus (true);
    g.setColour (focused ? skin::ActiveSkinPalette::storage().palette.menuAccent : dark::edge);
    g.drawRoundedRectangle (area, controlCorner, 1.0f);

    const float w = (float) width, cy = (float) height / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (w - 17.0f, cy - 2.0f);
    chevron.lineTo (w - 14.0f, cy + 1.0f);
    chevron.lineTo (w - 11.0f, cy - 2.0f);
    g.setColour (dark::ink);
    g.strokePath (chevron, juce::PathStrokeType (1.2f));
}

void PresetDialogLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label starts at 8, so taking 34 off the width leaves 26 pixels at the right: in a box of
    // 120 it ends at 94, clear of the chevron from 103. A box of 34 gets no text width, one of 35
    // gets 1 pixel.
    const int width = box.getWidth() < narrowestComboWithText ? 0 : box.getWidth() - 34;
    label.setBounds (8, 1, width, std::max (0, box.getHeight() - 2));
    label.setFont (menuFont (9.0f, false));
}
} // namespace vornith::ui
