#include "SettingsMenuPointer.h"

#include "Plugin/Editor/EditorLayout.h"

namespace quarmelo::host::settingsmenu
{
namespace
{
namespace layout = vornith::plugin::editorlayout;

/** Whether the window looks different at a point a menu dropping from the
    settings button covers. */
bool menuCovers (EditorSession& editor, const juce::Image& before)
{
    const auto button = settingsButton (editor);
    const juce::Point<int> below { button.getX() + button.getWidth() / 2, button.getBottom() + 60 };
    return editor.capture().getPixelAt (below.x, below.y) != before.getPixelAt (below.x, below.y);
}
} // namespace

juce::Rectangle<int> settingsButton (const EditorSession& editor)
{
    const auto size = editor.windowSize();
    return layout::chromeFor (size.getWidth(), size.getHeight(), 60.0f).settings;
}

juce::Point<int> itemCentre (const EditorSession& editor, int row)
{
    const auto button = settingsButton (editor);
    return { button.getX() + 60, button.getBottom() + row };
}

bool open (EditorSession& editor, juce::String& failure)
{
    const auto before = editor.capture();
    editor.clickWindow (settingsButton (editor));
    EditorSession::pump (300);
    if (! menuCovers (editor, before))
        return (failure = "Clicking the settings button opened no menu"), false;
    return true;
}

void chooseFromSubMenu (EditorSession& editor, int row, int index)
{
    const auto item = itemCentre (editor, row);
    editor.hoverWindow (item);
    EditorSession::pump (400);
    editor.hoverWindow (item + juce::Point<int> (subMenuOffset, 0));
    editor.clickWindow (juce::Rectangle<int> (1, 1).withCentre (item + juce::Point<int> (subMenuOffset, index * rowPitch)));
    EditorSession::pump (400);
}
} // namespace quarmelo::host::settingsmenu
