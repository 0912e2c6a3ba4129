// The panel components the synth page holds: the editor action caption, the
// scope's automatic gain and trace, the envelope and LFO displays, and the
// oscillator previews.

#include "ControlRig.h"
#include "SyntheticMouse.h"

#include "State/Samples/OneShotPreview.h"
#include "UI/Panels/EditorAction.h"
#include "UI/Panels/EnvelopeGraph.h"
#include "UI/Panels/LfoGraph.h"
#include "UI/Panels/OscillatorPreview.h"
#include "UI/Panels/OutputScopeView.h"
#include "UI/Panels/ScopeDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::SyntheticMouse;

/** How many pixels of `image` differ from `other` of the same size. */
int differingPixels (const juce::Image& image, const juce::Image& other)
{
    // Colours are compared exactly, so even a faint change at a smoothed edge counts. That is why
    // the tests ask for a minimum number of pixels and not an exact one.
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != other.getPixelAt (x, y))
                ++count;
    return count;
}

// JUCE reports separately whether a component and its children take clicks; the children's answer
// is dropped.
bool takesClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self;
}

// Renders at scale 1, one pixel per unit, so the image has the size given to setBounds and pixel
// positions match component coordinates.
juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

//==============================================================================
TEST (EditorAction, ARunsItsActionOnAReleaseInsideWhileEnabled)
{
    ControlRig rig;
    int runs = 0;
    vornith::ui044::EditorAction action (rig.environment, "GRID", [&] { ++runs; });
    action.setBounds (0, 0, 60, 20);
    EXPECT_EQ (action.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    struct Case
    {
        juce::Point<float> release;
        bool enabled;
        int runsAfter;
    };
    // One action serves all the cases, so runsAfter is a running total: two releases inside bring
    // it to 2, and the last two cases must leave it there.
    const Case cases[] {
        { { 30.0f, 10.0f }, true, 1 },
        { { 59.0f, 19.0f }, true, 2 },
        { { 70.0f, 10.0f }, true, 2 },  // released outside
        { { 30.0f, 10.0f }, false, 2 }, // disabled
    };
    for (const auto& c : cases)
    {
        action.setEnabled (c.enabled);
        SyntheticMouse mouse (action);
        mouse.press ({ 30.0f, 10.0f });
        // Calls mouseUp directly so that the release position can differ from the press without a
        // drag in between.
        action.mouseUp (mouse.event (c.release, false));
        EXPECT_EQ (runs, c.runsAfter);
    }

    // A click must also be harmless while no action is set: the total stays at 2.
    action.action = nullptr;
    action.setEnabled (true);
    SyntheticMouse (action).click ({ 30.0f, 10.0f });
    EXPECT_EQ (runs, 2);
}

TEST (EditorAction, DrawsItsLabelAndTheCloseCross)
{
    ControlRig rig;
    // The unlabelled action is the baseline, so the pixels that differ from it come from the label
    // or the cross alone.
    vornith::ui044::EditorAction blank (rig.environment, "", {});
    vornith::ui044::EditorAction grid (rig.environment, "GRID", {});
    vornith::ui044::EditorAction cross (rig.environment, juce::String::fromUTF8 ("\xc3\x97"), {});
    for (auto* c : { &blank, &grid, &cross })
        c->setBounds (0, 0, 40, 24);
    EXPECT_GT (differingPixels (snapshot (grid), snapshot (blank)), 20);
    EXPECT_GT (differingPixels (snapshot (cross), snapshot (blank)), 20);

    // The dark editors draw it on their own ground.
    juce::Component darkEditor;
    // The flag is set on the parent and not on the action: grid turns dark by being its child,
    // while blank has no such parent.
    darkEditor.getProperties().set ("quarmelo.dark.editor", true);
    darkEditor.addChildComponent (grid);
    EXPECT_TRUE (vornith::ui044::isOnDarkEditor (grid));
    EXPECT_FALSE (vornith::ui044::isOnDarkEditor (blank));
    // The pixel lies near the top edge, where it reads the ground and not the lettering.
    EXPECT_EQ (snapshot (grid).getPixelAt (20, 2), juce::Colour (0xff202222u));
}

//==============================================================================
vornith::dsp::OutputScopeSnapshot frameOfPeak (float peak, std::uint64_t count = 1024)
{
    // A sine sampled at steps of 0.05 rarely lands exactly on its maximum, so one left sample is
    // set to `peak` to make the level exact. The arrays are filled whatever `count` says, which
    // lets a test offer loud data with too few valid samples.
    vornith::dsp::OutputScopeSnapshot frame;
    frame.count = count;
    for (std::size_t i = 0; i < frame.left.size(); ++i)
        frame.left[i] = frame.right[i] = peak * (float) std::sin ((double) i * 0.05);
    frame.left[10] = peak;
    return frame;
}

TEST (ScopeDisplay, TheGainFollowsThePeakWithAnInstantAttackAndASlowRelease)
{
    vornith::ui::orbelisk::Display display;
    // The gain is the inverse of the level: a peak of 0.5 gives 2, and 0.8 further down gives
    // 1.25. The arguments are the frame, its number and the time in milliseconds.
    EXPECT_FLOAT_EQ (display.levelGain (frameOfPeak (0.5f), 1, 1000.0).gain, 2.0f);
    // The same frame number gives the stored result.
    EXPECT_FLOAT_EQ (display.levelGain (frameOfPeak (0.9f), 1, 1500.0).gain, 2.0f);
    // Louder: at once.
    EXPECT_FLOAT_EQ (display.levelGain (frameOfPeak (0.8f), 2, 1033.0).gain, 1.25f);
    // Quieter: the level falls with a 1.5 s time constant, a step at most 0.1 s.
    const float released = 0.25f + (float) std::exp (-0.1 / 1.5) * (0.8f - 0.25f);
    // Almost 4 s have passed, but the step is cut to 0.1 s. The level falls from 0.8 to about
    // 0.765, a gain near 1.31; without the limit the gain would already be about 3.46.
    EXPECT_NEAR (display.levelGain (frameOfPeak (0.25f), 3, 5000.0).gain, 1.0f / released, 1e-4f);
}

TEST (ScopeDisplay, TheGainStaysWithinItsLimits)
{
    struct Case
    {
        vornith::dsp::OutputScopeSnapshot frame;
        float gain;
    };
    // The other samples are zero, so a single value that is not finite would decide the peak if it
    // were let through.
    auto nonFinite = frameOfPeak (0.0f);
    nonFinite.left[3] = std::numeric_limits<float>::quiet_NaN();
    nonFinite.right[4] = std::numeric_limits<float>::infinity();
    const Case cases[] {
        { frameOfPeak (0.0f), 20.0f },         // silence: the level floor 0.05
        { frameOfPeak (1.0f, 1), 20.0f },      // fewer than two samples count as silence
        { frameOfPeak (100.0f), 1.0f / 16.0f }, // samples are taken at most 16
        { nonFinite, 20.0f },                  // not-a-number and infinity are skipped
    };
    for (const auto& c : cases)
    {
        // Each case needs a new display: they all use frame number 1, which would otherwise return
        // the stored result, and a level held from an earlier case would bend the gain.
        vornith::ui::orbelisk::Display display;
        EXPECT_FLOAT_EQ (display.levelGain (c.frame, 1, 100.0).gain, c.gain);
    }
}

TEST (OutputScopeView, DrawsATraceOnlyForAFrameWithSamples)
{
    vornith::ui044::OutputScopeView view;
    view.setBounds (0, 0, 200, 80);
    EXPECT_EQ (view.getComponentID(), "output.scope");
    EXPECT_FALSE (takesClicks (view));

    // The view is chosen before the empty picture is taken, so the later differences come from the
    // trace and not from a change of view.
    view.setVisualizerView (vornith::ui::orbelisk::waveformView);
    const auto empty = snapshot (view);
    view.pushSnapshot (frameOfPeak (0.5f));
    EXPECT_GT (differingPixels (snapshot (view), empty), 100);

    // A frame with one sample must also remove the trace already on show, so the picture has to
    // match the empty one exactly.
    view.pushSnapshot (frameOfPeak (0.5f, 1));
    EXPECT_EQ (differingPixels (snapshot (view), empty), 0);
}

//==============================================================================
TEST (EnvelopeGraph, ShowsTheStagesOfTheBankItIsSetTo)
{
    ControlRig rig;
    // The two banks get different sustain levels, so reading the wrong bank cannot pass by chance.
    rig.model.store (ControlRig::control ("amp.sustain"), 0.25f);
    rig.model.store (ControlRig::control ("aux2.env.sustain"), 0.75f);
    vornith::ui044::EnvelopeGraph graph (rig.environment);
    graph.setBounds (0, 0, 224, 110);

    graph.refresh();
    // Stage 2 is the sustain. The graph starts on the amp envelope without being told to.
    EXPECT_FLOAT_EQ (graph.raw (2), 0.25f);
    const auto ampPicture = snapshot (graph);

    // Banks count from zero as in the page's tables, so 5 is the sixth envelope, aux2.
    graph.bank = 5;
    graph.refresh();
    EXPECT_FLOAT_EQ (graph.raw (2), 0.75f);
    EXPECT_GT (differingPixels (snapshot (graph), ampPicture), 20);
}

TEST (LfoGraph, DrawsItsShapeAndKeepsAnEqualPitchGrid)
{
    vornith::ui044::LfoGraph graph;
    graph.setBounds (0, 0, 224, 110);
    EXPECT_EQ (graph.getComponentID(), "lfo.curve");
    EXPECT_EQ (graph.selectedPoint, -1);
    const auto triangle = snapshot (graph);

    // Two points make a single rising line, from -1 at the start of the cycle to 1 at its end,
    // clearly unlike the default shape.
    graph.shape.count = 2;
    graph.shape.points[0] = { 0.0f, -1.0f, 0.0f, 0 };
    graph.shape.points[1] = { 1.0f, 1.0f, 0.0f, 0 };
    EXPECT_GT (differingPixels (snapshot (graph), triangle), 50);

    graph.setPitchGrid ({ 12.0f, 0.0f, 1.0f, "PITCH" });
    EXPECT_EQ (graph.pitchGrid.text, "PITCH");
    EXPECT_FLOAT_EQ (graph.pitchGrid.span, 12.0f);
}

//==============================================================================
TEST (OscillatorPreview, NamesWhatTheOscillatorPlaysAndIsAButtonOnlyInOneShotMode)
{
    ControlRig rig;
    // The oscillator index counts from zero, so 1 reads the osc2 parameters and, further down,
    // slot 1 of the one-shot previews.
    vornith::ui044::OscillatorPreview preview (rig.environment, 1);
    preview.setBounds (0, 0, 114, 32);
    int clicks = 0;
    preview.onClick = [&] { ++clicks; };

    rig.model.store (ControlRig::control ("osc2.type"), 0.0f);
    preview.refresh();
    EXPECT_TRUE (preview.getPreviewText().isEmpty()) << "an analog wave is drawn, not named";
    const auto analog = preview.getTracePath().getBounds();
    EXPECT_FALSE (takesClicks (preview));
    // Beyond not taking clicks from the mouse, the preview must not run onClick when a click is
    // sent to it directly.
    SyntheticMouse (preview).click ({ 10.0f, 10.0f });
    EXPECT_EQ (clicks, 0);

    rig.model.store (ControlRig::control ("osc2.mode"), 1.0f);
    preview.refresh();
    EXPECT_NE (preview.getTracePath().getBounds(), analog) << "one cycle of the wavetable in wavetable mode";

    // The mode is still 1 from the step above, so this also shows that one-shot playback takes
    // precedence over the wavetable picture. No preview is stored yet, hence the prompt to load
    // one.
    rig.model.store (ControlRig::control ("osc2.oneshot.enabled"), 1.0f);
    preview.refresh();
    EXPECT_EQ (preview.getPreviewText(), "LOAD ONE-SHOT");
    EXPECT_TRUE (takesClicks (preview));
    SyntheticMouse (preview).click ({ 10.0f, 10.0f });
    EXPECT_EQ (clicks, 1);

    auto loading = std::make_shared<vornith::preview::OneShotPreview>();
    // A preview that is still busy replaces the prompt with the loading text at the next refresh.
    loading->busy = true;
    rig.model.oneShotPreviews[1] = loading;
    preview.refresh();
    EXPECT_EQ (preview.getPreviewText(), "LOADING...");
}
} // namespace
