/*
 * Lays a popup menu out once, in the constructor, and paints it from the stored result. Measuring
 * fills entries with copied items and clamped heights; placing then fills laidOut with one window
 * rectangle per entry, in the same order. Painting pairs the two lists by index, so they must stay
 * parallel. The look is held by reference and has to outlive the picture.
 */
#include "MenuPicture.h"

namespace quarmelo::tools::tour
{
namespace
{
/** The text an item is measured by: its shortcut, when it has one, is drawn
    beside its text. */
juce::String measuredTextOf (const juce::PopupMenu::Item& item)
{
    return item.shortcutKeyDescription.isNotEmpty() ? item.text + "   " + item.shortcutKeyDescription : item.text;
}
} // namespace

MenuPicture::MenuPicture (const juce::PopupMenu& menu, juce::LookAndFeel& lookToUse,
                          const juce::PopupMenu::Options& optionsToUse, juce::Rectangle<int> target, int windowWidth)
    : look (lookToUse), options (optionsToUse), border (lookToUse.getPopupMenuBorderSizeWithOptions (optionsToUse))
{
    // The widest item sets the column, never narrower than an item is high
    // nor than the menu's minimum width.
    int columnWidth = options.getStandardItemHeight();
    int contentHeight = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        const auto size = idealSizeOf (item);
        // Only the height is clamped, to 1 to 600, so a look that reports 0 still gets a row one
        // unit high.
        entries.push_back ({ item, juce::jlimit (1, 600, size.y) });
        columnWidth = juce::jmax (columnWidth, size.x);
        contentHeight += entries.back().height;
    }
    const int width = juce::jmax (columnWidth + border * 2, options.getMinimumWidth());
    const int height = contentHeight + border * 2;

    // The right edge is fitted first and the left edge last. With a window 1210 wide, a menu 200
    // wide and a target at 1100, x becomes 1010; a menu wider than the window starts at 0 and is
    // cut off on the right.
    const int x = juce::jmax (0, juce::jmin (target.getX(), windowWidth - width));
    bounds = { x, target.getBottom(), width, height };

    int y = bounds.getY() + border;
    for (const auto& entry : entries)
    {
        laidOut.push_back ({ entry.item.text, { bounds.getX(), y, width, entry.height } });
        y += entry.height;
    }
}

juce::Point<int> MenuPicture::idealSizeOf (const juce::PopupMenu::Item& item) const
{
    int width = 80, height = 16;
    if (item.isSectionHeader)
    {
        look.getIdealPopupMenuItemSizeWithOptions (item.text, false, -1, width, height, options);
        // A header measured at 100 by 20 takes 125 by 30.
        return { width + width / 4, height + height / 2 };
    }
    look.getIdealPopupMenuItemSizeWithOptions (measuredTextOf (item), item.isSeparator, options.getStandardItemHeight(),
                                               width, height, options);
    return { width, height };
}

void MenuPicture::paint (juce::Graphics& g) const
{
    juce::Graphics::ScopedSaveState saved (g);
    // The clip uses window coordinates, so it has to be set before the origin moves to the menu's
    // corner.
    g.reduceClipRegion (bounds);
    g.setOrigin (bounds.getPosition());
    look.drawPopupMenuBackgroundWithOptions (g, bounds.getWidth(), bounds.getHeight(), options);
    for (std::size_t i = 0; i < entries.size(); ++i)
        paintEntry (g, entries[i], laidOut[i].area - bounds.getPosition());
}

void MenuPicture::paintEntry (juce::Graphics& g, const Entry& entry, juce::Rectangle<int> area) const
{
    if (entry.item.isSectionHeader)
    {
        look.drawPopupMenuSectionHeaderWithOptions (g, area.reduced (border, 0), entry.item.text, options);
        return;
    }
    look.drawPopupMenuItemWithOptions (g, area, false, entry.item, options);
}

juce::Rectangle<int> MenuPicture::areaOf (const juce::String& text) const
{
    // When several rows share a text, the topmost one is returned.
    for (const auto& row : laidOut)
        if (row.text == text)
            return row.area;
    return {};
}
} // namespace quarmelo::tools::tour
