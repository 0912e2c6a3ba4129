/*
 * Drives the settings menu by pixel position: it clicks the button, reads the menu's layout from a
 * picture of the screen, and turns row offsets into window points. open() measures the status
 * line's shift and the menu's right edge; itemCentre() and chooseFromSubMenu() rely on these, so
 * open() must succeed first.
 */
#include "SettingsMenuPointer.h"

#include "Plugin/Editor/EditorLayout.h"

namespace quarmelo::host
{
namespace
{
/** The row of "Check for Update" below the settings button without the
    status line. */
constexpr int firstLinkRow = 65;
} // namespace

SettingsMenuPointer::SettingsMenuPointer (EditorSession& session) : editor (session) {}

juce::Rectangle<int> SettingsMenuPointer::settingsButton() const
{
    const auto size = editor.windowSize();
    return vornith::plugin::editorlayout::chromeFor (size.getWidth(), size.getHeight(), 60.0f).settings;
}

juce::Point<int> SettingsMenuPointer::itemCentre (int row) const
{
    const auto button = settingsButton();
    return { button.getX() + 60, button.getBottom() + row + statusLineShift };
}

// Samples nine pixel rows centred 65 below the button. With the status line the link sits at 65 +
// 31 = 96, outside that band, so fewer than eight reddish pixels means the items are shifted.
bool SettingsMenuPointer::linksFollowTheHeader (const juce::Image& beside) const
{
    const auto button = settingsButton();
    int accentPixels = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int x = button.getX(); x < button.getX() + 160; ++x)
        {
            const auto c = beside.getPixelAt (x, button.getBottom() + firstLinkRow + dy);
            accentPixels += c.getRed() > 150 && c.getGreen() < 140 && c.getBlue() < 140 ? 1 : 0;
        }
    return accentPixels >= 8;
}

int SettingsMenuPointer::rightEdgeOfTheMenu (const juce::Image& beside) const
{
    // The screen beside the window is black, the menu's face is not.
    const int y = itemCentre (skinRow).y;
    for (int x = beside.getWidth() - 1; x > 0; --x)
        if (beside.getPixelAt (x, y).getBrightness() > 0.03f)
            return x + 1;
    return beside.getWidth();
}

bool SettingsMenuPointer::open (juce::String& failure)
{
    const auto button = settingsButton();
    const juce::Point<int> below { button.getX() + button.getWidth() / 2, button.getBottom() + 60 };
    const auto before = editor.capture();
    editor.clickWindow (button);
    EditorSession::pump (300);
    const auto size = editor.windowSize();
    const auto beside = editor.captureFromWindow (size.getWidth() + margin, size.getHeight());
    if (beside.getPixelAt (below.x, below.y) == before.getPixelAt (below.x, below.y))
        return (failure = "Clicking the settings button opened no menu"), false;
    // Must precede the edge search, which scans at itemCentre (skinRow): 134 below the button, or
    // 134 + 31 = 165 with the status line.
    statusLineShift = linksFollowTheHeader (beside) ? 0 : rowPitch;
    menuRight = rightEdgeOfTheMenu (beside);
    return true;
}

void SettingsMenuPointer::chooseFromSubMenu (int row, int index)
{
    const auto item = itemCentre (row);
    editor.hoverWindow (item);
    EditorSession::pump (400);
    // Index 0 is level with the parent item and index 1 is 31 pixels lower; the pointer first
    // moves across at the parent's height to enter the sub-menu.
    const juce::Point<int> subMenuItem { menuRight + subMenuInset, item.y };
    editor.hoverWindow (subMenuItem);
    editor.clickWindow (juce::Rectangle<int> (1, 1).withCentre (subMenuItem + juce::Point<int> (0, index * rowPitch)));
    EditorSession::pump (400);
}
} // namespace quarmelo::host
