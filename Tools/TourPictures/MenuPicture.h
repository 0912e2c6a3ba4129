#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace quarmelo::tools::tour
{
/** A popup menu drawn into a picture as its window would show it. JUCE opens
    a popup menu only as a window on a screen, which the tool has not got, so
    this lays the menu out the way that window does (one column, every item at
    its look's ideal size, section headers half as tall again; items that
    are components of their own are not drawn) and paints it
    with the same look. Coordinates are the editor window's. */
class MenuPicture
{
public:
    /** One row of the menu: its text and where it lies in the window. */
    struct Row
    {
        juce::String text;
        juce::Rectangle<int> area;
    };

    /** Lays the menu out below `target` (the button that opens it), moved
        left as far as it takes to end within `windowWidth`, as a menu is kept
        on the screen. */
    MenuPicture (const juce::PopupMenu& menu, juce::LookAndFeel& look, const juce::PopupMenu::Options& options,
                 juce::Rectangle<int> target, int windowWidth);

    /** Draws the menu over whatever the graphics context already holds. */
    void paint (juce::Graphics& g) const;

    juce::Rectangle<int> getBounds() const noexcept { return bounds; }
    const std::vector<Row>& rows() const noexcept { return laidOut; }
    /** The row with this text, or an empty rectangle. */
    juce::Rectangle<int> areaOf (const juce::String& text) const;

private:
    struct Entry
    {
        juce::PopupMenu::Item item;
        int height = 0;
    };

    juce::Point<int> idealSizeOf (const juce::PopupMenu::Item& item) const;
    void paintEntry (juce::Graphics& g, const Entry& entry, juce::Rectangle<int> area) const;

    juce::LookAndFeel& look;
    juce::PopupMenu::Options options;
    std::vector<Entry> entries;
    std::vector<Row> laidOut;
    juce::Rectangle<int> bounds;
    int border = 0;
};
} // namespace quarmelo::tools::tour
