/*
 * Measures menu items and divides their area between text and shortcut. The sizing half picks an
 * item's width from its text in both weights; the drawing half first makes the text area, then
 * lets the shortcut shorten it.
 */
#include "UI/Look/MenuMetrics.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextLine.h"
#include "UI/Look/TextPaths.h"

#include <cmath>

namespace vornith::ui
{
int menuTextWidth (const juce::String& text, const juce::Font& regular)
{
    const float regularWidth = TextLine (regular, text).getWidth();
    // The medium weight is measured at a fixed cap height of 9, so `regular` should have that
    // height too. Widths of 40.2 and 42.6 give 43.
    const float mediumWidth = TextLine (menuFont (9.0f, true), text).getWidth();
    return (int) std::max (std::ceil (regularWidth), std::ceil (mediumWidth));
}

void MenuItemSizes::forItem (const juce::String& text, bool isSeparator, int standardHeight, const juce::Font& regular,
                             int& idealWidth, int& idealHeight) const
{
    if (isSeparator)
    {
        idealWidth = separatorWidth;
        idealHeight = separatorHeight;
        return;
    }

    idealHeight = std::max (standardHeight, minimumHeight);
    idealWidth = width.forTextWidth (menuTextWidth (text, regular));
}

juce::Rectangle<float> menuTextArea (const juce::Rectangle<int>& area, int left, int rightMargin, int inset)
{
    // Each subtraction stops at 0: with offsets 28 and 22, an area 40 wide leaves 12, then 0.
    const int width = std::max (0, std::max (area.getWidth() - left, 0) - rightMargin);
    return juce::Rectangle<int> (area.getX() + left, area.getY() + inset, width, std::max (0, area.getHeight() - 2 * inset)).toFloat();
}

void drawMenuShortcut (juce::Graphics& g, const juce::String& shortcut, juce::Rectangle<float>& textArea,
                       float extraRoom, bool roundWidthUp)
{
    if (shortcut.isEmpty())
        return;

    const auto font = menuFont (8.0f, false);
    const float shortcutWidth = TextLine (font, shortcut).getWidth();
    // Being right-justified, the shortcut leaves the extra room on its left, as a gap to the
    // item's text. The strip never exceeds the text area.
    const float width = std::min (textArea.getWidth(), (roundWidthUp ? std::ceil (shortcutWidth) : shortcutWidth) + extraRoom);
    g.fillPath (menuTextPath (shortcut, font, textArea.removeFromRight (width), juce::Justification::centredRight));
}
} // namespace vornith::ui
