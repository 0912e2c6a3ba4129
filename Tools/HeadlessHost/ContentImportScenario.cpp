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

/** The bound on each wait for the card's background work, in words for the
    failure texts. */
juce::String boundText()
{
    return juce::String (EditorSession::backgroundWorkBoundMs / 60000) + " min";
}

/** The card's parts in the window: the card is centred in the editor at its
    own pixel size, its spinner at the right end of its title row and its
    buttons along its bottom edge, all inside a margin. */
struct CardPoints
{
    explicit CardPoints (const EditorSession& editor)
    {
        const auto size = editor.windowSize();
        card = vornith::ui::ContentImportPanel::boundsInParent (size.getWidth(), size.getHeight());
        auto inside = card.reduced (20);
        spinner = inside.removeFromTop (30).removeFromRight (30);
        auto footer = inside.removeFromBottom (32);
        cancel = footer.removeFromRight (100);
        footer.removeFromRight (12);
        import = footer.removeFromRight (120);
    }

    /** A point inside the card's border, left of everything it draws. */
    juce::Point<int> fillPoint() const { return { card.getX() + 8, card.getCentreY() }; }

    juce::Rectangle<int> card, spinner, cancel, import;
};

bool isCardFill (juce::Colour pixel)
{
    const auto distance = std::abs (pixel.getRed() - cardFill.getRed())
                          + std::abs (pixel.getGreen() - cardFill.getGreen())
                          + std::abs (pixel.getBlue() - cardFill.getBlue());
    return distance <= 6;
}

bool cardShows (EditorSession& editor)
{
    const auto at = CardPoints (editor).fillPoint();
    return isCardFill (editor.capture().getPixelAt (at.x, at.y));
}

/** Whether the card shows with its spinner gone: the review or installation
    it started has finished (the spinner turns for exactly as long). */
bool cardIdle (EditorSession& editor)
{
    const auto picture = editor.capture();
    const CardPoints points (editor);
    const auto at = points.fillPoint();
    if (! isCardFill (picture.getPixelAt (at.x, at.y)))
        return false;
    for (int y = points.spinner.getY(); y < points.spinner.getBottom(); ++y)
        for (int x = points.spinner.getX(); x < points.spinner.getRight(); ++x)
            if (! isCardFill (picture.getPixelAt (x, y)))
                return false;
    return true;
}

/** Pumps until the card shows (or has gone), within the bound. */
bool waitForCard (EditorSession& editor, bool shown)
{
    return EditorSession::pumpUntil ([&editor, shown] { return cardShows (editor) == shown; });
}

/** Drops the package on the middle of the window and waits for the card and
    then for its review, which runs in the background and takes longer for a
    skin's artwork. */
bool dropPackage (EditorSession& editor, const juce::File& package, juce::String& failure)
{
    if (! package.exists())
        return (failure = "No package " + package.getFullPathName()), false;
    if (! editor.dropFile (editor.windowSize().getCentre(), package, failure))
        return (failure = "Dropping " + package.getFileName() + ": " + failure), false;
    if (! waitForCard (editor, true))
        return (failure = "Dropping " + package.getFileName() + " opened no import card within " + boundText()), false;
    if (! EditorSession::pumpUntil ([&editor] { return cardIdle (editor); }))
        return (failure = "The review of " + package.getFileName() + " had not finished after " + boundText()
                          + " (the card's spinner still turned)"),
               false;
    return true;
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
    editor.clickWindow (card.import);
    // Done when the receipts are written (only for a complete installation)
    // and the card's spinner has stopped.
    const auto installed = [&]
    {
        return installedOfKind (userRoot, vornith::state::content::presetKind) >= 3
               && installedOfKind (userRoot, vornith::state::content::oneShotKind) >= 3 && cardIdle (editor);
    };
    if (! EditorSession::pumpUntil (installed) && ! cardIdle (editor))
        return (failure = "The bank's installation had not finished after " + boundText()
                          + " (the card's spinner still turned)"),
               false;
    const int presets = installedOfKind (userRoot, vornith::state::content::presetKind);
    const int oneShots = installedOfKind (userRoot, vornith::state::content::oneShotKind);
    if (presets != 3 || oneShots != 3)
        return (failure = "Importing the bank installed " + juce::String (presets) + " presets and "
                          + juce::String (oneShots) + " one-shots, not 3 and 3"),
               false;
    editor.clickWindow (card.cancel);
    if (! waitForCard (editor, false))
        return (failure = "Close did not close the card after the bank's import within " + boundText()), false;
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
    if (! waitForCard (editor, false))
        return (failure = "Cancel did not close the audio kind question within " + boundText()), false;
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
    // One skin imported while its card shows: the card goes by itself once
    // the installation has finished.
    editor.clickWindow (CardPoints (editor).import);
    if (! waitForCard (editor, false))
        return (failure = "The card stayed open " + boundText() + " after Import was clicked on the skin's review ("
                          + (cardIdle (editor) ? "its installation had finished" : "its spinner still turned") + ")"),
               false;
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
/** Every file below the folder, to see that a refused import wrote nothing
    (the review may make the content library's empty folders). */
juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& entry : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        paths.add (entry.getRelativePathFrom (folder));
    paths.sort (false);
    return paths;
}

/** Drops one hostile package and checks that its review refuses it. */
bool refuseOnePackage (EditorSession& editor, const juce::File& userRoot, const juce::File& package,
                       juce::String& failure)
{
    const auto before = filesBelow (userRoot);
    if (! dropPackage (editor, package, failure))
        return false;

    // A refused review leaves Import disabled: clicking it must install nothing.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        editor.clickWindow (CardPoints (editor).import);
        EditorSession::pump (700);
    }

    const auto after = filesBelow (userRoot);
    if (after != before)
        return (failure = package.getFileName() + " wrote " + after.joinIntoString (", ")), false;
    if (! cardShows (editor))
        return (failure = "The card closed by itself after " + package.getFileName()), false;

    editor.clickWindow (CardPoints (editor).cancel);
    if (! waitForCard (editor, false))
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
