// The instrument look's popup menus: dark rounded panels with a soft shadow,
// items in the menu font, and menus that open inside the artboard so they
// scale with the window.

#include "UI/Look/QuarmeloLookAndFeel.h"

#include "UI/Look/DarkPalette.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/MenuMetrics.h"
#include "UI/Look/TextPaths.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::wireframe
{
namespace
{
const juce::Colour litOutline { 0xFFB1B0AFu };

constexpr ui::MenuItemSizes itemSizes { 220, 10, 32, { 130, 220, 90 } };

// Read from the active palette on each call, not kept in a constant, so a palette change shows at
// the next repaint.
juce::Colour menuAccent() { return skin::ActiveSkinPalette::storage().palette.menuAccent; }

// A tick outranks the highlight, and both outrank the item's own colour, which counts only for a
// plain item and may be null.
juce::Colour itemInk (const juce::LookAndFeel& look, bool active, bool lit, bool ticked, const juce::Colour* custom)
{
    juce::Colour ink;

    if (ticked)
        ink = menuAccent();
    else if (lit)
        ink = look.findColour (juce::PopupMenu::highlightedTextColourId);
    else
        ink = custom != nullptr ? *custom : look.findColour (juce::PopupMenu::textColourId);

    // Multiplying keeps the colour's own transparency: an inactive item whose colour has alpha 0.5
    // ends at 0.225.
    return ink.withMultipliedAlpha (active ? 1.0f : 0.45f);
}

void drawItemGround (juce::Graphics& g, const juce::Rectangle<int>& area, bool lit, bool ticked)
{
    if (! ticked && ! lit)
        return;

    const auto x = (float) area.getX();
    // A ticked item keeps its faint accent wash even when lit; the outline drawn at the end of
    // drawPopupMenuItem then marks the highlight.
    g.setColour (ticked ? menuAccent().withAlpha (0.035f) : ui::dark::raised);
    g.fillRoundedRectangle (x + 9.0f, (float) area.getY(), std::max (0.0f, (float) area.getWidth() - 18.0f),
                            (float) area.getHeight(), 6.0f);
}

// The tick and arrow use whatever colour the caller has set on g, whereas an icon brings its own
// colours, so only it needs the opacity.
void drawItemMarks (juce::Graphics& g, const juce::Rectangle<int>& area, int cy, bool ticked, bool hasSubMenu,
                    const juce::Drawable* icon, float opacity)
{
    const auto x = (float) area.getX();
    const auto y = (float) cy;
    const juce::PathStrokeType stroke (2.2f);

    // An icon takes the tick's place: both are centred 24 from the left edge, so drawing the two
    // would overlap them.
    if (icon != nullptr)
        icon->drawWithin (g, { x + 15.0f, y - 9.0f, 18.0f, 18.0f }, juce::RectanglePlacement::centred, opacity);
    else if (ticked)
    {
        juce::Path tick;
        tick.startNewSubPath (x + 18.0f, y);
        tick.lineTo (x + 22.5f, y + 4.5f);
        tick.lineTo (x + 30.0f, y - 6.0f);
        g.strokePath (tick, stroke);
    }

    if (hasSubMenu)
    {
        const auto right = (float) area.getRight();
        juce::Path arrow;
        arrow.startNewSubPath (right - 35.0f, y - 6.0f);
        arrow.lineTo (right - 29.0f, y);
        arrow.lineTo (right - 35.0f, y + 6.0f);
        g.strokePath (arrow, stroke);
    }
}
} // namespace

void QuarmeloLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The menu window is see-through (its background colour is not opaque),
    // so the rounded corners and the shadow show the page beneath.
    const auto w = (float) width;
    const auto h = (float) height;

    // The shadow goes first so the panel covers all but its rim, which extends 2.968 past each
    // side and 7.42 below the bottom edge (1.484 + 5.936).
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRoundedRectangle (-2.968f, 1.484f, w + 5.936f, h + 5.936f, 11.872f);
    g.setColour (ui::dark::ground);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.388f);
    g.setColour (ui::dark::edge);
    g.drawRoundedRectangle (0.742f, 0.742f, w - 1.484f, h - 1.484f, 10.388f, 1.484f);
}

void QuarmeloLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const juce::String& text, const juce::String& shortcutKeyText,
                                             const juce::Drawable* icon, const juce::Colour* textColour)
{
    const int cy = ui::menuItemCentreY (area);

    if (isSeparator)
    {
        g.setColour (ui::dark::edge);
        g.fillRect (area.getX() + 16, cy, std::max (0, area.getWidth() - 32), 1);
        return;
    }

    const bool lit = isActive && isHighlighted;
    drawItemGround (g, area, lit, isTicked);

    g.setColour (itemInk (*this, isActive, lit, isTicked, textColour));
    drawItemMarks (g, area, cy, isTicked, hasSubMenu, icon, isActive ? 1.0f : 0.45f);

    // The 45 on the left clears the icon, which ends 33 in; a submenu item needs 45 on the right
    // too, since its arrow begins 35 from that edge.
    auto textArea = ui::menuTextArea (area, 45, hasSubMenu ? 45 : 21, 3);
    ui::drawMenuShortcut (g, shortcutKeyText, textArea, 12.0f, true);
    g.fillPath (ui::menuTextPath (text, ui::menuFont (9.0f, isTicked), textArea, juce::Justification::centredLeft));

    // Drawn last so the ground does not cover it. The 0.75 offset is about half the stroke, which
    // puts the line's outer edge at the ground's own, 9 in from the side.
    if (lit)
    {
        g.setColour (litOutline);
        g.drawRoundedRectangle ((float) area.getX() + 9.75f, (float) area.getY() + 0.75f,
                                std::max (0.0f, (float) area.getWidth() - 19.5f),
                                std::max (0.0f, (float) area.getHeight() - 1.5f), 6.0f, 1.484f);
    }
}

void QuarmeloLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                      const juce::String& text)
{
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    const auto textArea = ui::menuTextArea (area, 10, 10, 3);
    g.fillPath (ui::menuTextPath (text, ui::artworkFont (9.0f, ui::printedFace), textArea, juce::Justification::centredLeft));
}

// getIdealPopupMenuItemSize measures with this font, so its size must stay equal to the 9.0 used
// in drawPopupMenuItem for widths to suit the drawn text.
juce::Font QuarmeloLookAndFeel::getPopupMenuFont()
{
    return ui::menuFont (9.0f, false);
}

void QuarmeloLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    g.fillAll (ui::dark::ground);
    g.setColour (ui::dark::edge);
    // The divider lies on the edge facing the items: the bottom of the upper arrow strip, the top
    // of the lower one.
    g.drawHorizontalLine (isScrollUpArrow ? height - 1 : 0, 12.0f, (float) width - 12.0f);

    // The sign flips the chevron: with 3 its ends sit 3 below the centre and its tip 3 above, so
    // it points up.
    const float d = isScrollUpArrow ? 3.0f : -3.0f;
    const float cx = (float) width / 2.0f;
    const float cy = (float) height / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 6.0f, cy + d);
    chevron.lineTo (cx, cy - d);
    chevron.lineTo (cx + 6.0f, cy + d);
    g.setColour (menuAccent());
    g.strokePath (chevron, juce::PathStrokeType (2.0f));
}

void QuarmeloLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                     int& idealWidth, int& idealHeight)
{
    itemSizes.forItem (text, isSeparator, standardMenuItemHeight, getPopupMenuFont(), idealWidth, idealHeight);
}

// Climbs from the target, itself included, to the nearest artboard. Its menu layer is preferred,
// then the artboard itself; with no target or no artboard above it, the parent set in the options
// is used.
juce::Component* QuarmeloLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    for (auto* c = options.getTargetComponent(); c != nullptr; c = c->getParentComponent())
    {
        if (c->getComponentID() != "quarmelo.artboard")
            continue;

        if (auto* layer = c->findChildWithID ("quarmelo.menu-layer"))
        {
            // Raised above its siblings so they cannot cover the menu; false leaves keyboard focus
            // where it is.
            layer->toFront (false);
            return layer;
        }

        return c;
    }

    return options.getParentComponent();
}

int QuarmeloLookAndFeel::getPopupMenuBorderSize()
{
    return 9;
}
} // namespace vornith::wireframe
