#pragma once

#include "EditorSession.h"

namespace quarmelo::host
{
/** The settings menu as the pointer reaches it. The menu is a window of its
    own, which this X server gives no keys, so items are picked by where they
    lie below the button that opens it at the standard size. While no skin
    artwork can show, a line saying why stands under the menu's header and
    moves every item down a row; opening the menu finds out which. */
class SettingsMenuPointer
{
public:
    /** The centres of "Skin", "Interface size" and "About QUARMELO" below
        the settings button without the status line, the distance between
        rows and how far right of the menu's edge a sub-menu's items are
        picked (its first item level with the item that opens it). */
    static constexpr int skinRow = 134;
    static constexpr int interfaceSizeRow = 165;
    static constexpr int aboutRow = 521;
    static constexpr int rowPitch = 31;
    static constexpr int subMenuInset = 60;

    /** The menu may reach past the editor's right edge: this much of the
        screen beside the window goes into a picture of it. */
    static constexpr int margin = 280;

    explicit SettingsMenuPointer (EditorSession& editor);

    /** Clicks the settings button; false with the reason when no menu opened. */
    bool open (juce::String& failure);

    /** The window point of the item `row` pixels below the settings button
        in a menu without the status line. */
    juce::Point<int> itemCentre (int row) const;

    /** Opens the sub-menu of the item at `row` and clicks its entry `index`
        (0 the first). */
    void chooseFromSubMenu (int row, int index);

private:
    juce::Rectangle<int> settingsButton() const;
    /** Whether the first link item ("Check for Update", drawn in the accent
        colour) stands right under the header. */
    bool linksFollowTheHeader (const juce::Image& beside) const;
    /** The window x just right of the open menu (its width follows its
        longest item, so sub-menus open further right or left). */
    int rightEdgeOfTheMenu (const juce::Image& beside) const;

    EditorSession& editor;
    int statusLineShift = 0;
    int menuRight = 0;
};
} // namespace quarmelo::host
