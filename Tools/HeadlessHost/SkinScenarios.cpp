/*
 * Runs the skin checks by comparing window pictures. Each scenario stores a skin choice and takes
 * vector pictures from new instances without a skin root; where a skin should show, it then
 * restores the run's root, reopens the editor and waits for a page that differs from those
 * pictures. A step that fails ends the scenario with the reason in failure.
 */
#include "SkinScenarios.h"

#include "SettingsMenuPointer.h"
#include "SkinnedWindow.h"

#include "Plugin/Editor/EditorLayout.h"

namespace quarmelo::host
{
using namespace skinwindow;

bool openWithoutSkinRoot (EditorSession& editor, juce::String& failure)
{
    if (! selectSkinForTheRun ("silver-console", failure))
        return false;
    const auto picture = vectorPicture (editor, "synth", failure);
    if (! picture)
        return false;
    // The second capture catches a status that appears only after the first picture was taken.
    if (editor.showsStatus (*picture) || editor.showsStatus (editor.capture()))
        return (failure = "Without a skin root the band shows a status left of the page buttons"), false;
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

    // vectorPicture() left the root switched off, and a new editor reads it afresh, so it is
    // restored before the reopen.
    useRunSkinRoot();
    if (! reopen (editor, failure))
        return false;
    showPage (editor, page);
    const auto skinned = waitForSkinnedPage (editor, *vector, { *vector }, failure);
    if (! skinned)
        return (failure = page + " under " + skinId + ": " + failure), false;
    std::printf ("skin-%s-%s: the page shows under its skin, %d %% of it differs from vector mode\n",
                 skinId.toRawUTF8(), page.toRawUTF8(), juce::roundToInt (100.0 * pageDifference (editor, *skinned, *vector)));
    return true;
}

bool chooseEmberWalnutFromTheMenu (EditorSession& editor, juce::String& failure)
{
    if (! selectSkinForTheRun ("silver-console", failure))
        return false;
    const auto vectorFx = vectorPicture (editor, "fx", failure);
    // Skipped when the first picture failed, so one check covers both and failure keeps the first
    // reason.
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

    SettingsMenuPointer menu (editor);
    if (! menu.open (failure))
        return false;
    // Entries are picked by position: 1 is the second one, and the saved identifier checked below
    // shows whether it was the right one.
    menu.chooseFromSubMenu (SettingsMenuPointer::skinRow, 1);
    // The silver picture must be among the others: a page still under the old skin is settled and
    // differs from vector mode, so it would otherwise pass.
    if (! waitForSkinnedPage (editor, *vectorSynth, { *vectorSynth, *silverSynth }, failure))
        return (failure = "After choosing Ember Walnut, the synth page: " + failure), false;
    if (savedSkin() != "ember-walnut")
        return (failure = "Choosing Ember Walnut saved \"" + savedSkin() + "\""), false;

    showPage (editor, "fx");
    const auto emberFx = waitForSkinnedPage (editor, *vectorFx, { *vectorFx, *silverFx }, failure);
    if (! emberFx)
        return (failure = "After choosing Ember Walnut, the pedal board: " + failure), false;
    editor.extraPictures.emplace_back ("skin-menu-ember-walnut-fx", *emberFx);

    // Ends on the synth page, which also checks that the new skin survives a page change.
    showPage (editor, "synth");
    if (! waitForSkinnedPage (editor, *vectorSynth, { *vectorSynth, *silverSynth }, failure))
        return (failure = "Back on the synth page: " + failure), false;
    std::printf ("skin-menu-ember-walnut: Ember Walnut chosen from the menu and saved; the synth page and the pedal "
                 "board changed to it\n");
    return true;
}
} // namespace quarmelo::host
