#include "PeripheryScenarios.h"

#include "Plugin/Editor/EditorLayout.h"

#include <X11/keysym.h>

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

/** Whether the window looks different at a point a menu below the settings
    button covers. */
bool menuCovers (EditorSession& editor, const juce::Image& before)
{
    const auto button = settingsButton (editor);
    const juce::Point<int> below { button.getRight() - 60, button.getBottom() + 60 };
    return editor.capture().getPixelAt (below.x, below.y) != before.getPixelAt (below.x, below.y);
}

void typeKeys (EditorSession& editor, std::initializer_list<unsigned long> keys)
{
    for (const auto key : keys)
        editor.typeKey (key);
}
} // namespace

bool openSettingsMenu (EditorSession& editor, juce::String& failure)
{
    const auto before = editor.capture();
    editor.clickWindow (settingsButton (editor));
    EditorSession::pump (300);
    if (! menuCovers (editor, before))
        return (failure = "Clicking the settings button opened no menu"), false;
    std::printf ("settings-menu: the settings menu is open\n");
    return true;
}

bool chooseInterfaceSize125 (EditorSession& editor, juce::String& failure)
{
    setVariable ("QUARMELO_INTERFACE_SETTINGS_FILE", runFolder().getChildFile ("QuarmeloInterface.settings"));
    if (! openSettingsMenu (editor, failure))
        return false;
    // Check for Update, Expansions, Skin, Interface size; into it: 85%, 100%, 125%.
    typeKeys (editor, { XK_Down, XK_Down, XK_Down, XK_Down, XK_Right, XK_Down, XK_Down, XK_Return });
    EditorSession::pump (400);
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

    // The tour's ground is 0xff191819 to the window's edges.
    const auto picture = editor.capture();
    const auto corner = picture.getPixelAt (2, picture.getHeight() - 3);
    if (corner != juce::Colour (0xff191819))
        return (failure = "The welcome tour did not show on a fresh installation"), false;
    std::printf ("tour: shown for installation %s\n", installationId.toRawUTF8());
    return true;
}

bool openAboutPanel (EditorSession& editor, juce::String& failure)
{
    const auto before = editor.capture();
    if (! openSettingsMenu (editor, failure))
        return false;
    typeKeys (editor, { XK_Up, XK_Return });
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
