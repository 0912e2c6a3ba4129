/*
 * Draws menu items, section headers and button captions as filled text outlines, and reports the
 * sizes and fonts that go with them. An item is painted in layers: highlight, marks, shortcut,
 * then text, with one ink colour set for all but the highlight and the icon. Widths come from
 * MenuItemSizes and text areas from menuTextArea, so the margins used while drawing have to fit
 * within the padding used while measuring.
 */
#include "UI/Look/MenuLookAndFeel.h"

#include "UI/Look/DarkPalette.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/MenuMetrics.h"
#include "UI/Look/TextPaths.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::ui
{
namespace
{

// Text up to 40 wide gets an item 100 wide; beyond that the item is the text plus 60, so 41 gives
// 101 and the width grows without a jump. The 60 covers the 28 and 22 units drawPopupMenuItem
// keeps free beside the text.
constexpr MenuItemSizes itemSizes { 100, 8, 31, { 40, 100, 60 } };
constexpr float markStroke = 1.3f;

juce::Colour itemInk (const juce::LookAndFeel& look, bool active, bool highlighted, bool ticked, const juce::Colour* custom)
{
    juce::Colour ink;

    // A tick outranks a custom colour, which outranks the highlight. The accent is read from the
    // active palette on each call, so it isn't among the colours set in the constructor.
    if (ticked)
        ink = skin::ActiveSkinPalette::storage().palette.menuAccent;
    else if (custom != nullptr)
        ink = *custom;
    else
        ink = look.findColour (highlighted ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId);

    // Multiplying keeps whatever transparency the chosen colour already has.
    return ink.withMultipliedAlpha (active ? 1.0f : 0.45f);
}

// Strokes use the colour already set on the graphics context, so the caller sets the ink first;
// the icon is given its opacity separately. The icon and the tick end 24 and 21 units from the
// left edge, short of the text at 28.
void drawItemMarks (juce::Graphics& g, const juce::Rectangle<int>& area, int cy, bool ticked, bool hasSubMenu,
                    const juce::Drawable* icon, float opacity)
{
    const auto x = (float) area.getX();
    const auto y = (float) cy;

    // An icon takes the tick's place; a ticked item with an icon then shows its state only through
    // the accent colour and the medium weight.
    if (icon != nullptr)
        icon->drawWithin (g, { x + 6.0f, y - 9.0f, 18.0f, 18.0f }, juce::RectanglePlacement::centred, opacity);
    else if (ticked)
    {
        juce::Path tick;
        tick.startNewSubPath (x + 9.0f, y);
        tick.lineTo (x + 13.0f, y + 4.0f);
        tick.lineTo (x + 21.0f, y - 5.0f);
        g.strokePath (tick, juce::PathStrokeType (markStroke));
    }

    if (hasSubMenu)
    {
        // The arrow spans 15 to 11 units from the right edge, inside the 22 units kept free of
        // text.
        const float e = (float) area.getRight() - 12.0f;
        juce::Path arrow;
        arrow.startNewSubPath (e - 3.0f, y - 4.0f);
        arrow.lineTo (e + 1.0f, y);
        arrow.lineTo (e - 3.0f, y + 4.0f);
        g.strokePath (arrow, juce::PathStrokeType (markStroke));
    }
}
} // namespace

MenuLookAndFeel::MenuLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, dark::ground);
    setColour (juce::PopupMenu::textColourId, dark::ink);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, dark::raised);
    setColour (juce::PopupMenu::highlightedTextColourId, dark::ink);
}

juce::Font MenuLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    // A button that is toggled on gets the medium weight. The height is ignored, so captions keep
    // one size on buttons of any height.
    return menuFont (9.0f, button.getToggleState());
}

juce::Colour MenuLookAndFeel::buttonTextColour (const juce::TextButton& button) const
{
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);
    return colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.45f);
}

void MenuLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    const auto bounds = button.getLocalBounds();
    // The margins are 6 units at the sides and 2 above and below; a button narrower than 12 gets a
    // width of 0 instead of a negative one.
    const juce::Rectangle<int> area (bounds.getX() + 6, bounds.getY() + 2, std::max (0, bounds.getWidth() - 12),
                                     std::max (0, bounds.getHeight() - 4));

    g.setColour (buttonTextColour (button));
    g.fillPath (menuTextPath (button.getButtonText(), font, area.toFloat(), juce::Justification::centred));
}

void MenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                         bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                         const juce::String& text, const juce::String& shortcutKeyText,
                                         const juce::Drawable* icon, const juce::Colour* textColour)
{
    const int cy = menuItemCentreY (area);

    if (isSeparator)
    {
        g.setColour (dark::edge);
        g.fillRect (area.getX() + 10, cy, std::max (0, area.getWidth() - 20), 1);
        return;
    }

    // An inactive item gets no highlight bar even under the mouse.
    if (isActive && isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (area);
    }

    g.setColour (itemInk (*this, isActive, isHighlighted, isTicked, textColour));
    drawItemMarks (g, area, cy, isTicked, hasSubMenu, icon, isActive ? 1.0f : 0.45f);

    auto textArea = menuTextArea (area, 28, 22, 2);
    // The shortcut goes first because it cuts its strip off textArea. In an item 200 wide the area
    // is 150; a shortcut 30 wide takes 40 and leaves 110 for the text.
    drawMenuShortcut (g, shortcutKeyText, textArea, 10.0f, false);
    g.fillPath (menuTextPath (text, menuFont (9.0f, isTicked), textArea, juce::Justification::centredLeft));
}

void MenuLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& text)
{
    g.setColour (findColour (juce::PopupMenu::textColourId));
    // Headers have no marks, so their text starts at 10 instead of 28, and the printed artwork
    // face sets them apart from the items.
    g.fillPath (menuTextPath (text, artworkFont (9.0f, printedFace), menuTextArea (area, 10, 10, 3),
                              juce::Justification::centredLeft));
}

juce::Font MenuLookAndFeel::getPopupMenuFont()
{
    return menuFont (9.0f, false);
}

void MenuLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                 int& idealWidth, int& idealHeight)
{
    // The regular font passed here has the same cap height of 9 that drawPopupMenuItem draws with;
    // changing one without the other would make the measured widths wrong.
    itemSizes.forItem (text, isSeparator, standardMenuItemHeight, menuFont (9.0f, false), idealWidth, idealHeight);
}

juce::Font MenuLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return menuFont (9.0f, false);
}
} // namespace vornith::ui
