/*
 * Drives a waveform editor with synthetic mouse and wheel events and checks which marker moves,
 * what is reported and which part of the sample is in view. A rig loads one sample into an editor
 * of fixed size and records each settings callback with its committed flag. The tests compare that
 * record with the editor's own settings, dragged marker and view. Pixel positions come from a
 * helper that is exact for the whole view only, so zoomed tests aim at the middle or the edges.
 */
#include "OneShotFakeModel.h"

#include "SyntheticMouse.h"
#include "UI/Panels/OneShotWaveformEditor.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using quarmelo::test::OneShotFakeModel;
using quarmelo::test::PlaybackSettings;
using quarmelo::test::SyntheticMouse;
using vornith::ui::OneShotWaveformEditor;

// 620 x 133: the waveform area is x 10..610 (A = 600) and y 23..110 (V = 87),
// so a sample position u sits at x = 10 + 600 u in the whole view.
constexpr float lowerHalf = 100.0f;
constexpr float upperHalf = 10.0f;

// Mode 0 means no loop; the tests below use 1 and 2 as looping modes.
PlaybackSettings settings (double s, double e, double ls, double le, int mode)
{
    PlaybackSettings p;
    p.start = s;
    p.end = e;
    p.loopStart = ls;
    p.loopEnd = le;
    p.loopMode = mode;
    return p;
}

// xAt (0.3) is 10 + 180 = 190. After a zoom the same x stands for another position, except the
// middle, 310, while the view is centred on 0.5.
float xAt (double u)
{
    return 10.0f + 600.0f * (float) u;
}

struct Rig
{
    explicit Rig (PlaybackSettings s = settings (0.2, 0.8, 0.4, 0.6, 0))
    {
        editor.setSize (620, 133);
        editor.setPreview (OneShotFakeModel::sample ("kick"), s);
        // Set after the sample is loaded, so the record holds only what later events report. The
        // callback captures this, so a Rig has to stay where it was built.
        editor.onSettingsChange = [this] (const PlaybackSettings& reported, bool committed)
        { reports.push_back ({ reported, committed }); };
    }

    void wheel (float x, float dx, float dy, bool shift)
    {
        // A new mouse for each call, so Shift held for one step does not carry over to the next.
        SyntheticMouse mouse (editor);
        if (shift)
            mouse.keys = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
        juce::MouseWheelDetails details { dx, dy, false, false, false };
        editor.mouseWheelMove (mouse.event ({ x, 60.0f }, false), details);
    }

    OneShotWaveformEditor editor;
    std::vector<std::pair<PlaybackSettings, bool>> reports;
};

TEST (OneShotWaveformEditor, PressPicksTheNearestMarkerOfItsPair)
{
    struct Case
    {
        const char* what;
        int loopMode;
        juce::Point<float> at;
        // 0 is start, 1 end, 2 loop in and 3 loop out; -1 would mean that no marker is held.
        int picked;
    };
    const Case cases[] {
        { "lower half with the loop off: start or end only", 0, { xAt (0.41), lowerHalf }, 0 },
        { "lower half with the loop off, nearer the end", 0, { xAt (0.61), lowerHalf }, 1 },
        { "lower half with a loop: loop in", 1, { xAt (0.41), lowerHalf }, 2 },
        { "lower half with a loop: loop out", 2, { xAt (0.59), lowerHalf }, 3 },
        { "upper half with a loop: start", 1, { xAt (0.3), upperHalf }, 0 },
        { "halfway between start and end: start", 0, { xAt (0.5), upperHalf }, 0 },
        { "halfway between loop in and out: loop in", 1, { xAt (0.5), lowerHalf }, 2 },
        { "no hit radius: far right still takes end", 0, { 619.0f, upperHalf }, 1 },
    };
    for (const auto& c : cases)
    {
        // A new rig for each case, so a marker moved by one press cannot change the distances of
        // the next.
        Rig rig (settings (0.2, 0.8, 0.4, 0.6, c.loopMode));
        SyntheticMouse mouse (rig.editor);
        mouse.press (c.at);
        EXPECT_EQ (rig.editor.draggedMarker(), c.picked) << c.what;
        ASSERT_EQ (rig.reports.size(), 1u) << c.what << ": a plain press jumps the marker";
        EXPECT_FALSE (rig.reports.back().second) << c.what;
    }
}

// The press moves start from 0.2 to 0.3, and 60 of 600 pixels add 0.1. Press, drag and release
// give one report each; only the release is committed, and it repeats the value the drag reached.
TEST (OneShotWaveformEditor, PlainPressJumpsAndReleaseCommitsOnce)
{
    Rig rig;
    SyntheticMouse mouse (rig.editor);
    mouse.press ({ xAt (0.3), upperHalf });
    EXPECT_NEAR (rig.editor.settings().start, 0.3, 1e-6);
    mouse.dragTo (60.0f, 0.0f);
    EXPECT_NEAR (rig.editor.settings().start, 0.4, 1e-6);
    mouse.release();
    EXPECT_EQ (rig.editor.draggedMarker(), -1);
    ASSERT_EQ (rig.reports.size(), 3u);
    EXPECT_FALSE (rig.reports[0].second);
    EXPECT_FALSE (rig.reports[1].second);
    EXPECT_TRUE (rig.reports[2].second);
    EXPECT_NEAR (rig.reports[2].first.start, 0.4, 1e-6);
}

// Drag offsets count from the press, not from the previous drag: -120 pixels is -0.2 of the view,
// a tenth of that is -0.02, and from the original 0.2 this gives 0.18, not 0.19.
TEST (OneShotWaveformEditor, ShiftPressStaysAndShiftDragMovesATenth)
{
    Rig rig;
    SyntheticMouse mouse (rig.editor);
    mouse.keys = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    mouse.press ({ xAt (0.5), upperHalf });
    EXPECT_EQ (rig.editor.draggedMarker(), 0);
    EXPECT_EQ (rig.editor.settings().start, 0.2) << "a Shift press does not jump";
    EXPECT_TRUE (rig.reports.empty());
    mouse.dragTo (60.0f, 0.0f); // a tenth of the screen: 0.1 of the view, a tenth of that
    EXPECT_NEAR (rig.editor.settings().start, 0.21, 1e-9);
    mouse.dragTo (-120.0f, 0.0f);
    EXPECT_NEAR (rig.editor.settings().start, 0.18, 1e-9);
}

// A drag of 600 pixels from 0.3 asks for 1.3, but start stops 0.00001 short of end, at 0.79999.
// The loop has to stay between the two: loop in (0.4) and loop out (0.6) would both lie before the
// new start, so they move to 0.79999 and 0.8 and keep the same gap.
TEST (OneShotWaveformEditor, DragsKeepTheGapAndPullTheLoop)
{
    Rig rig (settings (0.2, 0.8, 0.4, 0.6, 1));
    SyntheticMouse mouse (rig.editor);
    mouse.press ({ xAt (0.3), upperHalf });
    mouse.dragTo (600.0f, 0.0f); // far past the end
    EXPECT_NEAR (rig.editor.settings().start, 0.8 - 0.00001, 1e-12);
    EXPECT_NEAR (rig.editor.settings().loopStart, 0.8 - 0.00001, 1e-12) << "loop in pulled along";
    EXPECT_NEAR (rig.editor.settings().loopEnd, 0.8, 1e-12);
    mouse.release();

    // A second rig, because the first drag has already moved start and the loop.
    Rig other (settings (0.2, 0.8, 0.4, 0.6, 1));
    SyntheticMouse second (other.editor);
    second.press ({ xAt (0.7), upperHalf });
    second.dragTo (-600.0f, 0.0f); // far before the start
    EXPECT_NEAR (other.editor.settings().end, 0.2 + 0.00001, 1e-12);
}

// A step of 0.25 halves the span, so twenty steps of 0.5 run far past the closest view and test
// the limit, not the step size. Zooming out again must end at exactly 0 and 1.
TEST (OneShotWaveformEditor, ZoomAroundThePointerWithinLimits)
{
    Rig rig;
    for (int i = 0; i < 20; ++i)
        rig.wheel (xAt (0.5), 0.0f, 0.5f, false);
    EXPECT_NEAR (rig.editor.viewEnd() - rig.editor.viewStart(), 1.0 / 64.0, 1e-12) << "closest view";
    EXPECT_NEAR ((rig.editor.viewStart() + rig.editor.viewEnd()) * 0.5, 0.5, 1e-9) << "around the pointer";
    for (int i = 0; i < 20; ++i)
        rig.wheel (xAt (0.5), 0.0f, -0.5f, false);
    EXPECT_EQ (rig.editor.viewStart(), 0.0);
    EXPECT_EQ (rig.editor.viewEnd(), 1.0);

    Rig left;
    left.wheel (xAt (0.5), 0.0f, 0.25f, false); // span 0.5: 0.25 .. 0.75
    // x 10 lies on 0.25, so halving the span gives 0.25 to 0.5. In the mirrored case x 610 lies on
    // 0.75 and the view becomes 0.5 to 0.75.
    left.wheel (10.0f, 0.0f, 0.25f, false);
    EXPECT_NEAR (left.editor.viewStart(), 0.25, 1e-12) << "left edge keeps the start";
    Rig right;
    right.wheel (xAt (0.5), 0.0f, 0.25f, false);
    right.wheel (610.0f, 0.0f, 0.25f, false);
    EXPECT_NEAR (right.editor.viewEnd(), 0.75, 1e-12) << "right edge keeps the end";
}

// Shift turns the wheel into a pan that keeps the span: 0.1 moves the view back by 0.025. Larger
// steps stop at the sample's ends with the span still 0.5.
TEST (OneShotWaveformEditor, PansStayInsideTheSample)
{
    Rig rig;
    rig.wheel (xAt (0.5), 0.0f, 0.25f, false); // 0.25 .. 0.75
    rig.wheel (xAt (0.5), 0.0f, 0.1f, true);
    EXPECT_NEAR (rig.editor.viewStart(), 0.225, 1e-8); // a float wheel step
    for (int i = 0; i < 10; ++i)
        rig.wheel (xAt (0.5), 0.0f, 1.0f, true);
    EXPECT_EQ (rig.editor.viewStart(), 0.0);
    EXPECT_NEAR (rig.editor.viewEnd(), 0.5, 1e-12);
    for (int i = 0; i < 10; ++i)
        rig.wheel (xAt (0.5), -1.0f, 0.0f, true);
    EXPECT_NEAR (rig.editor.viewStart(), 0.5, 1e-12);
    EXPECT_NEAR (rig.editor.viewEnd(), 1.0, 1e-12);
}

// x 310 stands for 0.5 both in the zoomed view and in the whole one, so the first and the last
// report must carry equal settings although the view changes in between.
TEST (OneShotWaveformEditor, DoubleClickShowsTheWholeSampleInOneCommit)
{
    Rig rig;
    rig.wheel (xAt (0.5), 0.0f, 0.5f, false);
    ASSERT_LT (rig.editor.viewEnd() - rig.editor.viewStart(), 1.0);
    SyntheticMouse mouse (rig.editor);
    mouse.doubleClick ({ xAt (0.5), upperHalf });
    EXPECT_EQ (rig.editor.viewStart(), 0.0);
    EXPECT_EQ (rig.editor.viewEnd(), 1.0);
    // Both presses are ordinary presses that put the marker at the same place.
    ASSERT_FALSE (rig.reports.empty());
    EXPECT_EQ (rig.reports.front().first, rig.reports.back().first);
}

TEST (OneShotWaveformEditor, AnotherSampleShowsWholeTheSameKeepsTheView)
{
    Rig rig;
    rig.wheel (xAt (0.5), 0.0f, 0.5f, false);
    const double zoomedStart = rig.editor.viewStart();
    rig.editor.setPreview (OneShotFakeModel::sample ("kick"), settings (0.1, 0.9, 0.1, 0.9, 0));
    EXPECT_EQ (rig.editor.viewStart(), zoomedStart);
    rig.editor.setPreview (OneShotFakeModel::sample ("snare"), settings (0.1, 0.9, 0.1, 0.9, 0));
    EXPECT_EQ (rig.editor.viewStart(), 0.0);
    EXPECT_EQ (rig.editor.viewEnd(), 1.0);
}

// The local counter watches the editor that never got a sample, the rig's own record the disabled
// editor that has one.
TEST (OneShotWaveformEditor, WithoutSampleOrDisabledNothingMoves)
{
    OneShotWaveformEditor editor;
    editor.setSize (620, 133);
    int reports = 0;
    editor.onSettingsChange = [&reports] (const PlaybackSettings&, bool) { ++reports; };
    SyntheticMouse mouse (editor);
    mouse.press ({ 300.0f, 10.0f });
    mouse.release();
    EXPECT_EQ (editor.draggedMarker(), -1);
    juce::MouseWheelDetails details { 0.0f, 1.0f, false, false, false };
    editor.mouseWheelMove (mouse.event ({ 300.0f, 50.0f }, false), details);
    EXPECT_EQ (editor.viewEnd(), 1.0);

    Rig rig;
    rig.editor.setEnabled (false);
    SyntheticMouse disabled (rig.editor);
    disabled.press ({ 300.0f, 10.0f });
    EXPECT_EQ (rig.editor.draggedMarker(), -1);
    EXPECT_EQ (reports, 0);
    EXPECT_TRUE (rig.reports.empty());
}

// Position -1 without a sample ends playback. In the last part playback is still set to the second
// sample, so it is the held marker alone that brings the primary one back.
TEST (OneShotWaveformEditor, APlayingRoundRobinSampleIsDrawn)
{
    Rig rig;
    const auto primary = rig.editor.drawnPreview();
    const auto second = OneShotFakeModel::sample ("kick 2");
    rig.editor.setPlayback (0.3, second);
    EXPECT_EQ (rig.editor.drawnPreview(), second.get());
    rig.editor.setPlayback (-1.0, nullptr);
    EXPECT_EQ (rig.editor.drawnPreview(), primary);

    rig.editor.setPlayback (0.3, second);
    SyntheticMouse mouse (rig.editor);
    mouse.press ({ xAt (0.25), upperHalf });
    EXPECT_EQ (rig.editor.drawnPreview(), primary) << "while a marker is dragged the lane's own sample shows";
}

/** How many pixels of a column carry the accent colour. */
int accentPixelsInColumn (const juce::Image& image, int x)
{
    const auto accent = vornith::skin::ActiveSkinPalette::storage().palette.menuAccent;
    int found = 0;
    // For a height of 133 this covers rows 23 to 109, the 87 rows of the waveform area.
    for (int y = 23; y < image.getHeight() - 23; ++y)
    {
        const auto c = image.getPixelAt (x, y);
        if (std::abs (c.getRed() - accent.getRed()) < 8 && std::abs (c.getGreen() - accent.getGreen()) < 8
            && std::abs (c.getBlue() - accent.getBlue()) < 8)
            ++found;
    }
    return found;
}

TEST (OneShotWaveformEditor, MarkersOutsideTheViewAreNotDrawn)
{
    // The loop markers share the places of start and end, so the zoom leaves no marker at all in
    // view. At scale 1 an image column equals a component x; start is expected at column 70.
    Rig rig (settings (0.1, 0.9, 0.1, 0.9, 0));
    const auto whole = rig.editor.createComponentSnapshot (rig.editor.getLocalBounds(), true, 1.0f);
    EXPECT_GT (accentPixelsInColumn (whole, (int) xAt (0.1)), 40) << "START line in the whole view";

    rig.wheel (xAt (0.5), 0.0f, 0.25f, false); // 0.25 .. 0.75: both markers outside
    const auto zoomed = rig.editor.createComponentSnapshot (rig.editor.getLocalBounds(), true, 1.0f);
    for (int x = 10; x < 610; x += 5)
        EXPECT_EQ (accentPixelsInColumn (zoomed, x), 0) << "x " << x;
}
} // namespace
