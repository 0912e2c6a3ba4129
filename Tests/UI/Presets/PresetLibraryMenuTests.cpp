// The LIBRARY ACTIONS and bank menus: what they offer for each kind of row
// and library state, what each answer does, and the export dialog's request
// and answer (the export guard included). No window opens: menus are read
// through a presenter and the export dialog is answered by hand.

#include "PresetLibraryFixture.h"

#include "UI/Presets/PresetLibraryDialogs.h"

#include <gtest/gtest.h>

#include <set>

namespace quarmelo::test
{
namespace
{
using Actions = vornith::ui::PresetLibraryActions;
using vornith::ui::MenuEntry;

// Collects into a set, so the cases compare which items are enabled and not their order.
// Separators and section headers are left out.
std::set<int> enabledItems (const vornith::ui::MenuEntries& entries)
{
    std::set<int> ids;
    for (const auto& entry : entries)
        if (entry.kind == MenuEntry::Kind::item && entry.enabled)
            ids.insert (entry.id);
    return ids;
}

/** Restores a manager flag a case changed. */
struct ScopedFlag
{
    // The old value is copied into saved before the body writes through the reference. The
    // destructor puts it back even when a failed ASSERT leaves the scope early.
    ScopedFlag (bool& f, bool value) : flag (f), saved (f) { flag = value; }
    ~ScopedFlag() { flag = saved; }
    bool& flag;
    bool saved;
};

// Adds nothing to the fixture; it gives these cases a suite of their own, apart from the export
// suite with its extra SetUp().
class PresetLibraryMenus : public PresetLibraryFixture
{
};

TEST_F (PresetLibraryMenus, ItemsInDisplayOrderAttachedToTheActionsButton)
{
    const auto menu = libraryMenuFor (rowOf ("Night Pad"));
    std::vector<std::pair<int, juce::String>> shown;
    // Separators are recorded as -1, so their places are checked along with the items. The ids do
    // not follow the display order: 9 comes first and 7 last.
    for (const auto& entry : menu.entries)
        shown.emplace_back (entry.kind == MenuEntry::Kind::separator ? -1 : entry.id, entry.text);

    const std::vector<std::pair<int, juce::String>> expected {
        { 9, "Save Preset..." },
        { 10, "Open User Folder" },
        { -1, "" },
        { 1, "Hide selected preset" },
        { 2, "Edit preset details..." },
        { 6, "Delete user preset..." },
        { -1, "" },
        { 3, "Show hidden presets" },
        { 4, "Restore all hidden presets" },
        { 8, "Rescan preset folders" },
        { 5, "Export curated library (all categories)..." },
        { 7, "Export selected bank..." },
    };
    EXPECT_EQ (shown, expected);
    EXPECT_EQ (menu.target, &host->actionsButton);
}

TEST_F (PresetLibraryMenus, EnablementFollowsTheRowAndTheLibrary)
{
    // Hiding keeps the preset in the catalogue, so rowOf ("Day Lead") below still finds a row for
    // it.
    ASSERT_TRUE (manager().setPresetHidden (rig.rowNamed ("Day Lead"), true, host->status)) << host->status;
    const auto factoryRow = firstFactoryRow();
    // The factory case expects item 7 with no bank filter set, so the bank can come only from the
    // preset itself. Without one, that expectation would not hold.
    ASSERT_TRUE (manager().getPreset (host->rows[(size_t) factoryRow]).bank.isNotEmpty());

    struct Case
    {
        const char* what;
        int row;
        bool groupList = false;
        juce::String bankFilter = {};
        bool canSave = true;
        bool scanning = false;
        bool catalogReady = true;
        std::set<int> enabled;
        juce::String hideCaption = "Hide selected preset";
    };

    const auto user = rowOf ("Night Pad");
    const auto hidden = rowOf ("Day Lead");
    // Items 1 and 2 need a row that resolves to a preset, and 6 needs a user preset as well. Item
    // 7 needs a bank, from the filter or from the preset, and both 5 and 7 need a published
    // catalogue. Item 8 is off during a scan and 9 without a save card. The group list case passes
    // a valid row, but the host answers -1 for it, so it ends up like no selection.
    const std::vector<Case> cases {
        { "no selection", -1, false, {}, true, false, true, { 9, 10, 3, 4, 8, 5 } },
        { "no selection, a bank in the sidebar", -1, false, "Night Bank", true, false, true, { 9, 10, 3, 4, 8, 5, 7 } },
        { "row past the list", (int) host->rows.size(), false, {}, true, false, true, { 9, 10, 3, 4, 8, 5 } },
        { "group list", user, true, {}, true, false, true, { 9, 10, 3, 4, 8, 5 } },
        { "factory preset", factoryRow, false, {}, true, false, true, { 9, 10, 1, 2, 3, 4, 8, 5, 7 } },
        { "user preset", user, false, {}, true, false, true, { 9, 10, 1, 2, 6, 3, 4, 8, 5, 7 } },
        { "hidden user preset", hidden, false, {}, true, false, true, { 9, 10, 1, 2, 6, 3, 4, 8, 5, 7 },
          "Restore selected preset" },
        { "no save card", user, false, {}, false, false, true, { 10, 1, 2, 6, 3, 4, 8, 5, 7 } },
        { "while scanning", user, false, {}, true, true, true, { 9, 10, 1, 2, 6, 3, 4, 5, 7 } },
        { "before the first catalogue", user, false, {}, true, false, false, { 9, 10, 1, 2, 6, 3, 4, 8 } },
        { "nothing selected before the first catalogue", -1, false, "Night Bank", true, false, false,
          { 9, 10, 3, 4, 8 } },
    };

    for (const auto& c : cases)
    {
        host->groupList = c.groupList;
        host->bankFilter = c.bankFilter;
        host->saveCardAvailable = c.canSave;
        // Both flags last for one pass of the loop, so the manager has its own values back before
        // the next case sets them.
        const ScopedFlag scanning (manager().scanning, c.scanning);
        const ScopedFlag ready (manager().catalogReady, c.catalogReady);

        const auto menu = libraryMenuFor (c.row);
        EXPECT_EQ (enabledItems (menu.entries), c.enabled) << c.what;
        EXPECT_EQ (menu.item (1).text, c.hideCaption) << c.what;
    }
}

TEST_F (PresetLibraryMenus, ShowHiddenIsTickedWhileHiddenPresetsShow)
{
    for (const bool showing : { false, true })
    {
        host->showHidden = showing;
        EXPECT_EQ (libraryMenuFor (-1).item (3).ticked, showing);
    }
}

TEST_F (PresetLibraryMenus, HideThenRestoreTheSelectedPreset)
{
    const auto row = rowOf ("Night Pad");
    // Non-empty beforehand, so the check below proves that a successful hide clears old text.
    host->status = "earlier text";

    libraryMenuFor (row).answer (1);
    EXPECT_TRUE (manager().getPreset (rig.rowNamed ("Night Pad")).hidden);
    EXPECT_EQ (host->status, "");

    // A new menu is needed for the new caption, since a ShownMenu keeps the entries as they were
    // when it was opened.
    const auto menu = libraryMenuFor (row);
    ASSERT_EQ (menu.item (1).text, "Restore selected preset");
    menu.answer (1);
    EXPECT_FALSE (manager().getPreset (rig.rowNamed ("Night Pad")).hidden);
}

TEST_F (PresetLibraryMenus, AnswersFindThePresetAgainByIdentity)
{
    // The menu was opened for "Loose"; the catalogue changed under it.
    const auto menu = libraryMenuFor (rowOf ("Loose"));
    ASSERT_TRUE (rig.userFolder().getChildFile ("PAD/Loose.quarmelopreset").deleteFile());
    // The check on the next line runs without rig.settle(), so this call must have published the
    // new catalogue by the time it returns. Menu item 8, in contrast, leaves a scan running.
    manager().rescan();
    ASSERT_LT (rig.rowNamed ("Loose"), 0);

    menu.answer (1);
    EXPECT_EQ (host->status, "That preset no longer exists.");
    EXPECT_EQ (host->calls, juce::StringArray ({ "repaint" }));
    // Once "Loose" is gone its old index may belong to another preset. An answer that kept the
    // index would hide that one, so every remaining preset is checked.
    for (int i = 0; i < manager().getNumPresets(); ++i)
        EXPECT_FALSE (manager().getPreset (i).hidden) << manager().getPreset (i).name;
}

TEST_F (PresetLibraryMenus, AnswersThatActThroughTheHost)
{
    struct Case
    {
        int id;
        juce::StringArray calls;
    };
    // Id 0 is what a JUCE menu reports when it is dismissed, and it must do nothing. For id 3 the
    // order counts: the filters are refreshed before the view is rebuilt.
    const std::vector<Case> cases {
        { 0, {} },
        { 9, { "save" } },
        { 10, { "reveal" } },
        { 3, { "refreshFilters", "rebuild" } },
    };

    for (const auto& c : cases)
    {
        host->calls.clear();
        // Reset for each case because id 3 switches it on; the check below expects true for that
        // id alone.
        host->showHidden = false;
        host->status = "earlier text";

        libraryMenuFor (-1).answer (c.id);
        EXPECT_EQ (host->calls, c.calls) << c.id;
        EXPECT_EQ (host->showHidden, c.id == 3) << c.id;
        EXPECT_EQ (host->status, "earlier text") << c.id;
    }
}

TEST_F (PresetLibraryMenus, SaveIsNotRequestedWhenTheOwnerStoppedOfferingIt)
{
    const auto menu = libraryMenuFor (-1);
    // Item 9 was offered when the menu opened and the offer is withdrawn before the answer. The
    // answer therefore has to ask canRequestPresetSave() again and cannot rely on the entry having
    // been enabled.
    host->saveCardAvailable = false;
    menu.answer (9);
    EXPECT_TRUE (host->calls.isEmpty());
}

TEST_F (PresetLibraryMenus, RestoreAllAndRescan)
{
    // Two presets from different banks, so a restore limited to one bank would fail here.
    ASSERT_TRUE (manager().setPresetHidden (rig.rowNamed ("Night Pad"), true, host->status));
    ASSERT_TRUE (manager().setPresetHidden (rig.rowNamed ("Day Lead"), true, host->status));

    libraryMenuFor (-1).answer (4);
    EXPECT_FALSE (manager().getPreset (rig.rowNamed ("Night Pad")).hidden);
    EXPECT_FALSE (manager().getPreset (rig.rowNamed ("Day Lead")).hidden);
    EXPECT_EQ (host->calls, juce::StringArray ({ "repaint" }));

    // A new preset appears only through the rescan the menu starts.
    rig.writePreset ("Presets/User/PAD/Later.quarmelopreset", "Later", "PAD");
    host->calls.clear();
    host->status = "an old failure";
    libraryMenuFor (-1).answer (8);
    EXPECT_EQ (host->status, "");
    EXPECT_EQ (host->calls, juce::StringArray ({ "repaint" }));
    // The answer only starts the scan: the flag is still set right after it, and "Later" can be
    // looked up only once rig.settle() has returned.
    EXPECT_TRUE (manager().scanning);
    rig.settle();
    EXPECT_GE (rig.rowNamed ("Later"), 0);
}

TEST_F (PresetLibraryMenus, BankMenuOffersDeletionOnlyForUserBanks)
{
    struct Case
    {
        juce::String bank;
        bool catalogReady;
        std::set<int> enabled;
    };
    // Taken from the catalogue, so the case does not depend on the name of a particular factory
    // bank.
    const auto factoryBank = manager().getPreset (host->rows[(size_t) firstFactoryRow()]).bank;
    const std::vector<Case> cases {
        { "Night Bank", true, { 1, 2 } },
        { "Experimental", true, { 1 } },     // a fixed bank no user preset uses
        { "User Presets", true, { 1 } },     // a built-in collection
        { factoryBank, true, { 1 } },        // factory files
        { "Night Bank", false, {} },         // nothing published yet
    };

    for (const auto& c : cases)
    {
        const ScopedFlag ready (manager().catalogReady, c.catalogReady);
        const auto menu = bankMenuFor (c.bank);

        // The section header counts as an entry, hence three entries for two items. It is left out
        // of enabledItems().
        ASSERT_EQ (menu.entries.size(), 3u);
        EXPECT_EQ (menu.entries[0].kind, MenuEntry::Kind::sectionHeader);
        EXPECT_EQ (menu.entries[0].text, c.bank);
        EXPECT_EQ (menu.item (1).text, "Export Bank...");
        EXPECT_EQ (menu.item (2).text, "Delete Bank...");
        EXPECT_EQ (enabledItems (menu.entries), c.enabled) << c.bank << " " << (int) c.catalogReady;
        EXPECT_EQ (menu.target, &host->browser);
    }
}

TEST_F (PresetLibraryMenus, ARefusedBankDeletionShowsTheManagersReason)
{
    host->status = "earlier text";
    // Item 2 is disabled for this bank, yet it is answered directly. That reaches the manager's
    // refusal, which must appear as status text without a confirmation dialog being created.
    bankMenuFor ("User Presets").answer (2);
    EXPECT_EQ (host->status, "Built-in library collections cannot be deleted.");
    EXPECT_EQ (host->calls, juce::StringArray ({ "repaint" }));
    EXPECT_EQ (host->dialog, nullptr);
}

TEST_F (PresetLibraryMenus, DeleteBankTexts)
{
    // Filled in by hand, since both text functions need only the plan and no library. The count
    // appears in the question alone, as in "its 2 presets".
    vornith::state::PresetManager::UserBankDeletionPlan plan;
    plan.bank = "Night Bank";
    plan.presetCount = 2;

    EXPECT_EQ (vornith::ui::deleteBankQuestion (plan),
               "Remove 'Night Bank' and its 2 presets from the library? Recoverable files are kept in Deleted "
               "QUARMELO Banks beside your user folder. Your currently playing sound stays loaded.");
    EXPECT_EQ (vornith::ui::bankRemovedStatus (plan),
               "Bank removed. Recoverable preset files were retained in Deleted QUARMELO Banks.");

    // This one flag switches both texts from files kept in a recovery folder to a package that
    // stays installed and can be brought back.
    plan.installedLibrary = true;
    plan.presetCount = 12;
    EXPECT_EQ (vornith::ui::deleteBankQuestion (plan),
               "Remove 'Night Bank' and its 12 presets from the library? The package and its shared sounds/skins "
               "stay installed. Restore hidden presets brings this bank back. Your currently playing sound stays "
               "loaded.");
    EXPECT_EQ (vornith::ui::bankRemovedStatus (plan),
               "Bank removed from the browser. Shared content was retained; Restore hidden presets brings it back.");
}

//==============================================================================
class PresetLibraryExport : public PresetLibraryFixture
{
protected:
    void SetUp() override
    {
        // Has to run first: actions() goes through the host, which the base SetUp() creates.
        PresetLibraryFixture::SetUp();
        // Stands in for the export dialog. It stores the request and the callback and returns at
        // once, so nothing is exported until a test calls answer. A further request is added to
        // requests but replaces answer, so only the latest one can be answered.
        actions().useExportFileChooser (
            [this] (const Actions::ExportFileRequest& request, std::function<void (const juce::File&)> done)
            {
                requests.push_back (request);
                answer = std::move (done);
            });
    }

    juce::File exports() const { return rig.scratch.child ("Exports"); }

    // Reads the "name" property of bank.json inside the archive. A missing entry has index -1, for
    // which JUCE returns no stream, and the result is then an empty string. The stream is declared
    // after the zip it reads from and so is destroyed before it.
    static juce::String bankNameIn (const juce::File& archive)
    {
        juce::ZipFile zip (archive);
        const std::unique_ptr<juce::InputStream> manifest (zip.createStreamForEntry (zip.getIndexOfFileName ("bank.json")));
        return manifest != nullptr ? juce::JSON::parse (manifest->readEntireStreamAsString())["name"].toString()
                                   : juce::String();
    }

    std::vector<Actions::ExportFileRequest> requests;
    std::function<void (const juce::File&)> answer;
};

TEST_F (PresetLibraryExport, TheDialogIsAskedForABankFileBesideTheUserFolder)
{
    struct Case
    {
        juce::String bank;
        juce::String title;
        juce::String fileName;
    };
    // An empty bank stands for the whole library. The title keeps the bank name as it is, while
    // the file name loses characters that a file cannot have: "A/B:C?" becomes "ABC.quarmelobank".
    const std::vector<Case> cases {
        { "", "Export curated QUARMELO library", "QUARMELO Curated.quarmelobank" },
        { "Night Bank", "Export Night Bank", "Night Bank.quarmelobank" },
        { "A/B:C?", "Export A/B:C?", "ABC.quarmelobank" },
    };

    for (const auto& c : cases)
    {
        requests.clear();
        actions().exportCuratedLibrary (c.bank);
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].title, c.title);
        // A sibling of the user folder and not a child, so the suggested export does not land
        // among the user's presets.
        EXPECT_EQ (requests[0].initialFile, manager().getUserFolder().getSiblingFile (c.fileName));
        EXPECT_EQ (requests[0].patterns, "*.quarmelobank");
        EXPECT_EQ (requests[0].flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                          | juce::FileBrowserComponent::warnAboutOverwriting);
    }
}

TEST_F (PresetLibraryExport, MenuItemsExportTheLibraryOrTheChosenBank)
{
    libraryMenuFor (-1).answer (5);
    // The sidebar filter wins over the selected row: "Night Pad" belongs to Night Bank, but Day
    // Bank is exported. With the filter cleared, the same row falls back to its own bank.
    host->bankFilter = "Day Bank";
    libraryMenuFor (rowOf ("Night Pad")).answer (7);
    host->bankFilter.clear();
    libraryMenuFor (rowOf ("Night Pad")).answer (7);
    // The bank menu exports the bank it was opened for, whatever row or filter is set.
    bankMenuFor ("Night Bank").answer (1);

    std::vector<juce::String> titles;
    // None of the four requests is answered, so the test compares titles without writing a file.
    for (const auto& request : requests)
        titles.push_back (request.title);
    EXPECT_EQ (titles, (std::vector<juce::String> { "Export curated QUARMELO library", "Export Day Bank",
                                                    "Export Night Bank", "Export Night Bank" }));
}

TEST_F (PresetLibraryExport, AnswersAndTheirStatusTexts)
{
    struct Case
    {
        const char* what;
        juce::String bank;
        juce::String chosen;
        juce::String existing;      // content of "Mix.quarmelobank" before, empty: none
        juce::String status;
        juce::String written;       // the bank file expected afterwards
        juce::String bankName;      // the name inside it; empty: the file keeps `existing`
    };
    // Choosing "Mix" or "Mix.txt" writes "Mix.quarmelobank". If that file exists, the dialog has
    // confirmed only the name typed, so the export refuses and "keep me" survives. Choosing
    // "Mix.quarmelobank" itself means the user was warned, and the old bytes are replaced. A
    // curated export takes its bank name from the file, giving "Mix", while a single bank keeps
    // "Night Bank". That is also why ".Mix" fails as a bank name.
    const std::vector<Case> cases {
        { "curated, no extension", "", "Mix", "", "Curated library exported. Hidden presets were excluded.",
          "Mix.quarmelobank", "Mix" },
        { "curated, other extension", "", "Mix.txt", "",
          "Curated library exported. Hidden presets were excluded.", "Mix.quarmelobank", "Mix" },
        { "guard: the forced extension names an existing file", "", "Mix.txt", "keep me",
          "That .quarmelobank file exists. Select its full filename in Save to confirm replacement.",
          "Mix.quarmelobank", "" },
        { "the very file the dialog warned about is replaced", "", "Mix.quarmelobank", "old bytes",
          "Curated library exported. Hidden presets were excluded.", "Mix.quarmelobank", "Mix" },
        { "one bank", "Night Bank", "Mix", "", "Selected bank exported.", "Mix.quarmelobank", "Night Bank" },
        { "a bank without visible presets", "Nobody Bank", "Mix", "",
          "No visible presets are available for this export.", "", "" },
        { "a file name that is no bank name", "", ".Mix", "",
          "Use a bank name of 1-64 characters without path separators.", "", "" },
    };

    for (const auto& c : cases)
    {
        // Starts each case with an empty folder. A "Mix.quarmelobank" left by the case before
        // would otherwise trigger the overwrite guard.
        exports().deleteRecursively();
        ASSERT_TRUE (exports().createDirectory().wasOk());
        const auto existing = exports().getChildFile ("Mix.quarmelobank");
        if (c.existing.isNotEmpty())
        {
            ASSERT_TRUE (existing.replaceWithText (c.existing));
        }
        host->calls.clear();
        host->status = "earlier text";

        actions().exportCuratedLibrary (c.bank);
        answer (exports().getChildFile (c.chosen));

        EXPECT_EQ (host->status, c.status) << c.what;
        EXPECT_EQ (host->calls, juce::StringArray ({ "repaint" })) << c.what;

        if (c.written.isEmpty())
        {
            // Counts all files, so a partly written or differently named one fails the case too.
            EXPECT_EQ (exports().getNumberOfChildFiles (juce::File::findFiles), 0) << c.what;
        }
        else if (c.bankName.isEmpty())
        {
            // Compares the content, since the mere presence of the file would not show that it was
            // left alone.
            EXPECT_EQ (existing.loadFileAsString(), c.existing) << c.what;
        }
        else
        {
            EXPECT_EQ (bankNameIn (exports().getChildFile (c.written)), c.bankName) << c.what;
        }
    }
}

TEST_F (PresetLibraryExport, TheCuratedExportLeavesHiddenPresetsOut)
{
    ASSERT_TRUE (manager().setPresetHidden (rig.rowNamed ("Night Pad"), true, host->status));
    actions().exportCuratedLibrary ({});
    answer (exports().getChildFile ("Curated"));

    juce::ZipFile zip (exports().getChildFile ("Curated.quarmelobank"));
    juce::StringArray names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
        ASSERT_NE (stream, nullptr) << zip.getEntry (i)->filename;
        // Gathers the text of the entries and not their paths, so a preset name counts wherever it
        // occurs in the content, the manifest included.
        names.add (stream->readEntireStreamAsString());
    }
    // An empty archive would pass the "Night Pad" check without proving anything. This count and
    // the search for "Night Bass", a visible preset of the same bank, rule that out.
    ASSERT_GT (names.size(), 1);
    const auto everything = names.joinIntoString ("\n");
    EXPECT_TRUE (everything.contains ("Night Bass"));
    EXPECT_FALSE (everything.contains ("Night Pad"));
}

TEST_F (PresetLibraryExport, ACancelledDialogChangesNothing)
{
    host->status = "earlier text";
    actions().exportCuratedLibrary ({});
    // An empty juce::File is how the chooser reports a cancelled dialog. No status is set and no
    // repaint requested, unlike a refused export.
    answer (juce::File());
    EXPECT_EQ (host->status, "earlier text");
    EXPECT_TRUE (host->calls.isEmpty());
}

//==============================================================================
TEST_F (PresetLibraryMenus, AnswersArrivingAfterTheBrowserWentDoNothing)
{
    // Kept in the test and not in the host, so the callback can still be called once the host has
    // been destroyed.
    std::function<void (const juce::File&)> exportAnswer;
    actions().useExportFileChooser ([&] (const Actions::ExportFileRequest&, std::function<void (const juce::File&)> done)
                                    { exportAnswer = std::move (done); });
    actions().exportCuratedLibrary ({});
    const auto libraryMenu = libraryMenuFor (rowOf ("Night Pad"));
    const auto bankMenu = bankMenuFor ("Night Bank");

    // Destroys the actions object together with the host, while the three callbacks live on and
    // the manager stays in the rig. The answers below must notice this and not touch the destroyed
    // objects.
    host.reset();

    const auto target = rig.scratch.child ("Late.quarmelobank");
    exportAnswer (target);
    // Hide, rescan and delete bank in turn. The first two would show in the manager, as a hidden
    // "Night Pad" or a running scan, and the export answer above would leave a file.
    libraryMenu.answer (1);
    libraryMenu.answer (8);
    bankMenu.answer (2);

    EXPECT_FALSE (target.exists());
    EXPECT_FALSE (manager().getPreset (rig.rowNamed ("Night Pad")).hidden);
    EXPECT_FALSE (manager().scanning);
}
} // namespace
} // namespace quarmelo::test
