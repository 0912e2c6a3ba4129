/*
 * Drives the card's editor, built on a real engine through ActionsRig, and checks what a click
 * changes in three places: the Actions or engine state, the button's own look, and the calls
 * recorded by the rig. Most tests build the rig first and the editor second, because the editor
 * takes its starting state from the Actions it is given. Clicks go through the message queue, so a
 * result may be read only after the queue has been pumped. The remaining tests cover the sound
 * labels for each sound bank version, the scaled layout, and an editor that outlives its Actions.
 */
#include "OneNoteRig.h"

#include "MessagePump.h"
#include "UI/Look/Fonts.h"
#include "UI/Panels/OneNotePartEditor.h"

#include <gtest/gtest.h>

#include <thread>

using namespace onenote_test;
using vornith::onenote::Actions;

namespace
{
/** A click as the button sees one: the toggle flips, then the handler runs. */
void click (juce::Button& button)
{
    // triggerClick only posts a message, so without the pump below the handler would not have run
    // when the caller checks its effects.
    button.triggerClick();
    quarmelo::test::dispatchPendingMessages();
}

// Makes a saved state of a given sound bank version. The tests leave the preset numbers at -1 for
// versions 0 and 2 and pass real ones for version 1, where the labels come from them.
StateText legacyState (int soundBankVersion, std::array<int, 3> presetNumbers = { -1, -1, -1 })
{
    StateText state;
    state.soundBankVersion = soundBankVersion;
    for (int i = 0; i < 3; ++i)
        state.presetNumbers[i] = presetNumbers[(size_t) i];
    return state;
}
} // namespace

TEST (OneNotePartEditor, TheDiceScopeIsNeverEmpty)
{
    enum Toggle { pattern, sound };
    struct Case { bool pattern, sound, randomizer; Toggle clicked; bool expectPattern, expectSound; };
    // Each row gives the scope before the click, whether a randomizer exists, the toggle clicked
    // and the scope expected after. In the first row pattern is the only one on, so clicking it
    // off would leave nothing to roll and sound is switched on instead. In the second row sound
    // cannot take over without a randomizer, so pattern stays on.
    for (const auto c : { Case { true, false, true, pattern, false, true },     // pattern off: sound takes over
                          Case { true, false, false, pattern, true, false },    // nothing else to roll: snaps back
                          Case { true, true, true, sound, true, false },
                          Case { true, true, true, pattern, false, true },
                          Case { false, true, true, sound, true, false },       // sound off: pattern comes back
                          Case { true, false, true, sound, true, true } })
    {
        ActionsRig rig (c.randomizer);
        // Set before the editor is built: the click flips whatever the toggles show, so they have
        // to start from this row's scope.
        rig.actions->diceRandomizesPattern = c.pattern;
        rig.actions->diceRandomizesSound = c.sound;
        std::vector<std::pair<bool, bool>> reported;
        rig.actions->onDiceScopeChanged = [&] (bool p, bool s) { reported.emplace_back (p, s); };
        Actions::Editor editor (*rig.actions, 1.0f);
        ASSERT_EQ (editor.soundToggle.isEnabled(), c.randomizer);
        if (c.clicked == pattern)
            click (editor.patternToggle);
        else
            editor.soundToggle.setToggleState (! c.sound, juce::sendNotificationSync);   // what a click does

        const auto label = juce::String (c.pattern ? "P" : "-") + (c.sound ? "S" : "-") + (c.randomizer ? "r" : "")
                           + (c.clicked == pattern ? " pattern" : " sound");
        EXPECT_EQ (rig.actions->diceRandomizesPattern, c.expectPattern) << label;
        EXPECT_EQ (rig.actions->diceRandomizesSound, c.expectSound) << label;
        EXPECT_EQ (editor.patternToggle.getToggleState(), c.expectPattern) << label;
        EXPECT_EQ (editor.soundToggle.getToggleState(), c.expectSound) << label;
        // One click gives exactly one report carrying the final pair, even when both toggles
        // moved. The second row ends where it began and still reports { true, false } once.
        EXPECT_EQ (reported, (std::vector<std::pair<bool, bool>> { { c.expectPattern, c.expectSound } })) << label;
        EXPECT_TRUE (rig.log.empty()) << "the dice scope is a view setting, not an edit";
    }
}

TEST (OneNotePartEditor, MidiOnlySoundsShowSelectedPresetAndNoLocks)
{
    // Version 2 is what puts the engine in MIDI-only mode; the next test uses version 0 for the
    // opposite.
    ActionsRig rig (true, legacyState (2));
    ASSERT_TRUE (rig.engine->midiOnlySounds());
    Actions::Editor editor (*rig.actions, 1.0f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (editor.soundLabel (i), "Selected preset");
        EXPECT_FALSE (editor.lockButtons[(size_t) i]->isVisible());
        EXPECT_TRUE (editor.muteButtons[(size_t) i]->isVisible());
    }
    EXPECT_EQ (editor.subtitle(), "Choose what the dice changes below.");
}

TEST (OneNotePartEditor, LegacySoundsAreNamedByTheirIndexOrArtistPreset)
{
    {
        ActionsRig rig (true, legacyState (0));
        ASSERT_FALSE (rig.engine->midiOnlySounds());
        Actions::Editor editor (*rig.actions, 1.0f);
        EXPECT_EQ (editor.subtitle(), "Legacy sound mode: choose a preset to update.");
        for (int i = 0; i < 3; ++i)
        {
            // Sound indices count from 0 and labels from 1, so index 0 reads "Legacy sound 1".
            EXPECT_EQ (editor.soundLabel (i), "Legacy sound " + juce::String (rig.engine->soundIndex (i) + 1));
            EXPECT_TRUE (editor.lockButtons[(size_t) i]->isVisible());
        }
        EXPECT_EQ (rig.engine->soundIndex (0), 0);
        EXPECT_EQ (editor.soundLabel (0), "Legacy sound 1");
    }
    {
        // Three different numbers, one for each part, so a label taken from the wrong part would
        // not match.
        ActionsRig rig (true, legacyState (1, { 0, 3, 5 }));
        Actions::Editor editor (*rig.actions, 1.0f);
        namespace ulvo = vornith::onenote::ulvo;
        const auto nameOf = [] (ulvo::Part group, int number)
        {
            const auto* preset = ulvo::preset (group, number);
            return juce::String (preset->name.data(), preset->name.size());
        };
        EXPECT_EQ (editor.soundLabel (0), nameOf (ulvo::Part::Chords, 0));
        EXPECT_EQ (editor.soundLabel (1), nameOf (ulvo::Part::Bass, 3));
        EXPECT_EQ (editor.soundLabel (2), nameOf (ulvo::Part::Arp, 5)) << "the Lead part plays an Arp sound";
    }
}

TEST (OneNotePartEditor, AMuteIsOneEditAndItsTooltipTurnsAtOnce)
{
    ActionsRig rig;
    Actions::Editor editor (*rig.actions, 1.0f);
    auto& mute = *editor.muteButtons[1];
    EXPECT_EQ (mute.getComponentID(), "one-note.part1.mute");
    EXPECT_EQ (mute.getTooltip(), editor.soundLabel (1) + " - audible");

    click (mute);
    EXPECT_TRUE (rig.engine->muted (1));
    // The log shows the edit as one begin and end pair, which is what makes the mute a single step
    // for the host of these callbacks.
    EXPECT_EQ (rig.log, (std::vector<juce::String> { "begin", "end" }));
    EXPECT_EQ (mute.getTooltip(), editor.soundLabel (1) + " - muted");

    click (*editor.lockButtons[2]);
    EXPECT_TRUE (rig.engine->soundLocked (2));
    EXPECT_EQ (editor.lockButtons[2]->getTooltip(), "Keep this sound on the next roll");
    // The lock is an edit of its own: its begin and end follow the two entries of the mute, giving
    // 2 + 2 = 4.
    EXPECT_EQ (rig.log.size(), 4u);
}

TEST (OneNotePartEditor, AMuteChangedElsewhereShowsWithinHalfASecond)
{
    ActionsRig rig;
    Actions::Editor editor (*rig.actions, 1.0f);
    // Goes straight to the engine, so the editor hears nothing and its button still shows the old
    // state on the next line.
    rig.engine->setMuted (0, true);   // as undo would
    EXPECT_FALSE (editor.muteButtons[0]->getToggleState());

    // The card's own 2 Hz timer picks it up; a little slack for a busy machine.
    const auto until = juce::Time::getMillisecondCounter() + 700;
    // Leaves as soon as the button turns. The 700 ms limit is one 500 ms timer period plus 200 ms,
    // so only a failing run waits that long.
    while (! editor.muteButtons[0]->getToggleState() && juce::Time::getMillisecondCounter() < until)
    {
        // Timer callbacks arrive through the message queue, so sleeping without pumping would
        // never let the button change.
        quarmelo::test::dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    EXPECT_TRUE (editor.muteButtons[0]->getToggleState());
    EXPECT_TRUE (editor.muteButtons[0]->getTooltip().endsWith (" - muted"));
}

TEST (OneNotePartEditor, LongSoundNamesAreCutToTheirColumn)
{
    // Must be the font the label is drawn with, or the measured width says nothing about the 126
    // column.
    const auto font = vornith::ui::menuFont (7, false);
    const juce::String longName ("An Extremely Long Artist Preset Name That Never Ends");
    const auto shown = Actions::Editor::shownLabel (longName);
    EXPECT_TRUE (shown.endsWith ("..."));
    EXPECT_LE (font.getStringWidthFloat (shown), 126.0f);
    // Takes off the three dots and checks that the rest is the untouched start of the name.
    EXPECT_TRUE (longName.startsWith (shown.dropLastCharacters (3)));
    // A name that fits comes back as it was, with no dots added.
    EXPECT_EQ (Actions::Editor::shownLabel ("Legacy sound 1"), "Legacy sound 1");
}

TEST (OneNotePartEditor, LayoutAndIdsFollowTheScale)
{
    ActionsRig rig;
    Actions::Editor editor (*rig.actions, 0.6f);
    // These are whole pixels at scale 0.6, so a change in rounding fails here just as a change in
    // layout does.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 206, 206));
    EXPECT_EQ (editor.getComponentID(), "quarmelo.one-note-editor");
    EXPECT_EQ (editor.lockButtons[2]->getBounds(), (juce::Rectangle<int> (158, 127, 20, 18)));
    // Component IDs use the index from 0, so lockButtons[2] is part2. Renumbering them would break
    // lookups by ID.
    EXPECT_EQ (editor.lockButtons[2]->getComponentID(), "one-note.part2.sound-lock");
    EXPECT_EQ (editor.patternToggle.getComponentID(), "one-note.randomize.pattern");
    EXPECT_EQ (editor.soundToggle.getComponentID(), "one-note.randomize.sound");
    EXPECT_EQ (editor.muteButtons[0]->getName(), "Mute Chords");
    EXPECT_EQ (editor.lockButtons[1]->getName(), "Lock Bass sound");
}

TEST (OneNotePartEditor, AHandlerWhoseActionsWentDoesNothing)
{
    ActionsRig rig;
    auto editor = std::make_unique<Actions::Editor> (*rig.actions, 1.0f);
    // Destroys the Actions while the editor lives on. The engine and the log belong to the rig, so
    // they can still be inspected after the click.
    rig.actions.reset();
    click (*editor->muteButtons[0]);
    EXPECT_FALSE (rig.engine->muted (0));
    EXPECT_TRUE (rig.log.empty());
    editor->refresh();   // finds no box to close and stays quiet
}
