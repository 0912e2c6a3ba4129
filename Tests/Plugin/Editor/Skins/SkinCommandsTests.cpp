// The settings menu's skin commands: the removal question and what follows
// a removal, the list refresh that notices a vanished skin on screen, and
// the skin file dialog. Fake jobs stand in where the work would touch real
// folders; the real jobs run over fixture skins in a temporary user folder.

#include "MessagePump.h"
#include "SkinFixture.h"
#include "TestFolders.h"

#include "Plugin/Editor/Skins/EditorSkinCommands.h"
#include "State/Files/LibraryLocations.h"
#include "UI/Skin/ExpansionBankSkinChecks.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace quarmelo::test
{
namespace
{
using vornith::plugin::ContentChooser;
using vornith::plugin::EditorSkinCommands;
using vornith::skin::ExpansionSkinJobTargetReference;
using vornith::skin::native::ExpansionSkinPackage;

// Fills in only the id and a name made from it, so "expansion.x" is called "Skin expansion.x".
ExpansionSkinPackage listed (const juce::String& id)
{
    ExpansionSkinPackage package;
    package.id = id;
    package.name = "Skin " + id;
    return package;
}

/** What the commands did to the editor, in order. */
struct EditorRecord
{
    // Read and written through the functions below, so a command that changes the selection sees
    // its own change afterwards.
    juce::String selection = "expansion.ember";
    juce::String displayed;
    juce::StringArray calls;
    // Answers to the questions asked so far, oldest first. They are kept rather than called, so a
    // test can answer late, in any order, or after the commands are gone.
    std::vector<std::function<void (bool)>> answers;
    // The fake jobs only record this path, so it need not exist.
    juce::File userFolder { "/nowhere/Presets/User" };

    // The functions capture this record by pointer, so it must stay in place for as long as the
    // commands that hold them.
    EditorSkinCommands::Editor functions()
    {
        EditorSkinCommands::Editor editor;
        editor.userFolder = [this] { return userFolder; };
        editor.selectedIdentifier = [this] { return selection; };
        // The log tells a saved choice from one that lasts only for the session, since the
        // selection alone would look the same.
        editor.setSelectedIdentifier = [this] (const juce::String& id, bool persist)
        {
            selection = id;
            calls.add ("select " + id + (persist ? " saved" : " for the session"));
        };
        editor.displayedFamily = [this] { return displayed; };
        editor.reload = [this] { calls.add ("reload"); };
        editor.showNotice = [this] (const juce::String& text, int ms) { calls.add ("notice " + text + " " + juce::String (ms)); };
        editor.confirm = [this] (const juce::String& title, const juce::String& message, const juce::String& button,
                                 std::function<void (bool)> answer)
        {
            // Title, message and button go into one entry, so a single comparison covers the whole
            // question.
            calls.add ("ask " + title + " | " + message + " | " + button);
            answers.push_back (std::move (answer));
        };
        editor.importFile = [this] (const juce::File& file) { calls.add ("import " + file.getFileName()); };
        return editor;
    }
};

/** Jobs that wait for the test to finish them the way the real ones do. */
struct FakeJobs
{
    struct List
    {
        // Gives null once the commands it refers to are destroyed, which is how the finish
        // functions below notice a closed editor.
        ExpansionSkinJobTargetReference target;
        juce::File userFolder;
        std::function<void()> completion;
    };
    struct Removal
    {
        ExpansionSkinJobTargetReference target;
        juce::File userFolder;
        juce::String id;
        std::function<void (const juce::String&)> completion;
    };

    // Jobs wait here in the order they were started, and the finish functions take them from the
    // front.
    std::vector<List> lists;
    std::vector<Removal> removals;

    // The list job's bool is left unnamed and not recorded, so these tests say nothing about its
    // value.
    EditorSkinCommands::Jobs jobs()
    {
        return { [this] (ExpansionSkinJobTargetReference target, const juce::File& folder, bool,
                         std::function<void()> completion)
                 { lists.push_back ({ std::move (target), folder, std::move (completion) }); },
                 [this] (ExpansionSkinJobTargetReference target, const juce::File& folder, const juce::String& id,
                         std::function<void (const juce::String&)> completion)
                 { removals.push_back ({ std::move (target), folder, id, std::move (completion) }); } };
    }

    /** Ends the oldest list job with these skins, as the list job's
        message-thread half does. */
    void finishList (std::vector<ExpansionSkinPackage> packages)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_FALSE (lists.empty());
        auto job = std::move (lists.front());
        // The job leaves the queue before its callbacks run, so a callback that starts another
        // list cannot disturb the one being finished.
        lists.erase (lists.begin());

        // For a closed editor both the list and the completion are dropped. For a live one the
        // target gets the list first, so the completion already sees the new menu.
        if (auto* target = job.target.get())
        {
            target->expansionSkinsListed (std::move (packages), {});

            if (job.completion)
                job.completion();
        }
    }

    /** Ends the oldest removal with `error`, as the removal's message-thread
        half does. */
    void finishRemoval (const juce::String& error)
    {
        ASSERT_FALSE (removals.empty());
        auto job = std::move (removals.front());
        removals.erase (removals.begin());

        // Only a live editor is told about the removal, and it is told before the completion runs.
        if (auto* target = job.target.get())
            target->expansionSkinRemoved (job.id, error);

        // Unlike a list's, a removal's completion runs even when the editor is gone, because its
        // caller still needs to know how the removal ended.
        if (job.completion)
            job.completion (error);
    }
};

/** A dialog that waits for the test's answer. */
struct FakeDialogs
{
    std::vector<ContentChooser::Request> requests;
    // Holds only the latest dialog's answer; an empty file stands for a cancelled dialog.
    std::function<void (const juce::File&)> answer;

    ContentChooser::Show show()
    {
        // The chooser itself is ignored, so no window opens.
        return [this] (juce::FileChooser&, const ContentChooser::Request& request,
                       std::function<void (const juce::File&)> done)
        {
            requests.push_back (request);
            answer = std::move (done);
        };
    }
};

class SkinCommands : public testing::Test
{
protected:
    std::unique_ptr<EditorSkinCommands> make()
    {
        // The last function supplies the folder where the file dialog starts.
        return std::make_unique<EditorSkinCommands> (menu, editor.functions(), fake.jobs(), dialogs.show(),
                                                     [] { return juce::File ("/home/someone/Documents"); });
    }

    vornith::skin::SettingsMenuContent menu;
    EditorRecord editor;
    FakeJobs fake;
    FakeDialogs dialogs;
    // Declared last because make() uses the four members above. It is also destroyed first, while
    // the things it refers to still exist.
    std::unique_ptr<EditorSkinCommands> commands = make();
};

TEST_F (SkinCommands, RemovalAsksWithTheSkinsNameOrItsId)
{
    struct Case
    {
        const char* name;
        const char* shown;
    };

    // An empty name falls back to the id, so the question always says which skin is meant.
    for (const auto& c : { Case { "Ember Glow", "Ember Glow" }, Case { "", "expansion.ember" } })
    {
        editor.calls.clear();
        commands->confirmSkinRemoval ("expansion.ember", c.name);

        // Comparing the whole log also shows that asking alone neither removes nor reloads
        // anything.
        EXPECT_EQ (editor.calls,
                   juce::StringArray ("ask Remove skin | Remove \"" + juce::String (c.shown)
                                      + "\" from this computer? Presets and sounds are not affected. You can "
                                        "install the skin file again later. | Remove"));
    }
}

TEST_F (SkinCommands, OnlyAConfirmedRemovalOfALiveEditorRuns)
{
    // Three questions are open at once, each tied to its own skin.
    commands->confirmSkinRemoval ("expansion.a", "A");
    commands->confirmSkinRemoval ("expansion.b", "B");
    commands->confirmSkinRemoval ("expansion.c", "C");
    ASSERT_EQ (editor.answers.size(), 3u);

    editor.answers[0] (false);
    // The second answer is the only yes so far, so the single removal must carry the second id.
    editor.answers[1] (true);
    EXPECT_EQ (fake.removals.size(), 1u);
    ASSERT_FALSE (fake.removals.empty());
    EXPECT_EQ (fake.removals[0].id, "expansion.b");
    EXPECT_EQ (fake.removals[0].userFolder, editor.userFolder);

    commands.reset();
    // A yes that arrives after the commands are destroyed must be harmless and start nothing.
    editor.answers[2] (true);
    EXPECT_EQ (fake.removals.size(), 1u) << "the editor closed before the answer";
}

TEST_F (SkinCommands, WhatFollowsARemoval)
{
    struct Case
    {
        const char* what;
        const char* removed;
        const char* error;
        juce::StringArray calls;
        const char* selectionAfter;
    };

    // Expected calls are in order. For the selected skin the fallback is chosen before the reload,
    // so the editor loads the new choice and not the removed skin. A failed removal shows its
    // error and changes nothing else.
    const Case cases[] {
        { "the selected skin", "expansion.ember", "",
          { "select silver-console saved", "reload", "notice Skin removed. 7000" }, "silver-console" },
        { "another skin", "expansion.other", "", { "reload", "notice Skin removed. 7000" }, "expansion.ember" },
        { "a failed removal of the selected skin", "expansion.ember", "The skin is in use right now.",
          { "notice The skin is in use right now. 7000" }, "expansion.ember" },
    };

    for (const auto& c : cases)
    {
        editor.selection = "expansion.ember";
        editor.calls.clear();
        // The commands are shared by all cases, and each removal leaves a refresh waiting that is
        // not finished here. Without this the count below would grow from case to case.
        fake.lists.clear();
        juce::StringArray completions;

        commands->removeExpansionSkin (c.removed, [&completions] (const juce::String& e) { completions.add (e); });
        fake.finishRemoval (c.error);

        EXPECT_EQ (editor.calls, c.calls) << c.what;
        EXPECT_EQ (editor.selection, juce::String (c.selectionAfter)) << c.what;
        EXPECT_EQ (fake.lists.size(), 1u) << c.what << ": the list is refreshed after every removal";
        // An array with one entry, even an empty one, so this also proves that the completion ran
        // exactly once. An empty text means success.
        EXPECT_EQ (completions, juce::StringArray (c.error)) << c.what;
    }
}

TEST_F (SkinCommands, ARemovalEndingAfterTheEditorClosedOnlyReachesTheCompletion)
{
    // The start value differs from the empty text that reports success, so a completion that never
    // ran would be noticed.
    juce::String received = "not run";
    commands->removeExpansionSkin ("expansion.ember", [&received] (const juce::String& e) { received = e; });
    commands.reset();
    fake.finishRemoval ({});

    EXPECT_EQ (received, "");
    EXPECT_TRUE (editor.calls.isEmpty());
    // No refresh is started for an editor that is no longer there to show it.
    EXPECT_TRUE (fake.lists.empty());
}

TEST_F (SkinCommands, AListRefreshReloadsOnlyForAVanishedSkinOnScreen)
{
    struct Case
    {
        const char* what;
        const char* selection;
        const char* displayed;
        std::vector<const char*> listedIds;
        bool reloads;
    };

    // A reload needs three things together: the selection is an expansion skin, it is the one on
    // screen, and the new list lacks it. The last two cases each drop one of the first two
    // conditions while nothing is listed.
    const Case cases[] {
        { "selected and shown, gone", "expansion.ember", "expansion.ember", { "expansion.other" }, true },
        { "selected and shown, nothing listed", "expansion.ember", "expansion.ember", {}, true },
        { "selected, still listed", "expansion.ember", "expansion.ember", { "expansion.other", "expansion.ember" }, false },
        { "gone but not on screen", "expansion.ember", "silver-console", {}, false },
        { "a built-in selection", "black-console", "black-console", {}, false },
    };

    for (const auto& c : cases)
    {
        editor.selection = c.selection;
        editor.displayed = c.displayed;
        editor.calls.clear();
        // The stale entry appears in none of the new lists, so a refresh that added to the menu
        // instead of replacing it would give a wrong size.
        menu.expansionSkins = { listed ("expansion.stale") };
        int completions = 0;

        commands->refreshExpansionSkinList ([&completions] { ++completions; });
        // finishList takes the job out again, so each case starts from an empty queue.
        ASSERT_EQ (fake.lists.size(), 1u) << c.what;
        std::vector<ExpansionSkinPackage> packages;
        for (const auto* id : c.listedIds)
            packages.push_back (listed (id));
        fake.finishList (packages);

        EXPECT_EQ (editor.calls, c.reloads ? juce::StringArray ("reload") : juce::StringArray()) << c.what;
        EXPECT_EQ (menu.expansionSkins.size(), c.listedIds.size()) << c.what << ": the menu gets the new list";
        EXPECT_EQ (completions, 1) << c.what;
    }
}

TEST_F (SkinCommands, AListForAClosedEditorIsDropped)
{
    int completions = 0;
    commands->refreshExpansionSkinList ([&completions] { ++completions; });
    commands.reset();
    fake.finishList ({ listed ("expansion.x") });

    // The completion is dropped along with the list, unlike a removal's, which still runs for a
    // closed editor.
    EXPECT_EQ (completions, 0);
    EXPECT_TRUE (menu.expansionSkins.empty());
}

TEST_F (SkinCommands, TheSkinFileDialogOpensOnceAndHandsTheFileOn)
{
    commands->chooseSkinFile();
    // The second call comes while the first dialog is still open and must be ignored.
    commands->chooseSkinFile();
    ASSERT_EQ (dialogs.requests.size(), 1u) << "one dialog at a time";

    // Refers into the vector of requests, so it must not be used after the second dialog is added
    // below, which may move the entries.
    const auto& request = dialogs.requests[0];
    EXPECT_EQ (request.title, "Install a QUARMELO skin");
    EXPECT_EQ (request.patterns, "*.quarmeloskin");
    EXPECT_EQ (request.initial, juce::File ("/home/someone/Documents"));
    EXPECT_TRUE ((request.flags & juce::FileBrowserComponent::openMode) != 0);
    EXPECT_TRUE ((request.flags & juce::FileBrowserComponent::canSelectFiles) != 0);
    // None of these bits may be set: the dialog opens one existing file and does not save, pick
    // folders or select several items.
    EXPECT_EQ (request.flags & (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectDirectories
                                | juce::FileBrowserComponent::canSelectMultipleItems),
               0);

    dialogs.answer (juce::File ("/home/someone/Documents/Glow.quarmeloskin"));
    EXPECT_EQ (editor.calls, juce::StringArray ("import Glow.quarmeloskin"));
    EXPECT_TRUE (commands->isChoosingSkinFile()) << "released only on the next turn of the message loop";

    // Lets the posted release run, after which another dialog may open.
    dispatchPendingMessages();
    EXPECT_FALSE (commands->isChoosingSkinFile());

    commands->chooseSkinFile();
    ASSERT_EQ (dialogs.requests.size(), 2u) << "a new dialog once the last one is gone";
    // An empty file is how the dialog reports that it was cancelled. The one call counted below is
    // the earlier import.
    dialogs.answer ({});
    dispatchPendingMessages();
    EXPECT_EQ (editor.calls.size(), 1) << "a cancelled dialog imports nothing";
    EXPECT_FALSE (commands->isChoosingSkinFile());
}

//==============================================================================
/** The real jobs over fixture skins in a temporary user preset folder. */
class RealSkinJobs : public testing::Test
{
protected:
    // The body runs after the members are built, so the environment variables already point into
    // the scratch folder when the user folder is read here.
    RealSkinJobs()
    {
        // The library finds bank skins through the checks the plug-in installs.
        vornith::skin::native::ExpansionBankSkinChecks::installForProcess();
        editor.userFolder = vornith::state::LibraryLocations::userPresetFolder();
    }

    void install (const juce::String& bank, const juce::String& id) const
    {
        // Writes a fixture skin into its bank's skin folder, where the real list job looks for it.
        SkinFixture (id, bank).writeTo (bankSkinFolder (bank));
    }

    // Each bank has one skin folder, so bank "Ember" keeps its skin in
    // Presets/User/Ember/.quarmelo-skin.
    juce::File bankSkinFolder (const juce::String& bank) const
    {
        return scratch.child ("Presets/User").getChildFile (bank).getChildFile (".quarmelo-skin");
    }

    /** Pumps messages until `done` holds or a generous time has passed. */
    static bool waitUntil (const std::function<bool()>& done)
    {
        const auto end = juce::Time::getMillisecondCounter() + 20000;

        // The jobs hand their results back through the message queue. This thread has to pump it,
        // or the awaited callback would never arrive however long the wait.
        while (! done() && juce::Time::getMillisecondCounter() < end)
        {
            dispatchPendingMessages();
            juce::Thread::sleep (1);
        }

        // Asked once more, so a condition met by the last round of messages still counts after the
        // time has run out.
        return done();
    }

    std::unique_ptr<EditorSkinCommands> make()
    {
        // Without jobs and dialogs given, the commands use their own defaults, which do the real
        // work on disk.
        return std::make_unique<EditorSkinCommands> (menu, editor.functions());
    }

    // Comes first because the variable below takes its path from here.
    ScratchFolder scratch;
    ScopedEnvironment userVariable { "QUARMELO_PRESET_USER_FOLDER",
                                     scratch.child ("Presets/User").getFullPathName().toRawUTF8() };
    ScopedEnvironment factoryVariable { "QUARMELO_PRESET_FACTORY_FOLDER", nullptr };
    vornith::skin::SettingsMenuContent menu;
    EditorRecord editor;
};

TEST_F (RealSkinJobs, AnExpansionDeletedOnDiskIsReplacedAtTheNextRefresh)
{
    install ("Ember", "expansion.ember");
    install ("Other", "expansion.other");
    editor.displayed = editor.selection = "expansion.ember";
    auto commands = make();

    bool listedOnce = false;
    commands->refreshExpansionSkinList ([&listedOnce] { listedOnce = true; });
    ASSERT_TRUE (waitUntil ([&] { return listedOnce; }));
    ASSERT_EQ (menu.expansionSkins.size(), 2u);
    // Both skins are still installed, so the first refresh must not reload anything.
    EXPECT_TRUE (editor.calls.isEmpty());

    // Deletes the skin behind the commands' back, so only the next refresh can find out.
    ASSERT_TRUE (bankSkinFolder ("Ember").deleteRecursively());
    bool listedAgain = false;
    commands->refreshExpansionSkinList ([&listedAgain] { listedAgain = true; });
    ASSERT_TRUE (waitUntil ([&] { return listedAgain; }));

    ASSERT_EQ (menu.expansionSkins.size(), 1u);
    EXPECT_EQ (menu.expansionSkins[0].id, "expansion.other");
    EXPECT_EQ (editor.calls, juce::StringArray ("reload"));
    EXPECT_EQ (editor.selection, "expansion.ember") << "the choice itself stays";
}

TEST_F (RealSkinJobs, RemovingTheSelectedSkinFallsBackToTheSilverConsole)
{
    install ("Ember", "expansion.ember");
    editor.displayed = editor.selection = "expansion.ember";
    auto commands = make();
    // The menu starts with the skin listed, so an empty menu later proves that the refresh after
    // the removal has arrived.
    menu.expansionSkins = { listed ("expansion.ember") };

    std::atomic<bool> finished { false };
    juce::String error = "not run";
    commands->removeExpansionSkin ("expansion.ember", [&] (const juce::String& e)
    {
        // The error is stored before the flag is set, so whoever sees the flag also sees the
        // finished text.
        error = e;
        finished = true;
    });
    // The completion and the refreshed list arrive separately, so both have to be awaited.
    ASSERT_TRUE (waitUntil ([&] { return finished.load() && menu.expansionSkins.empty(); }));

    EXPECT_EQ (error, "");
    EXPECT_FALSE (bankSkinFolder ("Ember").exists());
    EXPECT_EQ (editor.selection, "silver-console");
    EXPECT_EQ (editor.calls, juce::StringArray ({ "select silver-console saved", "reload", "notice Skin removed. 7000" }));
}

TEST_F (RealSkinJobs, AFailedRemovalKeepsTheSelectionAndStillRefreshesTheList)
{
    install ("Ember", "expansion.ember");
    // The selected id is not installed, which makes the real removal fail.
    editor.selection = "expansion.gone";
    auto commands = make();
    // Two entries that are not on disk. The menu shrinking from two to one shows that the failed
    // removal still led to a refresh, and the id checked below shows the entry comes from disk.
    menu.expansionSkins = { listed ("expansion.gone"), listed ("expansion.stale") };

    std::atomic<bool> finished { false };
    commands->removeExpansionSkin ("expansion.gone", [&] (const juce::String&) { finished = true; });
    ASSERT_TRUE (waitUntil ([&] { return finished.load() && menu.expansionSkins.size() == 1; }));

    EXPECT_EQ (menu.expansionSkins[0].id, "expansion.ember");
    EXPECT_EQ (editor.selection, "expansion.gone");
    EXPECT_EQ (editor.calls, juce::StringArray ("notice That skin is not installed. 7000"));
}

TEST_F (RealSkinJobs, ListsAndRemovalsOfSeveralEditorsWhileWindowsClose)
{
    for (int i = 0; i < 4; ++i)
        install ("Bank" + juce::String (i), "expansion.s" + juce::String (i));

    auto kept = make();
    std::atomic<int> lists { 0 }, removals { 0 };
    // Each removal writes only the slot of its own skin, so they do not overwrite each other's
    // result.
    std::array<juce::String, 4> errors;
    // The first four rounds each remove one skin as well; the last two only list.
    constexpr int rounds = 6;

    for (int i = 0; i < rounds; ++i)
    {
        // Declared before the closing commands that refer to them, so they are still there when
        // those are destroyed at the end of the round.
        vornith::skin::SettingsMenuContent otherMenu;
        EditorRecord other;
        auto closing = std::make_unique<EditorSkinCommands> (otherMenu, other.functions());

        kept->refreshExpansionSkinList ([&lists] { ++lists; });
        // These commands are destroyed in the same round, before any message is pumped, so this
        // completion must not run.
        closing->refreshExpansionSkinList ([] { ADD_FAILURE() << "a closed editor's list"; });

        // Skins 0 and 2 are removed by the editor that stays, 1 and 3 by the one about to close.
        // All four completions must still arrive.
        if (i < 4)
            (i % 2 == 0 ? *kept : *closing)
                .removeExpansionSkin ("expansion.s" + juce::String (i), [&removals, &errors, i] (const juce::String& error)
                                      {
                                          errors[(size_t) i] = error;
                                          ++removals;
                                      });

        // Closes the editor while its list, and in some rounds its removal, may still be running.
        closing.reset();
    }

    // Counts the six lists asked for directly. The refreshes that follow removals by the remaining
    // editor are not counted, since they carry no completion of this test.
    ASSERT_TRUE (waitUntil ([&] { return lists == rounds && removals == 4; }));

    bool listedAfter = false;
    // The earlier lists may have been read before the last removal ended, so one more is taken
    // once all removals have reported.
    kept->refreshExpansionSkinList ([&listedAfter] { listedAfter = true; });
    ASSERT_TRUE (waitUntil ([&] { return listedAfter; }));

    // Removals racing for the library may be turned away; each tells the
    // truth about what it did, and the list shows what is left.
    size_t left = 0;

    for (int i = 0; i < 4; ++i)
    {
        const bool present = bankSkinFolder ("Bank" + juce::String (i)).exists();
        // A skin may still be there only if its removal reported an error, and an empty error must
        // mean the folder is gone.
        EXPECT_EQ (present, errors[(size_t) i].isNotEmpty()) << i << ": " << errors[(size_t) i];
        left += present ? 1 : 0;
    }

    EXPECT_EQ (menu.expansionSkins.size(), left);
}
} // namespace
} // namespace quarmelo::test
