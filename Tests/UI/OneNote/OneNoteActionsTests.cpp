/*
 * Sends command names to the One Note actions and checks their effect on a real phrase engine. The
 * rig stands in for the surroundings: it logs the begin and end of a change, keeps the last menu
 * with a callback to answer it, and holds the launched card, so that releasing the card closes it.
 * A test invokes a command, answers or closes what it opened, and then compares the log with the
 * engine's published state. Since the log grows over the life of a rig, most cases start with a
 * fresh one.
 */
#include "MidiExportCardRig.h"
#include "OneNoteRig.h"

#include <gtest/gtest.h>

using namespace onenote_test;
using Log = std::vector<juce::String>;

namespace
{
// What the log holds after a single change: one begin and its end. Two pairs for one command would
// mean it was split into two steps.
const Log onePair { "begin", "end" };

// The parts of a menu entry the tests care about. The defaulted comparison lets whole menus be
// checked as vectors, order included.
struct MenuItem
{
    int id;
    juce::String text;
    bool ticked;
    bool operator== (const MenuItem&) const = default;
};

// Lists one level of a menu. Separators and entries that open a submenu are left out, so those
// submenus have to be fetched with submenu() and listed separately.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator && it.getItem().subMenu == nullptr)
            items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isTicked });
    return items;
}

// The result belongs to the menu and must not outlive it. It is null when no entry has that name,
// and also when the entry has no submenu, so callers check it before use.
const juce::PopupMenu* submenu (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == name)
            return it.getItem().subMenu.get();
    return nullptr;
}

/** A temporary folder of the test's own, removed at the end. */
struct TempFolder
{
    // createTempFile only chooses an unused name; the constructor then makes the folder.
    juce::File folder = juce::File::createTempFile ("one-note-drag");
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};
} // namespace

TEST (OneNoteCommands, AnUnknownIdCallsNothing)
{
    ActionsRig rig;
    const auto state = rig.engine->saveState();
    // Names must match exactly: an empty one, another case, a trailing space and swapped words are
    // all unknown.
    for (const auto* id : { "", "frobnicate", "Enable", "roll ", "mood-next" })
        rig.actions->invoke (id, nullptr);
    EXPECT_TRUE (rig.log.empty());
    // Still an empty function, so no menu was opened.
    EXPECT_FALSE (rig.answerMenu);
    EXPECT_EQ (rig.engine->saveState(), state);
}

TEST (OneNoteCommands, EnableTwiceRestoresTheFirstStateOnePairEach)
{
    ActionsRig rig;
    const bool first = rig.engine->publishedEnabled();
    rig.actions->invoke ("enable", nullptr);
    EXPECT_EQ (rig.engine->publishedEnabled(), ! first);
    EXPECT_EQ (rig.log, onePair);
    rig.actions->invoke ("enable", nullptr);
    EXPECT_EQ (rig.engine->publishedEnabled(), first);
    // The second call adds a pair of its own, so switching on and off are two separate steps.
    EXPECT_EQ (rig.log, (Log { "begin", "end", "begin", "end" }));
}

TEST (OneNoteCommands, RollFollowsTheDiceScope)
{
    // Which halves of the dice are on, whether the rig has a sound randomizer, and the log
    // expected from one roll.
    struct Case { bool pattern, sound, randomizer; Log expected; };
    for (const auto& c : { Case { true, false, true, onePair },
                           Case { false, true, true, { "begin", "randomize", "end" } },
                           Case { true, true, true, { "begin", "randomize", "end" } },
                           Case { false, true, false, onePair } })
    {
        ActionsRig rig (c.randomizer);
        // The scope is set before the roll. The randomizer must run between begin and end, so that
        // pattern and sound change as one step. With sound chosen but no randomizer, the empty
        // pair remains.
        rig.actions->diceRandomizesPattern = c.pattern;
        rig.actions->diceRandomizesSound = c.sound;
        const auto index = rig.engine->publishedIndex();
        const auto state = rig.engine->saveState();
        rig.actions->invoke ("roll", nullptr);
        EXPECT_EQ (rig.log, c.expected) << c.pattern << c.sound << c.randomizer;
        // With the pattern out of scope the engine must be untouched, even though a pair is
        // logged.
        if (! c.pattern)
        {
            EXPECT_EQ (rig.engine->publishedIndex(), index);
            EXPECT_EQ (rig.engine->saveState(), state);
        }
    }
}

TEST (OneNoteCommands, MoodStepsAreOnePairEach)
{
    ActionsRig rig;
    // The rig starts on mood 0. Mood 1 is not offered, so a step forward lands on 2 and a step
    // back from there returns to 0.
    rig.actions->invoke ("next-mood", nullptr);
    EXPECT_EQ (rig.engine->mood(), 2) << "Anthemic is skipped";
    rig.actions->invoke ("previous-mood", nullptr);
    EXPECT_EQ (rig.engine->mood(), 0);
    EXPECT_EQ (rig.log, (Log { "begin", "end", "begin", "end" }));
}

TEST (OneNoteCommands, TheMoodMenuOffersFiveMoodsAndTicksTheCurrentOne)
{
    ActionsRig rig;
    rig.actions->invoke ("mood", nullptr);
    EXPECT_TRUE (rig.log.empty()) << "nothing changes before an item is chosen";
    // Item ids are the mood index plus one, because a popup menu uses 0 for being dismissed. Moods
    // 1 and 5 are not offered, which leaves out the ids 2 and 6.
    EXPECT_EQ (itemsOf (rig.lastMenu), (std::vector<MenuItem> { { 1, "Dark", true }, { 3, "Emotional", false },
                                                                 { 4, "Wavy", false }, { 5, "Smooth", false },
                                                                 { 7, "Cinematic", false } }));
}

TEST (OneNoteCommands, EveryMoodItemIsOnePairAndSetsItsMood)
{
    // Dark is the current mood, so the first item is the ticked one chosen again.
    for (const int item : { 1, 3, 4, 5, 7 })
    {
        ActionsRig rig;
        rig.actions->invoke ("mood", nullptr);
        rig.answerMenu (item);
        EXPECT_EQ (rig.log, onePair) << item;
        // Undoes the offset of the ids: item 7 sets mood 6.
        EXPECT_EQ (rig.engine->mood(), item - 1);
    }
}

TEST (OneNoteCommands, MoodAnswersOutsideTheMenuChangeNothing)
{
    // 0 is a dismissed menu, 2 and 6 are the gaps between the offered ids, and 8 and -1 lie
    // outside them. Without a check the gaps would select moods that the menu does not offer.
    for (const int answer : { 0, 2, 6, 8, -1 })
    {
        ActionsRig rig;
        rig.actions->invoke ("mood", nullptr);
        rig.answerMenu (answer);
        EXPECT_TRUE (rig.log.empty()) << answer;
        EXPECT_EQ (rig.engine->mood(), 0);
    }
}

TEST (OneNoteCommands, AMenuAnsweredAfterTheActionsWentDoesNothing)
{
    ActionsRig rig;
    rig.actions->invoke ("key", nullptr);
    // A copy of the callback that outlives the actions, as with a menu still open when its owner
    // goes. 5 is a valid key item, so it is the missing owner that keeps the log empty.
    auto answer = rig.answerMenu;
    rig.actions.reset();
    answer (5);
    EXPECT_TRUE (rig.log.empty());
}

TEST (OneNoteCommands, TheKeyMenuListsRandomThenMajorAndMinorKeys)
{
    ActionsRig rig;
    rig.actions->invoke ("key", nullptr);
    // Only Random appears, because itemsOf leaves out the two submenu entries.
    EXPECT_EQ (itemsOf (rig.lastMenu), (std::vector<MenuItem> { { 1, "Random", false } }));
    const auto* major = submenu (rig.lastMenu, "Major");
    const auto* minor = submenu (rig.lastMenu, "Minor");
    ASSERT_NE (major, nullptr);
    ASSERT_NE (minor, nullptr);
    const auto majors = itemsOf (*major);
    const auto minors = itemsOf (*minor);
    ASSERT_EQ (majors.size(), 12u);
    ASSERT_EQ (minors.size(), 12u);
    // Ids are the key choice plus one, with 0 for random, and major and minor alternate for each
    // root. Counting roots from C as 0, a major key has id 2 * root + 2 and a minor key 2 * root +
    // 3: F# is root 6, so F# Minor is 15.
    EXPECT_EQ (majors.front(), (MenuItem { 2, "C Major", false }));
    EXPECT_EQ (majors.back(), (MenuItem { 24, "B Major", false }));
    EXPECT_EQ (minors.front(), (MenuItem { 3, "C Minor", true })) << "the rig's key choice is 2";
    EXPECT_EQ (minors[6], (MenuItem { 15, "F# Minor", false }));
    EXPECT_EQ (minors.back(), (MenuItem { 25, "B Minor", false }));
}

TEST (OneNoteCommands, KeyItemsSetTheirKeyChoiceInOnePair)
{
    // The key choice is the item minus one: Random gives 0, C Major 1 and F# Minor 14.
    struct Case { int item; int expectedKey; };
    for (const auto c : { Case { 1, 0 }, Case { 15, 14 }, Case { 2, 1 } })
    {
        ActionsRig rig;
        rig.actions->invoke ("key", nullptr);
        rig.answerMenu (c.item);
        EXPECT_EQ (rig.log, onePair) << c.item;
        EXPECT_EQ (rig.engine->key(), c.expectedKey) << c.item;
    }
    EXPECT_EQ (Controller::keyChoiceName (14), "F# Minor");

    ActionsRig dismissed;
    dismissed.actions->invoke ("key", nullptr);
    // A dismissed menu answers 0. Taking one off without a check would give -1, which is not a key
    // choice.
    dismissed.answerMenu (0);
    EXPECT_TRUE (dismissed.log.empty());
}

TEST (OneNoteCommands, TheCardScaleFollowsTheWindowWidth)
{
    // The scale is the width divided by 1536, held between 0.6 and 1.5. A width of 768 would give
    // 0.5 and is raised to 0.6; 4000 would give about 2.6 and is cut to 1.5.
    struct Case { int width; float scale; };
    for (const auto c : { Case { 768, 0.6f }, Case { 500, 0.6f }, Case { 1536, 1.0f }, Case { 1210, 1210.0f / 1536.0f },
                          Case { 2304, 1.5f }, Case { 4000, 1.5f } })
        EXPECT_FLOAT_EQ (vornith::onenote::Actions::scaleForWidth (c.width), c.scale) << c.width;
}

TEST (OneNoteCommands, EditOpensThePartEditorAtTheWindowScale)
{
    // Both sizes come from a width of 344: times 0.6 it is 206.4, rounded to 206, and times 1.5 it
    // is 516.
    struct Case { int width; int cardSize; };
    for (const auto c : { Case { 768, 206 }, Case { 2304, 516 } })
    {
        ActionsRig rig;
        HostWindow window (c.width);
        rig.actions->invoke ("edit", &window.button);
        ASSERT_NE (rig.launched, nullptr) << c.width;
        EXPECT_EQ (rig.launched->getComponentID(), "quarmelo.one-note-editor");
        EXPECT_EQ (rig.launched->getWidth(), c.cardSize);
        // The card is attached to the component that was passed with the command.
        EXPECT_EQ (rig.launchTarget, window.button.getBounds());
        EXPECT_TRUE (rig.log.empty());
    }

    ActionsRig rig;
    rig.actions->invoke ("edit", nullptr);
    EXPECT_EQ (rig.launched, nullptr) << "no window to open it in";
}

TEST (OneNoteCommands, ExportOpensTheCardAndStopsThePhraseAfterTheCardTookItsState)
{
    // The log shows the order: the card is built first, and the phrase is stopped afterwards in
    // one pair. A phrase that is already off needs no stop and logs none.
    struct Case { bool enabled; Log expected; };
    for (const auto& c : { Case { false, { "card" } }, Case { true, { "card", "begin", "end" } } })
    {
        StateText state;
        state.enabled = c.enabled;
        ActionsRig rig (true, state);
        ASSERT_EQ (rig.engine->publishedEnabled(), c.enabled);
        juce::String cardState;
        double cardTempo = 0;
        // Replaces the real card with a plain component and keeps what it was given.
        rig.actions->buildExportCard = [&] (const juce::String& text, double tempo, float)
        {
            rig.log.push_back ("card");
            cardState = text;
            cardTempo = tempo;
            return std::make_unique<juce::Component>();
        };
        HostWindow window (1210);
        rig.actions->invoke ("export", &window.button);
        EXPECT_EQ (rig.log, c.expected);
        EXPECT_NE (rig.launched, nullptr);
        // The card must receive the state from before the stop. Taken afterwards, it would say
        // disabled in both cases.
        EXPECT_EQ ((bool) juce::JSON::parse (cardState).getProperty ("enabled", {}), c.enabled);
        EXPECT_EQ (cardTempo, 120.0);
        EXPECT_FALSE (rig.engine->publishedEnabled());
    }
}

TEST (OneNoteCommands, ExportWithoutACardLeavesThePhrasePlaying)
{
    ActionsRig rig;
    // With no builder there is no card, and nothing whose closing could switch the phrase back on,
    // so it must not be stopped.
    rig.actions->buildExportCard = nullptr;
    ASSERT_TRUE (rig.engine->publishedEnabled());
    HostWindow window (1210);
    rig.actions->invoke ("export", &window.button);
    EXPECT_TRUE (rig.log.empty());
    EXPECT_TRUE (rig.engine->publishedEnabled());
}

TEST (OneNoteCommands, ExportOpensTheMidiExportCardOnThePlatformsFolder)
{
    ActionsRig rig;
    TempFolder temp;
    rig.dragFolder = temp.folder;
    HostWindow window (768);
    rig.actions->invoke ("export", &window.button);
    // The builder is left as the actions set it up, so this is the real card and not a fake.
    auto* card = dynamic_cast<vornith::onenote::MidiExportCard*> (rig.launched.get());
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getWidth(), juce::roundToInt (520 * 0.6f)) << "s = 768 / 1536, at least 0.6";
    ASSERT_TRUE (settleWorkers());
    ASSERT_EQ (card->files.size(), 1);
    // Going up from the file: the preparation's folder, the card's folder, then the folder the
    // platform gave.
    EXPECT_EQ (card->files[0].getParentDirectory().getParentDirectory().getParentDirectory(), temp.folder);
    rig.launched.reset();
    ASSERT_TRUE (settleWorkers());
    // Nothing was dragged, so closing the card removes its whole folder.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (OneNoteCommands, ClosingTheExportCardSwitchesOneNoteBackOnAsItsOwnStep)
{
    // The phrase before the export, whether it is switched on while the card is open, and its
    // state after closing.
    struct Case
    {
        bool enabledBefore;
        bool enableWhileOpen;
        bool enabledAfter;
        Log closeLog; // what closing the card adds
    };
    // Closing switches the phrase on only if the export had stopped it and it is still off. In the
    // second row it is already on, so closing adds no step; in the third it was off from the start
    // and stays off.
    const Case cases[] {
        { true, false, true, onePair },
        { true, true, true, {} },
        { false, false, false, {} },
    };
    for (const auto& c : cases)
    {
        StateText state;
        state.enabled = c.enabledBefore;
        ActionsRig rig (true, state);
        rig.actions->buildExportCard = [] (const juce::String&, double, float) { return std::make_unique<juce::Component>(); };
        HostWindow window (1210);
        rig.actions->invoke ("export", &window.button);
        ASSERT_FALSE (rig.engine->publishedEnabled());
        if (c.enableWhileOpen)
            rig.actions->invoke ("enable", nullptr);
        // Drops the entries of the export and of the switch, leaving only what the closing adds.
        rig.log.clear();

        rig.launched.reset();
        EXPECT_EQ (rig.engine->publishedEnabled(), c.enabledAfter) << c.enabledBefore << c.enableWhileOpen;
        EXPECT_EQ (rig.log, c.closeLog) << c.enabledBefore << c.enableWhileOpen;
    }
}

TEST (OneNoteCommands, AReplacedExportCardHandsOnTheSwitchBack)
{
    ActionsRig rig;
    rig.actions->buildExportCard = [] (const juce::String&, double, float) { return std::make_unique<juce::Component>(); };
    HostWindow window (1210);
    rig.actions->invoke ("export", &window.button);
    // Held here so that the second export does not destroy it, and both cards exist at once.
    auto first = std::move (rig.launched);
    // The phrase is already off by now, so the engine alone no longer tells that it has to come
    // back on. The second card has to take that over from the first.
    rig.actions->invoke ("export", &window.button);
    first.reset();
    EXPECT_FALSE (rig.engine->publishedEnabled()) << "the second card is still open";
    rig.launched.reset();
    EXPECT_TRUE (rig.engine->publishedEnabled());

    // Closing the editor with a card open switches back too.
    rig.actions->invoke ("export", &window.button);
    ASSERT_FALSE (rig.engine->publishedEnabled());
    // The card is still held by the rig here, so the switch back must come from the actions as
    // they go and not from the card closing.
    rig.actions.reset();
    EXPECT_TRUE (rig.engine->publishedEnabled());
}

TEST (OneNoteCommands, DragTwiceWritesTwoMidiFiles)
{
    ActionsRig rig;
    TempFolder temp;
    rig.dragFolder = temp.folder;
    HostWindow window (1210);
    rig.actions->invoke ("drag-midi", &window.button);
    rig.actions->invoke ("drag-midi", &window.button);

    ASSERT_EQ (rig.dragged.size(), 2);
    // Separate names keep the second drag from overwriting a file that a host may still be
    // reading.
    EXPECT_NE (rig.dragged[0], rig.dragged[1]);
    for (const auto& path : rig.dragged)
    {
        const juce::File file (path);
        EXPECT_EQ (file.getParentDirectory(), temp.folder);
        EXPECT_TRUE (file.getFileName().startsWith ("QUARMELO-"));
        // 9 characters for "QUARMELO-", 32 that tell the files apart, and 4 for ".mid".
        EXPECT_EQ (file.getFileName().length(), 9 + 32 + 4);
        EXPECT_TRUE (file.hasFileExtension ("mid"));
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (in)) << path;
        EXPECT_EQ (midi.getNumTracks(), 4) << "a conductor track and one per part";
    }
    EXPECT_TRUE (rig.messages.empty());
    EXPECT_TRUE (rig.log.empty()) << "a drag changes nothing";
}

TEST (OneNoteCommands, DragFailuresShowTheirMessages)
{
    // What goes wrong, the message it should bring, and how many files stay in the folder.
    struct Case { bool folderMade; bool hostDrags; const char* text; int filesLeft; };
    for (const auto c : { Case { false, true, "Could not prepare the MIDI file. Check that your temporary folder is writable.", 0 },
                          Case { true, false, "This host could not start a MIDI drag. Click Export MIDI to save the file instead.", 1 } })
    {
        ActionsRig rig;
        TempFolder temp;
        // An empty File stands for a platform without a usable temporary folder.
        rig.dragFolder = c.folderMade ? temp.folder : juce::File();
        rig.acceptDrag = c.hostDrags;
        HostWindow window (1210);
        rig.actions->invoke ("drag-midi", &window.button);
        ASSERT_EQ (rig.messages.size(), 1u) << c.text;
        EXPECT_EQ (rig.messages[0].title, "One Note MIDI");
        EXPECT_EQ (rig.messages[0].text, c.text);
        EXPECT_EQ (rig.messages[0].parent, &window.button);
        // The rig notes a drag even when the host refuses it, so the second case counts one.
        EXPECT_EQ (rig.dragged.size(), c.folderMade ? 1 : 0) << "no drag without a file";
        EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles), c.filesLeft) << "a written file stays";
        EXPECT_TRUE (rig.log.empty());
    }
}
