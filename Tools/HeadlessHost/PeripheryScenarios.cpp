/*
 * Drives the editor through its settings menu, an interface size change, the welcome tour and the
 * About panel; the checks read the window's size and pixels. A scenario stops at the first step
 * that does not work and returns false with the reason in `failure`. Settings locations are handed
 * over as path variables, set before the menu or editor that depends on them is opened. Where
 * something takes time to show, pumpUntil polls fresh captures until it is there.
 */
#include "PeripheryScenarios.h"

#include "ScenarioFolder.h"
#include "SettingsMenuPointer.h"

#include <algorithm>
#include <cmath>

namespace quarmelo::host
{
bool openSettingsMenu (EditorSession& editor, juce::String& failure)
{
    if (! SettingsMenuPointer (editor).open (failure))
        return false;
    const auto size = editor.windowSize();
    // The open menu can reach past the editor's right edge, so the picture is widened by the
    // pointer's margin; its height stays that of the window.
    editor.extraPictures.emplace_back ("settings-menu-beside",
                                       editor.captureFromWindow (size.getWidth() + SettingsMenuPointer::margin,
                                                                 size.getHeight()));
    std::printf ("settings-menu: the settings menu is open\n");
    return true;
}

bool chooseInterfaceSize125 (EditorSession& editor, juce::String& failure)
{
    // Has to come before the choice: that is what stores the default width, and it must find this
    // path already set.
    setPathVariable ("QUARMELO_INTERFACE_SETTINGS_FILE", scenarioRunFolder().getChildFile ("QuarmeloInterface.settings"));
    SettingsMenuPointer menu (editor);
    if (! menu.open (failure))
        return false;
    menu.chooseFromSubMenu (SettingsMenuPointer::interfaceSizeRow, 2);
    // Without this step the size read below could still be the old one.
    editor.followPluginResize();

    const auto size = editor.windowSize();
    // Both sides must match to the pixel. The comma expression stores the reason and then yields
    // false, as the failure returns further down do too.
    if (size.getWidth() != 1512 || size.getHeight() != 849)
        return (failure = "After choosing 125% the window is " + juce::String (size.getWidth()) + " x "
                          + juce::String (size.getHeight()) + ", not 1512 x 849"),
               false;
    std::printf ("interface-125: window 1512 x 849\n");
    return true;
}

bool firstRunTour (EditorSession& editor, juce::String& failure)
{
    const auto factory = scenarioRunFolder().getChildFile ("Factory");
    // A random id for the run will not match a tour marker left by an earlier one, so the
    // installation counts as new.
    const auto installationId = "scenario-" + juce::String::toHexString (juce::Random().nextInt64());
    // Creating RC3 first also creates Factory, the folder the id file goes into. The instrument is
    // pointed at RC3, and the id lies one level above it.
    if (! factory.getChildFile ("RC3").createDirectory()
        || ! factory.getChildFile ("installation-id").replaceWithText (installationId))
        return (failure = "Cannot write the installer's id under " + factory.getFullPathName()), false;
    setPathVariable ("QUARMELO_PRESET_FACTORY_FOLDER", factory.getChildFile ("RC3"));
    setPathVariable ("QUARMELO_APPEARANCE_SETTINGS_FILE", scenarioRunFolder().getChildFile ("Settings/QuarmeloAppearance.settings"));

    // Read while the old editor is still open, so that the new one can be given the same size.
    const auto size = editor.windowSize();
    editor.closeEditor();
    // The tour moves over the page while it shows, so the editor never
    // settles: the wait is for the tour's card instead.
    if (! editor.showEditor (failure))
        return false;
    editor.resizeWindow (size.getWidth(), size.getHeight());

    // Step 0's card stands over the dimmed first picture: its dark face in
    // the middle and the red bar along its top edge, placed as the tour maps
    // its 1600 x 900 design into the window.
    const auto cardShows = [&editor]
    {
        const auto picture = editor.capture();
        const double windowW = picture.getWidth(), windowH = picture.getHeight();
        // The content keeps 16:9 and is centred. At 1512 x 849 contentW is min(1512, 1509) = 1509,
        // k about 0.943, left 1.5 and top 0, so the face is probed at (742, 426) and the bar at
        // (742, 281). A tall window is limited by its width instead: 800 x 900 gives k 0.5 and top
        // 225.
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
        // Both colours must be there at once, so a page that happens to match at one point is not
        // taken for the card.
        return near (left + 785.0 * k, top + 452.0 * k, juce::Colour (0xff292526), 12)
               && near (left + 785.0 * k, top + 298.0 * k, juce::Colour (0xffec605b), 24);
    };
    if (! EditorSession::pumpUntil (cardShows))
        return (failure = "The welcome tour did not show on a fresh installation within "
                          + juce::String (EditorSession::backgroundWorkBoundMs / 60000) + " min"), false;
    std::printf ("tour: shown for installation %s\n", installationId.toRawUTF8());
    return true;
}

bool openAboutPanel (EditorSession& editor, juce::String& failure)
{
    // Taken before the menu opens: this is the undimmed page the later captures are compared with.
    const auto before = editor.capture();
    SettingsMenuPointer menu (editor);
    if (! menu.open (failure))
        return false;
    editor.clickWindow (juce::Rectangle<int> (1, 1).withCentre (menu.itemCentre (SettingsMenuPointer::aboutRow)));

    // The panel dims the whole window: a point far from its card darkens.
    const juce::Point<int> far { 8, before.getHeight() - 8 };
    const auto darkened = [&]
    {
        // The comparison is strict, so the point needs some brightness to begin with.
        return editor.capture().getPixelAt (far.x, far.y).getBrightness()
               < before.getPixelAt (far.x, far.y).getBrightness();
    };
    if (! EditorSession::pumpUntil (darkened))
        return (failure = "Choosing About QUARMELO did not open the About panel"), false;
    std::printf ("about: the About panel is open\n");
    return true;
}
} // namespace quarmelo::host
