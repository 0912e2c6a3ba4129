// Every refusal of an installation, with its exact sentence: nothing a
// reader can see changes, and the staging folder goes away.

#include "HelperProcess.h"
#include "InstallRig.h"

#include "State/Content/ContentRetirement.h"
#include "State/Presets/PresetLibraryMutationLock.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

namespace
{
using namespace quarmelo::test;
using vornith::state::ContentLibrary;
using vornith::state::content::LibraryRenames;

// The refusal test also compares a case's sentence with this string to decide whether its cancel
// callback answers true, so the table row that uses it needs no spoiling step.
const juce::String cancelled = "Content import cancelled. Nothing was installed.";

/** Restores the process's renames when a test has put failing ones in. */
struct ScopedRenames
{
    // The copy is taken at construction, so an instance must exist before a case swaps a rename;
    // the destructor then puts the saved set back even when the scope is left by an exception.
    ScopedRenames() : saved (LibraryRenames::current()) {}
    ~ScopedRenames() { LibraryRenames::current() = saved; }
    LibraryRenames saved;
};

/** A small library: two presets (one needs the kick), a kick and a skin. */
juce::File smallLibrary (const InstallRig& rig, const juce::MemoryBlock& kick)
{
    // The deep-bass preset names the kick by the SHA-256 of the same bytes that are written as
    // Kick.wav, so both must come from the one block passed in. There are no wavetables, and the
    // case that selects just kind 8 depends on that.
    return LibraryWriter ("small.library", "1.0", "Small Library")
        .preset ("deep-bass", "Deep Bass", "Presets/Deep Bass.quarmelopreset",
                 PresetLibraryRig::presetText ("Deep Bass", "BASS"),
                 juce::Array<juce::var> { dependency ("oneShots", "kick", sha256Of (kick), 0) })
        .preset ("air", "Air", "Presets/Air.quarmelopreset", PresetLibraryRig::presetText ("Air", "PAD"))
        .oneShot ("kick", "Audio/Kick.wav", kick)
        .skin ("expansion.small-skin", "Skins/Small", SkinFixture ("expansion.small-skin", "Small Skin"))
        .writeTo (rig.source ("Small"));
}

juce::var emptyReceipt (const juce::String& id, const juce::String& version, const juce::String& digest)
{
    // A var holding an object shares it by reference, so setting the property through
    // getDynamicObject() changes the receipt that is returned. With an empty ledger the package
    // folder needs no item files.
    auto receipt = ReviewRig::receipt (id, version, digest);
    receipt.getDynamicObject()->setProperty ("files", juce::Array<juce::var>());
    return receipt;
}

struct Case
{
    const char* what;
    /** Spoils the library, the plan or the process before installing. */
    std::function<void (InstallRig&, Plan&)> spoil;
    unsigned int kinds;
    juce::String refusal;
};

juce::String folderForEverything (const Plan& plan)
{
    // Names the folder that an install with kinds 15 would choose, which lets a case put a foreign
    // receipt exactly there. The order of the keys does not matter because folderNameFor sorts
    // them.
    juce::StringArray keys;

    for (const auto& item : plan.items)
        keys.add (InstallRig::keyOf (item));

    return InstallRig::folderNameFor (plan, keys);
}

void fillLibrary (const InstallRig& rig, int packages)
{
    // The number goes into both the hashed folder name and the ID, so no two fillers share a
    // folder or look like versions of one package.
    for (int n = 0; n < packages; ++n)
        rig.installPackage (sha256OfText ("filler " + juce::String (n)),
                            emptyReceipt ("filler-" + juce::String (n), "1", sha256OfText ("filler")));
}

// Kinds is a bit mask: 1 presets, 2 skins, 4 one-shots, 8 wavetables, so 15 selects all four and 6
// a skin plus a one-shot. The value 16 sets none of those bits and is refused like 0. Narrow masks
// keep a case on the item it spoils. Spoilers run after the review, so the plan still describes
// the library as it was before the change.
const Case cases[] {
    { "kinds 0", [] (auto&, auto&) {}, 0, "Select at least one content type." },
    { "kinds 16", [] (auto&, auto&) {}, 16, "Select at least one content type." },
    { "no staging folder", [] (auto&, Plan& plan) { plan.stage.reset(); }, 15, "Select at least one content type." },
    { "source changed", [] (InstallRig& rig, auto&) { writeFile (rig.source ("Small/extra.txt"), "late"); }, 15,
      "The source changed after review. Inspect the completed copy again." },
    { "source gone", [] (InstallRig& rig, auto&) { rig.source ("Small").deleteRecursively(); }, 15,
      "The source changed after review. Inspect the completed copy again." },
    { "same version, other bytes",
      [] (InstallRig& rig, Plan& plan)
      { rig.installPackage (sha256OfText ("old"), emptyReceipt (plan.id, plan.packageVersion, sha256OfText ("old"))); },
      15, "This package ID/version already exists with different bytes. Use a new package version; nothing was overwritten." },
    { "no wavetables in the package", [] (auto&, auto&) {}, 8, "The selected content types are empty." },
    { "unrelated destination",
      [] (InstallRig& rig, Plan& plan)
      { rig.installPackage (folderForEverything (plan), emptyReceipt ("someone-else", "1", plan.digest)); },
      15, "An unrelated destination already exists. Nothing was replaced." },
    { "256 packages", [] (InstallRig& rig, auto&) { fillLibrary (rig, 256); }, 15,
      "The content library has reached its 256-package limit." },
    { "user preset of that name",
      [] (InstallRig& rig, auto&) { rig.writePreset ("Presets/User/Mine/Bass.quarmelopreset", "DEEP bass", "BASS"); },
      15, "A user preset named 'Deep Bass' already exists. Rename it before importing; nothing was overwritten." },
    { "another library's preset",
      [] (InstallRig& rig, auto&)
      {
          // One text supplies both the digest in the receipt and the stored file, so the other
          // package agrees with itself and the name clash is what gets refused. The receipt says
          // "deep BASS" while the plan says "Deep Bass": names clash regardless of case, and the
          // sentence quotes the incoming spelling.
          const auto preset = PresetLibraryRig::presetText ("Deep Bass", "BASS");
          auto receipt = ReviewRig::receipt ("other.library", "1", sha256OfText ("other"),
                                             { ReviewRig::receiptItem (1, "deep", "deep BASS", "items/0.quarmelopreset",
                                                                       sha256OfText (preset), "BASS") });
          // The lambda is called on the spot to yield a MemoryBlock. getNumBytesAsUTF8 leaves out
          // the terminating null, which would otherwise end up in the preset file.
          rig.installPackage (sha256OfText ("other"), receipt, { { "items/0.quarmelopreset", [&] {
                                  juce::MemoryBlock bytes;
                                  bytes.append (preset.toRawUTF8(), preset.getNumBytesAsUTF8());
                                  return bytes; }() } });
      },
      15, "Another installed library has a preset named 'Deep Bass'. Nothing was overwritten." },
    { "a bank's skin of that id",
      [] (InstallRig& rig, auto&)
      { SkinFixture ("expansion.small-skin", "Bank Skin").withFile ("silver-console/art/extra.png", "bank")
            .writeTo (rig.userFolder().getChildFile ("My Bank/.quarmelo-skin")); },
      2, "A preset bank already provides a skin with this ID. Remove that skin in Settings > Skin first; nothing was replaced." },
    { "skin changed after review",
      [] (auto&, Plan& plan)
      {
          // itemWithId returns a const reference, but the plan itself is not const here, so
          // casting that away is legal. The appended space leaves package.json valid JSON with the
          // same values, which shows that the bytes are compared and not the parsed content.
          auto& skin = const_cast<ContentLibrary::Item&> (InstallRig::itemWithId (plan, "expansion.small-skin"));
          skin.file.getChildFile ("package.json").appendText (" ");
      },
      2, "Reviewed skin metadata changed." },
    { "audio changed after review",
      [] (auto&, Plan& plan)
      { InstallRig::itemWithId (plan, "kick").file.replaceWithData (wavBytes (4800, 9).getData(), wavBytes (4800, 9).getSize()); },
      4, "A reviewed audio resource changed." },
    { "above 1 GiB",
      [] (auto&, Plan& plan)
      {
          // A skin counts its reviewed bytes: claim the rest of the gigabyte
          // and one byte more.
          auto& skin = const_cast<ContentLibrary::Item&> (InstallRig::itemWithId (plan, "expansion.small-skin"));
          // With a kick of K bytes the skin claims 2^30 - K + 1, so the two sum to 1,073,741,825,
          // one byte over. Kinds 6 leaves the presets out of the sum.
          skin.bytes = (juce::int64 { 1 } << 30) - InstallRig::itemWithId (plan, "kick").file.getSize() + 1;
      },
      6, "Portable content exceeds the 1 GiB installation limit." },
    { "receipt above 4 MiB",
      [] (auto&, Plan& plan)
      {
          // Four items with 1,500,000 characters each make about 6,000,000 bytes of comments, well
          // above 4 MiB (4,194,304). A single comment of that length would still fit.
          for (auto& item : plan.items)
              item.comment = juce::String::repeatedString ("x", 1500000);
      },
      15, "Installed content receipt exceeds its metadata limit." },
    { "publishing rename fails",
      [] (auto&, auto&) { LibraryRenames::current().withoutReplacing = [] (const juce::File&, const juce::File&) { return false; }; },
      15, "The complete content transaction could not be published. Existing content was retained." },
    { "cancelled before anything", [] (auto&, auto&) {}, 15, cancelled },
};

TEST (ContentInstallRefusals, EachRefusalHasItsSentenceAndInstallsNothing)
{
    for (const auto& c : cases)
    {
        // Built anew for each case and before the spoiler runs, so a failing rename cannot leak
        // into the next case.
        ScopedRenames renames;
        InstallRig rig;
        const auto kick = wavBytes (4800, 1);
        const auto plan = rig.review (smallLibrary (rig, kick));
        c.spoil (rig, *plan);
        // Taken after the spoiler, so files the spoiler itself added belong to the expected state
        // and just the install's own traces would show as a difference.
        const auto before = rig.contentTree();
        const bool cancelFirst = c.refusal == cancelled;

        EXPECT_EQ (rig.publishRefusal (*plan, c.kinds, [cancelFirst] { return cancelFirst; }), c.refusal) << c.what;
        // Work still queued in the content pool could alter the tree while it is being listed, so
        // it is finished before the comparison.
        InstallRig::drainContentPool();
        EXPECT_EQ (rig.contentTree(), before) << c.what;
    }
}

TEST (ContentInstallRefusals, TwoHundredFiftyFivePackagesLeaveRoomForOneMore)
{
    InstallRig rig;
    const auto plan = rig.review (smallLibrary (rig, wavBytes (4800, 1)));
    // The limit counts the new package: 255 fillers plus this one make exactly 256, while the
    // table's case starts at 256 and is refused.
    fillLibrary (rig, 255);
    EXPECT_EQ (rig.publishRefusal (*plan, 15), "");
    EXPECT_EQ (rig.packages().size(), 256);
}

TEST (ContentInstallRefusals, ExactlyOneGibibyteIsAllowed)
{
    InstallRig rig;
    const auto plan = rig.review (smallLibrary (rig, wavBytes (4800, 1)));
    auto& skin = const_cast<ContentLibrary::Item&> (InstallRig::itemWithId (*plan, "expansion.small-skin"));
    // The same sum as in the table's case without the extra byte: K + (2^30 - K) = 2^30, which
    // must pass. The claimed size is what counts, so no gigabyte has to be written.
    skin.bytes = (juce::int64 { 1 } << 30) - InstallRig::itemWithId (*plan, "kick").file.getSize();
    EXPECT_EQ (rig.publishRefusal (*plan, 6), "");
}

TEST (ContentInstallRefusals, TheFreeSpaceProbeOneByteShortNamesBothSizes)
{
    InstallRig rig;
    const auto kick = wavBytes (4800, 1);
    const auto plan = rig.review (smallLibrary (rig, kick));
    // The space asked for is the selected bytes plus a 64 MiB margin (67,108,864 bytes). Kinds 4
    // selects the kick alone, so its size is the whole selection.
    const auto needed = InstallRig::itemWithId (*plan, "kick").bytes + (juce::int64 { 64 } << 20);

    // Replacing the probe gives an exact boundary without filling a disk: needed - 1 must refuse,
    // and needed itself must pass further down.
    ContentLibrary::freeSpaceProbe() = [needed] (const juce::File&) { return needed - 1; };
    // Both sizes go through descriptionOfSizeInBytes, which rounds, so the two numbers in the
    // sentence may read the same although they differ by one byte.
    EXPECT_EQ (rig.publishRefusal (*plan, 4), "Not enough free disk space. This needs about "
                                                  + juce::File::descriptionOfSizeInBytes (needed) + " free; "
                                                  + juce::File::descriptionOfSizeInBytes (needed - 1)
                                                  + " is available. Nothing was installed.");
    EXPECT_TRUE (rig.packages().isEmpty());

    ContentLibrary::freeSpaceProbe() = [needed] (const juce::File&) { return needed; };
    EXPECT_EQ (rig.publishRefusal (*plan, 4), "");
}

TEST (ContentInstallRefusals, TheLibraryLockHeldElsewhereRefusesWithoutWaiting)
{
    const juce::String busy = "Another QUARMELO instance is changing the library. Try again after it finishes.";
    InstallRig rig;
    const auto plan = rig.review (smallLibrary (rig, wavBytes (4800, 1)));

    {
        // Another thread of this process holds it.
        std::promise<void> held, release;
        // launch::async forces a separate thread. The future's destructor waits for that thread,
        // so release must be set before this scope ends or the test would hang; the promises are
        // declared first so that they outlive the task using them.
        auto holder = std::async (std::launch::async, [&]
        {
            vornith::state::PresetLibraryMutationLock lock (rig.userFolder());
            held.set_value();
            release.get_future().wait();
        });
        // Without this wait the install could run before the lock is taken and succeed.
        held.get_future().wait();
        EXPECT_EQ (rig.publishRefusal (*plan, 15), busy);
        release.set_value();
    }

    {
        // Another process holds it.
        const auto handshake = rig.scratch.child ("hold");
        handshake.createDirectory();
        HelperProcess helper (HelperProcess::holdArguments ("hold-library", rig.userFolder(), handshake));
        // If the helper does not hold the lock, the refusal below would prove nothing, so the test
        // stops here.
        ASSERT_TRUE (helper.isHolding());
        EXPECT_EQ (rig.publishRefusal (*plan, 15), busy);
    }

    EXPECT_TRUE (rig.packages().isEmpty());
    // The same plan installs once both holders are gone: a busy refusal does not use up the plan
    // or its staging folder.
    EXPECT_EQ (rig.publishRefusal (*plan, 15), "");
}

TEST (ContentInstallRefusals, CancellingAtEveryPollInstallsNothingAndLeavesNoStaging)
{
    InstallRig rig;
    const auto plan = rig.review (smallLibrary (rig, wavBytes (48000 * 4, 1)));
    int polls = 0;
    // A first run that never cancels counts the polls, which gives the range for the loop below.
    rig.publish (*plan, 15, [&polls] { ++polls; return false; });
    ASSERT_GT (polls, 5);
    // The installed package has to go, otherwise the following attempts would meet an existing
    // selection instead of installing from scratch.
    rig.packages()[0].deleteRecursively();

    // Before the publishing rename a cancel installs nothing; after it the
    // package is in place, and the skin hand-over's polls change nothing.
    int lastCancelled = 0;

    for (int n = 1; n <= polls; ++n)
    {
        int calls = 0;
        // The answer stays true from poll n onwards, as a real cancel would, so a poll that
        // ignores it is followed by others that see it too.
        const auto outcome = rig.publishRefusal (*plan, 15, [&] { return ++calls >= n; });

        if (outcome == cancelled)
        {
            // Cancelled outcomes must form an unbroken run from 1. If n = 7 installed and n = 8
            // were cancelled, lastCancelled would still be 6 instead of 7 and this fails.
            EXPECT_EQ (lastCancelled, n - 1) << "a cancel after the package was published: " << n;
            EXPECT_TRUE (rig.packages().isEmpty()) << n;
            lastCancelled = n;
            continue;
        }

        // From here on the cancel came too late: the result must be a complete, verified package,
        // which is then removed for the next round.
        EXPECT_EQ (outcome, "") << n;
        ASSERT_EQ (rig.packages().size(), 1) << n;
        EXPECT_EQ (InstallRig::verification (rig.packages()[0]), "") << n;
        rig.packages()[0].deleteRecursively();
    }

    // Guards against a loop that passes because hardly any poll can cancel: with 20 polls, at
    // least the first 11 must.
    EXPECT_GT (lastCancelled, polls / 2);

    InstallRig::drainContentPool();

    // The plan is still alive, so its ".inspect-" entries may remain; another hidden name would be
    // a leftover of a cancelled install.
    for (const auto& entry : rig.hiddenEntries())
        EXPECT_TRUE (entry.startsWith (".inspect-")) << entry;
}

TEST (ContentInstallRefusals, ProgressNamesEachPhase)
{
    InstallRig rig;
    const auto plan = rig.review (smallLibrary (rig, wavBytes (4800, 1)));
    juce::StringArray phases;
    // No sum of sizes is negative, so the last expectation also fails if "Installing" is never
    // reported.
    juce::int64 installingTotal = -1;

    rig.publish (*plan, 15, {}, [&] (const juce::String& phase, juce::int64, juce::int64 total)
    {
        // Repeated reports of one phase collapse into one entry, but a phase that came back after
        // another would be added again and break the expected list.
        if (phases.isEmpty() || phases[phases.size() - 1] != phase)
            phases.add (phase);

        if (phase == "Installing")
            installingTotal = total;
    });

    EXPECT_EQ (phases, juce::StringArray ({ "Preparing", "Installing", "Verifying installed files" }));
    juce::int64 sum = 0;

    // All items are summed because kinds 15 selects the whole plan; a narrower mask would need a
    // filter here.
    for (const auto& item : plan->items)
        sum += item.bytes;

    EXPECT_EQ (installingTotal, sum);
}
} // namespace
