// The content import in the real editor over a scripted content library:
// drops and the settings menu's commands open one import panel at a time,
// a drop never disturbs a running import, and an installation reaches the
// editor's handler even when its panel was cancelled and replaced.

#include "EditorShellFixture.h"

#include "ContentImportFakes.h"
#include "MessagePump.h"

#include "UI/Skin/ExpansionSkinPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using vornith::plugin::ContentChooser;
using vornith::ui::ContentImportPanel;

using content_import_test::pumpUntil;

/** The card's scripted content library, whose installation brings one skin
    and may be held at a gate; it also notes which packages were reviewed. */
struct ScriptedLibrary
{
    // The script captures this, so the object must stay where it is for as long as a worker can
    // call it; the fixture's TearDown waits for the fake to be idle before it goes away.
    ScriptedLibrary()
    {
        fake.publishScript = [this] (const ContentImportPanel::Plan&, unsigned int, auto&, auto&)
        {
            // A held installation reports through the gate's reached that it has begun, then waits
            // for opened. Tests use this to cancel and replace a panel while its installation is
            // certainly under way.
            if (holdInstallation)
                installation.pass();
            // The value is read once, so the check and the sleep agree even if the test thread
            // stores a new pause in between.
            if (const auto pause = installationMicroseconds.load(); pause > 0)
                std::this_thread::sleep_for (std::chrono::microseconds (pause));
            ContentImportPanel::Result result;
            // Exactly one skin id is what lets the result handling select a skin; two would only
            // refresh the list. The artwork record keeps its default, so no artwork is cached
            // along the way.
            result.skinCount = 1;
            result.skinIds = { "expansion.aurora" };
            result.message = "Installed 3 presets and 1 skin.";
            return result;
        };
    }

    // Wraps only the inspection and leaves the fake's other functions as they are. The source is
    // noted before the review runs, so a listed file tells that its inspection began, not that it
    // ended.
    ContentImportPanel::Library library()
    {
        auto l = fake.library();
        // The fake's own inspection is copied into the capture before the member is overwritten;
        // looking it up through l later would find this wrapper instead.
        l.inspect = [this, review = l.inspect] (const juce::File& source, const juce::File& userFolder,
                                                unsigned int hint, const auto& cancel, const auto& progress)
        {
            {
                // The lock covers the list alone and is released before the review, so polling
                // inspectedFiles() from the test thread does not wait for a whole inspection.
                const std::lock_guard<std::mutex> guard (lock);
                inspected.push_back (source);
            }
            return review (source, userFolder, hint, cancel, progress);
        };
        return l;
    }

    // Returns a copy taken under the lock, which the caller can walk while workers go on adding
    // files.
    std::vector<juce::File> inspectedFiles()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return inspected;
    }

    // Counts work ended on the workers. The editor's handler may still be waiting for its message
    // then, so a test that needs the handling done must also look at calls.
    int installationsFinished() const { return fake.calls->publishesFinished.load(); }

    content_import_test::FakeLibrary fake;
    content_import_test::Gate installation;
    // Read on a worker, hence atomic; it must be set before install() for that installation to
    // stop at the gate.
    std::atomic<bool> holdInstallation { false };
    std::atomic<int> installationMicroseconds { 0 };
    std::mutex lock;
    std::vector<juce::File> inspected;
};

struct EditorContentImport : quarmelo::test::EditorShell
{
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        open();
        editor->setSize (1210, 679);

        auto& contentImport = editor->getContentImport();
        // Each panel gets its own wrapped library, but all of them refer to the one scripted
        // object, so the inspected files and the counts add up over every panel of a test.
        contentImport.panels().usePanelMaker (
            [this] (const juce::File& package, const juce::File& userFolder, ContentImportPanel::ResultCallback done)
            { return std::make_unique<ContentImportPanel> (package, userFolder, std::move (done), scripted.library()); });

        // Every call the import makes of the editor is written down, and
        // those with a visible effect still reach the editor.
        auto& services = contentImport.services;
        // Text and duration become one entry, such as "notice Content imported. Your current sound
        // is unchanged. 7000". The editor's own function is captured before it is replaced, so the
        // notice strip can be checked as well.
        services.showNotice = [this, show = services.showNotice] (const juce::String& text, int ms)
        {
            calls.push_back ("notice " + text + " " + juce::String (ms));
            show (text, ms);
        };
        services.rescanPresets = [this] { calls.push_back ("rescan"); };
        // The refresh completes inside the call, so whatever follows it happens in the same turn.
        // The delayed completion is tested in ImportResultTests.cpp, where FakeEditor holds it
        // back.
        services.refreshExpansionSkinList = [this] (std::function<void()> done)
        {
            calls.push_back ("refresh");
            done();
        };
        // The skin list, as its refresh leaves it in the settings menu.
        vornith::skin::native::ExpansionSkinPackage aurora;
        // This id must match the one the scripted installation reports, as a skin missing from the
        // rebuilt list is not selected.
        aurora.id = "expansion.aurora";
        editor->getSettingsButton().expansionSkins = { aurora };
        // The selection is only written down and the skin in use stays the same. Were it really
        // applied, a second installation of the same skin would count as an update of it and lead
        // to a reload instead of another select entry.
        services.setSelectedSkinIdentifier = [this] (const juce::String& id, bool persist)
        { calls.push_back ("select " + id + (persist ? " saved" : "")); };
        services.exportUserBank = [this] (const juce::File& target, const juce::String& bank, juce::String&)
        {
            calls.push_back ("export " + target.getFileName() + " as " + bank);
            return true;
        };
        services.showMessage = [this] (const juce::String& title, const juce::String& text)
        { calls.push_back ("message " + title + ": " + text); };

        // No dialog appears. Its completion is kept in answerDialog until the test calls it, and a
        // later dialog overwrites the one kept before.
        editor->getContentChooser().useDialog (
            [this] (juce::FileChooser&, const ContentChooser::Request& request, std::function<void (const juce::File&)> done)
            {
                dialogTitles.push_back (request.title);
                answerDialog = std::move (done);
            });
    }

    void TearDown() override
    {
        // A test that stopped at a failed ASSERT may have left an installation at the gate;
        // without this signal the wait for idle below would run out.
        scripted.installation.opened.signal();
        // The editor belongs to the base fixture and would otherwise be destroyed after scripted
        // and calls, which its callbacks refer to.
        editor.reset();
        // Workers may still be running after the editor is gone, and they use scripted, which is
        // destroyed soon after this method.
        EXPECT_TRUE (pumpUntil ([this] { return scripted.fake.idle(); }));
        folder.deleteRecursively();
    }

    // The file lies in the test's own folder, which TearDown deletes. A failed write is reported
    // with EXPECT, since ASSERT cannot be used in a function that returns a value.
    juce::File package (const juce::String& name)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText ("package"));
        return file;
    }

    // Makes the two calls JUCE makes for a file drag, the question first and then the drop. A
    // failed ASSERT leaves only this helper, so the test itself goes on.
    void drop (const juce::File& file)
    {
        const juce::StringArray paths { file.getFullPathName() };
        ASSERT_TRUE (editor->isInterestedInFileDrag (paths));
        editor->filesDropped (paths, 40, 40);
    }

    // A dismissed panel is still returned here, hidden, until the next one replaces it or close()
    // destroys it. Callers therefore check isVisible() too and ask again after each drop.
    ContentImportPanel* panel() { return editor->getContentImport().panels().panel(); }

    // A selection of 0 means that no review is up yet. The inspected files include those of
    // earlier panels, so with a second package this alone does not prove that the second was read.
    bool reviewShown()
    {
        auto* p = panel();
        return p != nullptr && p->selection() != 0 && ! scripted.inspectedFiles().empty();
    }

    ScriptedLibrary scripted;
    // createTempFile only picks an unused name; SetUp creates the folder itself.
    const juce::File folder = juce::File::createTempFile ("editor-content-import");
    // Has no lock, so the services must be called on the thread that pumps the messages and reads
    // this list.
    std::vector<juce::String> calls;
    std::vector<juce::String> dialogTitles;
    std::function<void (const juce::File&)> answerDialog;
    const juce::String importedNotice = "notice Content imported. Your current sound is unchanged. 7000";
};

TEST_F (EditorContentImport, EveryHandOverOpensTheImportPanelCentredAndOnTop)
{
    struct Case
    {
        const char* from;
        std::function<void (const juce::File&)> handOver;
    };
    // The preset browser is entered through the callback the editor gave it, so this case also
    // fails if that connection is missing.
    const Case cases[] = {
        { "a drop on the editor", [this] (const juce::File& file) { drop (file); } },
        { "the preset browser's import", [this] (const juce::File& file) { artboard().getPresetBar().onImportFile (file); } },
        { "the skin chooser's import", [this] (const juce::File& file) { editor->importPresetBank (file); } },
    };
    std::vector<juce::File> handedOver;
    for (const auto& c : cases)
    {
        // Naming each file after its case makes them distinct, so the comparison at the end
        // notices a wrong file as well as a wrong order.
        handedOver.push_back (package (juce::String (c.from) + ".quarmelobank"));
        c.handOver (handedOver.back());

        auto* p = panel();
        ASSERT_NE (p, nullptr) << c.from;
        EXPECT_EQ (p->getParentComponent(), editor.get()) << c.from;
        EXPECT_TRUE (p->isVisible()) << c.from;
        EXPECT_TRUE (p->isAlwaysOnTop()) << c.from;
        EXPECT_EQ (p->getComponentID(), "content.import.review") << c.from;
        EXPECT_EQ (p->getBounds(), vornith::ui::ContentImportPanel::boundsInParent (1210, 679)) << c.from;
        EXPECT_EQ (editor->getIndexOfChildComponent (p), editor->getNumChildComponents() - 1) << c.from;
        // Inspections run on workers. Waiting for this one before dismissing the panel keeps the
        // list in the order of the hand-overs.
        ASSERT_TRUE (pumpUntil ([&] { return scripted.inspectedFiles().size() == handedOver.size(); })) << c.from;
        p->dismiss();
    }
    EXPECT_EQ (scripted.inspectedFiles(), handedOver);
    // Hidden children are counted too, so the last panel, dismissed but not yet replaced, makes
    // this 1 and not 0.
    const auto panels = std::count_if (editor->getChildren().begin(), editor->getChildren().end(),
                                       [] (auto* child) { return dynamic_cast<ContentImportPanel*> (child) != nullptr; });
    EXPECT_EQ (panels, 1) << "each panel replaces the one before";
}

TEST_F (EditorContentImport, ASecondDropWhileThePanelShowsBringsItForwardAndLeavesItsImportAlone)
{
    drop (package ("First.quarmelolibrary"));
    ASSERT_TRUE (pumpUntil ([this] { return reviewShown(); }));
    auto* first = panel();
    const auto review = first->selection();
    editor->getSettingsButton().toFront (false);
    // Makes sure the button really covers the panel now; otherwise the later comparison would hold
    // without anything being brought forward.
    ASSERT_NE (editor->getIndexOfChildComponent (first), editor->getNumChildComponents() - 1);

    drop (package ("Second.quarmeloskin"));
    // Lets anything the second drop may have posted run first, so a late change to the panel would
    // show in the checks.
    quarmelo::test::dispatchPendingMessages();

    EXPECT_EQ (panel(), first);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->selection(), review);
    EXPECT_GT (editor->getIndexOfChildComponent (first),
               editor->getIndexOfChildComponent (&editor->getSettingsButton()));
    EXPECT_EQ (scripted.inspectedFiles().size(), 1u) << "the dropped package is not read";
    EXPECT_EQ (calls, std::vector<juce::String> {
                          "notice Finish or close the current import before dropping another package. 7000" });
    EXPECT_TRUE (editor->getNotices().strip().isVisible());
    EXPECT_EQ (editor->getNotices().strip().getText(),
               "Finish or close the current import before dropping another package.");
}

TEST_F (EditorContentImport, AClosedPanelIsReplacedByTheNextDropsPanel)
{
    drop (package ("First.zip"));
    // A SafePointer turns null when its component is deleted, so the destruction can be checked
    // without touching freed memory.
    juce::Component::SafePointer<ContentImportPanel> first (panel());
    first->dismiss();
    ASSERT_FALSE (first->isVisible());

    const auto second = package ("Second.zip");
    drop (second);

    // No messages are pumped between the drop and this check: the old panel has to go within the
    // drop itself.
    EXPECT_EQ (first.getComponent(), nullptr) << "the hidden panel is destroyed";
    ASSERT_NE (panel(), nullptr);
    EXPECT_TRUE (panel()->isVisible());
    // The first drop's inspection may end after the new panel first shows
    // a review: wait for the second package's own.
    ASSERT_TRUE (pumpUntil ([&] {
        // One copy supplies both begin and end; two calls of inspectedFiles() would give iterators
        // into different vectors.
        const auto inspected = scripted.inspectedFiles();
        return reviewShown() && std::find (inspected.begin(), inspected.end(), second) != inspected.end();
    }));
    EXPECT_TRUE (calls.empty());
}

TEST_F (EditorContentImport, ADropWhileTheImportDialogIsOpenClosesItAndImportsTheDroppedFile)
{
    editor->choosePresetBankFile (false, false);
    ASSERT_TRUE (editor->getContentChooser().isOpen());

    const auto dropped = package ("Dropped.quarmelopreset");
    drop (dropped);

    EXPECT_FALSE (editor->getContentChooser().isOpen());
    ASSERT_NE (panel(), nullptr);
    ASSERT_TRUE (pumpUntil ([this] { return reviewShown(); }));
    EXPECT_EQ (scripted.inspectedFiles(), std::vector<juce::File> { dropped });

    // The closed dialog's late answer is ignored.
    answerDialog (package ("Late.zip"));
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (scripted.inspectedFiles(), std::vector<juce::File> { dropped });
}

TEST_F (EditorContentImport, TheSettingsMenusImportAndExportItemsReachTheDialog)
{
    std::map<int, juce::PopupMenu::Item> items;
    juce::StringArray ids;
    const auto menu = editor->getSettingsButton().buildMenu (ids);
    // The second argument makes the iterator enter submenus, so the items are found wherever in
    // the menu they sit.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        items[it.getItem().itemID] = it.getItem();
    // Asserted first because operator[] on the map would insert an empty item for a missing
    // number.
    ASSERT_EQ (items.count (26), 1u);
    ASSERT_EQ (items.count (27), 1u);
    EXPECT_EQ (items[26].text, "Import content...");
    EXPECT_EQ (items[27].text, "Export user presets...");
    EXPECT_TRUE (items[26].isEnabled);
    EXPECT_TRUE (items[27].isEnabled);

    editor->getSettingsButton().dispatchResult (26, {});
    ASSERT_EQ (dialogTitles, std::vector<juce::String> { "Import QUARMELO content" });
    const auto chosen = package ("Chosen.quarmelolibrary");
    answerDialog (chosen);
    ASSERT_NE (panel(), nullptr);
    ASSERT_TRUE (pumpUntil ([this] { return reviewShown(); }));
    EXPECT_EQ (scripted.inspectedFiles(), std::vector<juce::File> { chosen });

    // Until this release has run the chooser still counts as open and would refuse the export
    // dialog.
    quarmelo::test::dispatchPendingMessages(); // the answered dialog is let go
    editor->getSettingsButton().dispatchResult (27, {});
    ASSERT_EQ (dialogTitles.back(), "Export user presets");
    // The extension is replaced and the bank takes the bare name: "My Sounds.txt" is exported to
    // "My Sounds.quarmelobank" as "My Sounds".
    answerDialog (folder.getChildFile ("My Sounds.txt"));
    EXPECT_EQ (calls, (std::vector<juce::String> { "export My Sounds.quarmelobank as My Sounds",
                                                   "message Export presets: User presets exported." }));
}

TEST_F (EditorContentImport, AnInstalledSkinIsAppliedWhileItsPanelShows)
{
    drop (package ("Aurora.quarmeloskin"));
    ASSERT_TRUE (pumpUntil ([this] { return reviewShown(); }));

    panel()->install();
    // The notice comes last, after the selection and the dismissal, so waiting for it makes the
    // checks below certain. The test for an empty list guards back().
    ASSERT_TRUE (pumpUntil ([this] { return ! calls.empty() && calls.back() == importedNotice; }));

    EXPECT_EQ (calls, (std::vector<juce::String> { "rescan", "refresh", "select expansion.aurora saved",
                                                   importedNotice }));
    EXPECT_FALSE (panel()->isVisible()) << "dismissed once the skin is applied";
    EXPECT_EQ (editor->getNotices().strip().getText(), "Content imported. Your current sound is unchanged.");
}

TEST_F (EditorContentImport, AnInstallationWhosePanelWasReplacedIsStillHandledButAppliesNoSkin)
{
    drop (package ("Aurora.quarmeloskin"));
    ASSERT_TRUE (pumpUntil ([this] { return reviewShown(); }));
    scripted.holdInstallation = true;
    panel()->install();

    // Cancelled once the installation can no longer stop, then replaced by
    // the next package's panel.
    panel()->dismiss();
    drop (package ("Next.quarmelobank"));
    ASSERT_TRUE (pumpUntil ([this] { return scripted.inspectedFiles().size() == 2; }));
    auto* next = panel();

    // Only an installation known to be inside the script is released, so it surely ends after its
    // panel was replaced.
    ASSERT_TRUE (scripted.installation.reached.wait (quarmelo::test::backgroundWorkBoundMs));
    scripted.installation.opened.signal();
    // Two entries are all that is expected. The extra dispatch afterwards gives a wrongly applied
    // skin or notice the chance to appear before the list is compared.
    ASSERT_TRUE (pumpUntil ([this] { return calls.size() >= 2; }));
    quarmelo::test::dispatchPendingMessages();

    EXPECT_EQ (calls, (std::vector<juce::String> { "rescan", "refresh" }));
    EXPECT_EQ (panel(), next);
    EXPECT_TRUE (next->isVisible());
}

/** Installations finishing on the workers while their panels are kept,
    cancelled and replaced, or destroyed (also run under ThreadSanitizer). */
struct EditorContentImportThreads : EditorContentImport
{
    // Matches whole entries, so a notice must be given with its duration, as importedNotice is.
    int count (const juce::String& call) const { return (int) std::count (calls.begin(), calls.end(), call); }
};

TEST_F (EditorContentImportThreads, EveryInstallationIsHandledOnceAndOnlyItsShowingPanelGetsTheSkin)
{
    constexpr int rounds = 200;
    int kept = 0;
    // The fixed seed repeats the same series of pauses in each run, though the threads' timing
    // still varies.
    juce::Random random (51);

    for (int round = 0; round < rounds; ++round)
    {
        // A drop onto a panel still showing is turned away with a notice and opens nothing, so the
        // round would wait for an inspection that never starts.
        if (auto* shown = panel(); shown != nullptr && shown->isVisible())
            shown->dismiss();
        drop (package ("Round " + juce::String (round) + ".quarmeloskin"));
        ASSERT_TRUE (pumpUntil ([&] { return (int) scripted.inspectedFiles().size() == round + 1 && reviewShown(); }))
            << round;

        // Gives 0 to 1499 microseconds, 0 meaning no sleep, so installations end before, during or
        // after the dismissal or destruction below.
        scripted.installationMicroseconds = random.nextInt (1500);
        const auto selectionsBefore = count ("select expansion.aurora saved");
        panel()->install();
        switch (round % 3)
        {
            case 0: // kept open: the skin is applied and the panel closed
                ++kept;
                // Without this wait the next round could dismiss the panel before its skin is
                // applied, and kept would be too high. With 200 rounds, rounds 0, 3 and so on up
                // to 198 come here, which makes kept 67.
                ASSERT_TRUE (pumpUntil ([&] { return count ("select expansion.aurora saved") > selectionsBefore; }))
                    << round;
                break;
            case 1: // cancelled; the next round replaces it
                panel()->dismiss();
                break;
            default: // destroyed at once
                // The result has to reach the editor's handler without the panel that started the
                // installation, since that panel no longer exists.
                editor->getContentImport().panels().close();
                break;
        }
    }

    // Both counts are needed: the first says that the workers are done, the second that the
    // results have arrived on the message thread.
    ASSERT_TRUE (pumpUntil ([&] { return scripted.installationsFinished() == rounds && count ("rescan") == rounds; }));
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (count ("rescan"), rounds) << "installed content is always handled";
    EXPECT_EQ (count ("refresh"), rounds);
    EXPECT_EQ (count ("select expansion.aurora saved"), kept) << "only a panel still showing gets its skin";
    EXPECT_EQ (count (importedNotice), kept);
}
} // namespace
