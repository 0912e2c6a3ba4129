#include "PresetScenarios.h"

#include "FactoryLibraryBuilder.h"

#include "State/Presets/PresetManager.h"
#include "State/StateIdentifiers.h"
#include "UI/Presets/PresetBrowserLayout.h"

#include <X11/keysym.h>

#include <cstdlib>

namespace quarmelo::host
{
namespace
{
namespace browserLayout = vornith::ui::presetBrowserLayout;

/** The synth page's preset name, save button and next arrow, in its design. */
const juce::Point<float> presetName { 329.0f, 557.0f };
const juce::Point<float> presetSave { 275.0f, 585.0f };
const juce::Point<float> presetNext { 520.0f, 557.0f };

constexpr const char* savedName = "night drive";

/** The run's own library and settings, removed when the program ends. */
struct RunLibrary
{
    RunLibrary()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("quarmelo-host-presets", {}, false))
    {
        root.createDirectory();
    }
    ~RunLibrary() { root.deleteRecursively(); }

    juce::File userFolder() const { return root.getChildFile ("User"); }

    /** Installs the factory library once and points the instrument at it. */
    bool prepare (juce::String& error)
    {
        if (! installed)
        {
            quarmelo::factory::FactoryLibrary library;
            if (! quarmelo::factory::FactoryLibrary::build (juce::File (QUARMELO_FACTORY_RECIPE).loadFileAsString(),
                                                            library, error))
                return false;
            if (const auto result = library.install (root.getChildFile ("Factory/RC3")); result.failed())
                return (error = result.getErrorMessage()), false;
            installed = true;
        }
        // The tour has been seen on this installation, so it does not cover
        // the page the scenarios click.
        const auto settings = root.getChildFile ("Settings");
        settings.createDirectory();
        settings.getChildFile ("tour-installation-id")
            .replaceWithText (root.getChildFile ("Factory/installation-id").loadFileAsString().trim());
        set ("QUARMELO_APPEARANCE_SETTINGS_FILE", settings.getChildFile ("QuarmeloAppearance.settings"));
        set ("QUARMELO_PRESET_FACTORY_FOLDER", root.getChildFile ("Factory/RC3"));
        set ("QUARMELO_PRESET_USER_FOLDER", userFolder());
        set ("QUARMELO_FAVORITES_SETTINGS_FILE", root.getChildFile ("Settings/QuarmeloPresetFavorites.settings"));
        set ("QUARMELO_BROWSER_SETTINGS_FILE", root.getChildFile ("Settings/QuarmeloPresetBrowser.settings"));
        return true;
    }

    static void set (const char* name, const juce::File& file)
    {
        ::setenv (name, file.getFullPathName().toRawUTF8(), 1);
    }

    juce::File root;
    bool installed = false;
};

RunLibrary& runLibrary()
{
    static RunLibrary library;
    return library;
}

/** A new instance on the run's library, its editor at the size it had. */
bool reopenOnTheRunLibrary (EditorSession& editor, juce::String& failure)
{
    if (! runLibrary().prepare (failure))
        return false;
    const auto size = editor.windowSize();
    if (! editor.loadNewInstance (failure) || ! editor.openEditor (failure))
        return false;
    editor.resizeWindow (size.getWidth(), size.getHeight());
    return editor.waitUntilSettled (failure);
}

/** Where the window shows a point of the browser's design panel. */
juce::Point<int> browserPoint (const EditorSession& editor, juce::Point<float> panelPoint)
{
    const auto size = editor.windowSize();
    return panelPoint.transformedBy (browserLayout::panelTransform (size.getWidth(), size.getHeight())).roundToInt();
}

void clickBrowser (EditorSession& editor, juce::Rectangle<int> panelArea)
{
    editor.clickWindow (juce::Rectangle<int> (1, 1).withCentre (browserPoint (editor, panelArea.getCentre().toFloat())));
    EditorSession::pump (300);
}

/** The panel point of the sidebar button `index` (in the order All Presets,
    Favorites, Types, Signature Presets, User Presets). */
juce::Rectangle<int> sidebarButton (int index)
{
    return { browserLayout::banks.getX(), browserLayout::banks.getY() + browserLayout::sidebarButtonY[index],
             browserLayout::sidebarWidth, browserLayout::sidebarButtonHeight };
}

void typeText (EditorSession& editor, const juce::String& text)
{
    for (auto c : text)
        editor.typeKey (c == ' ' ? (unsigned long) XK_space : (unsigned long) c);
}

float brightnessAt (const juce::Image& image, juce::Point<int> at)
{
    return image.getPixelAt (at.x, at.y).getBrightness();
}

/** The loaded preset's name as the host's saved state holds it. */
juce::String savedPresetName (const EditorSession& editor)
{
    vornith::state::PresetSessionSelection selection;
    if (! vornith::state::PresetManager::decodeSessionSelection (editor.stateProperty (vornith::state::presetSelectionProperty),
                                                                 selection)
        || ! selection.valid)
        return {};
    return selection.name;
}

/** Whether the dimmed backdrop of an overlay covers the window: a point near
    its bottom left corner turned darker than it was. */
bool dimmed (EditorSession& editor, const juce::Image& before)
{
    const juce::Point<int> corner { 6, before.getHeight() - 6 };
    return brightnessAt (editor.capture(), corner) < brightnessAt (before, corner) - 0.05f;
}
} // namespace

bool browsePresets (EditorSession& editor, juce::String& failure)
{
    // Each size starts unstarred and unsorted: the star below toggles.
    runLibrary().root.getChildFile ("Settings/QuarmeloPresetFavorites.settings").deleteFile();
    runLibrary().root.getChildFile ("Settings/QuarmeloPresetBrowser.settings").deleteFile();
    if (! reopenOnTheRunLibrary (editor, failure))
        return false;

    const auto page = editor.capture();
    editor.clickPage (presetName);
    EditorSession::pumpUntil ([&editor, &page] { return dimmed (editor, page); });
    if (! dimmed (editor, page))
        return (failure = "Clicking the preset name opened no browser"), false;

    clickBrowser (editor, browserLayout::search);
    typeText (editor, "pad");
    EditorSession::pump (1000);
    editor.extraPictures.emplace_back ("preset-browser-search", editor.capture());

    editor.typeKey (XK_Down);
    EditorSession::pump (600);
    editor.typeKey (XK_Return);
    // The preset loads through the processor: wait for the host's state to name it.
    EditorSession::pumpUntil ([&editor] { return savedPresetName (editor).containsIgnoreCase ("pad"); });
    const auto loaded = savedPresetName (editor);
    if (! loaded.containsIgnoreCase ("pad"))
        return (failure = "Down and Return in the search loaded \"" + loaded + "\", not a pad"), false;
    std::printf ("preset-browser: loaded %s\n", loaded.toRawUTF8());

    clickBrowser (editor, browserLayout::star);
    const juce::File favouritesFile (std::getenv ("QUARMELO_FAVORITES_SETTINGS_FILE"));
    EditorSession::pumpUntil ([&favouritesFile] { return favouritesFile.loadFileAsString().contains ("\"1\""); });
    if (! favouritesFile.loadFileAsString().contains ("\"1\""))
        return (failure = "The star stored no favourite"), false;

    clickBrowser (editor, browserLayout::libraryActions);
    EditorSession::pump (400);
    const auto size = editor.windowSize();
    // The menu is a window of its own and may reach past the editor's bottom
    // edge: this much of the screen below the window goes into its picture.
    constexpr int menuMargin = 240;
    editor.extraPictures.emplace_back ("preset-browser-library-actions",
                                       editor.captureFromWindow (size.getWidth(), size.getHeight() + menuMargin));
    // A click on the panel's empty top left closes the menu.
    clickBrowser (editor, { 30, 16, 4, 4 });

    // Every type, without the search.
    clickBrowser (editor, browserLayout::search);
    for (int i = 0; i < 3; ++i)
        editor.typeKey (XK_BackSpace);
    clickBrowser (editor, sidebarButton (2));
    EditorSession::pump (300);
    editor.extraPictures.emplace_back ("preset-browser-types", editor.capture());

    clickBrowser (editor, sidebarButton (0));
    EditorSession::pump (300);
    return true;
}

bool saveThroughTheCard (EditorSession& editor, juce::String& failure)
{
    // Each size saves anew: the preset of an earlier run would be "already there".
    runLibrary().userFolder().deleteRecursively();
    if (! reopenOnTheRunLibrary (editor, failure))
        return false;

    editor.clickPage (presetNext);
    EditorSession::pumpUntil ([&editor] { return savedPresetName (editor).isNotEmpty(); });
    const auto loaded = savedPresetName (editor);
    if (loaded.isEmpty())
        return (failure = "The next arrow loaded no preset"), false;

    const auto page = editor.capture();
    editor.clickPage (presetSave);
    EditorSession::pumpUntil ([&editor, &page] { return dimmed (editor, page); });
    if (! dimmed (editor, page))
        return (failure = "The save button opened no card"), false;

    // The name field has the focus with its text selected: a Backspace
    // empties it, and SAVE (Return) is refused with the library's reason.
    editor.typeKey (XK_BackSpace);
    editor.typeKey (XK_Return);
    EditorSession::pump (300);
    editor.extraPictures.emplace_back ("preset-save-card-error", editor.capture());

    typeText (editor, savedName);
    editor.typeKey (XK_Return);
    EditorSession::pumpUntil ([&editor] { return savedPresetName (editor) == savedName; });

    const auto saved = savedPresetName (editor);
    if (saved != savedName)
        return (failure = "After saving, the host's state names \"" + saved + "\", not " + savedName), false;
    const auto files = runLibrary().userFolder().findChildFiles (juce::File::findFiles, true,
                                                                 juce::String (savedName) + ".*");
    if (files.isEmpty())
        return (failure = "No file of the saved preset under " + runLibrary().userFolder().getFullPathName()), false;
    std::printf ("preset-save-card: saved %s as %s\n", loaded.toRawUTF8(), files[0].getFullPathName().toRawUTF8());

    editor.clickPage (presetSave);
    EditorSession::pump (500);
    return true;
}

juce::String loadFirstBrowserMatch (EditorSession& editor, const juce::String& text, juce::String& failure)
{
    const auto page = editor.capture();
    editor.clickPage (presetName);
    EditorSession::pumpUntil ([&editor, &page] { return dimmed (editor, page); });
    if (! dimmed (editor, page))
        return (failure = "Clicking the preset name opened no browser"), juce::String();

    clickBrowser (editor, browserLayout::search);
    typeText (editor, text);
    EditorSession::pump (800);
    // The first result's row, then Return; again while a rescan in the
    // background may still be filling the list.
    auto loaded = savedPresetName (editor);
    EditorSession::pumpUntil ([&]
    {
        if (loaded.containsIgnoreCase (text))
            return true;
        clickBrowser (editor, browserLayout::results.withHeight (browserLayout::rowHeight).withWidth (180));
        editor.typeKey (XK_Return);
        EditorSession::pump (500);
        loaded = savedPresetName (editor);
        return loaded.containsIgnoreCase (text);
    }, EditorSession::backgroundWorkBoundMs, 200);
    clickBrowser (editor, browserLayout::close);
    EditorSession::pumpUntil ([&editor, &page] { return ! dimmed (editor, page); });
    if (! loaded.containsIgnoreCase (text))
        return (failure = "Within " + juce::String (EditorSession::backgroundWorkBoundMs / 60000)
                          + " min the browser's first match for \"" + text + "\" loaded \"" + loaded
                          + "\", never a preset of that name"),
               juce::String();
    if (dimmed (editor, page))
        return (failure = "The browser's close button left it open"), juce::String();
    return loaded;
}
} // namespace quarmelo::host
