#include "SkinScenarios.h"

#include "ScenarioFolder.h"
#include "SettingsMenuPointer.h"

#include "../Common/PictureDifference.h"

#include "Plugin/Editor/EditorLayout.h"
#include "UI/Preferences/SkinPreference.h"
#include "UI/Tour/TourFirstRun.h"

#include <cstdlib>
#include <optional>

namespace quarmelo::host
{
namespace
{
namespace layout = vornith::plugin::editorlayout;

constexpr const char* skinRootVariable = "QUARMELO_SKIN_ROOT";

/** How long a page may take to show under its skin: the full-size skins of
    an installation decode in a few seconds. */
constexpr int skinTimeoutMs = 30000;

/** Colour distance (red + green + blue) below which two pixels count as the
    same: the scope and meters move a little between pictures. */
constexpr int pixelTolerance = 24;

/** The skin root the run was started with: the test's own, or none (the
    plug-in then finds the installed bundle's store). */
const std::optional<juce::String>& runSkinRoot()
{
    static const auto root = [] () -> std::optional<juce::String>
    {
        if (const auto* value = std::getenv (skinRootVariable); value != nullptr)
            return juce::String::fromUTF8 (value);
        return std::nullopt;
    }();
    return root;
}

/** A relative QUARMELO_SKIN_ROOT means "no skin root" to the plug-in. */
void useNoSkinRoot()
{
    runSkinRoot();
    ::setenv (skinRootVariable, "no-skin-root", 1);
}

void useRunSkinRoot()
{
    if (const auto& root = runSkinRoot())
        ::setenv (skinRootVariable, root->toRawUTF8(), 1);
    else
        ::unsetenv (skinRootVariable);
}

juce::File appearanceSettings()
{
    return scenarioRunFolder().getChildFile ("Settings").getChildFile ("QuarmeloAppearance.settings");
}

/** Stores the skin choice in appearance settings of the run's own, which the
    next editor reads, and marks the welcome tour as shown for this
    installation so that it does not cover the page. */
bool selectSkinForTheRun (const juce::String& skinId, juce::String& failure)
{
    const auto settings = appearanceSettings();
    if (settings.getParentDirectory().createDirectory().failed())
        return (failure = "Cannot create " + settings.getParentDirectory().getFullPathName()), false;
    setPathVariable ("QUARMELO_APPEARANCE_SETTINGS_FILE", settings);

    vornith::skin::SkinPreference preference (settings);
    if (! preference.setIdentifier (skinId, {}))
        return (failure = "Cannot store the skin \"" + skinId + "\" in " + settings.getFullPathName()), false;

    const auto tour = vornith::ui::tour::FirstRunPlaces::standard();
    if (tour.installerIdFile.existsAsFile() && ! tour.installerIdFile.copyFileTo (tour.markerFile))
        return (failure = "Cannot write " + tour.markerFile.getFullPathName()), false;
    return true;
}

juce::String savedSkin()
{
    return vornith::skin::SkinPreference (appearanceSettings()).getIdentifier();
}

layout::Chrome chromeOf (const EditorSession& editor)
{
    const auto size = editor.windowSize();
    return layout::chromeFor (size.getWidth(), size.getHeight(), 60.0f);
}

/** Closes and opens the editor again at its size: a new editor reads the
    skin settings and the skin root afresh. */
bool reopen (EditorSession& editor, juce::String& failure)
{
    const auto size = editor.windowSize();
    editor.closeEditor();
    if (! editor.openEditor (failure))
        return false;
    editor.resizeWindow (size.getWidth(), size.getHeight());
    return true;
}

void showPage (EditorSession& editor, const juce::String& page)
{
    editor.clickWindow (chromeOf (editor).pageButtons[page == "fx" ? 1 : 0]);
}

/** The window below the chrome band, where the pages show. */
juce::Image pageArea (const EditorSession& editor, const juce::Image& picture)
{
    const auto band = chromeOf (editor).band;
    return picture.getClippedImage (picture.getBounds().withTrimmedTop (band.getBottom()));
}

/** The band left of the page buttons, where the loading status shows. */
juce::Image statusArea (const EditorSession& editor, const juce::Image& picture)
{
    const auto chrome = chromeOf (editor);
    return picture.getClippedImage (chrome.band.withRight (chrome.pageButtons[0].getX()));
}

juce::String percent (double share)
{
    return juce::String (juce::roundToInt (share * 100.0)) + " %";
}

/** The picture of the page once it shows under a skin: it differs from every
    picture in `others` (vector mode, another skin) in at least a fifth of
    the page, two pictures in a row agree, and the band left of the page
    buttons looks as it does in vector mode, with no loading status. */
std::optional<juce::Image> waitForSkinnedPage (EditorSession& editor, const juce::Image& vector,
                                               const std::vector<juce::Image>& others, juce::String& failure)
{
    constexpr double skinnedShare = 0.2;
    constexpr double settledShare = 0.01;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) skinTimeoutMs;
    juce::Image previous;
    double leastChange = 1.0;
    bool statusShown = false;
    while (juce::Time::getMillisecondCounter() < end)
    {
        const auto picture = editor.capture();
        leastChange = 1.0;
        for (const auto& other : others)
            leastChange = std::min (leastChange, tools::differingShare (pageArea (editor, picture), pageArea (editor, other),
                                                                        pixelTolerance));
        const bool settled = previous.isValid()
                             && tools::differingShare (pageArea (editor, picture), pageArea (editor, previous),
                                                       pixelTolerance) < settledShare;
        statusShown = tools::differingShare (statusArea (editor, picture), statusArea (editor, vector), pixelTolerance) > 0.0;
        if (leastChange >= skinnedShare && settled && ! statusShown)
            return picture;
        previous = picture;
        EditorSession::pump (250);
    }
    failure = statusShown ? "After " + juce::String (skinTimeoutMs / 1000) + " s the band still shows a loading status"
                          : "After " + juce::String (skinTimeoutMs / 1000)
                                + " s the page had not settled under a new skin (it differs in "
                                + percent (leastChange) + " of its pixels)";
    return std::nullopt;
}

/** The page as vector mode shows it, from an editor without a skin root. */
std::optional<juce::Image> vectorPicture (EditorSession& editor, const juce::String& page, juce::String& failure)
{
    useNoSkinRoot();
    if (! reopen (editor, failure))
        return std::nullopt;
    showPage (editor, page);
    EditorSession::pump (300);
    return editor.capture();
}
} // namespace

bool openWithoutSkinRoot (EditorSession& editor, juce::String& failure)
{
    if (! selectSkinForTheRun ("silver-console", failure))
        return false;
    const auto picture = vectorPicture (editor, "synth", failure);
    if (! picture)
        return false;

    // Vector mode shows nothing in the band's status place: no spinner
    // turning between two pictures, no text beside the band's own colour.
    const auto later = editor.capture();
    if (tools::differingShare (statusArea (editor, *picture), statusArea (editor, later)) > 0.0)
        return (failure = "Without a skin root the band shows a moving loading status"), false;
    const auto status = statusArea (editor, later);
    const auto bandColour = status.getPixelAt (0, 0);
    for (int y = 0; y < status.getHeight(); y += 2)
        for (int x = 0; x < status.getWidth(); x += 2)
            if (status.getPixelAt (x, y) != bandColour)
                return (failure = "Without a skin root the band shows something left of the page buttons"), false;
    std::printf ("skin-vector: no skin root, no loading status, the vector page shows\n");
    return true;
}

bool showUnderSkin (EditorSession& editor, const juce::String& skinId, const juce::String& page, juce::String& failure)
{
    if (! selectSkinForTheRun (skinId, failure))
        return false;
    const auto vector = vectorPicture (editor, page, failure);
    if (! vector)
        return false;

    useRunSkinRoot();
    if (! reopen (editor, failure))
        return false;
    showPage (editor, page);
    const auto skinned = waitForSkinnedPage (editor, *vector, { *vector }, failure);
    if (! skinned)
        return (failure = page + " under " + skinId + ": " + failure), false;
    std::printf ("skin-%s-%s: the page shows under its skin, %s of it differs from vector mode\n",
                 skinId.toRawUTF8(), page.toRawUTF8(),
                 percent (tools::differingShare (pageArea (editor, *skinned), pageArea (editor, *vector), pixelTolerance))
                     .toRawUTF8());
    return true;
}

bool chooseEmberWalnutFromTheMenu (EditorSession& editor, juce::String& failure)
{
    if (! selectSkinForTheRun ("silver-console", failure))
        return false;
    const auto vectorFx = vectorPicture (editor, "fx", failure);
    const auto vectorSynth = vectorFx ? vectorPicture (editor, "synth", failure) : std::nullopt;
    if (! vectorSynth)
        return false;

    useRunSkinRoot();
    if (! reopen (editor, failure))
        return false;
    showPage (editor, "fx");
    const auto silverFx = waitForSkinnedPage (editor, *vectorFx, { *vectorFx }, failure);
    showPage (editor, "synth");
    const auto silverSynth = silverFx ? waitForSkinnedPage (editor, *vectorSynth, { *vectorSynth }, failure)
                                      : std::nullopt;
    if (! silverSynth)
        return (failure = "Under silver-console: " + failure), false;

    if (! settingsmenu::open (editor, failure))
        return false;
    settingsmenu::chooseFromSubMenu (editor, settingsmenu::skinRow, 1);
    const auto emberSynth = waitForSkinnedPage (editor, *vectorSynth, { *vectorSynth, *silverSynth }, failure);
    if (! emberSynth)
        return (failure = "After choosing Ember Walnut, the synth page: " + failure), false;
    if (savedSkin() != "ember-walnut")
        return (failure = "Choosing Ember Walnut saved \"" + savedSkin() + "\""), false;

    showPage (editor, "fx");
    const auto emberFx = waitForSkinnedPage (editor, *vectorFx, { *vectorFx, *silverFx }, failure);
    if (! emberFx)
        return (failure = "After choosing Ember Walnut, the pedal board: " + failure), false;
    editor.extraPictures.emplace_back ("skin-menu-ember-walnut-fx", *emberFx);

    showPage (editor, "synth");
    if (! waitForSkinnedPage (editor, *vectorSynth, { *vectorSynth, *silverSynth }, failure))
        return (failure = "Back on the synth page: " + failure), false;
    std::printf ("skin-menu-ember-walnut: Ember Walnut chosen from the menu and saved; the synth page and the pedal "
                 "board changed to it\n");
    return true;
}
} // namespace quarmelo::host
