#include "ContentImportScenario.h"

#include "PresetScenarios.h"
#include "ScenarioFolder.h"
#include "SkinnedWindow.h"

#include "UI/ContentImport/ContentImportPanel.h"
#include "State/Content/ContentLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace quarmelo::host
{
namespace
{
/** The first words of the bank's preset names, which the browser's search finds. */
constexpr const char* bankPresetWord = "Nightjar";

/** The card's fill, drawn opaque inside its border. */
const juce::Colour cardFill { 0xff121211 };

/** How long the background review and installation of the small packages
    may take. */
constexpr int jobTimeoutMs = 15000;

/** The card's buttons in the window: the card is centred in the editor at
    its own pixel size, its buttons along its bottom edge inside a margin. */
struct CardPoints
{
    explicit CardPoints (const EditorSession& editor)
    {
        const auto size = editor.windowSize();
        card = vornith::ui::ContentImportPanel::boundsInParent (size.getWidth(), size.getHeight());
        auto footer = card.reduced (20).removeFromBottom (32);
        cancel = footer.removeFromRight (100);
        footer.removeFromRight (12);
        import = footer.removeFromRight (120);
    }

    /** A point inside the card's border, left of everything it draws. */
    juce::Point<int> fillPoint() const { return { card.getX() + 8, card.getCentreY() }; }

    juce::Rectangle<int> card, cancel, import;
};

bool cardShows (EditorSession& editor)
{
    const auto picture = editor.capture();
    const auto at = CardPoints (editor).fillPoint();
    const auto pixel = picture.getPixelAt (at.x, at.y);
    const auto distance = std::abs (pixel.getRed() - cardFill.getRed())
                          + std::abs (pixel.getGreen() - cardFill.getGreen())
                          + std::abs (pixel.getBlue() - cardFill.getBlue());
    return distance <= 6;
}

/** Pumps until the card shows (or not) or the time is up. */
bool waitForCard (EditorSession& editor, bool shown, int timeoutMs = jobTimeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 100)
    {
        if (cardShows (editor) == shown)
            return true;
        EditorSession::pump (100);
    }
    return cardShows (editor) == shown;
}

/** Drops the package on the middle of the window and waits for the card. */
bool dropPackage (EditorSession& editor, const juce::File& package, juce::String& failure)
{
    if (! package.exists())
        return (failure = "No package " + package.getFullPathName()), false;
    if (! editor.dropFile (editor.windowSize().getCentre(), package, failure))
        return (failure = "Dropping " + package.getFileName() + ": " + failure), false;
    if (! waitForCard (editor, true))
        return (failure = "Dropping " + package.getFileName() + " opened no import card"), false;
    // The review runs in the background; its text replaces "Inspecting".
    EditorSession::pump (1500);
    return true;
}

/** Clicks Import until `done`: the button stays disabled while the package
    is still being reviewed, which takes longer for a skin's artwork. */
bool importUntil (EditorSession& editor, const std::function<bool()>& done)
{
    for (int waited = 0; waited < jobTimeoutMs; waited += 100)
    {
        if (done())
            return true;
        if (waited % 2000 == 0 && cardShows (editor))
            editor.clickWindow (CardPoints (editor).import);
        EditorSession::pump (100);
    }
    return done();
}

juce::File packageOfKind (const juce::String& pattern, juce::String& failure)
{
    const auto found = scenarioPackagesFolder().findChildFiles (juce::File::findFiles, false, pattern);
    if (found.size() != 1)
        failure = "QUARMELO_SCENARIO_PACKAGES holds " + juce::String (found.size()) + " files " + pattern + ", not one";
    return found.size() == 1 ? found.getFirst() : juce::File();
}

/** The installed items of a kind the receipts of imported packages list
    (the factory library aside): written only once an installation is
    complete. */
int installedOfKind (const juce::File& userRoot, int kind)
{
    const auto items = vornith::state::ContentLibrary::installed (userRoot.getChildFile ("User"));
    return (int) std::count_if (items.begin(), items.end(),
                                [kind] (const auto& item) { return item.kind == kind && ! item.factory; });
}

/** A user folder of this run's own, new for every window size, so each
    import installs anew; the content library lies beside it. */
juce::File freshUserRoot()
{
    const auto root = scenarioRunFolder().getNonexistentChildFile ("content-import", {}, false);
    root.getChildFile ("User").createDirectory();
    setPathVariable ("QUARMELO_PRESET_USER_FOLDER", root.getChildFile ("User"));
    return root;
}

bool importTheBank (EditorSession& editor, const juce::File& userRoot, juce::String& failure)
{
    const auto bank = packageOfKind ("*.quarmelolibrary", failure);
    if (bank == juce::File() || ! dropPackage (editor, bank, failure))
        return false;
    editor.extraPictures.emplace_back ("content-import-review", editor.capture());

    const CardPoints card (editor);
    importUntil (editor, [&userRoot] { return installedOfKind (userRoot, vornith::state::content::presetKind) >= 3; });
    const int presets = installedOfKind (userRoot, vornith::state::content::presetKind);
    const int oneShots = installedOfKind (userRoot, vornith::state::content::oneShotKind);
    if (presets != 3 || oneShots != 3)
        return (failure = "Importing the bank installed " + juce::String (presets) + " presets and "
                          + juce::String (oneShots) + " one-shots, not 3 and 3"),
               false;
    // The presets are rescanned in the background before the card says done.
    EditorSession::pump (1500);
    editor.clickWindow (card.cancel);
    if (! waitForCard (editor, false, 2000))
        return (failure = "Close did not close the card after the bank's import"), false;
    std::printf ("content-import: the bank installed %d presets and %d one-shots\n", presets, oneShots);

    const auto loaded = loadFirstBrowserMatch (editor, bankPresetWord, failure);
    if (loaded.isEmpty())
        return false;
    std::printf ("content-import: the preset browser lists the new bank; loaded %s\n", loaded.toRawUTF8());
    return true;
}

bool askForTheLooseWavsKind (EditorSession& editor, juce::String& failure)
{
    const auto wav = packageOfKind ("*.wav", failure);
    if (wav == juce::File() || ! dropPackage (editor, wav, failure))
        return false;
    editor.extraPictures.emplace_back ("content-import-audio-kind", editor.capture());
    editor.clickWindow (CardPoints (editor).cancel);
    if (! waitForCard (editor, false, 2000))
        return (failure = "Cancel did not close the audio kind question"), false;
    std::printf ("content-import: the loose WAV asked for its kind\n");
    return true;
}

bool importTheSkin (EditorSession& editor, const juce::Image& vector, juce::String& failure)
{
    const auto skinPackage = packageOfKind ("*.quarmeloskin", failure);
    if (skinPackage == juce::File())
        return false;

    skinwindow::useRunSkinRoot();
    if (! skinwindow::reopen (editor, failure))
        return false;
    skinwindow::showPage (editor, "synth");
    const auto silver = skinwindow::waitForSkinnedPage (editor, vector, { vector }, failure);
    if (! silver)
        return (failure = "Under silver-console before the import: " + failure), false;

    if (! dropPackage (editor, skinPackage, failure))
        return false;
    // One skin imported while its card shows: the card goes by itself.
    if (! importUntil (editor, [&editor] { return ! cardShows (editor); }))
        return (failure = "The card stayed open after importing the skin"), false;
    const auto shown = skinwindow::waitForSkinnedPage (editor, vector, { vector, *silver }, failure);
    if (! shown)
        return (failure = "After importing the skin: " + failure), false;

    const auto chosen = skinwindow::savedSkin();
    if (! chosen.startsWith ("expansion."))
        return (failure = "After importing the skin the saved choice is \"" + chosen + "\""), false;
    std::printf ("content-import: the imported skin %s is chosen and shown, %d %% of the page differs from the "
                 "silver console\n",
                 chosen.toRawUTF8(), juce::roundToInt (100.0 * skinwindow::pageDifference (editor, *shown, *silver)));
    return true;
}
/** Every path below the folder, to see that a refused import wrote nothing. */
juce::StringArray treeBelow (const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                    juce::File::FollowSymlinks::no))
        paths.add (entry.getRelativePathFrom (folder));
    paths.sort (false);
    return paths;
}

/** Drops one hostile package and checks that its review refuses it. */
bool refuseOnePackage (EditorSession& editor, const juce::File& userRoot, const juce::File& package,
                       juce::String& failure)
{
    const auto before = treeBelow (userRoot);
    if (! dropPackage (editor, package, failure))
        return false;

    // A refused review leaves Import disabled: clicking it must install nothing.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        editor.clickWindow (CardPoints (editor).import);
        EditorSession::pump (700);
    }

    if (treeBelow (userRoot) != before)
        return (failure = package.getFileName() + " changed the user folder"), false;
    if (! cardShows (editor))
        return (failure = "The card closed by itself after " + package.getFileName()), false;

    editor.clickWindow (CardPoints (editor).cancel);
    if (! waitForCard (editor, false, 2000))
        return (failure = "Cancel did not close the card of " + package.getFileName()), false;
    std::printf ("content-import: %s refused, nothing written\n", package.getFileName().toRawUTF8());
    return true;
}
} // namespace

juce::File scenarioPackagesFolder()
{
    const auto* folder = std::getenv ("QUARMELO_SCENARIO_PACKAGES");
    return folder != nullptr && juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File();
}

bool importContentThroughTheEditor (EditorSession& editor, juce::String& failure)
{
    if (! scenarioPackagesFolder().isDirectory())
        return (failure = "QUARMELO_SCENARIO_PACKAGES names no folder of packages"), false;
    if (! skinwindow::selectSkinForTheRun ("silver-console", failure))
        return false;
    const auto userRoot = freshUserRoot();

    // A new instance on the fresh user folder, without a skin root first.
    const auto vector = skinwindow::vectorPicture (editor, "synth", failure);
    if (! vector)
        return false;
    return importTheBank (editor, userRoot, failure) && askForTheLooseWavsKind (editor, failure)
           && importTheSkin (editor, *vector, failure);
}

bool refuseCraftedContentThroughTheEditor (EditorSession& editor, juce::String& failure)
{
    auto packages = scenarioPackagesFolder().findChildFiles (juce::File::findFiles, false);
    if (packages.isEmpty())
        return (failure = "QUARMELO_SCENARIO_PACKAGES names no folder of packages"), false;
    packages.sort();

    const auto userRoot = freshUserRoot();
    if (! editor.loadNewInstance (failure) || ! editor.openEditor (failure))
        return false;

    for (const auto& package : packages)
        if (! refuseOnePackage (editor, userRoot, package, failure))
            return false;

    editor.extraPictures.emplace_back ("content-import-refusals", editor.capture());
    if (! editor.hasPainted())
        return (failure = "The editor stopped painting"), false;
    return true;
}
} // namespace quarmelo::host
