// Painted widget kinds compared with stored pictures, within a small
// tolerance for rasteriser rounding. The pictures hold the skin's faces,
// inks and grids as they should look; after a deliberate change of the
// painting, run this program with QUARMELO_UPDATE_SKIN_GOLDEN=1 to write
// them anew into Tests/UI/SkinSession/golden, look at them, and commit them.

#include "ControlRig.h"
#include "PictureChecks.h"

#include "UI/Controls/ActiveSwitch.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Panels/LfoGraph.h"
#include "UI/Panels/OutputScopeView.h"
#include "UI/SkinSession/NativeSkinContent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace quarmelo::test;
using vornith::skin::native::captureNativeSkinContent;

/** Channels may differ by this much ... */
constexpr int channelTolerance = 6;
/** ... and a few edge pixels by more. */
constexpr double strayShare = 0.005;

// The directory comes from a macro that the build defines.
juce::File goldenFile (const juce::String& name)
{
    return juce::File (QUARMELO_SKIN_SESSION_GOLDEN).getChildFile (name + ".png");
}

// Only the exact value 1 switches to writing; unset or anything else compares.
bool updating()
{
    return juce::SystemStats::getEnvironmentVariable ("QUARMELO_UPDATE_SKIN_GOLDEN", {}) == "1";
}

// Compares a painted picture with its stored one, or stores it when updating. The ASSERT checks
// leave only this helper, not the calling test, so anything after the call still runs.
void expectMatchesGolden (const juce::Image& painted, const juce::String& name)
{
    const auto file = goldenFile (name);

    if (updating())
    {
        // A juce::FileOutputStream on an existing file writes on from its end, so the old picture
        // has to go first or the new one would be appended to it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat().writeImageToStream (painted, out);
        // Nothing is compared in an updating run, so a pass then says only that the file could be
        // opened.
        return;
    }

    const auto golden = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (golden.isValid()) << "missing " << file.getFullPathName();
    // Sizes are checked before pixels, as the comparison makes sense only for pictures of equal
    // dimensions.
    ASSERT_EQ (golden.getBounds(), painted.getBounds()) << name;

    // Rounded down: a 12 by 12 switch is captured as 24 by 24, 576 pixels, of which 0.5 percent is
    // 2.88, so two may stray.
    const auto allowed = static_cast<int> (strayShare * painted.getWidth() * painted.getHeight());
    EXPECT_LE (pixelsDifferingBeyond (golden.convertedToFormat (juce::Image::ARGB), painted, channelTolerance), allowed)
        << name;
}

// A fixed time for the scope, so that its picture cannot depend on when the test runs.
double stillClock() { return 2000.0; }

struct GoldenPicture : ::testing::Test
{
    // Points the scope's settings at an unused temporary path before the test body builds any
    // widget, so a settings file on the machine cannot alter the pictures. The path is a member
    // and is therefore ready when this body runs.
    GoldenPicture() { ::setenv ("QUARMELO_SCOPE_SETTINGS_FILE", settings.getFullPathName().toRawUTF8(), 1); }
    ~GoldenPicture() override
    {
        ::unsetenv ("QUARMELO_SCOPE_SETTINGS_FILE");
        settings.deleteFile();
    }

    static juce::Image capture (juce::Component& widget, const juce::String& ref, int width, int height)
    {
        widget.setBounds (0, 0, width, height);
        return captureNativeSkinContent (widget, ref, 2.0f);
    }

    ControlRig rig;
    const juce::File settings = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("QuarmeloVisualizers", ".settings");
};

TEST_F (GoldenPicture, WavetableSelectorInAccent)
{
    // Stored before the selector is built, so no refresh is needed afterwards.
    rig.model.store (ControlRig::control ("osc1.mode"), 1.0f);
    vornith::ui::ChoiceSelector selector (rig.environment, ControlRig::control ("osc1.mode"), 8.0f);
    expectMatchesGolden (capture (selector, "MENU-001", 90, 18), "selector-wavetable");
}

TEST_F (GoldenPicture, LitSwitchInAmber)
{
    rig.model.store (ControlRig::control ("reverb.active"), 1.0f);
    vornith::ui::ActiveSwitch lamp (rig.environment, ControlRig::control ("reverb.active"), false);
    expectMatchesGolden (capture (lamp, "SW-001", 12, 12), "switch-on");
}

TEST_F (GoldenPicture, ReadOutInTheDisplayFace)
{
    juce::Label readOut ("tempo", "120.0" + juce::String::fromUTF8 (" \xe2\x96\xbe"));
    expectMatchesGolden (capture (readOut, "VAL-002", 70, 16), "readout");
}

TEST_F (GoldenPicture, LfoTraceOverItsGrid)
{
    vornith::ui044::LfoGraph lfo;
    lfo.shape.valueGrid = 4;
    expectMatchesGolden (capture (lfo, "LFO-001", 160, 70), "lfo-graph");
}

TEST_F (GoldenPicture, ScopeTraceOverItsGrid)
{
    vornith::ui044::OutputScopeView scope;
    scope.setClock (&stillClock);
    scope.setVisualizerView (vornith::ui::orbelisk::waveformView);
    vornith::dsp::OutputScopeSnapshot frame;
    // 256 samples in steps of 0.1 radian make about four cycles. The left channel peaks at 0.05
    // and the right at half that, so the two traces can be told apart.
    frame.count = 256;
    for (size_t i = 0; i < frame.count; ++i)
    {
        frame.left[i] = 0.05f * static_cast<float> (std::sin (0.1 * static_cast<double> (i)));
        frame.right[i] = 0.5f * frame.left[i];
    }
    scope.pushSnapshot (frame);
    expectMatchesGolden (capture (scope, "SCOPE-001", 140, 60), "scope-trace");
}

TEST_F (GoldenPicture, OneNoteHeaderWithItsSwitchOn)
{
    juce::TextButton header ("ONE NOTE C");
    // A plain TextButton has nothing of its own to mark it as this header, so the test supplies
    // the id along with the ref.
    header.getProperties().set ("r73.sourceId", "r73-one-note-header");
    header.setToggleState (true, juce::dontSendNotification);
    expectMatchesGolden (capture (header, "R73-ONE-NOTE-HEADER", 150, 14), "one-note-header");
}
} // namespace
