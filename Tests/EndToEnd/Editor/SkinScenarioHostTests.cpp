// The editor under the built-in skins as a host shows it: the skins are drawn
// by the project's own generator at reduced scale into a skin root of the
// test's own (QUARMELO_SKIN_ROOT), and quarmelo-host opens the editor through
// the bundle on a virtual X server, shows the synth page and the pedal board
// under a skin, and picks another skin from the settings menu. Each scenario
// checks the window itself (the page changed from vector mode and settled,
// no loading status left in the band) and exits 1 with the reason otherwise.

#include "HostCommand.h"
#include "HostPictures.h"
#include "ScopedSkinRoot.h"
#include "TestFolders.h"
#include "WindowPictures.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
using quarmelo::test::runHost;

/** The skins of every scenario: written once for the whole suite. */
struct SuiteSkins
{
    quarmelo::test::ScratchFolder scratch;
    juce::File root = scratch.child ("skins");
    quarmelo::test::ScopedSkinRoot variable { root };
    quarmelo::test::HostOutcome writing;
};

std::unique_ptr<SuiteSkins> suiteSkins;

class RealWindowSkinScenarios : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        suiteSkins = std::make_unique<SuiteSkins>();
        const auto scale = juce::String (quarmelo::test::windowTestSkinScale());
        suiteSkins->writing = runHost (QUARMELO_SKIN_ARTWORK, { "write", "--out", suiteSkins->root.getFullPathName(),
                                                                "--scale", scale });
    }

    static void TearDownTestSuite() { suiteSkins.reset(); }

protected:
    void SetUp() override { ASSERT_EQ (suiteSkins->writing.exitCode, 0) << suiteSkins->writing.output; }

    /** Runs one scenario at the standard size into the test's own folder. */
    quarmelo::test::HostOutcome runScenario (const juce::String& scenario) const
    {
        return runHost ("xvfb-run", { "-a", "-s", "-screen 0 2400x1400x24", QUARMELO_HOST, "editor",
                                      "--bundle=" QUARMELO_TEST_BUNDLE, "--width=1210", "--scenario=" + scenario,
                                      "--out-dir=" + out.folder().getFullPathName() });
    }

    juce::Image picture (const juce::String& name) const
    {
        return juce::ImageFileFormat::loadFrom (out.child (name + "-1210x679.png"));
    }

    quarmelo::test::ScratchFolder out;
};

using quarmelo::test::meanBrightnessBelowTheBand;

TEST_F (RealWindowSkinScenarios, WithoutASkinRootTheVectorPageShowsAndItsKnobsReachTheHost)
{
    const auto run = runScenario ("skin-vector");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("knob-undo: cutoff")) << run.output;

    // The light vector page, not a dark panel over it.
    const auto image = picture ("skin-vector");
    ASSERT_TRUE (image.isValid()) << run.output;
    EXPECT_GT (meanBrightnessBelowTheBand (image), 0.5f);
}

TEST_F (RealWindowSkinScenarios, TheSynthPageAndThePedalBoardShowUnderEachBuiltInSkin)
{
    const char* skins[] = { "silver-console", "ember-walnut", "black-console" };
    for (const auto* skin : skins)
        for (const auto* page : { "synth", "fx" })
        {
            const auto scenario = juce::String ("skin-") + skin + "-" + page;
            SCOPED_TRACE (scenario);
            const auto run = runScenario (scenario);
            ASSERT_EQ (run.exitCode, 0) << run.output;
            EXPECT_TRUE (run.output.contains (scenario + ": the page shows under its skin")) << run.output;
            const auto image = picture (scenario);
            ASSERT_TRUE (image.isValid()) << run.output;
            EXPECT_EQ (image.getPixelAt (5, 5).getBrightness(), 0.0f) << "the black chrome band stays above the skin";
        }

    for (const auto* skin : skins)
    {
        // Each skin's two pages are two different pictures ...
        const auto prefix = juce::String ("skin-") + skin;
        EXPECT_GT (quarmelo::test::differingShare (picture (prefix + "-synth"), picture (prefix + "-fx"), 24), 0.3) << skin;
        // ... and no skin shows another's synth page.
        for (const auto* other : skins)
        {
            if (std::strcmp (skin, other) < 0)
            {
                EXPECT_GT (quarmelo::test::differingShare (picture (prefix + "-synth"),
                                                           picture (juce::String ("skin-") + other + "-synth"), 24),
                           0.1)
                    << skin << " and " << other;
            }
        }
    }
}

TEST_F (RealWindowSkinScenarios, EmberWalnutChosenFromTheSettingsMenuReskinsBothPagesAndIsSaved)
{
    const auto run = runScenario ("skin-menu-ember-walnut");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("Ember Walnut chosen from the menu and saved")) << run.output;
    for (const auto* name : { "skin-menu-ember-walnut", "skin-menu-ember-walnut-fx" })
    {
        const auto image = picture (name);
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth(), 1210);
        EXPECT_EQ (image.getHeight(), 679);
    }
}
} // namespace
