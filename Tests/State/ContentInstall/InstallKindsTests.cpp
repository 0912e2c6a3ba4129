// What one installation writes: every kind of content, the receipt and its
// key order, the package folder named by the selection, dependencies taken
// along, and what a repeat or another selection of the same package does.

#include "InstallRig.h"

#include "State/Presets/PresetManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace
{
using namespace quarmelo::test;
using vornith::state::ContentLibrary;

// Compared as a whole string, and expected for every successful new installation here, whichever
// kinds were chosen.
const juce::String imported = "Content imported. Presets are in the preset browser; skins in Settings; samples and "
                              "wavetables in their oscillator libraries. Your current sound is unchanged.";

/** A library with a preset that depends on its one-shot and wavetable, a
    preset without dependencies, one loose one-shot, a wavetable and a skin. */
struct FullLibrary
{
    // The audio is held in members so that the dependency hashes in writeTo are computed from the
    // same bytes that are written as samples and tables.
    juce::MemoryBlock kick = wavBytes (4800, 1);
    juce::MemoryBlock snare = wavBytes (2400, 3);
    juce::MemoryBlock table = wavBytes (4096, 2);

    juce::File writeTo (const juce::File& folder) const
    {
        // The pad names kick and glass by id and hash, though both are added after it. Nothing
        // refers to snare, so a preset-only selection leaves it out. Only kick is given a root
        // note, 36.
        return LibraryWriter ("full.library", "1.0", "Full Library")
            .preset ("warm-pad", "Warm Pad", "Presets/Warm Pad.quarmelopreset",
                     PresetLibraryRig::presetText ("Warm Pad", "PAD"),
                     juce::Array<juce::var> { dependency ("oneShots", "kick", sha256Of (kick), 0),
                                              dependency ("wavetables", "glass", sha256Of (table), 0) })
            .preset ("deep-bass", "Deep Bass", "Presets/Deep Bass.quarmelopreset",
                     PresetLibraryRig::presetText ("Deep Bass", "BASS"))
            .oneShot ("kick", "Audio/Kick.wav", kick, 36)
            .oneShot ("snare", "Audio/Snare.wav", snare)
            .wavetable ("glass", "Tables/Glass.wav", table, 2)
            .skin ("expansion.full-skin", "Skins/Full", SkinFixture ("expansion.full-skin", "Full Skin"))
            .writeTo (folder);
    }
};

// Returns the property names in their stored order, so comparing the result with a list checks
// order as well as presence. A value that isn't an object gives an empty list, which fails the
// comparison instead of crashing.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;

    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            keys.add (property.name.toString());

    return keys;
}

// Publishes the full library and compares the receipt with both the reviewed plan and the files on
// disk. The kinds are bit flags: 1 for presets, 2 for skins, 4 for one-shots and 8 for wavetables,
// so 15 selects them all.
TEST (ContentInstallKinds, EveryKindInstallsWithAReceiptInTheFormatsKeyOrder)
{
    InstallRig rig;
    const auto plan = rig.review (FullLibrary().writeTo (rig.source ("Full")));
    const auto result = rig.publish (*plan, 15);

    EXPECT_FALSE (result.unchanged);
    EXPECT_EQ (result.message, imported);
    EXPECT_EQ (result.presetCount, 2);
    EXPECT_EQ (result.skinCount, 1);
    EXPECT_EQ (result.oneShotCount, 2);
    EXPECT_EQ (result.wavetableCount, 1);
    EXPECT_EQ (result.skinIds, juce::StringArray ("expansion.full-skin"));

    const auto packages = rig.packages();
    ASSERT_EQ (packages.size(), 1);
    const auto package = packages[0];
    juce::StringArray keys;

    // With every kind selected, the expected folder name is derived from the keys of all the
    // plan's items.
    for (const auto& item : plan->items)
        keys.add (InstallRig::keyOf (item));

    EXPECT_EQ (package.getFileName(), InstallRig::folderNameFor (*plan, keys));

    const auto receipt = InstallRig::receiptOf (package);
    EXPECT_EQ (keysOf (receipt), juce::StringArray ({ "format", "version", "id", "name", "packageVersion", "digest",
                                                      "selection", "items", "files" }));
    EXPECT_EQ (receipt["format"].toString(), "QUARMELO installed content");
    EXPECT_EQ (static_cast<int> (receipt["version"]), 1);
    EXPECT_EQ (receipt["id"].toString(), plan->id);
    EXPECT_EQ (receipt["name"].toString(), plan->name);
    EXPECT_EQ (receipt["packageVersion"].toString(), plan->packageVersion);
    EXPECT_EQ (receipt["digest"].toString(), plan->digest);
    // The selection hash covers the keys in case-sensitive sorted order, one per line, so it
    // doesn't depend on the order of items in the plan.
    keys.sort (false);
    EXPECT_EQ (receipt["selection"].toString(), sha256OfText (keys.joinIntoString ("\n")));

    const juce::StringArray itemKeys { "kind", "id", "name", "path", "sha256", "sourceSHA256", "bytes", "bank",
                                       "category", "author", "comment", "rootNote" };
    const auto* items = receipt["items"].getArray();
    // getArray returns null for anything but an array, so the test has to stop here before the
    // pointer is used.
    ASSERT_NE (items, nullptr);
    ASSERT_EQ (items->size(), static_cast<int> (plan->items.size()));

    // Receipt entries keep the plan's order, which lets entry n be compared with plan item n.
    for (int n = 0; n < items->size(); ++n)
    {
        const auto& entry = items->getReference (n);
        const auto& reviewed = plan->items[static_cast<size_t> (n)];
        const auto kind = static_cast<int> (entry["kind"]);
        auto expectedKeys = itemKeys;

        // Skin entries carry one more key than the others, and it comes last.
        if (kind == 2)
            expectedKeys.add ("version");

        EXPECT_EQ (keysOf (entry), expectedKeys) << n;
        EXPECT_EQ (kind, reviewed.kind);
        EXPECT_EQ (entry["id"].toString(), reviewed.id);
        EXPECT_EQ (entry["sourceSHA256"].toString(), reviewed.sha256);

        // Installed files are named by position and not by their source name: a one-shot from
        // Hit.wav at index 3 would be items/3.wav. A skin's path names a folder, such as
        // items/5-skin.
        const auto suffix = kind == 1 ? juce::String (".quarmelopreset") : kind == 2 ? juce::String ("-skin")
                                                                                    : reviewed.file.getFileExtension();
        EXPECT_EQ (entry["path"].toString(), "items/" + juce::String (n) + suffix);

        const auto installed = package.getChildFile (entry["path"].toString());

        if (kind == 2)
        {
            EXPECT_EQ (entry["sha256"].toString(), reviewed.sha256) << "a skin is named by its package.json";
            EXPECT_EQ (static_cast<juce::int64> (entry["bytes"]), reviewed.bytes);
            EXPECT_TRUE (installed.getChildFile ("package.json").existsAsFile());
        }
        else
        {
            // For single files, size and hash are taken from what is on disk. A preset may differ
            // from its source, which is why the receipt keeps sourceSHA256 separately.
            EXPECT_EQ (static_cast<juce::int64> (entry["bytes"]), installed.getSize());
            EXPECT_EQ (entry["sha256"].toString(), sha256Of ([&] { juce::MemoryBlock b; installed.loadFileAsData (b); return b; }()));
        }

        if (kind == 4 || kind == 8)
        {
            EXPECT_EQ (entry["sha256"].toString(), reviewed.sha256) << "audio is copied byte for byte";
        }
    }

    // Items without a root note, including presets and skins, must record -1; the loose snare does
    // too.
    for (const auto& entry : *items)
        EXPECT_EQ (static_cast<int> (entry["rootNote"]), entry["id"].toString() == "kick" ? 36 : -1) << entry["id"].toString();

    const auto* files = receipt["files"].getArray();
    ASSERT_NE (files, nullptr);

    for (const auto& file : *files)
        EXPECT_EQ (keysOf (file), juce::StringArray ({ "path", "bytes", "sha256" }));

    EXPECT_EQ (InstallRig::verification (package), "");
    EXPECT_TRUE (rig.hiddenEntries().isEmpty() || rig.hiddenEntries()[0].startsWith (".inspect-"));

    // What was installed is what the library now lists.
    size_t fromPackages = 0;

    // Items listed from outside this package are not counted. isAChildOf also accepts deeper
    // descendants, so files under items/ match.
    for (const auto& item : ContentLibrary::installed (rig.userFolder()))
        fromPackages += item.file.isAChildOf (package) ? 1u : 0u;

    EXPECT_EQ (fromPackages, plan->items.size());
}

// Runs one selection per kind and checks the result's counts, the installed ids and the folder
// name against the table.
TEST (ContentInstallKinds, EachKindAloneInstallsAndCarriesItsDependencies)
{
    struct Case
    {
        unsigned int kinds;
        juce::StringArray ids;
        // Expected numbers in the order presets, skins, one-shots, wavetables.
        std::array<int, 4> counts;
    };

    const Case cases[] {
        // The pad's one-shot and wavetable come along although their kinds
        // were not chosen, and are counted.
        { 1, { "warm-pad", "deep-bass", "kick", "glass" }, { 2, 0, 1, 1 } },
        { 2, { "expansion.full-skin" }, { 0, 1, 0, 0 } },
        { 4, { "kick", "snare" }, { 0, 0, 2, 0 } },
        { 8, { "glass" }, { 0, 0, 0, 1 } },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case keeps earlier installations out, so exactly one package is
        // expected every time.
        InstallRig rig;
        const auto plan = rig.review (FullLibrary().writeTo (rig.source ("Full")));
        const auto result = rig.publish (*plan, c.kinds);
        EXPECT_EQ (result.message, imported) << c.kinds;
        // The outer parentheses stop the macro from splitting its argument at the commas inside
        // the braces.
        EXPECT_EQ ((std::array<int, 4> { result.presetCount, result.skinCount, result.oneShotCount, result.wavetableCount }),
                   c.counts) << c.kinds;

        const auto packages = rig.packages();
        ASSERT_EQ (packages.size(), 1) << c.kinds;
        juce::StringArray installedIds, keys;

        const auto receipt = InstallRig::receiptOf (packages[0]);

        for (const auto& entry : *receipt["items"].getArray())
            installedIds.add (entry["id"].toString());

        // The folder name covers dependencies as well: for kinds 1 the keys are those of both
        // presets, kick and glass.
        for (const auto& id : c.ids)
            keys.add (InstallRig::keyOf (InstallRig::itemWithId (*plan, id)));

        // Both lists are sorted because only the membership matters here. A duplicated or missing
        // item would still make them differ.
        auto expectedOrder = c.ids;
        expectedOrder.sort (false);
        auto actualOrder = installedIds;
        actualOrder.sort (false);
        EXPECT_EQ (actualOrder, expectedOrder) << c.kinds;
        EXPECT_EQ (packages[0].getFileName(), InstallRig::folderNameFor (*plan, keys)) << c.kinds;
        EXPECT_EQ (InstallRig::verification (packages[0]), "") << c.kinds;
    }
}

// Publishes the same plan three times: one-shots twice, then wavetables, which must land beside
// the first package without replacing it.
TEST (ContentInstallKinds, ARepeatChangesNothingAndAnotherSelectionGetsItsOwnFolder)
{
    InstallRig rig;
    const auto plan = rig.review (FullLibrary().writeTo (rig.source ("Full")));
    ASSERT_EQ (rig.publish (*plan, 4).message, imported);
    const auto before = rig.contentTree();
    // An identical tree could also result from rewriting the same bytes, so the receipt's
    // modification time is compared too.
    const auto receiptTime = rig.packages()[0].getChildFile ("install.json").getLastModificationTime();

    const auto again = rig.publish (*plan, 4);
    EXPECT_TRUE (again.unchanged);
    EXPECT_EQ (again.message, "This selection is already installed and verified. No files changed.");
    // An unchanged result still reports what the selection holds: kick and snare make 2.
    EXPECT_EQ (again.oneShotCount, 2);
    EXPECT_EQ (rig.contentTree(), before);
    EXPECT_EQ (rig.packages()[0].getChildFile ("install.json").getLastModificationTime(), receiptTime);

    const auto other = rig.publish (*plan, 8);
    EXPECT_FALSE (other.unchanged);
    EXPECT_EQ (rig.packages().size(), 2);

    for (const auto& package : rig.packages())
        EXPECT_EQ (InstallRig::verification (package), "");
}

// The kick is installed first from another package, and the preset depends on it by the hash of
// the same bytes.
TEST (ContentInstallKinds, ADependencyAnotherPackageProvidesIsNotCopied)
{
    InstallRig rig;
    const auto kick = wavBytes (4800, 1);
    rig.installKick (kick);
    // This library holds only the preset, so its dependency can be met only by the kick already
    // installed.
    const auto folder = LibraryWriter ("pads", "1", "Pads")
                            .preset ("air", "Air", "Air.quarmelopreset", PresetLibraryRig::presetText ("Air", "PAD"),
                                     juce::Array<juce::var> { dependency ("oneShots", "kick", sha256Of (kick), 0) })
                            .writeTo (rig.source ("Pads"));
    const auto plan = rig.review (folder);
    const auto result = rig.publish (*plan, 1);
    EXPECT_EQ (result.presetCount, 1);
    EXPECT_EQ (result.oneShotCount, 0);

    // The package is found by the name derived from the air preset's key alone, so a selection
    // that also counted kick would lead to a different folder and fail here.
    const auto pads = InstallRig::receiptOf (rig.contentRoot().getChildFile (InstallRig::folderNameFor (
        *plan, { InstallRig::keyOf (InstallRig::itemWithId (*plan, "air")) })));
    ASSERT_TRUE (pads["items"].isArray());
    EXPECT_EQ (pads["items"].size(), 1);
    EXPECT_EQ (pads["items"][0]["id"].toString(), "air");
}
} // namespace

namespace
{
// Reads the installed preset files back through the preset parser and as XML, to check the bank
// and the embedded sounds.
TEST (ContentInstallKinds, APresetIsInstalledReadableWithItsBankAndItsSoundsEmbedded)
{
    InstallRig rig;
    const FullLibrary library;
    const auto plan = rig.review (library.writeTo (rig.source ("Full")));
    rig.publish (*plan, 1);
    const auto package = rig.packages()[0];
    const auto receipt = InstallRig::receiptOf (package);

    for (const auto& entry : *receipt["items"].getArray())
    {
        // Selecting presets also installs kick and glass, whose entries are audio and can't be
        // parsed as presets.
        if (static_cast<int> (entry["kind"]) != 1)
            continue;

        const auto text = package.getChildFile (entry["path"].toString()).loadFileAsString();
        vornith::state::PresetManager::Parsed parsed;
        juce::String error;
        EXPECT_TRUE (vornith::state::PresetManager::parsePresetText (text, parsed, error)) << error;

        const auto root = juce::parseXML (text);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getStringAttribute ("bank"), entry["bank"].toString());

        // The pad carries its one-shot and wavetable inside the preset.
        const bool pad = entry["id"].toString() == "warm-pad";
        // Both attributes must be filled for warm-pad and empty for deep-bass, which has no
        // dependencies.
        EXPECT_EQ (root->getStringAttribute ("oneShotsV1").isNotEmpty(), pad) << entry["id"].toString();
        EXPECT_EQ (root->getStringAttribute ("customWavetablesV1").isNotEmpty(), pad) << entry["id"].toString();
    }
}

TEST (ContentInstallKinds, AnInstallationRunsAsAJobOnTheContentWorkers)
{
    InstallRig rig;
    const auto plan = rig.review (FullLibrary().writeTo (rig.source ("Full")));
    std::promise<juce::String> outcome;

    // The pool also deletes staging folders; an installation on it must
    // never wait for a job of the same pool.
    ContentLibrary::workers().addJob ([&]
    {
        // An exception's text becomes the outcome, so the promise is fulfilled either way and a
        // failure shows up in the message comparison below.
        try
        {
            outcome.set_value (rig.publish (*plan, 15).message);
        }
        catch (const std::exception& failure)
        {
            outcome.set_value (failure.what());
        }
    });

    // The future may be taken after the job has started or even finished, because the promise
    // keeps the result until it is read.
    auto future = outcome.get_future();
    // The time limit turns a job that never finishes into a failed assertion, where a plain get
    // would block forever.
    ASSERT_EQ (future.wait_for (std::chrono::seconds (60)), std::future_status::ready);
    EXPECT_EQ (future.get(), imported);
    EXPECT_EQ (InstallRig::verification (rig.packages()[0]), "");
}
} // namespace
