#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::ui
{
/** The ideal width of a menu item: `narrowWidth` while the text is at most
    `narrowText` wide, else the text's width plus `padding`. */
struct MenuItemWidth
{
    int narrowText;
    int narrowWidth;
    int padding;

    int forTextWidth (int textWidth) const noexcept { return textWidth <= narrowText ? narrowWidth : textWidth + padding; }
};

/** The sizes a menu look asks for its items. */
struct MenuItemSizes
{
    int separatorWidth, separatorHeight;
    int minimumHeight;
    MenuItemWidth width;

    /** A separator's fixed size, or the item's: at least the minimum height,
        and as wide as its text needs in `regular` (and its medium weight). */
    void forItem (const juce::String& text, bool isSeparator, int standardHeight, const juce::Font& regular,
                  int& idealWidth, int& idealHeight) const;
};

/** The widest of the text in the menu font's regular and medium weights (a
    ticked item is drawn medium), rounded up: an item never changes size when
    it is ticked. */
int menuTextWidth (const juce::String& text, const juce::Font& regular);

/** Vertical centre of an item, halving its height as integers (the tick and
    arrow then sit on whole units). */
inline int menuItemCentreY (const juce::Rectangle<int>& area) { return area.getY() + area.getHeight() / 2; }

/** The part of `area` right of the given left offset and short of the given
    right margin, with `inset` taken from top and bottom; never negative. */
juce::Rectangle<float> menuTextArea (const juce::Rectangle<int>& area, int left, int rightMargin, int inset);

/** Draws the shortcut right-justified at the end of the text area in the menu
    font at cap height 8, in a strip `extraRoom` wider than the shortcut
    (its width rounded up first when asked), and takes the strip off the area. */
void drawMenuShortcut (juce::Graphics& g, const juce::String& shortcut, juce::Rectangle<float>& textArea,
                       float extraRoom, bool roundWidthUp);
} // namespace vornith::ui
