#include "SkinnedWindow.h"

#include "ScenarioFolder.h"

#include "../Common/PictureDifference.h"

#include "Plugin/Editor/EditorLayout.h"
#include "UI/Preferences/SkinPreference.h"
#include "UI/Tour/TourFirstRun.h"

#include <cstdlib>

namespace quarmelo::host::skinwindow
{
namespace
{
namespace layout = vornith::plugin::editorlayout;

constexpr const char* skinRootVariable = "QUARMELO_SKIN_ROOT";

/** Colour distance (red + green + blue) below which two pixels count as the
    same: the scope and meters move a little between pictures. */
constexpr int pixelTolerance = 24;

/** The share of the page a skin changes at the least: the picture replaces
    the vector page's drawing and its placement. */
constexpr double skinnedShare = 0.2;

/** The skin root the run was started with, read before any change. */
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

juce::File appearanceSettings()
{
    return scenarioRunFolder().getChildFile ("Settings").getChildFile ("QuarmeloAppearance.settings");
}

layout::Chrome chromeOf (const EditorSession& editor)
{
    const auto size = editor.windowSize();
    return layout::chromeFor (size.getWidth(), size.getHeight(), 60.0f);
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
} // namespace

bool useRunAppearanceSettings (juce::String& failure)
{
    const auto settings = appearanceSettings();
    if (settings.getParentDirectory().createDirectory().failed())
        return (failure = "Cannot create " + settings.getParentDirectory().getFullPathName()), false;
    setPathVariable ("QUARMELO_APPEARANCE_SETTINGS_FILE", settings);

    const auto tour = vornith::ui::tour::FirstRunPlaces::standard();
    if (tour.installerIdFile.existsAsFile() && ! tour.installerIdFile.copyFileTo (tour.markerFile))
        return (failure = "Cannot write " + tour.markerFile.getFullPathName()), false;
    return true;
}

bool selectSkinForTheRun (const juce::String& skinId, juce::String& failure)
{
    if (! useRunAppearanceSettings (failure))
        return false;
    const auto settings = appearanceSettings();
    vornith::skin::SkinPreference preference (settings);
    if (! preference.setIdentifier (skinId, {}))
        return (failure = "Cannot store the skin \"" + skinId + "\" in " + settings.getFullPathName()), false;
    return true;
}

juce::String savedSkin()
{
    return vornith::skin::SkinPreference (appearanceSettings()).getIdentifier();
}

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

bool reopen (EditorSession& editor, juce::String& failure)
{
    const auto size = editor.windowSize();
    editor.closeEditor();
    if (! editor.openEditor (failure))
        return false;
    if (! size.isEmpty() && editor.windowSize() != size)
    {
        editor.resizeWindow (size.getWidth(), size.getHeight());
        return editor.waitUntilSettled (failure);
    }
    return true;
}

void showPage (EditorSession& editor, const juce::String& page)
{
    editor.clickWindow (chromeOf (editor).pageButtons[page == "fx" ? 1 : 0]);
}

std::optional<juce::Image> vectorPicture (EditorSession& editor, const juce::String& page, juce::String& failure)
{
    // A new instance: art an earlier editor of the process kept would show
    // without a skin root as well, until the last instance ends.
    useNoSkinRoot();
    const auto size = editor.windowSize();
    if (! editor.loadNewInstance (failure) || ! editor.openEditor (failure))
        return std::nullopt;
    if (! size.isEmpty())
        editor.resizeWindow (size.getWidth(), size.getHeight());
    showPage (editor, page);
    if (! editor.waitUntilSettled (failure))
        return std::nullopt;
    return editor.capture();
}

double pageDifference (const EditorSession& editor, const juce::Image& a, const juce::Image& b)
{
    return editor.pageDifference (a, b);
}

bool differsFromAll (const EditorSession& editor, const juce::Image& picture, const std::vector<juce::Image>& others)
{
    for (const auto& other : others)
        if (pageDifference (editor, picture, other) < skinnedShare)
            return false;
    return true;
}

bool statusAreaClear (const EditorSession& editor, const juce::Image& picture, const juce::Image& vector)
{
    return tools::differingShare (statusArea (editor, picture), statusArea (editor, vector), pixelTolerance) == 0.0;
}

std::optional<juce::Image> waitForSkinnedPage (EditorSession& editor, const juce::Image& vector,
                                               const std::vector<juce::Image>& others, juce::String& failure)
{
    // The scope and the meters may move between two pictures; a load or a
    // placement change moves far more.
    constexpr double settledShare = 0.03;
    // The full-size skins of an installation decode in a few seconds on an
    // idle machine, far longer on two busy cores.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) EditorSession::backgroundWorkBoundMs;
    juce::Image previous;
    bool changed = false, statusClear = true;
    while (juce::Time::getMillisecondCounter() < end)
    {
        const auto picture = editor.capture();
        changed = differsFromAll (editor, picture, others);
        statusClear = statusAreaClear (editor, picture, vector);
        const bool settled = previous.isValid() && pageDifference (editor, picture, previous) < settledShare;
        if (changed && settled && statusClear)
            return picture;
        previous = picture;
        EditorSession::pump (250);
    }
    const auto after = "After " + juce::String (EditorSession::backgroundWorkBoundMs / 60000) + " min ";
    if (! changed)
        failure = after + "the page had not changed to a new skin (it differs from vector mode in "
                + percent (pageDifference (editor, previous, vector)) + " of its pixels)";
    else
        failure = after + (statusClear ? "the page under the skin had not settled" : "the band still shows a loading status");
    return std::nullopt;
}
} // namespace quarmelo::host::skinwindow
