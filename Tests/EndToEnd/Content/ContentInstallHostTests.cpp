// "quarmelo-host content install", "content list" and "skin remove" run the
// instrument's content library on the QUARMELO_* folders: an install shows
// its progress and message, the listing puts the factory library first and
// names damaged packages, a removal takes every copy of a skin; a refusal
// exits 1 with its sentence.

#include "HostCommand.h"
#include "RemovalRig.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
// The closing line of a successful install. Progress lines come before it, so tests compare it
// with the end of the output.
const juce::String imported = "Content imported. Presets are in the preset browser; skins in Settings; samples and "
                              "wavetables in their oscillator libraries. Your current sound is unchanged.";

HostOutcome host (const juce::StringArray& arguments)
{
    return runHost (QUARMELO_HOST, arguments);
}

/** A library of a preset that plays its one-shot, and a wavetable. */
juce::File soundLibrary (const RemovalRig& rig)
{
    // Kept in a variable because the preset's dependency records the hash of exactly these bytes;
    // the packaged one-shot has to be the same data.
    const auto shot = wavBytes (4800, 1);
    return LibraryWriter ("pack.sound", "1", "Sound Pack")
        .preset ("air", "Air", "Presets/Air.quarmelopreset", PresetLibraryRig::presetText ("Air", "PAD"),
                 juce::Array<juce::var> { dependency ("oneShots", "kick", sha256Of (shot), 0) })
        .oneShot ("kick", "Audio/Kick.wav", shot)
        .wavetable ("glass", "Tables/Glass.wav", wavBytes (4096, 2), 2)
        .writeTo (rig.source ("Sound Pack"));
}

// Turns the numeric kind stored in a receipt into the word that "content list" prints. Any number
// other than 1, 2 or 4 reads as "wavetable".
juce::String kindWord (int kind)
{
    switch (kind)
    {
        case 1: return "preset";
        case 2: return "skin";
        case 4: return "oneshot";
        default: return "wavetable";
    }
}

/** The item lines of "content list", without the factory library's. */
juce::StringArray packageLines (const juce::StringArray& lines)
{
    juce::StringArray found;

    // The last column holds the package id, or "factory" for built-in items. Lines that do not
    // start with "item", such as the one for a damaged package, are dropped too.
    for (const auto& line : lines)
        if (line.startsWith ("item\t") && ! line.endsWith ("\tfactory"))
            found.add (line);

    return found;
}

TEST (ContentInstallHost, AnInstallShowsItsProgressAndMessageAndIsListed)
{
    RemovalRig rig;
    const auto library = soundLibrary (rig);

    const auto outcome = host ({ "content", "install", library.getFullPathName(), "--kinds=presets,wavetables" });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.output;
    const auto lines = juce::StringArray::fromLines (outcome.output);
    EXPECT_EQ (lines[0], "progress Preparing 0/0");
    EXPECT_TRUE (lines.contains ("progress Verifying installed files 0/0")) << outcome.output;
    // Only the start of the line is matched, so the test does not depend on what follows
    // "Installing".
    EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [] (const juce::String& line)
                              { return line.startsWith ("progress Installing "); }))
        << outcome.output;
    EXPECT_EQ (lines[lines.size() - 1], imported);

    // The preset brought its one-shot along although one-shots were not chosen.
    const auto listed = host ({ "content", "list" });
    ASSERT_EQ (listed.exitCode, 0) << listed.output;
    const auto listing = juce::StringArray::fromLines (listed.output);
    // The expected lines come from the receipt on disk, so the listing is checked against what was
    // really recorded.
    const auto packages = rig.receipts();
    ASSERT_EQ (packages.size(), 1u);
    juce::StringArray expected;

    for (const auto& item : *packages.front().second["items"].getArray())
        expected.add ("item\t" + kindWord (item["kind"]) + "\t" + item["id"].toString() + "\t" + item["name"].toString() + "\t" + item["sha256"].toString()
                      + "\tpack.sound");

    // The comparison includes the order, so the listing must follow the receipt's item order. The
    // count of three is the preset, the wavetable and the one-shot that the preset depends on.
    EXPECT_EQ (packageLines (listing), expected);
    EXPECT_EQ (expected.size(), 3);

    // Factory items come first.
    const auto firstPackageLine = listing.indexOf (expected[0]);
    ASSERT_GT (firstPackageLine, 0);
    for (int i = 0; i < firstPackageLine; ++i)
        EXPECT_TRUE (listing[i].endsWith ("\tfactory")) << listing[i];

    // Repeating the same selection is a success with its own message, not a refusal.
    const auto again = host ({ "content", "install", library.getFullPathName(), "--kinds=presets,wavetables" });
    EXPECT_EQ (again.exitCode, 0);
    EXPECT_TRUE (again.output.endsWith ("This selection is already installed and verified. No files changed."))
        << again.output;
}

TEST (ContentInstallHost, LooseAudioInstallsAsTheKindTheUserNames)
{
    RemovalRig rig;
    const auto wav = writeFile (rig.source ("Glass Hit.wav"), wavBytes (4800, 3));
    // Hashes a second wavBytes call with the same arguments, which relies on that helper giving
    // identical bytes each time.
    const auto sha = sha256Of (wavBytes (4800, 3));

    // --kinds selects what to install but does not say what a loose file is, so even a single
    // chosen kind leaves the audio unlabelled.
    const auto unnamed = host ({ "content", "install", wav.getFullPathName(), "--kinds=oneshots" });
    EXPECT_EQ (unnamed.exitCode, 1);
    EXPECT_TRUE (unnamed.output.endsWith ("AUDIO_KIND_REQUIRED: Choose whether unlabelled audio is a One-shot or "
                                          "Wavetable. Use library.json for mixed audio types."))
        << unnamed.output;
    EXPECT_TRUE (rig.receipts().empty());

    const auto named = host ({ "content", "install", wav.getFullPathName(), "--kinds=oneshots", "--audio=oneshot" });
    EXPECT_EQ (named.exitCode, 0) << named.output;
    EXPECT_TRUE (named.output.endsWith (imported)) << named.output;

    const auto listed = juce::StringArray::fromLines (host ({ "content", "list" }).output);
    // A loose file becomes a package of one item: both ids carry the file's hash, and the name is
    // the file name without its extension.
    EXPECT_EQ (packageLines (listed), juce::StringArray ("item\toneshot\tsample-" + sha + "\tGlass Hit\t" + sha
                                                         + "\timport-" + sha));
}

TEST (ContentInstallHost, RefusalsExitWithTheirSentence)
{
    RemovalRig rig;
    const auto library = soundLibrary (rig).getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String output;
    };

    // In order: no kinds given, a kind the library does not contain, a source that was never
    // written, a skin that is not an expansion, and an expansion id that is not installed.
    const Case cases[] = {
        { { "content", "install", library }, 1, "Select at least one content type." },
        { { "content", "install", library, "--kinds=skins" }, 1, "The selected content types are empty." },
        { { "content", "install", rig.source ("Missing").getFullPathName(), "--kinds=presets" }, 1,
          "The import file is empty or exceeds 1152 MiB." },
        { { "skin", "remove", "silver-console" }, 1, "Only installed expansion skins can be removed." },
        { { "skin", "remove", "expansion.nowhere" }, 1, "That skin is not installed." },
    };

    for (const auto& c : cases)
    {
        const auto outcome = host (c.arguments);
        EXPECT_EQ (outcome.exitCode, c.exitCode) << c.arguments.joinIntoString (" ");
        // An install may show its first progress before it is refused.
        const auto lines = juce::StringArray::fromLines (outcome.output);
        EXPECT_EQ (lines[lines.size() - 1], c.output) << c.arguments.joinIntoString (" ");

        for (int i = 0; i + 1 < lines.size(); ++i)
            EXPECT_TRUE (lines[i].startsWith ("progress ")) << lines[i];
    }

    // Wrong command lines exit 2: an unknown kind beside a valid one, an unknown skin command and
    // a surplus argument.
    for (const auto& arguments : { juce::StringArray { "content", "install", library, "--kinds=presets,drums" },
                                   juce::StringArray { "skin", "delete", "expansion.test-skin" },
                                   juce::StringArray { "content", "list", "extra" } })
        EXPECT_EQ (host (arguments).exitCode, 2) << arguments.joinIntoString (" ");

    // Checked once at the end, so it covers all the refusals and wrong command lines above.
    EXPECT_TRUE (rig.receipts().empty());
}

TEST (ContentInstallHost, TheListingNamesADamagedPackageAndListsTheRest)
{
    RemovalRig rig;
    ASSERT_EQ (host ({ "content", "install", soundLibrary (rig).getFullPathName(), "--kinds=presets" }).exitCode, 0);
    // Sits beside the healthy package under a name of 64 hex digits, the length of a SHA-256, with
    // a receipt that cannot be parsed.
    const auto damaged = rig.contentRoot().getChildFile (juce::String::repeatedString ("f", 64));
    writeFile (damaged.getChildFile ("install.json"), "{ not json");

    const auto listed = host ({ "content", "list" });
    ASSERT_EQ (listed.exitCode, 0) << listed.output;
    const auto lines = juce::StringArray::fromLines (listed.output);
    // Two lines, the preset and the one-shot it needs; the wavetable was not chosen. The damaged
    // package adds no item line, and its notice closes the listing.
    EXPECT_EQ (packageLines (lines).size(), 2) << listed.output;
    EXPECT_EQ (lines[lines.size() - 1], "damaged The installed package '" + damaged.getFileName()
                                            + "' was left out because it is damaged: Invalid JSON in install.json");
    EXPECT_TRUE (lines[0].endsWith ("\tfactory")) << lines[0];
}

TEST (ContentInstallHost, SkinRemoveTakesEveryCopy)
{
    // Sets up two copies of one skin id, one from an installed package and one from a bank, so
    // that a removal stopping at the first copy would fail.
    RemovalRig rig;
    rig.install (rig.skinLibrary ("pack.a", "Air"));
    const auto bankSkin = rig.bankSkin ("Bank");

    const auto outcome = host ({ "skin", "remove", RemovalRig::skinId });
    EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ (outcome.output, "Skin removed. Presets and sounds were not changed.");
    EXPECT_FALSE (bankSkin.exists());
    // Kind 2 is the skin kind, as in kindWord.
    EXPECT_TRUE (rig.installedIds (2).isEmpty());

    const auto listed = juce::StringArray::fromLines (host ({ "content", "list" }).output);
    // The package loses only its skin: its preset stays installed and listed.
    EXPECT_EQ (packageLines (listed).size(), 1);
    EXPECT_TRUE (packageLines (listed)[0].startsWith ("item\tpreset\tair\tAir\t")) << packageLines (listed)[0];

    // A second removal is refused, which confirms that no copy was left to find.
    const auto again = host ({ "skin", "remove", RemovalRig::skinId });
    EXPECT_EQ (again.exitCode, 1);
    EXPECT_EQ (again.output, "That skin is not installed.");
}
} // namespace
} // namespace quarmelo::test
