#include "PeripheryScenarios.h"

#include <algorithm>
#include <cmath>

#include "Plugin/Editor/EditorLayout.h"

#include <cstdlib>

namespace quarmelo::host
{
namespace
{
namespace layout = vornith::plugin::editorlayout;

/** A folder for the run's own settings and fixtures, removed when the
    program ends (after the pictures are taken). */
const juce::File& runFolder()
{
    struct Folder
    {
        Folder()
            : file (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("quarmelo-host-periphery", {}, false))
        {
            file.createDirectory();
        }
        ~Folder() { file.deleteRecursively(); }
        juce::File file;
    };
    static const Folder folder;
    return folder.file;
}

void setVariable (const char* name, const juce::File& file)
{
    ::setenv (name, file.getFullPathName().toRawUTF8(), 1);
}

juce::Rectangle<int> settingsButton (const EditorSession& editor)
{
    const auto size = editor.windowSize();
    return layout::chromeFor (size.getWidth(), size.getHeight(), 60.0f).settings;
}

/** Whether the window looks different at a point a menu dropping from the
    settings button covers. */
bool menuCovers (EditorSession& editor, const juce::Image& before)
{
    const auto button = settingsButton (editor);
    const juce::Point<int> below { button.getX() + button.getWidth() / 2, button.getBottom() + 60 };
    return editor.capture().getPixelAt (below.x, below.y) != before.getPixelAt (below.x, below.y);
}

/** The menu is a window of its own and may reach past the editor's right
    edge: this much of the screen beside the window goes into its picture. */
constexpr int menuMargin = 280;

/** Where the settings menu's items lie below the button that opens it, at
    the standard size: the centre of "Interface size" and of "About
    QUARMELO", the distance between rows and how far right of an item the
    sub-menu it opens lies. */
constexpr int interfaceSizeRow = 165;
constexpr int aboutRow = 521;
constexpr int menuRowPitch = 31;
constexpr int subMenuOffset = 200;

juce::Point<int> menuItemCentre (const EditorSession& editor, int row)
{
    const auto button = settingsButton (editor);
    return { button.getX() + 60, button.getBottom() + row };
}

bool clickSettingsButton (EditorSession& editor, juce::String& failure)
{
    const auto before = editor.capture();
    const auto button = settingsButton (editor);
    editor.clickWindow (button);
    EditorSession::pump (300);
    if (! menuCovers (editor, before))
        return (failure = "Clicking the settings button opened no menu"), false;
    return true;
}
} // namespace

bool openSettingsMenu (EditorSession& editor, juce::String& failure)
{
    if (! clickSettingsButton (editor, failure))
        return false;
    const auto size = editor.windowSize();
    editor.extraPictures.emplace_back ("settings-menu-beside",
                                       editor.captureFromWindow (size.getWidth() + menuMargin, size.getHeight()));
    std::printf ("settings-menu: the settings menu is open\n");
    return true;
}

bool chooseInterfaceSize125 (EditorSession& editor, juce::String& failure)
{
    setVariable ("QUARMELO_INTERFACE_SETTINGS_FILE", runFolder().getChildFile ("QuarmeloInterface.settings"));
    if (! clickSettingsButton (editor, failure))
        return false;
    // The menu is a window of its own, which this X server gives no keys, so
    // the pointer picks: "Interface size", then "125%" in the sub-menu that
    // opens beside it level with the item.
    const auto item = menuItemCentre (editor, interfaceSizeRow);
    editor.hoverWindow (item);
    EditorSession::pump (400);
    editor.hoverWindow (item + juce::Point<int> (subMenuOffset, 0));
    editor.clickWindow (juce::Rectangle<int> (1, 1).withCentre (item + juce::Point<int> (subMenuOffset, 2 * menuRowPitch)));
    EditorSession::pump (400);
    editor.followPluginResize();

    const auto size = editor.windowSize();
    if (size.getWidth() != 1512 || size.getHeight() != 849)
        return (failure = "After choosing 125% the window is " + juce::String (size.getWidth()) + " x "
                          + juce::String (size.getHeight()) + ", not 1512 x 849"),
               false;
    std::printf ("interface-125: window 1512 x 849\n");
    return true;
}

bool firstRunTour (EditorSession& editor, juce::String& failure)
{
    const auto factory = runFolder().getChildFile ("Factory");
    const auto installationId = "scenario-" + juce::String::toHexString (juce::Random().nextInt64());
    if (! factory.getChildFile ("RC3").createDirectory()
        || ! factory.getChildFile ("installation-id").replaceWithText (installationId))
        return (failure = "Cannot write the installer's id under " + factory.getFullPathName()), false;
    setVariable ("QUARMELO_PRESET_FACTORY_FOLDER", factory.getChildFile ("RC3"));
    setVariable ("QUARMELO_APPEARANCE_SETTINGS_FILE", runFolder().getChildFile ("Settings/QuarmeloAppearance.settings"));

    const auto size = editor.windowSize();
    editor.closeEditor();
    if (! editor.openEditor (failure, 1500))
        return false;
    editor.resizeWindow (size.getWidth(), size.getHeight());

    // Step 0's card stands over the dimmed first picture: its dark face in
    // the middle and the red bar along its top edge, placed as the tour maps
    // its 1600 x 900 design into the window.
    const auto picture = editor.capture();
    const double windowW = picture.getWidth(), windowH = picture.getHeight();
    const double contentW = std::min (windowW, (double) juce::roundToInt (windowH * 16.0 / 9.0));
    const double k = contentW / 1600.0;
    const double left = (windowW - contentW) / 2.0;
    const double top = (windowH - (double) juce::roundToInt (contentW * 0.5625)) / 2.0;
    const auto near = [&picture] (double x, double y, juce::Colour expected, int tolerance)
    {
        const auto c = picture.getPixelAt (juce::roundToInt (x), juce::roundToInt (y));
        return std::abs (c.getRed() - expected.getRed()) <= tolerance
               && std::abs (c.getGreen() - expected.getGreen()) <= tolerance
               && std::abs (c.getBlue() - expected.getBlue()) <= tolerance;
    };
    const bool cardFace = near (left + 785.0 * k, top + 452.0 * k, juce::Colour (0xff292526), 12);
    const bool cardBar = near (left + 785.0 * k, top + 298.0 * k, juce::Colour (0xffec605b), 24);
    if (! cardFace || ! cardBar)
        return (failure = "The welcome tour did not show on a fresh installation"), false;
    std::printf ("tour: shown for installation %s\n", installationId.toRawUTF8());
    return true;
}

bool openAboutPanel (EditorSession& editor, juce::String& failure)
{
    const auto before = editor.capture();
    if (! clickSettingsButton (editor, failure))
        return false;
    editor.clickWindow (juce::Rectangle<int> (1, 1).withCentre (menuItemCentre (editor, aboutRow)));
    EditorSession::pump (400);

    // The panel dims the whole window: a point far from its card darkens.
    const auto after = editor.capture();
    const juce::Point<int> far { 8, after.getHeight() - 8 };
    if (after.getPixelAt (far.x, far.y).getBrightness() >= before.getPixelAt (far.x, far.y).getBrightness())
        return (failure = "Choosing About QUARMELO did not open the About panel"), false;
    std::printf ("about: the About panel is open\n");
    return true;
}
} // namespace quarmelo::host
