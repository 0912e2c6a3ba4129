// The picture gallery's editor scenarios as scripts/pictures.sh runs them
// after the main command: through an installed bundle whose built-in skins
// the generator drew at full size into the shared artwork store. The
// installation is made once per test run (install-skin-store.sh, a ctest
// fixture); each test gets it in a home of its own: the store's folder
// linked into its data folder, where the installed bundle's reference file
// leads the plug-in, and the factory library installed there as well.

#include "GalleryScenarios.h"
#include "HostCommand.h"
#include "TestFolders.h"

#include "State/Files/LibraryLocations.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
using quarmelo::test::GalleryScenario;

const juce::File installedHome { QUARMELO_INSTALLED_SKIN_HOME };

juce::File installedBundle()
{
    return installedHome.getChildFile (".vst3/QUARMELO.vst3");
}

struct RealWindowInstalledSkinGallery : quarmelo::test::GalleryScenarioTest
{
    void SetUp() override
    {
        ASSERT_TRUE (installedBundle().getChildFile ("Contents/Resources/QUARMELO/shared-artwork.json").existsAsFile())
            << "No installed skin store at " << installedHome.getFullPathName()
            << " (the fixture test e2e_editor_installed_skin_store makes it)";
        // The plug-in looks for the store the bundle names in the user's data
        // folder, which here is the test's own.
        const auto stores = vornith::state::LibraryLocations::sharedArtworkStoresFolder();
        const auto installed = installedHome.getChildFile (".config")
                                   .getChildFile (stores.getRelativePathFrom (juce::File::getSpecialLocation (
                                       juce::File::userApplicationDataDirectory)));
        ASSERT_TRUE (stores.getParentDirectory().createDirectory());
        if (! stores.exists())
            ASSERT_TRUE (installed.createSymbolicLink (stores, false)) << stores.getFullPathName();

        // The factory library the main command installs, and with it the
        // installation id that greets a first editor with the welcome tour.
        const auto factory = quarmelo::test::runHost (QUARMELO_FACTORY_PRESETS, { "install" });
        ASSERT_EQ (factory.exitCode, 0) << factory.output;
    }

    quarmelo::test::HostOutcome run (const juce::String& option, const juce::File& out) const
    {
        return quarmelo::test::runHost ("xvfb-run", { "-a", "-s", "-screen 0 2400x1400x24", QUARMELO_HOST, "editor",
                                                      "--bundle=" + installedBundle().getFullPathName(), "--width=1210",
                                                      option, "--out-dir=" + out.getFullPathName() });
    }

};

TEST_P (RealWindowInstalledSkinGallery, PassesItsChecksAndLeavesItsPictures)
{
    const auto& c = GetParam();
    const auto out = prepare (c);
    quarmelo::test::expectGalleryRun (c, run (juce::String ("--scenario=") + c.scenario, out), out);
}

/** The scenarios the gallery runs besides those the build tree's bundle
    runs in the same table: their own tests there check more than this. */
std::vector<GalleryScenario> installedSkinScenarios()
{
    auto scenarios = quarmelo::test::galleryScenarios();
    scenarios.insert (scenarios.end(), {
        GalleryScenario { "one-note-export-card", "one-note-export-card: One Note on again after closing the card",
                          { "one-note-export-card-1210x679" } },
        GalleryScenario { "preset-browser", "preset-browser: loaded PAD",
                          { "preset-browser-1210x679", "preset-browser-search-1210x679", "preset-browser-types-1210x679" } },
        GalleryScenario { "preset-save-card", "night drive.quarmelopreset",
                          { "preset-save-card-1210x679", "preset-save-card-error-1210x679" } },
        GalleryScenario { "skin-vector", "skin-vector: no skin root", { "skin-vector-1210x679" } },
        GalleryScenario { "skin-silver-console-synth", "skin-silver-console-synth: the page shows under its skin",
                          { "skin-silver-console-synth-1210x679" } },
        GalleryScenario { "skin-silver-console-fx", "skin-silver-console-fx: the page shows under its skin",
                          { "skin-silver-console-fx-1210x679" } },
        GalleryScenario { "skin-ember-walnut-synth", "skin-ember-walnut-synth: the page shows under its skin",
                          { "skin-ember-walnut-synth-1210x679" } },
        GalleryScenario { "skin-ember-walnut-fx", "skin-ember-walnut-fx: the page shows under its skin",
                          { "skin-ember-walnut-fx-1210x679" } },
        GalleryScenario { "skin-black-console-synth", "skin-black-console-synth: the page shows under its skin",
                          { "skin-black-console-synth-1210x679" } },
        GalleryScenario { "skin-black-console-fx", "skin-black-console-fx: the page shows under its skin",
                          { "skin-black-console-fx-1210x679" } },
        GalleryScenario { "skin-menu-ember-walnut", "Ember Walnut chosen from the menu and saved",
                          { "skin-menu-ember-walnut-1210x679", "skin-menu-ember-walnut-fx-1210x679" } },
    });
    return scenarios;
}

INSTANTIATE_TEST_SUITE_P (Gallery, RealWindowInstalledSkinGallery, ::testing::ValuesIn (installedSkinScenarios()),
                          quarmelo::test::galleryTestName);

TEST_F (RealWindowInstalledSkinGallery, EachPageButtonShowsItsPage)
{
    for (const auto* page : { "synth", "fx", "matrix", "routing" })
    {
        SCOPED_TRACE (page);
        const auto outcome = run (juce::String ("--page=") + page, scratch.folder());
        ASSERT_EQ (outcome.exitCode, 0) << outcome.output;
        const auto image = juce::ImageFileFormat::loadFrom (scratch.child (juce::String (page) + "-1210x679.png"));
        ASSERT_TRUE (image.isValid()) << outcome.output;
        EXPECT_TRUE (quarmelo::test::painted (image));
    }
}
} // namespace
