#pragma once

// The picture gallery's editor scenarios (scripts/pictures.sh) as the window
// tests run them through quarmelo-host, and what every run has to leave.

#include "HostCommand.h"
#include "TestFolders.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quarmelo::test
{
/** A scenario of the picture gallery at the standard size: it passes its own
    checks (exit 0, its line of output) and leaves each of its pictures. */
struct GalleryScenario
{
    const char* scenario;
    const char* saysWhenDone;
    std::vector<const char*> pictures; // each "<name>-<W>x<H>"; a width of 0 means "at least the window's"
    bool needsFactoryOneShots = false;
};

inline void PrintTo (const GalleryScenario& c, std::ostream* os) { *os << c.scenario; }

inline std::string galleryTestName (const ::testing::TestParamInfo<GalleryScenario>& info)
{
    auto name = std::string (info.param.scenario);
    std::replace (name.begin(), name.end(), '-', '_');
    return name;
}

/** Whether the picture holds more than one colour: something was drawn. */
inline bool painted (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, image.getHeight() - 1);
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            if (image.getPixelAt (x, y) != first)
                return true;
    return false;
}

/** Checks a scenario's run: exit 0, its line of output, and each of its
    pictures in `out` at its size and painted. */
inline void expectGalleryRun (const GalleryScenario& c, const HostOutcome& run, const juce::File& out)
{
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains (c.saysWhenDone)) << run.output;

    for (const auto* expected : c.pictures)
    {
        SCOPED_TRACE (expected);
        const juce::String name (expected);
        const auto size = name.fromLastOccurrenceOf ("-", false, false);
        const int width = size.upToFirstOccurrenceOf ("x", false, false).getIntValue();
        const int height = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();
        const auto file = out.getChildFile (width > 0 ? name + ".png"
                                                      : name.upToLastOccurrenceOf ("-", false, false) + "-1210x679.png");
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << file.getFullPathName() << "\n" << run.output;
        EXPECT_EQ (image.getHeight(), height);
        if (width > 0)
            EXPECT_EQ (image.getWidth(), width);
        else
            EXPECT_GT (image.getWidth(), 1210);
        EXPECT_TRUE (painted (image));
    }
}

/** A gallery scenario's test: a scratch folder of its own, and the factory
    one-shots for the scenarios that load one (the program defines
    QUARMELO_FACTORY_ONESHOTS, the generator's path). */
struct GalleryScenarioTest : ::testing::TestWithParam<GalleryScenario>
{
    /** The factory one-shots, synthesised into a library of the test's own. */
    void installFactoryOneShots()
    {
        const auto library = scratch.child ("OneShots");
        const auto writing = runHost (QUARMELO_FACTORY_ONESHOTS, { "--out=" + library.getFullPathName() });
        ASSERT_EQ (writing.exitCode, 0) << writing.output;
        oneShotLibrary.emplace ("QUARMELO_ONESHOT_LIBRARY", library.getFullPathName().toRawUTF8());
    }

    /** The folder the scenario's pictures go to, with the one-shots it needs. */
    juce::File prepare (const GalleryScenario& c)
    {
        if (c.needsFactoryOneShots)
            installFactoryOneShots();
        const auto out = scratch.child ("out");
        out.createDirectory();
        return out;
    }

    ScratchFolder scratch;
    std::optional<ScopedEnvironment> oneShotLibrary;
};

/** The gallery's scenarios that pass their checks through the build tree's
    bundle and through an installed one alike. */
inline const std::vector<GalleryScenario>& galleryScenarios()
{
    static const std::vector<GalleryScenario> scenarios {
        GalleryScenario { "matrix-reopen", "matrix-reopen: restored as the chrome opens it; CLOSE shows the synth page",
                          { "matrix-reopen-1210x679", "matrix-reopen-closed-1210x679" } },
        GalleryScenario { "envelope-editor", "envelope-editor: ", { "envelope-editor-1210x679" } },
        GalleryScenario { "lfo-editor", "lfo-editor: two points added", { "lfo-editor-1210x679" } },
        GalleryScenario { "lfo-shape-menu", "lfo-shape-menu: the SHAPE menu is open", { "lfo-shape-menu-1210x679" } },
        GalleryScenario { "oneshot-edit", "oneshot-edit: \"", { "oneshot-browse-1210x679", "oneshot-edit-1210x679" }, true },
        GalleryScenario { "scope-waveform", "scope-waveform: ", { "scope-waveform-1210x679" } },
        GalleryScenario { "scope-lissajous", "scope-lissajous: ", { "scope-lissajous-1210x679" } },
        GalleryScenario { "scope-ribbon", "scope-ribbon: ", { "scope-ribbon-1210x679" } },
        GalleryScenario { "oscillator-previews", "oscillator-previews: preview 3", { "oscillator-previews-1210x679" } },
        GalleryScenario { "settings-menu", "settings-menu: the settings menu is open",
                          { "settings-menu-1210x679", "settings-menu-beside-0x679" } },
        GalleryScenario { "interface-125", "interface-125: window 1512 x 849", { "interface-125-1512x849" } },
        GalleryScenario { "tour", "tour: shown for installation", { "tour-1210x679" } },
        GalleryScenario { "about", "about: the About panel is open", { "about-1210x679" } },
        GalleryScenario { "one-note-mood-menu", "mood menu: open", { "one-note-mood-menu-1210x679" } },
        GalleryScenario { "one-note-part-editor", "part editor: open", { "one-note-part-editor-1210x679" } },
    };
    return scenarios;
}
} // namespace quarmelo::test
