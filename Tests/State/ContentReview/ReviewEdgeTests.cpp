// The review around the readers: the source fingerprint, duplicate checks,
// dependency resolution, installed versions and skins, user preset clashes,
// a source that changes under review, and the bounds of a source folder.

#include "ReviewRig.h"

#include "State/Content/ContentReview.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using vornith::state::ContentLibrary;



// Reads the whole file into memory. An unreadable file would leave the block empty and give the
// digest of no bytes, so callers pass files they have already written.
juce::String fileDigest (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return sha256Of (bytes);
}

TEST (ContentReviewEdges, AnAudioKindOtherThanNoneOneShotOrWavetableFailsBeforeAnythingIsStaged)
{
    ReviewRig rig;
    const auto file = writeFile (rig.source ("Hit.wav"), wavBytes (2400));

    // The kinds combine as bits. 4 and 8 are each accepted alone by other tests, but 12 is both at
    // once and 15 adds 1 and 2 to them, so neither says which single kind the audio is.
    for (const unsigned int kind : { 1u, 2u, 3u, 12u, 15u })
        EXPECT_EQ (rig.refusal (file, kind), "Choose One-shot or Wavetable for unlabelled audio.") << kind;

    // The content root was never created by any of the five attempts, so the refusal comes before
    // the first staging folder would be made.
    EXPECT_FALSE (rig.contentRoot().exists());
}

TEST (ContentReviewEdges, TheFolderFingerprintJoinsPathAndDigestLinesInUpperCasePathOrder)
{
    ReviewRig rig;
    // Written in the order opposite to the fingerprint's.
    const auto preset = writeFile (rig.source ("Pack/B.quarmelopreset"), PresetLibraryRig::presetText ("B", "PAD"));
    const auto wav = writeFile (rig.source ("Pack/a.wav"), wavBytes (2400));

    // Each file gives its path, a line break and its digest, and a blank line separates two files;
    // nothing follows the last digest. Compared in upper case, "A.WAV" comes before
    // "B.QUARMELOPRESET", whereas plain character order would put the capital B (66) before the
    // small a (97). The path is hashed in its original case.
    const auto expected = sha256OfText ("a.wav\n" + fileDigest (wav) + "\n\nB.quarmelopreset\n" + fileDigest (preset));
    // The folder contains audio without a manifest, so a kind has to be chosen, here 4. The plan's
    // digest must equal the one that fingerprint computes directly from the source.
    EXPECT_EQ (rig.review (rig.source ("Pack"), 4)->digest, expected);
    EXPECT_EQ (vornith::state::content::fingerprint (rig.source ("Pack"), {}), expected);
}

TEST (ContentReviewEdges, AncillaryFilesAreNeitherCopiedNorHashed)
{
    ReviewRig rig;
    writeFile (rig.source ("Pack/Air.quarmelopreset"), PresetLibraryRig::presetText ("Air", "PAD"));
    // Taken before the extra files exist, so that the comparison below shows they add nothing to
    // the hash.
    const auto before = vornith::state::content::fingerprint (rig.source ("Pack"), {});

    writeFile (rig.source ("Pack/.DS_Store"), "finder");
    writeFile (rig.source ("Pack/._Air.quarmelopreset"), "fork");
    writeFile (rig.source ("Pack/__MACOSX/._Air.quarmelopreset"), "fork");
    writeFile (rig.source ("Pack/README.md"), "read me");

    const auto plan = rig.review (rig.source ("Pack"));
    EXPECT_EQ (plan->digest, before);
    EXPECT_EQ (plan->items.size(), 1u);

    juce::StringArray copied;

    // The plan's stage holds the copied source in its "input" folder. The search is recursive and
    // findFiles does not leave out hidden files, so a copied .DS_Store or "._" file would show up
    // in the list.
    for (const auto& file : plan->stage->folder.getChildFile ("input").findChildFiles (juce::File::findFiles, true))
        copied.add (file.getFileName());

    EXPECT_EQ (copied, juce::StringArray ({ "Air.quarmelopreset" }));
}

TEST (ContentReviewEdges, DuplicateIdsAndPresetNamesWithinACategory)
{
    ReviewRig rig;
    // No manifest declares an id here. Two files with identical text end up with the same id,
    // although their file names differ.
    const auto text = PresetLibraryRig::presetText ("Pad", "PAD");
    writeFile (rig.source ("Twins/One.quarmelopreset"), text);
    writeFile (rig.source ("Twins/Two.quarmelopreset"), text);
    EXPECT_EQ (rig.refusal (rig.source ("Twins")), "Duplicate content ID in the package.");

    writeFile (rig.source ("Names/One.quarmelopreset"), PresetLibraryRig::presetText ("Pad", "PAD"));
    // The second preset differs in its text as well as in the case of its name. The id check that
    // stopped the twins therefore lets it through, and the name check, which ignores case, is the
    // one that refuses.
    writeFile (rig.source ("Names/Two.quarmelopreset"), PresetLibraryRig::presetText ("PAD", "PAD", {}, 900.0f));
    EXPECT_EQ (rig.refusal (rig.source ("Names")), "Duplicate preset names within a category. Rename them before importing.");

    // The same name in two categories is two presets.
    writeFile (rig.source ("Split/One.quarmelopreset"), PresetLibraryRig::presetText ("Pad", "PAD"));
    writeFile (rig.source ("Split/Two.quarmelopreset"), PresetLibraryRig::presetText ("Pad", "LEAD"));
    EXPECT_EQ (rig.refusal (rig.source ("Split")), "");
}

TEST (ContentReviewEdges, InstalledVersionsOfThePackage)
{
    ReviewRig rig;
    const auto folder = LibraryWriter ("test.library", "4")
                            .preset ("air", "Air", "Air.quarmelopreset", PresetLibraryRig::presetText ("Air", "PAD"))
                            .writeTo (rig.source ("Library"));
    // This first review runs before any package is installed. It supplies the digest that the
    // first row needs in order to pretend that the very same bytes are already there.
    const auto digest = rig.review (folder)->digest;
    const auto other = sha256OfText ("other bytes");

    struct Case
    {
        const char* name;
        // The order matters for the last row, because the notice lists retained versions newest
        // first: 2 then 3 installed gives "3, 2".
        std::vector<std::pair<juce::String, juce::String>> installed; // version, digest; oldest first
        juce::String blocking;
        juce::StringArray notices;
    };

    const juce::String present = "This package version is already present. An identical selection is verified without "
                                 "changing files; additional selected content is installed separately.";
    const juce::String closing = "Your current sound stays unchanged. A single selected skin is applied after a "
                                 "successful import; you can switch skins in Settings.";

    // The reviewed package is version 4 throughout. An equal version with an equal digest gives a
    // notice, an equal version with another digest blocks, and other versions are kept beside the
    // new one. The closing notice comes in all three cases, even when the plan is blocked.
    const Case cases[] {
        { "same bytes", { { "4", digest } }, {}, { present, closing } },
        { "other bytes", { { "4", other } }, "This package ID/version is installed with different bytes. Use a new package version.", { closing } },
        { "retained", { { "2", other }, { "3", other } }, {},
          { "This version will be added alongside retained version(s): 3, 2. Existing saved sounds retain their assets.", closing } },
    };

    for (const auto& c : cases)
    {
        // Packages from the row before would otherwise count as installed in this one.
        rig.contentRoot().deleteRecursively();
        // Starting an hour back and moving on by one minute keeps every receipt in the past and
        // gives each a clearly different time. Without that, receipts written in quick succession
        // could share a time stamp and have no reliable order.
        auto time = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

        for (size_t n = 0; n < c.installed.size(); ++n)
        {
            // 63 letters and one digit make a name of 64 characters, the length of a SHA-256 in
            // hexadecimal. The receipt's time can be set only after this call has written the
            // file, since writing it would replace the time.
            const auto package = rig.installPackage (juce::String::repeatedString ("a", 63) + juce::String ((int) n),
                                                     ReviewRig::receipt ("test.library", c.installed[n].first,
                                                                         c.installed[n].second));
            package.getChildFile ("install.json").setLastModificationTime (time);
            time = time + juce::RelativeTime::minutes (1);
        }

        const auto plan = rig.review (folder);
        // A blocked version does not throw. The review returns a full plan and the reason is
        // stored in it, unlike the refusals that the other tests catch as a sentence.
        EXPECT_EQ (plan->blockingError, c.blocking) << c.name;
        EXPECT_EQ (plan->notices, c.notices) << c.name;
    }
}

TEST (ContentReviewEdges, ASkinAgainstInstalledSkinsOfTheSameId)
{
    ReviewRig rig;
    // The fixture keeps its default version, which is 2, as the sentences below show. Nothing is
    // installed between the reviews, so 2 stays the version that 2, 3 and 1 are measured against.
    SkinFixture installed ("expansion.shared", "Shared Skin");
    installed.withFile ("silver-console/art/background.png", "installed artwork");
    const auto package = rig.contentRoot().getChildFile (juce::String::repeatedString ("b", 64));
    installed.writeTo (package.getChildFile ("items/0-skin"));
    // The digest goes into the receipt, so it can be read only after the skin has been written to
    // the package folder.
    const auto installedSha = fileDigest (package.getChildFile ("items/0-skin/package.json"));
    // The folder name is passed on so that the receipt lands in the same package folder as the
    // files already written there.
    rig.installPackage (package.getFileName(),
                        ReviewRig::receipt ("skin.package", "1", sha256OfText ("skin package"),
                                            { ReviewRig::receiptItem (2, "expansion.shared", "Shared Skin",
                                                                      "items/0-skin", installedSha) }));

    // Id and name equal those of the installed skin; at first the artwork is the only difference.
    SkinFixture reviewed ("expansion.shared", "Shared Skin");
    reviewed.withFile ("silver-console/art/background.png", "new artwork");

    // Equal versions with different artwork are a conflict, since the version number alone could
    // no longer tell the two skins apart.
    reviewed.version = 2;
    reviewed.writeTo (rig.source ("Same/Skin"));
    auto plan = rig.review (rig.source ("Same"));
    EXPECT_EQ (plan->skinConflicts, juce::StringArray ({ "Skin 'Shared Skin' version 2 is already installed with "
                                                         "different artwork. A changed skin needs a higher version "
                                                         "number; nothing was replaced." }));

    // 3 is above 2, so this is an update: it is announced in the notices and leaves the conflicts
    // empty.
    reviewed.version = 3;
    reviewed.writeTo (rig.source ("Newer/Skin"));
    plan = rig.review (rig.source ("Newer"));
    EXPECT_TRUE (plan->skinConflicts.isEmpty());
    EXPECT_TRUE (plan->notices.contains ("Updates skin 'Shared Skin' from version 2 to 3. The installed copy is replaced "
                                         "only after the new one is verified; your current sound is unchanged."));

    // 1 is below 2. Going back is a conflict and not a silent replacement.
    reviewed.version = 1;
    reviewed.writeTo (rig.source ("Older/Skin"));
    plan = rig.review (rig.source ("Older"));
    EXPECT_EQ (plan->skinConflicts, juce::StringArray ({ "A newer version (2) of skin 'Shared Skin' is installed. To go "
                                                         "back to version 1, remove the skin in Settings > Skin first; "
                                                         "nothing was replaced." }));

    // A preset bank of the user library that brought the same skin id (the
    // listing of installed skins leaves out an id installed twice).
    package.deleteRecursively();
    SkinFixture ("expansion.shared", "Shared Skin").writeTo (rig.userFolder().getChildFile ("My Bank/.quarmelo-skin"));
    // This is the same version 3 source that was accepted as an update above. Against a skin
    // supplied by a preset bank a higher version does not help, and the sentence names the bank.
    plan = rig.review (rig.source ("Newer"));
    EXPECT_TRUE (plan->skinConflicts.contains ("Skin 'Shared Skin' is already provided by the preset bank 'My Bank'. "
                                               "Remove that skin in Settings > Skin first."));
}

TEST (ContentReviewEdges, PresetClashesWithUserPresetsAndOtherLibraries)
{
    ReviewRig rig;
    // The file says "AIR" and the incoming preset "Air", both in PAD, so they clash regardless of
    // case. "Bright" below is in LEAD while the incoming one is in PAD, so that pair does not.
    rig.writePreset ("Presets/User/Mine/Air.quarmelopreset", "AIR", "PAD");
    rig.writePreset ("Presets/User/Mine/Lead.quarmelopreset", "Bright", "LEAD");
    // The installed file is the single byte "x", which is no preset. The name "bright" and
    // category PAD that lead to the clash can therefore come only from the receipt.
    rig.installPackage (juce::String::repeatedString ("c", 64),
                        ReviewRig::receipt ("other.library", "1", sha256OfText ("other"),
                                            { ReviewRig::receiptItem (1, "bright-pad", "bright", "items/0.quarmelopreset",
                                                                      sha256OfText ("x"), "PAD") }),
                        { { "items/0.quarmelopreset", juce::MemoryBlock ("x", 1) } });

    writeFile (rig.source ("Pack/Air.quarmelopreset"), PresetLibraryRig::presetText ("Air", "PAD"));
    writeFile (rig.source ("Pack/Bright.quarmelopreset"), PresetLibraryRig::presetText ("Bright", "PAD"));
    const auto plan = rig.review (rig.source ("Pack"));

    // Both sentences use the spelling of the incoming preset, "Air" and "Bright", not that of the
    // installed one. Name clashes are kept apart from blockingError, which stays empty.
    EXPECT_EQ (plan->presetConflicts,
               juce::StringArray ({ "User preset 'Air' already exists. Rename it before importing presets.",
                                    "Another library contains preset 'Bright'. Rename this preset before importing it." }));
    EXPECT_TRUE (plan->blockingError.isEmpty());
}

TEST (ContentReviewEdges, ASourceChangedDuringReviewIsRefused)
{
    ReviewRig rig;
    const auto file = writeFile (rig.source ("Air.quarmelopreset"), PresetLibraryRig::presetText ("Air", "PAD"));
    writeFile (rig.source ("Added/Air.quarmelopreset"), PresetLibraryRig::presetText ("Air", "PAD"));
    writeFile (rig.source ("Edited/Air.quarmelopreset"), PresetLibraryRig::presetText ("Air", "PAD"));

    struct Case { juce::File source; std::function<void()> change; };
    // The rows cover a single file that grows, a folder that gains a file, and a file edited
    // inside a folder. The added file is not even a valid preset, but the sentence is about the
    // change and not about its content.
    const Case cases[] {
        { file, [&] { file.appendText (" "); } },
        { rig.source ("Added"), [&] { writeFile (rig.source ("Added/Late.quarmelopreset"), "late"); } },
        { rig.source ("Edited"), [&] { rig.source ("Edited/Air.quarmelopreset").appendText (" "); } },
    };

    for (const auto& c : cases)
    {
        bool changed = false;
        const auto progress = [&] (const juce::String& phase, juce::int64, juce::int64)
        {
            // The exchange returns the old flag and sets it, so the change happens once even if
            // the phase is reported several times. The phase is compared first, so other phases
            // leave the flag untouched.
            if (phase == "Checking package contents" && ! std::exchange (changed, true))
                c.change();
        };

        try
        {
            rig.review (c.source, 0, {}, progress);
            // This records a failure without throwing, so the handler below does not mistake it
            // for the expected exception.
            ADD_FAILURE() << "the changed source was accepted";
        }
        catch (const std::exception& failure)
        {
            EXPECT_STREQ (failure.what(), "The source changed during inspection. Select a completed copy.");
        }
    }

    // Work still queued on the content pool could hold on to a staging folder, so the pool is
    // drained before looking for leftovers.
    rig.drainContentPool();
    EXPECT_TRUE (rig.stagingLeft().isEmpty());
}

TEST (ContentReviewEdges, ASourceFolderOf9216EntriesIsListedAndOneMoreIsNot)
{
    MemoryScratchFolder scratch;
    const auto folder = scratch.folder().getChildFile ("Pack");
    folder.getChildFile ("Sub").createDirectory();
    folder.getChildFile (".DS_Store").replaceWithText ("ancillary, but counted");

    // 9214 files, the folder "Sub" and .DS_Store make 9216 entries. The list returned has 9214,
    // because the folder and the ancillary file count towards the limit but are not part of the
    // result. One more file makes 9217 and is refused.
    for (int i = 0; i < 9214; ++i)
        folder.getChildFile ("Sub/" + juce::String (i) + ".wav").create();

    EXPECT_EQ (vornith::state::content::filesBelow (folder).size(), 9214u);

    folder.getChildFile ("One more.wav").create();
    EXPECT_EQ (refusalOf ([&] { vornith::state::content::filesBelow (folder); }),
               "The content folder has too many entries or contains a link.");
}

TEST (ContentReviewEdges, SoundDependenciesMustBeValidAndResolve)
{
    ReviewRig rig;
    const auto kick = wavBytes (4800);
    const auto sha = sha256Of (kick);
    // The three escaped bytes are the UTF-8 form of an en dash, which is why the text goes through
    // CharPointer_UTF8. The literal is split before the "2" because a hexadecimal escape would
    // otherwise take that digit in as well.
    const auto invalid = juce::String (juce::CharPointer_UTF8 (
        "Invalid preset sound dependency. Use a sample/table ID, SHA-256 and lane 0\xe2\x80\x93" "2."));

    struct Case { const char* name; juce::var dependency; juce::String sentence; };
    // Lanes run from 0 to 2, so -1 and 3 are the nearest values outside, and 1.0 is refused
    // because it is a fraction type. Malformed dependencies get the first sentence; well-formed
    // ones must then match list, id and digest together, and missing on any one of these gives the
    // second.
    const Case cases[] {
        { "lane 3", dependency ("oneShots", "kick", sha, 3), invalid },
        { "lane -1", dependency ("oneShots", "kick", sha, -1), invalid },
        { "lane 1.0", dependency ("oneShots", "kick", sha, 1.0), invalid },
        { "preset kind", dependency ("presets", "kick", sha, 0), invalid },
        { "upper-case digest", dependency ("oneShots", "kick", sha.toUpperCase(), 0), invalid },
        { "bad id", dependency ("oneShots", ".kick", sha, 0), invalid },
        { "unknown id", dependency ("oneShots", "snare", sha, 0),
          "Missing sound asset 'snare'. Include its exact hash-matching sample/table or install the required library first." },
        { "other digest", dependency ("oneShots", "kick", sha256OfText ("x"), 0),
          "Missing sound asset 'kick'. Include its exact hash-matching sample/table or install the required library first." },
        { "wrong kind", dependency ("wavetables", "kick", sha, 0),
          "Missing sound asset 'kick'. Include its exact hash-matching sample/table or install the required library first." },
        { "two on one lane", {}, "Two assets bind the same preset lane." },
        { "resolves", dependency ("oneShots", "kick", sha, 2), "" },
    };

    for (const auto& c : cases)
    {
        // The row without a dependency stands for two that both bind lane 1. Each of them would
        // resolve by itself, so the shared lane is what gets refused.
        const juce::Array<juce::var> dependencies = c.dependency.isVoid()
            ? juce::Array<juce::var> { dependency ("oneShots", "kick", sha, 1), dependency ("oneShots", "kick", sha, 1) }
            : juce::Array<juce::var> { c.dependency };
        const auto folder = LibraryWriter()
                                .preset ("air", "Air", "Air.quarmelopreset", PresetLibraryRig::presetText ("Air", "PAD"),
                                         dependencies)
                                .oneShot ("kick", "Kick.wav", kick)
                                .writeTo (rig.source (c.name));
        EXPECT_EQ (rig.refusal (folder), c.sentence) << c.name;
    }
}

TEST (ContentReviewEdges, ADependencyMayResolveToInstalledContent)
{
    ReviewRig rig;
    const auto kick = wavBytes (4800);
    // Installs the same bytes that the dependency below is hashed from. The reviewed library has
    // no sample of its own, so without this the review would report 'kick' as a missing sound
    // asset.
    rig.installKick (kick);

    const auto folder = LibraryWriter()
                            .preset ("air", "Air", "Air.quarmelopreset", PresetLibraryRig::presetText ("Air", "PAD"),
                                     juce::Array<juce::var> { dependency ("oneShots", "kick", sha256Of (kick), 0) })
                            .writeTo (rig.source ("Library"));
    EXPECT_EQ (rig.refusal (folder), "");
}
} // namespace
