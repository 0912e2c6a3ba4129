// The content import card on a scripted library: what it asks, reviews and
// installs, and which late reports it drops.

#include "ContentImportRig.h"

namespace content_import_test
{
namespace
{
// Written as UTF-8 bytes through CharPointer_UTF8, because a juce::String made from a plain char
// literal is meant for ASCII text.
const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
// The scripted library throws this sentence behind an "AUDIO_KIND_REQUIRED: " prefix, and the card
// is expected to show it with the prefix removed. Both sides use this constant, so they cannot
// drift apart.
const juce::String audioQuestion =
    "Choose whether unlabelled audio is a One-shot or Wavetable. Use library.json for mixed audio types.";
// Stands last in the details while nothing blocks the import, even with every toggle off. A
// problem list takes its place.
const juce::String closingLine = "Choose the content you want, then Import. All selected items are installed together.";
// The names follow the order in which the presets first need them, each listed once. In drumBank,
// Beat needs the kick, Roll the snare and the kick again, Tick the hat, which gives Kick, Snare,
// Hat.
const juce::String keptLine =
    "* Kept for selected presets: Kick, Snare, Hat. Unchecking a type excludes only its optional assets.\n\n";
// The size comes from drumBank's totalBytes: 1536 / 1024 = 1.5 KB. These constants mirror
// drumBank, so a change to its items, size or version must be made here too.
const juce::String drumsHeader = "Drums\n1.5 KB" + dot + "Package 2\n\nBanks retained: Drums\n\n";

TEST (ContentImportPanel, AReviewedBankLocksTheOneShotsItsPresetsNeedUntilPresetsAreUnticked)
{
    PanelRig rig;
    rig.review();

    EXPECT_EQ (rig.details(), drumsHeader + keptLine + closingLine);
    EXPECT_EQ (rig.toggle (0).getButtonText(), "Presets (3)");
    EXPECT_EQ (rig.toggle (1).getButtonText(), "Skins (1)");
    // The star marks a kind with at least one item that a selected preset needs.
    EXPECT_EQ (rig.toggle (2).getButtonText(), "One-shots (3) *");
    EXPECT_EQ (rig.toggle (3).getButtonText(), "Wavetables (0)");
    // Ticked yet disabled: all three one-shots are needed by ticked presets, so the user has
    // nothing left to decide about that kind.
    EXPECT_TRUE (rig.toggle (2).getToggleState());
    EXPECT_FALSE (rig.toggle (2).isEnabled());
    EXPECT_FALSE (rig.toggle (3).isEnabled());
    EXPECT_FALSE (rig.toggle (3).getToggleState());
    // The selection is a bit mask, with toggle n standing for 1 << n. Presets 1, skins 2 and
    // one-shots 4 add up to 7; wavetables would add 8, but the package has none, so that toggle
    // starts off.
    EXPECT_EQ (rig.panel->selection(), 7u);
    EXPECT_TRUE (rig.importButton().isEnabled());

    // With the presets out, nothing needs the one-shots any more: the star and the kept line go
    // and the toggle unlocks. It stays ticked, so the mask only loses the preset bit, 7 - 1 = 6.
    rig.click (rig.toggle (0));
    EXPECT_EQ (rig.toggle (2).getButtonText(), "One-shots (3)");
    EXPECT_TRUE (rig.toggle (2).isEnabled());
    EXPECT_TRUE (rig.toggle (2).getToggleState());
    EXPECT_EQ (rig.details(), "Drums\n1.5 KB" + dot + "Package 2\n\nBanks retained: Drums\n\n" + closingLine);
    EXPECT_EQ (rig.panel->selection(), 6u);

    // Now that it is unlocked, the one-shots toggle can be cleared: 6 - 4 = 2 leaves just the
    // skin.
    rig.click (rig.toggle (2));
    EXPECT_EQ (rig.panel->selection(), 2u);
}

TEST (ContentImportPanel, OnlyDependenciesOfKindOneShotsMatchOneShotsAndEveryOtherKindMatchesWavetables)
{
    // One dependency kind as a package spells it, with the captions expected once the card has
    // matched it to an item.
    struct Case
    {
        const char* kind;
        const char* oneShotCaption;
        const char* wavetableCaption;
    };
    // An unknown kind and an empty one land on the wavetable side exactly as "wavetables" does;
    // the match tests for "oneShots" and treats the rest alike.
    for (const auto& c : { Case { "oneShots", "One-shots (1) *", "Wavetables (1)" },
                           Case { "wavetables", "One-shots (1)", "Wavetables (1) *" },
                           Case { "samples", "One-shots (1)", "Wavetables (1) *" },
                           Case { "", "One-shots (1)", "Wavetables (1) *" } })
    {
        PanelRig rig;
        const juce::String kind = c.kind;
        rig.fake.inspectScript = [kind] (unsigned int, auto&, auto&)
        {
            // A one-shot and a wavetable with the same id and checksum.
            auto plan = std::make_shared<Plan>();
            plan->name = "Mixed";
            // item() derives the checksum from the id, so both sounds carry "tone-sha". Only the
            // dependency's kind can then decide which of the two is kept.
            plan->items = { item (1, "p", "Pad", "", { dependency (kind, "tone", "tone-sha") }),
                            item (4, "tone", "Tone Hit"), item (8, "tone", "Tone Table") };
            return plan;
        };
        rig.review();
        EXPECT_EQ (rig.toggle (2).getButtonText(), c.oneShotCaption) << kind;
        EXPECT_EQ (rig.toggle (3).getButtonText(), c.wavetableCaption) << kind;
        EXPECT_TRUE (rig.details().contains (juce::String ("* Kept for selected presets: ")
                                             + (kind == "oneShots" ? "Tone Hit." : "Tone Table.")))
            << rig.details();
    }
}

// A dependency has to match an item by checksum as well as by id. The toggle locks when every item
// of its kind is kept, while the star needs just one.
TEST (ContentImportPanel, ADependencyWithAnotherChecksumKeepsNothingAndAPartlyKeptKindStaysOptional)
{
    PanelRig rig;
    rig.fake.inspectScript = [] (unsigned int, auto&, auto&)
    {
        auto plan = drumBank();
        // Tick names the snare with another checksum; Beat needs nothing.
        plan->items[2].dependencies = juce::var (juce::Array<juce::var> { dependency ("oneShots", "snare", "other") });
        // That leaves Roll as the one preset with a dependency that matches. It lists the snare
        // before the kick, so the kept line below reads "Snare, Kick", which shows that the order
        // is taken from the dependencies and not from the plan's items.
        plan->items[0].dependencies = juce::var();
        return plan;
    };
    rig.review();
    // The number counts all the one-shots in the package, not the two that are kept.
    EXPECT_EQ (rig.toggle (2).getButtonText(), "One-shots (3) *");
    EXPECT_TRUE (rig.toggle (2).isEnabled()) << "the hat is not kept, so the kind stays optional";
    EXPECT_TRUE (rig.details().contains ("* Kept for selected presets: Snare, Kick. ")) << rig.details();
}

TEST (ContentImportPanel, AGeneralProblemKeepsImportOffWhateverIsSelected)
{
    PanelRig rig;
    rig.fake.inspectScript = [] (unsigned int, auto&, auto&)
    {
        auto plan = drumBank();
        // blockingError belongs to no kind, so no choice of toggles can lift it.
        plan->blockingError = "This package was made for a newer QUARMELO.";
        return plan;
    };
    rig.review();
    const juce::String problem = "Resolve before importing:\nThis package was made for a newer QUARMELO.\n\n";
    EXPECT_EQ (rig.details(), drumsHeader + keptLine + problem);
    EXPECT_FALSE (rig.importButton().isEnabled());

    // Presets come first because the one-shots toggle is disabled while ticked presets need all of
    // its items. The mask goes 7, 6, 4, 0.
    for (int index : { 0, 1, 2 })
        rig.click (rig.toggle (index));
    EXPECT_EQ (rig.panel->selection(), 0u);
    // The kept line leaves with the presets, but the problem stays even with nothing selected, and
    // the closing line does not return.
    EXPECT_EQ (rig.details(), drumsHeader + problem);
    EXPECT_FALSE (rig.importButton().isEnabled());
}

TEST (ContentImportPanel, AKindsProblemCountsOnlyWhileThatKindIsSelected)
{
    PanelRig rig;
    rig.fake.inspectScript = [] (unsigned int, auto&, auto&)
    {
        auto plan = drumBank();
        // The skin conflict is added before the preset conflict, yet the text below lists the
        // preset first: problems are ordered by kind, with notices above them.
        plan->skinConflicts.add ("A different skin called Night is installed.");
        plan->presetConflicts.add ("A different preset called Beat is installed.");
        plan->notices.add ("Two presets were renamed.");
        return plan;
    };
    rig.review();
    EXPECT_EQ (rig.details(), drumsHeader + keptLine + "Two presets were renamed.\n\nResolve before importing:\n"
                                  "A different preset called Beat is installed.\n"
                                  "A different skin called Night is installed.\n\n");
    EXPECT_FALSE (rig.importButton().isEnabled());

    // Dropping skins removes the skin conflict from the list, but the preset conflict still holds
    // Import off.
    rig.click (rig.toggle (1));
    EXPECT_FALSE (rig.details().contains ("Night")) << rig.details();
    EXPECT_FALSE (rig.importButton().isEnabled());

    // Just the one-shots remain, and they have no conflict. The notice stays because it is tied to
    // no kind.
    rig.click (rig.toggle (0));
    EXPECT_TRUE (rig.details().endsWith ("Two presets were renamed.\n\n" + closingLine)) << rig.details();
    EXPECT_TRUE (rig.importButton().isEnabled()) << "the one-shots alone can be installed";
}

TEST (ContentImportPanel, AllTogglesOffLeaveImportOffWithoutAProblemList)
{
    PanelRig rig;
    rig.review();
    for (int index : { 0, 1, 2 })
        rig.click (rig.toggle (index));
    EXPECT_EQ (rig.panel->selection(), 0u);
    EXPECT_FALSE (rig.importButton().isEnabled());
    EXPECT_EQ (rig.details(), drumsHeader + closingLine);

    // Calls install() directly, so the refusal has to come from the panel itself and not merely
    // from the disabled button. The queue is run afterwards to let any posted work show up.
    rig.panel->install();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (rig.fake.publishKinds().empty());
}

TEST (ContentImportPanel, LooseAudioAsksForItsKindAndInspectsAgainWithTheAnswer)
{
    // Each answer button is paired with the kind bit that the second inspection must receive: 4
    // for one-shots, 8 for wavetables.
    for (const auto& [buttonId, hint] : { std::pair<juce::String, unsigned int> { "content.import.audio.oneshot", 4 },
                                          std::pair<juce::String, unsigned int> { "content.import.audio.wavetable", 8 } })
    {
        PanelRig rig;
        rig.fake.inspectScript = [] (unsigned int audioKind, auto&, auto&) -> std::shared_ptr<Plan>
        {
            // A hint of 0 means the user has not been asked yet. The first inspection therefore
            // fails with the question, and the second succeeds with the answer.
            if (audioKind == 0)
                throw std::runtime_error ("AUDIO_KIND_REQUIRED: " + audioQuestion.toStdString());
            auto plan = std::make_shared<Plan>();
            plan->name = "Hit";
            // The item takes its kind from the hint, so the selection checked below equals the
            // hint only if the answer travelled through the library and back.
            plan->items = { item ((int) audioKind, "hit", "Hit") };
            return plan;
        };
        rig.review();
        EXPECT_EQ (rig.details(), audioQuestion);
        EXPECT_EQ (rig.cancelButton().getButtonText(), "Cancel");
        EXPECT_TRUE (rig.child ("content.import.audio.oneshot").isVisible());
        EXPECT_TRUE (rig.child ("content.import.audio.wavetable").isVisible());
        EXPECT_FALSE (rig.importButton().isEnabled());

        rig.click (rig.child<juce::Button> (buttonId));
        // Checked before any message is run, so the buttons must hide within the click itself and
        // cannot be used for a second answer.
        EXPECT_FALSE (rig.child ("content.import.audio.oneshot").isVisible());
        EXPECT_FALSE (rig.child ("content.import.audio.wavetable").isVisible());
        // idle() alone is not enough: it holds before the job has entered the library, and again
        // once the call has returned but its result is still queued. The spinner covers both gaps.
        ASSERT_TRUE (pumpUntil ([&] { return rig.fake.idle() && ! rig.spinnerShown(); }));
        EXPECT_EQ (rig.fake.inspectHints(), (std::vector<unsigned int> { 0, hint }));
        EXPECT_EQ (rig.panel->selection(), hint);
        EXPECT_TRUE (rig.importButton().isEnabled());
    }
}

TEST (ContentImportPanel, AFailedInspectionShowsTheFailureAndOnlyClose)
{
    PanelRig rig;
    // The bare word "Error" tells the user nothing, so the card is expected to show the same text
    // as for an empty message, as the comparison with failureText below checks.
    rig.fake.inspectScript = [] (unsigned int, auto&, auto&) -> std::shared_ptr<Plan>
    { throw std::runtime_error ("Error"); };
    rig.review();
    EXPECT_EQ (rig.details(), rig.panel->failureText ("inspect", ""));
    EXPECT_TRUE (rig.details().startsWith ("Could not inspect Drums.quarmelopack.\n\nThe package could not be read"));
    EXPECT_EQ (rig.cancelButton().getButtonText(), "Close");
    EXPECT_FALSE (rig.importButton().isEnabled());
    for (int index = 0; index < 4; ++index)
        EXPECT_FALSE (rig.toggle (index).isEnabled());
    EXPECT_FALSE (rig.child ("content.import.audio.oneshot").isVisible());

    rig.click (rig.cancelButton());
    EXPECT_FALSE (rig.panel->isVisible());
}

TEST (ContentImportPanel, InspectingShowsItsTextThenTheLibrarysProgress)
{
    PanelRig rig;
    Gate gate;
    // The script passes the same gate twice. A juce::WaitableEvent resets itself when a wait
    // succeeds, so each signal lets one wait through and the two stops stay separate.
    rig.fake.inspectScript = [&gate] (unsigned int, auto&, const ContentImportPanel::Progress& progress)
    {
        gate.pass();
        // The library reports the kind as a package spells it, and the card has to turn "oneShots"
        // into "one-shots" before showing it.
        progress ("Checking oneShots", 3, 10);
        gate.pass();
        return drumBank();
    };
    rig.open();
    EXPECT_EQ (rig.details(), "Inspecting Drums.quarmelopack" + ellipsis
                                  + "\n\nChecking contents, bank organization, sound dependencies and file integrity.");
    EXPECT_TRUE (rig.spinnerShown());
    EXPECT_FALSE (rig.importButton().isEnabled());

    ASSERT_TRUE (gate.reached.wait (quarmelo::test::backgroundWorkBoundMs));
    gate.opened.signal();
    // The second arrival proves that progress was reported, while the job stays held so that the
    // finished review cannot replace the progress text. The text itself still has to come through
    // the message queue.
    ASSERT_TRUE (gate.reached.wait (quarmelo::test::backgroundWorkBoundMs));
    ASSERT_TRUE (pumpUntil ([&] { return rig.details().contains ("one-shots"); }));
    EXPECT_EQ (rig.details(), "Inspecting Drums.quarmelopack" + ellipsis + "\n\nChecking one-shots: 3 of 10\n\n"
                              "You can cancel at any point; nothing is installed until the whole package has been verified.");
    gate.opened.signal();
    ASSERT_TRUE (pumpUntil ([&] { return rig.fake.idle() && ! rig.spinnerShown(); }));
    EXPECT_EQ (rig.details(), drumsHeader + keptLine + closingLine);
}

TEST (ContentImportPanel, InstallingPublishesTheSelectionShowsProgressAndReportsOnce)
{
    PanelRig rig;
    Gate gate;
    rig.fake.publishScript = [&gate] (const Plan&, unsigned int, auto&, const ContentImportPanel::Progress& progress)
    {
        gate.pass();
        // Counts reported while installing are shown as bytes: 1 of 8 is 12.5%, shown as 12%, and
        // a single byte takes the singular.
        progress ("Installing", 1, 8);
        gate.pass();
        Result result;
        result.message = "Installed 3 presets and 3 one-shots.";
        return result;
    };
    rig.review();
    // Leaves the skin out, so publish must receive 7 - 2 = 5.
    rig.click (rig.toggle (1));
    rig.click (rig.importButton());

    const juce::String installing = "Installing selected content" + ellipsis;
    EXPECT_EQ (rig.details(), installing + "\n\nYou can cancel before the complete transaction is published.");
    EXPECT_TRUE (rig.spinnerShown());
    EXPECT_FALSE (rig.importButton().isEnabled());
    EXPECT_FALSE (rig.toggle (0).isEnabled());

    ASSERT_TRUE (gate.reached.wait (quarmelo::test::backgroundWorkBoundMs));
    gate.opened.signal();
    ASSERT_TRUE (gate.reached.wait (quarmelo::test::backgroundWorkBoundMs));
    ASSERT_TRUE (pumpUntil ([&] { return rig.details().contains ("1 byte"); }));
    EXPECT_EQ (rig.details(), installing + "\n\nInstalling: 1 byte of 8 bytes (12%)\n\nYou can cancel at any point; "
                                           "nothing is installed until the whole package has been verified.");
    gate.opened.signal();
    // The result callback is the last thing the job causes that the test can see, and pumpUntil
    // then runs whatever is still queued, so a second report would be in the list when it is
    // compared.
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.results->empty(); }));

    EXPECT_EQ (rig.fake.publishKinds(), (std::vector<unsigned int> { 5 }));
    EXPECT_EQ (*rig.results, (std::vector<juce::String> { "Installed 3 presets and 3 one-shots." }));
    EXPECT_EQ (rig.fake.calls->refreshes.load(), 1);
    EXPECT_EQ (rig.details(), "Installed 3 presets and 3 one-shots.");
    EXPECT_EQ (rig.cancelButton().getButtonText(), "Close");
    EXPECT_FALSE (rig.importButton().isEnabled());
    EXPECT_FALSE (rig.spinnerShown());
    for (int index = 0; index < 4; ++index)
        EXPECT_FALSE (rig.toggle (index).isEnabled());

    // Tries both ways back in after success, a click on a toggle and a direct install(). Neither
    // may publish again.
    rig.click (rig.toggle (0));
    rig.panel->install();
    ASSERT_TRUE (pumpUntil ([&] { return rig.fake.idle(); }));
    EXPECT_EQ (rig.fake.publishKinds().size(), 1u) << "the plan is gone once installed";
}

TEST (ContentImportPanel, AFailedInstallationOffersRetryWithTheKeptPlan)
{
    // Runs once with a sentence from the library and once with an empty one; both go through
    // failureText.
    for (const std::string sentence : { "The content folder is full.", "" })
    {
        PanelRig rig;
        // Shared and atomic because the script is copied into the library's functions and runs on
        // a job, while every copy has to count the same attempts.
        auto attempts = std::make_shared<std::atomic<int>> (0);
        rig.fake.publishScript = [attempts, sentence] (const Plan&, unsigned int, auto&, auto&)
        {
            if (++*attempts == 1)
                throw std::runtime_error (sentence);
            Result result;
            result.message = "Installed.";
            return result;
        };
        rig.review();
        rig.click (rig.importButton());
        ASSERT_TRUE (pumpUntil ([&] { return rig.importButton().getButtonText() == "Retry"; }));

        EXPECT_TRUE (rig.results->empty()) << "a failure is never reported as an installation";
        EXPECT_EQ (rig.fake.calls->refreshes.load(), 0);
        // The failure is put above the review, which stays whole, so the user can still see and
        // change the selection before trying again.
        EXPECT_EQ (rig.details(), rig.panel->failureText ("install", sentence) + "\n\n" + drumsHeader + keptLine
                                      + closingLine);
        EXPECT_TRUE (rig.importButton().isEnabled());
        EXPECT_EQ (rig.cancelButton().getButtonText(), "Close");
        EXPECT_TRUE (rig.toggle (1).isEnabled());

        rig.click (rig.importButton());
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.results->empty(); }));
        const auto plans = rig.fake.publishedPlans();
        ASSERT_EQ (plans.size(), 2u);
        // The same address means that Retry hands over the very plan that was reviewed, without a
        // new inspection or a copy.
        EXPECT_EQ (plans[0], plans[1]);
        EXPECT_EQ (rig.fake.publishKinds(), (std::vector<unsigned int> { 7, 7 }));
        EXPECT_EQ (*rig.results, (std::vector<juce::String> { "Installed." }));
        EXPECT_EQ (rig.details(), "Installed.");
    }
}

TEST (ContentImportPanel, ClickingAToggleAfterAFailureRestoresImport)
{
    PanelRig rig;
    rig.fake.publishScript = [] (const Plan&, unsigned int, auto&, auto&) -> Result
    { throw std::runtime_error ("No space."); };
    rig.review();
    rig.click (rig.importButton());
    ASSERT_TRUE (pumpUntil ([&] { return rig.importButton().getButtonText() == "Retry"; }));
    // Changing the selection ends the failed state: the failure text goes and the button reads
    // Import again. Presets stay ticked, so the kept line remains.
    rig.click (rig.toggle (1));
    EXPECT_EQ (rig.importButton().getButtonText(), "Import");
    EXPECT_EQ (rig.details(), drumsHeader + keptLine + closingLine);
}

/** A publish that waits at a gate before its point of no return and at
    another after it, and honours the cancel test only before. */
struct TwoStagePublish
{
    // Shared so that the script's copies keep the gates alive for as long as a job may be waiting
    // at one, even after this object is gone.
    std::shared_ptr<Gate> before = std::make_shared<Gate>(), after = std::make_shared<Gate>();

    FakeLibrary::PublishScript script() const
    {
        return [before = before, after = after] (const Plan&, unsigned int, const ContentImportPanel::CancelTest& cancel,
                                                 const ContentImportPanel::Progress& progress)
        {
            before->pass();
            // The cancel test is asked once, between the two gates. A test chooses the outcome by
            // cancelling before it opens the first gate or after the second has been reached.
            if (cancel())
                throw std::runtime_error ("Content import cancelled. Nothing was installed.");
            after->pass();
            // Reported after the point of no return, when the panel may already be hidden or
            // destroyed, so a late progress call has to be harmless too.
            progress ("Verifying installed files", 4, 8);
            Result result;
            result.message = "Installed.";
            return result;
        };
    }
};

TEST (ContentImportPanel, CancelBeforeThePointOfNoReturnHidesThePanelAndReportsNothing)
{
    for (const bool byEscape : { false, true })
    {
        PanelRig rig;
        TwoStagePublish publish;
        rig.fake.publishScript = publish.script();
        rig.review();
        rig.click (rig.importButton());
        // Waits until the job is inside publish, so that the cancel meets a running installation
        // and not one that has yet to start.
        ASSERT_TRUE (publish.before->reached.wait (quarmelo::test::backgroundWorkBoundMs));
        const auto shown = rig.details();

        if (byEscape)
            EXPECT_TRUE (rig.panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        else
            rig.click (rig.cancelButton());
        EXPECT_FALSE (rig.panel->isVisible());
        EXPECT_FALSE (rig.spinnerShown());

        // Opened only after the cancel, so the script's cancel test is sure to see it and throw.
        publish.before->opened.signal();
        ASSERT_TRUE (pumpUntil ([&] { return rig.fake.idle(); }));
        EXPECT_TRUE (rig.results->empty());
        // The count goes up after the script returns, so a script that threw leaves it at 0.
        EXPECT_EQ (rig.fake.calls->publishesFinished.load(), 0);
        EXPECT_EQ (rig.fake.calls->refreshes.load(), 0);
        EXPECT_EQ (rig.details(), shown) << "the cancellation sentence is dropped";
        EXPECT_EQ (rig.cancelButton().getButtonText(), "Cancel");
    }
}

TEST (ContentImportPanel, CancelAfterThePointOfNoReturnStillReportsTheInstallationOnce)
{
    PanelRig rig;
    TwoStagePublish publish;
    rig.fake.publishScript = publish.script();
    rig.review();
    rig.click (rig.importButton());
    // There is no need to wait for the job to arrive first: the event keeps the signal until the
    // job's wait takes it.
    publish.before->opened.signal();
    // Reaching the second gate means that the cancel test has already been asked and answered no.
    // The dismissal below comes too late to stop the installation.
    ASSERT_TRUE (publish.after->reached.wait (quarmelo::test::backgroundWorkBoundMs));

    rig.panel->dismiss();
    EXPECT_FALSE (rig.panel->isVisible());
    const auto shown = rig.details();
    publish.after->opened.signal();
    // Waits for the report as well as the idle library, because the report travels through the
    // message queue after the call has returned.
    ASSERT_TRUE (pumpUntil ([&] { return rig.fake.idle() && ! rig.results->empty(); }));
    quarmelo::test::dispatchPendingMessages();

    EXPECT_EQ (*rig.results, (std::vector<juce::String> { "Installed." }));
    EXPECT_EQ (rig.fake.calls->refreshes.load(), 1);
    EXPECT_EQ (rig.details(), shown) << "a hidden panel shows nothing more";
}

TEST (ContentImportPanel, AnInstallationPastThePointOfNoReturnIsReportedAfterItsPanelIsDestroyed)
{
    PanelRig rig;
    TwoStagePublish publish;
    rig.fake.publishScript = publish.script();
    rig.review();
    rig.click (rig.importButton());
    publish.before->opened.signal();
    ASSERT_TRUE (publish.after->reached.wait (quarmelo::test::backgroundWorkBoundMs));

    // Destroys the panel while its job is still held in publish. From here on the report must not
    // depend on the panel, and the test must not touch rig.panel.
    rig.panel.reset();
    publish.after->opened.signal();
    ASSERT_TRUE (pumpUntil ([&] { return rig.fake.idle() && ! rig.results->empty(); }));
    EXPECT_EQ (*rig.results, (std::vector<juce::String> { "Installed." }));
}

TEST (ContentImportPanel, AnEarlierInspectionsLateResultIsDropped)
{
    PanelRig rig;
    auto first = std::make_shared<Gate>();
    // The first inspection, with hint 0, is held at the gate, while one with another hint returns
    // at once. That lets the later request overtake the earlier one.
    rig.fake.inspectScript = [first] (unsigned int hint, auto&, auto&) -> std::shared_ptr<Plan>
    {
        if (hint == 0)
        {
            first->pass();
            return drumBank();
        }
        auto plan = std::make_shared<Plan>();
        plan->name = "Table";
        plan->items = { item (8, "table", "Table") };
        return plan;
    };
    rig.open();
    ASSERT_TRUE (first->reached.wait (quarmelo::test::backgroundWorkBoundMs));
    // Starts a second inspection while the first is still inside the library; the newer one now
    // owns the card.
    rig.panel->inspect (8);
    ASSERT_TRUE (pumpUntil ([&] { return rig.details().startsWith ("Table\n"); }));
    first->opened.signal();
    // pumpUntil also runs the messages left after the library goes idle, so the old result has had
    // its chance to reach the card before the checks.
    ASSERT_TRUE (pumpUntil ([&] { return rig.fake.idle(); }));
    EXPECT_TRUE (rig.details().startsWith ("Table\n")) << rig.details();
    EXPECT_EQ (rig.panel->selection(), 8u);
}

TEST (ContentImportPanel, OnlyEscapeIsConsumed)
{
    PanelRig rig;
    rig.review();
    // Returning false leaves the key to other handlers, and Return does not act as a shortcut for
    // Import.
    EXPECT_FALSE (rig.panel->keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (rig.panel->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (rig.panel->isVisible());
    EXPECT_TRUE (rig.panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (rig.panel->isVisible());
}

TEST (ContentImportPanel, ThePanelCentresItselfInItsParentAndLaysOutItsChildren)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> expected;
    };
    // The card is at most 700 x 490 and keeps 16 clear on each side: 600 x 400 gives 568 x 368.
    // Halves round down, so a width of 1211 gives (1211 - 700) / 2 = 255. A parent smaller than
    // the margins gives an empty card at its centre, not a negative size.
    for (const auto& c : { Case { 600, 400, { 16, 16, 568, 368 } }, Case { 1536, 872, { 418, 191, 700, 490 } },
                           Case { 733, 523, { 16, 16, 700, 490 } }, Case { 701, 401, { 16, 16, 669, 369 } },
                           Case { 1211, 679, { 255, 94, 700, 490 } }, Case { 20, 10, { 10, 5, 0, 0 } } })
    {
        PanelRig rig;
        juce::Component parent;
        parent.setSize (c.width, c.height);
        parent.addChildComponent (rig.open());
        // The parent got its size before the panel was added, so the callback is made by hand.
        rig.panel->parentSizeChanged();
        EXPECT_EQ (rig.panel->getBounds(), c.expected) << c.width << " x " << c.height;
        EXPECT_EQ (ContentImportPanel::boundsInParent (c.width, c.height), c.expected);
        // The rig owns the panel and the parent is destroyed first, so the panel is taken out
        // before that happens.
        parent.removeChildComponent (rig.panel.get());
    }

    PanelRig rig;
    rig.open().setSize (700, 490);
    // The margin is 20: 580 + 100 = 700 - 20 and 438 + 32 = 490 - 20. Import ends at 568, 12 short
    // of Cancel.
    EXPECT_EQ (rig.cancelButton().getBounds(), juce::Rectangle<int> (580, 438, 100, 32));
    EXPECT_EQ (rig.importButton().getBounds(), juce::Rectangle<int> (448, 438, 120, 32));
    EXPECT_EQ (rig.child ("content.import.audio.oneshot").getBounds(), juce::Rectangle<int> (20, 438, 110, 32));
    EXPECT_EQ (rig.child ("content.import.audio.wavetable").getBounds(), juce::Rectangle<int> (140, 438, 110, 32));
    // Four toggles share the width inside the margins: (700 - 40) / 4 = 165, so the last one
    // starts at 20 + 3 * 165 = 515.
    EXPECT_EQ (rig.toggle (0).getBounds(), juce::Rectangle<int> (20, 60, 165, 34));
    EXPECT_EQ (rig.toggle (3).getBounds(), juce::Rectangle<int> (515, 60, 165, 34));
    EXPECT_EQ (rig.child ("content.import.details").getBounds(), juce::Rectangle<int> (20, 102, 660, 324));

    // An equal share would be (360 - 40) / 4 = 80, which is raised to 100. Three toggles then use
    // 300 of the 320 in the row, leaving 20 for the fourth.
    rig.panel->setSize (360, 300);
    EXPECT_EQ (rig.toggle (1).getBounds(), juce::Rectangle<int> (120, 60, 100, 34)) << "never narrower than 100";
    EXPECT_EQ (rig.toggle (3).getBounds().getWidth(), 20) << "clipped to the row";
}
} // namespace
} // namespace content_import_test
