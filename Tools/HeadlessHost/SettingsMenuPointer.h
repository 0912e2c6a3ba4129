#pragma once

#include "EditorSession.h"

namespace quarmelo::host
{
/** The settings menu as the pointer reaches it. The menu is a window of its
    own, which this X server gives no keys, so items are picked by where they
    lie below the button that opens it at the standard size. */
namespace settingsmenu
{
/** The centres of "Skin", "Interface size" and "About QUARMELO" below the
    settings button, the distance between rows and how far right of an item
    the sub-menu it opens lies (its first item level with the item). */
constexpr int skinRow = 134;
constexpr int interfaceSizeRow = 165;
constexpr int aboutRow = 521;
constexpr int rowPitch = 31;
constexpr int subMenuOffset = 200;

/** The menu may reach past the editor's right edge: this much of the screen
    beside the window goes into a picture of it. */
constexpr int margin = 280;

juce::Rectangle<int> settingsButton (const EditorSession& editor);

/** The window point of the item `row` pixels below the settings button. */
juce::Point<int> itemCentre (const EditorSession& editor, int row);

/** Clicks the settings button; false with the reason when no menu opened. */
bool open (EditorSession& editor, juce::String& failure);

/** Opens the sub-menu of the item at `row` and clicks its entry `index`
    (0 the first). */
void chooseFromSubMenu (EditorSession& editor, int row, int index);
} // namespace settingsmenu
} // namespace quarmelo::host
