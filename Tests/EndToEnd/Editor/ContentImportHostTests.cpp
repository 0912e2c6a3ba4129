// The editor's content import as a host shows it: packages written here (a
// bank of three presets that need three one-shots, a loose WAV and a package
// of one generated expansion skin) are dropped on the editor's window by
// quarmelo-host on a virtual X server, reviewed and imported; the bank's
// presets are then found in the preset browser and the imported skin shows
// on the synth page. The scenario checks the window and the files itself
// and exits 1 with the reason otherwise. With QUARMELO_SCREENSHOT_DIR set,
// its pictures are written there at the three reference sizes.

#include "BankArchiveBuilder.h"
#include "HostCommand.h"
#include "ReviewRig.h"
#include "ScopedSkinRoot.h"
#include "TestFolders.h"
#include "WindowPictures.h"
#include "ZipFixture.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using quarmelo::test::runHost;

/** Three presets of the bank "Nightjar Keys", each playing a one-shot of its own. */
juce::File writeBank (const juce::File& source, const juce::File& package)
{
    quarmelo::test::LibraryWriter bank ("test.nightjar", "1.0", "Nightjar Keys");
    const char* names[] = { "Nightjar Bell", "Nightjar Pluck", "Nightjar Tine" };
    for (int i = 0; i < 3; ++i)
    {
        const auto shot = quarmelo::test::wavBytes (4800, i + 1);
        const auto shotId = "shot-" + juce::String (i + 1);
        bank.oneShot (shotId, "Audio/" + shotId + ".wav", shot)
            .preset ("nightjar-" + juce::String (i + 1), names[i], juce::String ("Presets/") + names[i] + ".quarmelopreset",
                     quarmelo::test::PresetLibraryRig::presetText (names[i], "KEYS", "Nightjar Keys"),
                     juce::Array<juce::var> { quarmelo::test::dependency ("oneShots", shotId,
                                                                          quarmelo::test::sha256Of (shot), 0) });
    }
    return quarmelo::test::zipOf (bank.writeTo (source)).writeTo (package);
}

class RealWindowContentImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto scale = juce::String (quarmelo::test::windowTestSkinScale());
        const auto writing = runHost (QUARMELO_SKIN_ARTWORK, { "write", "--out", skinRoot.getFullPathName(), "--scale", scale });
        ASSERT_EQ (writing.exitCode, 0) << writing.output;
        const auto skin = runHost (QUARMELO_SKIN_ARTWORK, { "expansion", "--out",
                                                            packages.getChildFile ("Verdigris.quarmeloskin").getFullPathName(),
                                                            "--scale", scale });
        ASSERT_EQ (skin.exitCode, 0) << skin.output;
        ASSERT_TRUE (writeBank (scratch.child ("bank"), packages.getChildFile ("Nightjar Keys.quarmelolibrary")).existsAsFile());
        quarmelo::test::writeFile (packages.getChildFile ("Loose Hit.wav"), quarmelo::test::wavBytes (9600, 7));
        ::setenv ("QUARMELO_SCENARIO_PACKAGES", packages.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override { ::unsetenv ("QUARMELO_SCENARIO_PACKAGES"); }

    /** Runs the scenario at the standard size into the test's own folder, or
        at the three sizes into QUARMELO_SCREENSHOT_DIR when it is set. */
    quarmelo::test::HostOutcome runScenario() const
    {
        const auto screenshots = juce::SystemStats::getEnvironmentVariable ("QUARMELO_SCREENSHOT_DIR", {});
        const auto size = screenshots.isNotEmpty() ? juce::String ("--sizes") : juce::String ("--width=1210");
        return runHost ("xvfb-run", { "-a", "-s", "-screen 0 2400x1400x24", QUARMELO_HOST, "editor",
                                      "--bundle=" QUARMELO_TEST_BUNDLE, size, "--scenario=content-import-done",
                                      "--out-dir=" + outFolder().getFullPathName() });
    }

    juce::File outFolder() const
    {
        const auto screenshots = juce::SystemStats::getEnvironmentVariable ("QUARMELO_SCREENSHOT_DIR", {});
        return screenshots.isNotEmpty() ? juce::File (screenshots) : scratch.child ("out");
    }

    quarmelo::test::ScratchFolder scratch;
    juce::File skinRoot = scratch.child ("skins");
    juce::File packages = scratch.child ("packages");
    quarmelo::test::ScopedSkinRoot skinVariable { skinRoot };
};

TEST_F (RealWindowContentImport, DroppedPackagesAreReviewedImportedAndShown)
{
    packages.createDirectory();
    outFolder().createDirectory();
    const auto run = runScenario();
    ASSERT_EQ (run.exitCode, 0) << run.output;

    EXPECT_TRUE (run.output.contains ("the bank installed 3 presets and 3 one-shots")) << run.output;
    EXPECT_TRUE (run.output.contains ("the preset browser lists the new bank; loaded Nightjar")) << run.output;
    EXPECT_TRUE (run.output.contains ("the loose WAV asked for its kind")) << run.output;
    EXPECT_TRUE (run.output.contains ("the imported skin expansion.")) << run.output;

    // Each picture at the window's size; the review and the question show
    // the card, which the finished import no longer does.
    const auto picture = [this] (const char* name)
    { return juce::ImageFileFormat::loadFrom (outFolder().getChildFile (juce::String (name) + "-1210x679.png")); };
    const auto review = picture ("content-import-review");
    const auto question = picture ("content-import-audio-kind");
    const auto done = picture ("content-import-done");
    for (const auto* image : { &review, &question, &done })
    {
        ASSERT_TRUE (image->isValid()) << run.output;
        EXPECT_EQ (image->getWidth(), 1210);
        EXPECT_EQ (image->getHeight(), 679);
    }
    const juce::Point<int> insideCard { 263, 339 };
    EXPECT_LT (review.getPixelAt (insideCard.x, insideCard.y).getBrightness(), 0.1f);
    EXPECT_GT (quarmelo::test::differingShare (review, question, 24), 0.01) << "another card text";
    EXPECT_GT (quarmelo::test::differingShare (review, done, 24), 0.3) << "the card gone, the page under the new skin";
}
/** Damaged and hostile packages for the editor's drop: a ZIP whose one
    directory record runs past the directory, a skin whose manifest hides its
    depth behind a single quote, and a preset and a bank whose preset spins
    the XML reader. */
void writeCraftedPackages (const juce::File& folder)
{
    juce::MemoryBlock record (68, true);
    for (auto [at, value, count] : { std::tuple<size_t, juce::uint32, int> { 0, 0x02014b50u, 4 }, { 28, 0xFFFF, 2 },
                                     { 30, 0xFFFF, 2 }, { 32, 0xFFFF, 2 }, { 46, 0x06054b50u, 4 }, { 54, 2, 2 },
                                     { 56, 2, 2 }, { 58, 46, 4 } })
        quarmelo::test::patchLittleEndian (record, at, value, count);
    quarmelo::test::writeFile (folder.getChildFile ("a-record-past-the-directory.zip"), record);

    quarmelo::test::ZipFixture skin;
    skin.add ("package.json", "['\"', " + juce::String::repeatedString ("[", 1000000)
                                  + juce::String::repeatedString ("]", 1000000) + "]");
    skin.writeTo (folder.getChildFile ("b-hidden-depth.quarmeloskin"));

    const juce::String spinning { "<?xml version=\"1.0\"?>\n<QUARMELO_PRESET><?x?>b</QUARMELO_PRESET>\n" };
    folder.getChildFile ("c-spinning.quarmelopreset").replaceWithText (spinning);
    quarmelo::test::BankArchiveBuilder ("Spinning", { spinning }).writeTo (folder.getChildFile ("d-spinning.quarmelobank"));
}

TEST_F (RealWindowContentImport, HostileDroppedPackagesAreRefusedAndTheHostLives)
{
    packages.createDirectory();
    outFolder().createDirectory();
    for (const auto& file : packages.findChildFiles (juce::File::findFiles, false))
        file.deleteFile();
    writeCraftedPackages (packages);

    const auto run = runHost ("xvfb-run", { "-a", "-s", "-screen 0 2400x1400x24", QUARMELO_HOST, "editor",
                                            "--bundle=" QUARMELO_TEST_BUNDLE, "--width=1210",
                                            "--scenario=content-import-refusals",
                                            "--out-dir=" + outFolder().getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    for (const char* name : { "a-record-past-the-directory.zip", "b-hidden-depth.quarmeloskin",
                              "c-spinning.quarmelopreset", "d-spinning.quarmelobank" })
        EXPECT_TRUE (run.output.contains (juce::String (name) + " refused, nothing written")) << run.output;
}
} // namespace
