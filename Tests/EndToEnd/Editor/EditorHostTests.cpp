// The instrument's editor as a host shows it: quarmelo-host opens it through
// the bundle on a virtual X server of its own, drives it with the pointer
// and reads back what the host sees and what the screen shows.

#include "GalleryScenarios.h"
#include "HostCommand.h"
#include "HostPictures.h"
#include "TestFolders.h"
#include "WindowPictures.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using HostRun = quarmelo::test::HostOutcome;

// Puts the caller's options after the fixed arguments and hands back the exit code and output
// unchecked, so the same helper serves runs that must succeed and requests that must exit with 1.
HostRun runEditorCommand (const juce::StringArray& options)
{
    // The -a flag lets xvfb-run pick a free display number, so runs side by side do not collide.
    // QUARMELO_TEST_BUNDLE has to be a string literal, because it is joined to "--bundle=" at
    // compile time.
    juce::StringArray arguments { "-a", "-s", "-screen 0 2400x1400x24", QUARMELO_HOST, "editor",
                                  "--bundle=" QUARMELO_TEST_BUNDLE };
    arguments.addArray (options);
    return quarmelo::test::runHost ("xvfb-run", arguments);
}

using quarmelo::test::meanBrightnessBelowTheBand;

// GoogleTest builds a new fixture for each scenario name, so each one writes to a folder of its
// own. The destructor empties it while `folder` still exists: TemporaryFile's own clean-up does
// not remove a directory that has files in it.
struct RealWindowHostEditor : ::testing::TestWithParam<const char*>
{
    ~RealWindowHostEditor() override { outDir().deleteRecursively(); }

    // Used as a directory path, not as a file: it supplies an unused name, which reaches the host
    // through --out-dir.
    juce::TemporaryFile folder;
    juce::File outDir() const { return folder.getFile(); }
};

TEST_P (RealWindowHostEditor, TheScenarioPassesItsChecksAndLeavesAPicture)
{
    const juce::String scenario (GetParam());
    const auto run = runEditorCommand ({ "--width=1210", "--scenario=" + scenario,
                                         "--out-dir=" + outDir().getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The host's picture carries the scenario's name and the window's size, so "resize" is looked
    // up as "resize-1210x679.png".
    const auto picture = outDir().getChildFile (scenario + "-1210x679.png");
    ASSERT_TRUE (picture.existsAsFile()) << run.output;
    const auto image = juce::ImageFileFormat::loadFrom (picture);
    EXPECT_EQ (image.getWidth(), 1210);
    EXPECT_EQ (image.getHeight(), 679);
    // The chrome band is black; the page below it is mostly light (the
    // output scope's visualiser is dark, so no single point is taken).
    EXPECT_EQ (image.getPixelAt (5, 5).getBrightness(), 0.0f);
    // The mean is taken every 10 pixels from y = 60 down: 121 columns by 62 rows, 7502 points at
    // this size. An image with no rows there yields 0 and fails.
    EXPECT_GT (meanBrightnessBelowTheBand (image), 0.5f);
}

// Each name is both the scenario asked for and the stem of its picture. A name added here must
// also end on a page that is light below the band, or the brightness check fails.
INSTANTIATE_TEST_SUITE_P (Scenarios, RealWindowHostEditor,
                          ::testing::Values ("knob-undo", "light-cpu", "resize", "reopen", "fx-reorder"));

TEST (RealWindowHostRouting, ARouteClickOnTheRoutingPageReachesTheHost)
{
    juce::TemporaryFile folder;
    const auto run = runEditorCommand ({ "--width=1210", "--scenario=routing-route",
                                         "--out-dir=" + folder.getFile().getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("routing: oscillator 2 -> DELAY")) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (folder.getFile().getChildFile ("routing-route-1210x679.png"));
    // Needed before the darkness check: a pixel read from an invalid image comes back as
    // transparent black, with brightness 0, and would pass as a dark page.
    ASSERT_TRUE (image.isValid()) << run.output;
    // Below the black band the dark routing page shows, not the light synth page.
    EXPECT_LT (image.getPixelAt (605, 660).getBrightness(), 0.2f);
    folder.getFile().deleteRecursively();
}

TEST (RealWindowHostPresets, TheBrowserLoadsAndStarsAndTheSaveCardSavesWhatTheStateThenNames)
{
    // The scenarios check the host's saved state and the new file themselves
    // and exit 1 when either is missing.
    juce::TemporaryFile folder;
    const auto out = folder.getFile();
    const auto browse = runEditorCommand ({ "--width=1210", "--scenario=preset-browser", "--out-dir=" + out.getFullPathName() });
    ASSERT_EQ (browse.exitCode, 0) << browse.output;
    EXPECT_TRUE (browse.output.contains ("preset-browser: loaded PAD")) << browse.output;

    // Writes to the same folder as the browser run, so the loop below can read the pictures of
    // both once they have finished.
    const auto save = runEditorCommand ({ "--width=1210", "--scenario=preset-save-card", "--out-dir=" + out.getFullPathName() });
    ASSERT_EQ (save.exitCode, 0) << save.output;
    EXPECT_TRUE (save.output.contains ("night drive.quarmelopreset")) << save.output;

    // Every picture shows an overlay: the dimmed synth page at the bottom left.
    for (const auto* name : { "preset-browser", "preset-browser-search", "preset-browser-types",
                              "preset-browser-library-actions", "preset-save-card", "preset-save-card-error" })
    {
        SCOPED_TRACE (name);
        const auto image = juce::ImageFileFormat::loadFrom (out.getChildFile (juce::String (name) + "-1210x679.png"));
        // A missing picture would otherwise read as brightness 0 and pass the upper bound that
        // follows.
        ASSERT_TRUE (image.isValid());
        EXPECT_LT (image.getPixelAt (6, 672).getBrightness(), 0.6f);
    }
    out.deleteRecursively();
}

TEST (RealWindowHostEditorRequests, BadRequestsExitOneWithTheReason)
{
    juce::TemporaryFile folder;
    const auto out = "--out-dir=" + folder.getFile().getFullPathName();
    // `reason` is only a part of the expected message, matched anywhere in the output.
    struct Case { juce::StringArray options; const char* reason; };
    // Each row breaks one rule and is otherwise a complete request, so the reason can be pinned to
    // it: 500 lies below 768, --width and --sizes exclude each other, and the last two name an
    // unknown page and scenario.
    for (const auto& c : { Case { { "--width=500", "--page=synth", out }, "768 to 2304" },
                           Case { { "--width=1210", "--sizes", "--page=synth", out }, "either --width" },
                           Case { { "--width=1210", "--page=mixer", out }, "Unknown page" },
                           Case { { "--width=1210", "--scenario=dance", out }, "Unknown scenario" } })
    {
        const auto run = runEditorCommand (c.options);
        // Expectations rather than assertions, so one row that fails does not keep the others from
        // running.
        EXPECT_EQ (run.exitCode, 1) << c.options.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.reason)) << run.output;
    }
    folder.getFile().deleteRecursively();
}
using quarmelo::test::GalleryScenario;

using RealWindowGalleryScenarios = quarmelo::test::GalleryScenarioTest;

TEST_P (RealWindowGalleryScenarios, PassesItsChecksAndLeavesItsPictures)
{
    const auto& c = GetParam();
    // Has to come before the run: it creates the output folder and, where the scenario needs
    // factory one-shots, sets the library variable that the host process inherits. The fixture
    // holds that variable until the test ends.
    const auto out = prepare (c);
    const auto run = runEditorCommand ({ "--width=1210", juce::String ("--scenario=") + c.scenario,
                                         "--out-dir=" + out.getFullPathName() });
    // The expected sizes are read from the picture names: "interface-125-1512x849" must measure
    // 1512 by 849, while "settings-menu-beside-0x679" is loaded from the -1210x679 file and must
    // be wider than 1210.
    quarmelo::test::expectGalleryRun (c, run, out);
}

// GoogleTest does not accept hyphens in test names, so the generator turns "matrix-reopen" into
// "matrix_reopen". Scenario names must stay distinct after that change.
INSTANTIATE_TEST_SUITE_P (Gallery, RealWindowGalleryScenarios, ::testing::ValuesIn (quarmelo::test::galleryScenarios()),
                          quarmelo::test::galleryTestName);

TEST (RealWindowHostPages, EachPageButtonShowsAPageOfItsOwn)
{
    quarmelo::test::ScratchFolder scratch;
    const char* pages[] = { "synth", "fx", "matrix", "routing" };
    // Filled in the order of `pages`, so one index finds both a picture and its name when the
    // pairs are compared: four pages give six pairs.
    std::vector<juce::Image> pictures;
    for (const auto* page : pages)
    {
        SCOPED_TRACE (page);
        const auto run = runEditorCommand ({ "--width=1210", juce::String ("--page=") + page,
                                             "--out-dir=" + scratch.folder().getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        pictures.push_back (juce::ImageFileFormat::loadFrom (scratch.child (juce::String (page) + "-1210x679.png")));
        // Stops the test at the first unreadable picture, so the comparison below works on four
        // loaded images.
        ASSERT_TRUE (pictures.back().isValid()) << run.output;
        EXPECT_EQ (pictures.back().getWidth(), 1210);
        EXPECT_EQ (pictures.back().getHeight(), 679);
    }
    // Every page button led somewhere else: no two pictures show the same page.
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_GT (quarmelo::test::differingShare (pictures[a], pictures[b], 24), 0.1) << pages[a] << " and " << pages[b];
}
} // namespace
