// One Note's MIDI export card in the instrument's editor as a host shows it:
// quarmelo-host opens the editor through the bundle on a virtual X server of
// its own, switches One Note on, opens the card from EXPORT MIDI, closes it
// and reads the saved state back.

#include "HostCommand.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
/** The mean brightness of the pixels in an area of the picture. */
float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    float sum = 0.0f;
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2, ++count)
            sum += image.getPixelAt (x, y).getBrightness();
    return count > 0 ? sum / (float) count : 0.0f;
}
} // namespace

TEST (RealWindowOneNoteExportCard, ClosingTheCardSwitchesOneNoteBackOnInTheSavedState)
{
    juce::TemporaryFile folder;
    const auto out = folder.getFile();
    const auto run = quarmelo::test::runHost ("xvfb-run", { "-a", "-s", "-screen 0 2400x1400x24", QUARMELO_HOST, "editor",
                                                            "--bundle=" QUARMELO_TEST_BUNDLE, "--width=1210",
                                                            "--scenario=one-note-export-card",
                                                            "--out-dir=" + out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("One Note on again after closing the card")) << run.output;

    // The picture shows the card open again: its dark body over the light
    // page in the middle of the window.
    const auto image = juce::ImageFileFormat::loadFrom (out.getChildFile ("one-note-export-card-1210x679.png"));
    ASSERT_TRUE (image.isValid()) << run.output;
    const auto centre = image.getBounds().getCentre();
    EXPECT_LT (meanBrightness (image, juce::Rectangle<int> (300, 160).withCentre (centre)), 0.25f);
    EXPECT_GT (meanBrightness (image, { 20, 80, 120, 200 }), 0.5f) << "the page beside the card";
    out.deleteRecursively();
}
