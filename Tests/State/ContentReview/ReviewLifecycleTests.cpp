// What surrounds one review: damaged installed packages, free space,
// cancellation at every point it is asked, stale staging and progress.

#include "ReviewRig.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>

namespace
{
using namespace quarmelo::test;
using vornith::state::ContentLibrary;

// Both routes to a cancelled review, a poll that answers true and a skin check that stops by
// itself, must throw exactly this sentence.
const juce::String cancelled = "Content import cancelled. Nothing was installed.";


/** A folder holding a library with every kind of content but skins, and a
    user preset for the clash check to scan. */
juce::File busyLibrary (ReviewRig& rig)
{
    // The bytes are kept in variables because each dependency has to carry the digest of the same
    // WAV that goes into the library below.
    const auto kick = wavBytes (4800, 1);
    const auto table = wavBytes (4096, 2);
    rig.writePreset ("Presets/User/Mine/Own.quarmelopreset", "Own", "PAD");
    return LibraryWriter()
        .preset ("warm-pad", "Warm Pad", "Presets/Warm Pad.quarmelopreset", PresetLibraryRig::presetText ("Warm Pad", "PAD"),
                 juce::Array<juce::var> { dependency ("oneShots", "kick", sha256Of (kick), 0),
                                          dependency ("wavetables", "glass", sha256Of (table), 0) })
        .preset ("deep-bass", "Deep Bass", "Presets/Deep Bass.quarmelopreset", PresetLibraryRig::presetText ("Deep Bass", "BASS"))
        .oneShot ("kick", "Audio/Kick.wav", kick)
        .wavetable ("glass", "Tables/Glass.wav", table, 2)
        .skin ("expansion.lib-skin", "Skins/Lib", SkinFixture ("expansion.lib-skin", "Lib Skin"))
        .writeTo (rig.source ("Busy Library"));
}

TEST (ContentReviewLifecycle, ADamagedThirdPartyReceiptIsLeftOutWithANotice)
{
    ReviewRig rig;
    // The folder name has the 64 characters of a SHA-256 in hex, so the unreadable receipt is what
    // damages this entry. The stray file stands where a package folder is expected and draws a
    // different notice.
    const auto damaged = rig.contentRoot().getChildFile (juce::String::repeatedString ("f", 64));
    writeFile (damaged.getChildFile ("install.json"), "{ not json");
    writeFile (rig.contentRoot().getChildFile ("stray.txt"), "stray");

    // A sound package is installed beside the two damaged entries. The library's preset needs this
    // kick and brings no one-shot of its own, so the empty blockingError at the end shows that
    // damaged neighbours don't hide the good package.
    const auto kick = wavBytes (4800);
    rig.installKick (kick);

    const auto folder = LibraryWriter()
                            .preset ("air", "Air", "Air.quarmelopreset", PresetLibraryRig::presetText ("Air", "PAD"),
                                     juce::Array<juce::var> { dependency ("oneShots", "kick", sha256Of (kick), 0) })
                            .writeTo (rig.source ("Library"));
    const auto plan = rig.review (folder);

    EXPECT_TRUE (plan->notices.contains ("The installed package '" + damaged.getFileName()
                                         + "' was left out because it is damaged: Invalid JSON in install.json"));
    EXPECT_TRUE (plan->notices.contains ("The installed package 'stray.txt' was left out because it is damaged: The "
                                         "installed content inventory is invalid or exceeds 256 packages."));
    EXPECT_TRUE (plan->blockingError.isEmpty());
}

TEST (ContentReviewLifecycle, TheFreeSpaceProbeOneByteShortNamesBothSizes)
{
    ReviewRig rig;
    const auto file = writeFile (rig.source ("Air.quarmelopreset"), PresetLibraryRig::presetText ("Air", "PAD"));
    // The review asks for twice the source size plus 64 MiB. A preset of 1,000 bytes would need
    // 2,000 + 67,108,864 = 67,110,864 bytes.
    const auto needed = 2 * file.getSize() + (juce::int64 { 64 } << 20);

    // This replaces the rig's "unknown" probe through the shared reference; the rig's destructor
    // puts the earlier one back, so the test needs no cleanup of its own.
    ContentLibrary::freeSpaceProbe() = [needed] (const juce::File&) { return needed - 1; };
    EXPECT_EQ (rig.refusal (file), "Not enough free disk space. This needs about "
                                       + juce::File::descriptionOfSizeInBytes (needed) + " free; "
                                       + juce::File::descriptionOfSizeInBytes (needed - 1)
                                       + " is available. Nothing was installed.");
    // Staging is deleted by the content workers, so the content root can only be judged once their
    // queue is empty.
    rig.drainContentPool();
    EXPECT_TRUE (rig.stagingLeft().isEmpty());

    // Exactly the needed amount is enough, which pins the limit to the byte together with the
    // refusal above.
    ContentLibrary::freeSpaceProbe() = [needed] (const juce::File&) { return needed; };
    EXPECT_EQ (rig.refusal (file), "");
}

TEST (ContentReviewLifecycle, CancellingAtEveryPollStopsTheReviewAndRemovesItsStaging)
{
    ReviewRig rig;
    const auto source = busyLibrary (rig);

    // This run never cancels and only counts how often the review asks. The count sets the range
    // of the loop below, which relies on the same source being polled equally often each time.
    std::atomic<int> polls { 0 };
    rig.review (source, 0, [&] { ++polls; return false; });
    // A review that hardly polled would make the loop below pass while proving very little.
    ASSERT_GT (polls.load(), 20);

    for (int stopAt = 1; stopAt <= polls.load(); ++stopAt)
    {
        // The answer turns true at poll stopAt and stays true. With stopAt at 3 the review hears
        // false, false, true, and true again if it asks once more.
        int asked = 0;
        EXPECT_EQ (rig.refusal (source, 0, [&] { return ++asked >= stopAt; }), cancelled) << "poll " << stopAt;
    }

    // A skin check that notices the cancellation itself says it the same way.
    {
        // The skin in the library leads the review into the artwork phase, where this mode makes
        // the check itself report the cancellation.
        ScopedSkinArtwork cancelling (ScopedSkinArtwork::Mode::cancel);
        bool stop = false;
        // The flag is raised by the first "Checking artwork" report and never lowered, so earlier
        // polls hear false and the review gets as far as the skin.
        const auto progress = [&] (const juce::String& phase, juce::int64, juce::int64) { stop = stop || phase == "Checking artwork"; };

        try
        {
            // The rig's refusal() takes no progress callback, so this case calls review() and
            // catches the failure itself.
            rig.review (source, 0, [&] { return stop; }, progress);
            ADD_FAILURE() << "a cancelled skin check was accepted";
        }
        catch (const std::exception& failure)
        {
            EXPECT_EQ (juce::String (failure.what()), cancelled);
        }
    }

    // One drain covers the counting run, whose plan was dropped at once, and each cancelled run
    // after it.
    rig.drainContentPool();
    EXPECT_TRUE (rig.stagingLeft().isEmpty());
}

TEST (ContentReviewLifecycle, StaleStagingOlderThanADayIsRemovedYoungerAndLinksAreKept)
{
    ReviewRig rig;
    const auto root = rig.contentRoot();
    // The two ages lie an hour on either side of the 24-hour limit, so the time the test itself
    // takes can't move an entry across it.
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (25);
    const auto young = juce::Time::getCurrentTime() - juce::RelativeTime::hours (23);

    const auto make = [&] (const juce::String& name, juce::Time time)
    {
        // The inner file comes first because creating it updates the folder's modification time,
        // which would undo an age set earlier. Only the folder is given the age; the file inside
        // stays new.
        writeFile (root.getChildFile (name + "/inside.txt"), "staged");
        root.getChildFile (name).setLastModificationTime (time);
    };

    for (const auto* prefix : { ".inspect-", ".publish-", ".retired-", ".receipt-" })
    {
        make (juce::String (prefix) + "old", old);
        make (juce::String (prefix) + "young", young);
    }

    // A plain file with a staging prefix goes the same way as a folder. The ".other-old" folder is
    // just as old but has no staging prefix, so age alone must not be enough.
    writeFile (root.getChildFile (".receipt-file"), "a stale file");
    root.getChildFile (".receipt-file").setLastModificationTime (old);
    make (".other-old", old);

    const auto target = rig.scratch.child ("Elsewhere");
    writeFile (target.getChildFile ("keep.txt"), "not staging");
    // The link's target is made old as well, so a sweep that judged the link by its target would
    // find it stale and fail the checks below.
    target.setLastModificationTime (old);
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), root.getChildFile (".publish-link").getFullPathName().toRawUTF8()), 0);

    // Any review sets off the sweep; the preset is only a small valid source. The checks follow
    // without draining the pool, so the sweep has to be finished when the review returns.
    rig.review (writeFile (rig.source ("Air.quarmelopreset"), PresetLibraryRig::presetText ("Air", "PAD")));

    for (const auto* prefix : { ".inspect-", ".publish-", ".retired-", ".receipt-" })
    {
        EXPECT_FALSE (root.getChildFile (juce::String (prefix) + "old").exists()) << prefix;
        EXPECT_TRUE (root.getChildFile (juce::String (prefix) + "young/inside.txt").existsAsFile()) << prefix;
    }

    EXPECT_FALSE (root.getChildFile (".receipt-file").exists());
    EXPECT_TRUE (root.getChildFile (".other-old/inside.txt").existsAsFile());
    EXPECT_TRUE (root.getChildFile (".publish-link").isSymbolicLink());
    EXPECT_TRUE (target.getChildFile ("keep.txt").existsAsFile());
}

TEST (ContentReviewLifecycle, ProgressPhasesComeInOrderAndAtMostOneReportPer100MsWithinAPhase)
{
    ReviewRig rig;
    struct Report { juce::String phase; juce::int64 done, total; double ms; };
    std::vector<Report> reports;
    const auto progress = [&] (const juce::String& phase, juce::int64 done, juce::int64 total)
    {
        // The time is taken as the report arrives, so the spacing checked below is what a caller
        // would see.
        reports.push_back ({ phase, done, total, juce::Time::getMillisecondCounterHiRes() });
    };

    // A big one-shot, copied slowly, so the copy reports more than once.
    const auto big = wavBytes (1 << 20, 5);
    const auto folder = LibraryWriter()
                            .oneShot ("big", "Audio/Big.wav", big)
                            .preset ("air", "Air", "Air.quarmelopreset", PresetLibraryRig::presetText ("Air", "PAD"))
                            .wavetable ("glass", "Glass.wav", wavBytes (4096, 2), 2)
                            .writeTo (rig.source ("Big Library"));
    // The cancel test serves as a brake: it sleeps 5 ms at each poll and never cancels. Twenty
    // polls take at least 100 ms, and the big WAV holds over 3 MB (1,048,576 samples of 3 bytes),
    // enough for the copy to report again.
    rig.review (folder, 0, [] { juce::Thread::sleep (5); return false; }, progress);

    // Only neighbouring repeats are merged. A phase that came back after another one would be
    // listed twice and fail the comparison.
    juce::StringArray phases;

    for (const auto& report : reports)
        if (phases.isEmpty() || phases[phases.size() - 1] != report.phase)
            phases.add (report.phase);

    EXPECT_EQ (phases, juce::StringArray ({ "Reading", "Copying", "Checking package contents", "Checking file checksums",
                                            "Checking presets", "Checking oneShots", "Checking wavetables",
                                            "Checking sound dependencies" }));

    int advances = 0;

    for (size_t i = 1; i < reports.size(); ++i)
    {
        const auto& report = reports[i];
        // Where no positive total is given, done is compared with itself, so only reports with a
        // known total are held to it.
        EXPECT_LE (report.done, report.total > 0 ? report.total : report.done);

        // A phase's first report may follow the previous phase at once, and reports with done at 0
        // are exempt too. Only progress inside one phase must keep the interval.
        if (report.done > 0 && report.phase == reports[i - 1].phase)
        {
            ++advances;
            // The 0.1 ms of slack allows for the stamp being taken in the callback rather than
            // where the review does its own timing.
            EXPECT_GE (report.ms - reports[i - 1].ms, 99.9) << report.phase << " " << report.done;
        }
    }

    // Without at least one advance, the spacing check above would have passed with nothing
    // compared.
    EXPECT_GT (advances, 0);
}
} // namespace

namespace
{
TEST (ContentReviewLifecycle, ALetGoPlanHasItsStagingDeletedWithoutFollowingLinks)
{
    ReviewRig rig;
    auto plan = rig.review (writeFile (rig.source ("Air.quarmelopreset"), PresetLibraryRig::presetText ("Air", "PAD")));
    // The path is copied now because the plan, and the stage reached through it, are gone after
    // the reset.
    const auto staging = plan->stage->folder;
    const auto outside = writeFile (rig.scratch.child ("Outside/keep.txt"), "not staging");
    // The link sits inside the staged input, so a recursive delete that followed it would take
    // keep.txt along.
    ASSERT_EQ (::symlink (outside.getParentDirectory().getFullPathName().toRawUTF8(),
                          staging.getChildFile ("input/link").getFullPathName().toRawUTF8()), 0);

    // This lets go of the test's only hold on the plan. The folder is then removed on the content
    // workers, hence the drain before looking.
    plan.reset();
    ReviewRig::drainContentPool();

    EXPECT_FALSE (staging.exists());
    EXPECT_TRUE (outside.existsAsFile());
}
} // namespace
