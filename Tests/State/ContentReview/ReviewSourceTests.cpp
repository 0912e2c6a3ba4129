// Every kind of source a user can drop becomes a plan: folder, each archive
// extension, one preset, one audio file (one-shot, wavetable, unchosen), a
// content library, version 1 and 2 banks with a skin, and loose content
// with banks nested three deep.

#include "ReviewRig.h"

#include "State/Content/ContentReview.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using vornith::state::ContentLibrary;

// Expected when a lone WAV is reviewed with audio kind 0, that is, with no choice made.
const juce::String audioKindSentence =
    "AUDIO_KIND_REQUIRED: Choose whether unlabelled audio is a One-shot or Wavetable. Use library.json for mixed audio types.";



// Gives one line for each item, such as "4 Hit", in the plan's own order, so comparisons pin the
// order as well. The kinds are bits: 1 preset, 2 skin, 4 one-shot, 8 wavetable.
juce::StringArray kindsAndNames (const Plan& plan)
{
    juce::StringArray lines;

    for (const auto& item : plan.items)
        lines.add (juce::String (item.kind) + " " + item.name);

    return lines;
}

/** A library with two presets (one bound to a library one-shot and
    wavetable), two one-shots and a wavetable. */
LibraryWriter fullLibrary()
{
    // The dependencies must quote the digests of the very bytes added below, so both WAVs are made
    // once and reused.
    const auto kick = wavBytes (4800, 1);
    const auto table = wavBytes (4096, 2);
    // The last argument is the lane. The kick goes to lane 0 and the table to lane 1, and the
    // library test later looks for them in asset slots 0 and 1.
    juce::Array<juce::var> dependencies { dependency ("oneShots", "kick", sha256Of (kick), 0),
                                          dependency ("wavetables", "glass", sha256Of (table), 1) };
    LibraryWriter library;
    library.preset ("warm-pad", "Warm Pad", "Presets/Warm Pad.quarmelopreset",
                    PresetLibraryRig::presetText ("Warm Pad", "PAD"), dependencies)
        .preset ("deep-bass", "Deep Bass", "Presets/Deep Bass.quarmelopreset",
                 PresetLibraryRig::presetText ("Deep Bass", "BASS"))
        .oneShot ("kick", "Audio/Kick.wav", kick, 36)
        .oneShot ("snare", "Audio/Snare.wav", wavBytes (4800, 3))
        .wavetable ("glass", "Tables/Glass.wav", table, 2);
    return library;
}

TEST (ContentReviewSources, AFolderIsCopiedAndReadAsLooseContent)
{
    ReviewRig rig;
    writeFile (rig.source ("Pack/Pads/Air.quarmelopreset"), PresetLibraryRig::presetText ("Air", "PAD"));
    writeFile (rig.source ("Pack/Shots/Hit.wav"), wavBytes (2400));

    // A loose WAV doesn't say what it is, so the audio kind 4 passed here decides that Hit becomes
    // a one-shot.
    const auto plan = rig.review (rig.source ("Pack"), 4);

    EXPECT_EQ (kindsAndNames (*plan), juce::StringArray ({ "1 Air", "4 Hit" }));
    EXPECT_EQ (plan->name, "Pack");
    EXPECT_EQ (plan->packageVersion, "1");
    // Loose content has no id of its own, so one is made from the digest.
    EXPECT_EQ (plan->id, "import-" + plan->digest);
    // The argument is a mask of kinds and the result counts presets, skins, one-shots and
    // wavetables in that order. 15 takes in all four bits; 1 counts presets alone, so the one-shot
    // drops out in the next line.
    EXPECT_EQ (plan->counts (15), (std::array<int, 4> { 1, 0, 1, 0 }));
    EXPECT_EQ (plan->counts (1), (std::array<int, 4> { 1, 0, 0, 0 }));
    // The folder's contents are staged directly below "input", without the name "Pack".
    EXPECT_TRUE (plan->stage->folder.getChildFile ("input/Pads/Air.quarmelopreset").existsAsFile());
    EXPECT_EQ (plan->totalBytes, plan->items[0].bytes + plan->items[1].bytes);
}

TEST (ContentReviewSources, EveryArchiveExtensionIsExtracted)
{
    ReviewRig rig;
    writeFile (rig.source ("Pack/Air.quarmelopreset"), PresetLibraryRig::presetText ("Air", "PAD"));
    // The same archive is written under each extension, so only the file name differs between
    // passes. The upper-case "ZIP" shows that case doesn't matter.
    const auto zip = zipOf (rig.source ("Pack"));

    for (const auto* extension : { "zip", "quarmelobank", "quarmelolibrary", "quarmeloskin", "ZIP" })
    {
        const auto archive = zip.writeTo (rig.source (juce::String ("Pack.") + extension));
        const auto plan = rig.review (archive);
        EXPECT_EQ (kindsAndNames (*plan), juce::StringArray ({ "1 Air" })) << extension;
        // For an archive the digest covers the archive file itself, not the files extracted from
        // it.
        EXPECT_EQ (plan->digest, sha256Of ([&] { juce::MemoryBlock b; archive.loadFileAsData (b); return b; }()));
    }
}

TEST (ContentReviewSources, ASinglePresetFile)
{
    ReviewRig rig;
    const auto file = writeFile (rig.source ("Air.quarmelopreset"),
                                 PresetLibraryRig::presetText ("Air", "PAD", "Morning"));
    const auto plan = rig.review (file);

    ASSERT_EQ (plan->items.size(), 1u);
    const auto& item = plan->items[0];
    EXPECT_EQ (item.kind, 1);
    EXPECT_EQ (item.sha256, sha256OfText (file.loadFileAsString()));
    EXPECT_EQ (item.id, "preset-" + item.sha256);
    EXPECT_EQ (item.category, "PAD");
    EXPECT_EQ (item.bank, "Morning");
    EXPECT_EQ (item.bytes, file.getSize());
    // -1 means that the item has no root note.
    EXPECT_EQ (item.rootNote, -1);
}

TEST (ContentReviewSources, ASingleWaveFileTakesTheChosenKind)
{
    ReviewRig rig;
    // 4096 samples make two whole frames of 2048, so the same file is valid both as a one-shot and
    // as a wavetable.
    const auto bytes = wavBytes (4096);
    const auto file = writeFile (rig.source ("Glass Hit.wav"), bytes);
    const auto sha = sha256Of (bytes);

    struct Case { unsigned int kind; juce::String idPrefix; };

    for (const auto& c : { Case { 4, "sample-" }, Case { 8, "table-" } })
    {
        const auto plan = rig.review (file, c.kind);
        // With a single file the digest in the plan's id is that of the file, so it stays the same
        // whichever kind is chosen; only the item's prefix changes.
        EXPECT_EQ (plan->id, "import-" + sha);
        EXPECT_EQ (plan->packageVersion, "1");
        EXPECT_EQ (plan->name, "Glass Hit");
        ASSERT_EQ (plan->items.size(), 1u);
        EXPECT_EQ (plan->items[0].kind, (int) c.kind);
        EXPECT_EQ (plan->items[0].id, c.idPrefix + sha);
        EXPECT_EQ (plan->items[0].name, "Glass Hit");
        // Comparing with the kind checks both ways: the notice must be there for the wavetable and
        // absent for the one-shot.
        EXPECT_EQ (plan->notices.contains ("Wavetables: 2048 samples per frame; DC removed; shared peak normalization to 0.98."),
                   c.kind == 8);
    }

    EXPECT_EQ (rig.refusal (file, 0), audioKindSentence);
    // The drain covers the refused review as well as the two plans dropped at the end of their
    // loop passes.
    rig.drainContentPool();
    EXPECT_TRUE (rig.stagingLeft().isEmpty());
}

TEST (ContentReviewSources, ALibraryWithPresetsDependenciesOneShotsAndWavetables)
{
    ReviewRig rig;
    const auto folder = fullLibrary().writeTo (rig.source ("Library"));
    const auto plan = rig.review (folder);

    EXPECT_EQ (plan->id, "test.library");
    EXPECT_EQ (plan->packageVersion, "1.0");
    EXPECT_EQ (plan->name, "Test Library");
    // Items are grouped by kind. Within a kind they keep the manifest's order, so Warm Pad comes
    // before Deep Bass although the alphabet would swap them.
    EXPECT_EQ (kindsAndNames (*plan), juce::StringArray ({ "1 Warm Pad", "1 Deep Bass", "4 Shot kick", "4 Shot snare",
                                                           "8 Table glass" }));
    EXPECT_EQ (plan->items[0].id, "warm-pad");
    EXPECT_EQ (plan->items[0].dependencies.size(), 2);
    EXPECT_EQ (plan->items[2].rootNote, 36);
    EXPECT_EQ (plan->items[2].category, "DRUMS");
    // Two presets, no skin, two one-shots and one wavetable.
    EXPECT_EQ (plan->counts (15), (std::array<int, 4> { 2, 0, 2, 1 }));

    // The bound preset installs with its sounds embedded, and reads back.
    const auto text = ContentLibrary::portablePreset (plan->items[0], plan->items);
    EXPECT_FALSE (text.contains ("\r\n"));
    vornith::state::PresetManager::Parsed parsed;
    juce::String error;
    ASSERT_TRUE (vornith::state::PresetManager::parsePresetText (text, parsed, error)) << error;
    ASSERT_NE (parsed.oneShots, nullptr);
    ASSERT_NE (parsed.oneShots->assets[0].sample, nullptr);
    // The WAV was written without metadata, so the 36 can only have come from the manifest entry
    // and must survive the embedding.
    EXPECT_EQ (parsed.oneShots->assets[0].sample->rootNote, 36);
    ASSERT_NE (parsed.customWavetables, nullptr);
    // The table is expected in slot 1 because its dependency named lane 1.
    EXPECT_NE (parsed.customWavetables->assets[1].wavetable, nullptr);
}

TEST (ContentReviewSources, BanksOfBothVersionsWithTheSkinThroughTheArtworkStage)
{
    ReviewRig rig;
    SkinFixture skin ("expansion.bank-skin", "Bank Skin");
    juce::StringArray presets { PresetLibraryRig::presetText ("One", "PAD"), PresetLibraryRig::presetText ("Two", "BASS") };

    BankArchiveBuilder plain ("Plain Bank", presets);
    // The version is changed in the manifest before the archive is written; the second bank keeps
    // the version its builder gives it.
    plain.manifest.getDynamicObject()->setProperty ("version", 1);
    const auto plainPlan = rig.review (plain.writeTo (rig.source ("Plain.quarmelobank")));
    EXPECT_EQ (kindsAndNames (*plainPlan), juce::StringArray ({ "1 One", "1 Two" }));
    // The bank's name is handed on to its presets.
    EXPECT_EQ (plainPlan->items[0].bank, "Plain Bank");
    EXPECT_TRUE (plainPlan->previewSkinId.isEmpty());

    BankArchiveBuilder skinned ("Skinned Bank", presets);
    skinned.withSkin (skin.descriptor(), skin.files);
    const auto plan = rig.review (skinned.writeTo (rig.source ("Skinned.quarmelobank")));
    EXPECT_EQ (kindsAndNames (*plan), juce::StringArray ({ "1 One", "1 Two", "2 Bank Skin" }));
    EXPECT_EQ (plan->previewSkinId, "expansion.bank-skin");
    ASSERT_NE (plan->previewSkin, nullptr);
    // The preview must belong to the same descriptor that the skin item was hashed from.
    EXPECT_EQ (plan->previewSkin->manifestSha256, plan->items[2].sha256);

    // The staged skin folder got its descriptor back from the manifest.
    const auto written = plan->stage->folder.getChildFile ("input/skin/package.json");
    ASSERT_TRUE (written.existsAsFile());
    // The digest compares the text byte for byte, so a difference in spacing or line ends would
    // fail here. The next check compares the parsed JSON values with the fixture.
    EXPECT_EQ (sha256OfText (written.loadFileAsString()), plan->items[2].sha256);
    EXPECT_TRUE (vornith::skin::native::same (juce::JSON::parse (written), skin.descriptor()));
}

TEST (ContentReviewSources, WhileTheArtworkStageRefusesASkinnedPackageIsRefusedWithItsSentence)
{
    // Only the artwork stage is told to refuse, so the skin has to get through the checks before
    // it for this sentence to appear.
    ReviewRig rig (ScopedSkinArtwork::Mode::refuse);
    SkinFixture().writeTo (rig.source ("Skin"));
    // The stage's sentence must reach the caller unchanged, with nothing put before or after it.
    EXPECT_EQ (rig.refusal (rig.source ("Skin")), "Expansion main layout differs from the supported contract");
    rig.drainContentPool();
    EXPECT_TRUE (rig.stagingLeft().isEmpty());
}

TEST (ContentReviewSources, LooseContentWithBanksNestedThreeDeep)
{
    ReviewRig rig;
    // Depth 3: a bank; depth 2 and 1: ZIPs holding the next level.
    BankArchiveBuilder bank ("Deep Bank", { PresetLibraryRig::presetText ("Deepest", "LEAD") });
    // The archives are built from the inside out, because each one stores the finished bytes of
    // the next.
    ZipFixture level2, level1;
    level2.add ({ "Deep.quarmelobank", bank.bytes() });
    level2.add ("Two.quarmelopreset", PresetLibraryRig::presetText ("Second", "LEAD"));
    level1.add ({ "Level2.zip", level2.build() });
    level1.add ("One.quarmelopreset", PresetLibraryRig::presetText ("First", "LEAD"));
    level1.writeTo (rig.source ("Loose/Level1.zip"));
    writeFile (rig.source ("Loose/Top.quarmelopreset"), PresetLibraryRig::presetText ("Top", "LEAD"));

    const auto plan = rig.review (rig.source ("Loose"));
    // The contents of a nested archive come before the loose files beside it at each level, so the
    // deepest preset is first and Top is last.
    EXPECT_EQ (kindsAndNames (*plan), juce::StringArray ({ "1 Deepest", "1 Second", "1 First", "1 Top" }));
    EXPECT_EQ (plan->items[0].bank, "Deep Bank");

    // One level more and the archive met at depth 3 is refused.
    ZipFixture level0;
    // Level0, Level1, Level2 and Deep.quarmelobank now form a chain of four archives, where the
    // accepted source above had three.
    level0.add ({ "Level1.zip", level1.build() });
    level0.writeTo (rig.source ("Deeper/Level0.zip"));
    EXPECT_EQ (rig.refusal (rig.source ("Deeper")), "Nested banks exceed the supported depth of three.");
}
} // namespace
