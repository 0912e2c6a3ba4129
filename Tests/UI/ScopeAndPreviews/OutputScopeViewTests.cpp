// The output scope view: how it keeps and clears frames, where the classic
// trace starts, its automatic gain against an injected clock, the size of its
// visualiser pictures, and how it follows the shared visualiser preference.
// The preference file lies in a folder of the test's own.

#include "UI/Panels/OutputScopeView.h"
#include "UI/Panels/ScopeDisplay.h"
#include "UI/Preferences/ScopePreference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
using vornith::dsp::OutputScopeSnapshot;
using vornith::ui044::OutputScopeView;
namespace orbelisk = vornith::ui::orbelisk;

// Milliseconds, read by the view through testClock(). The clock is handed over as a plain
// function, so its value lives here, where a test can move it between frames.
double clockNow = 1000.0;
double testClock() { return clockNow; }

/** Each test starts with its own visualiser preference file and a clock at 1 s. */
class ScopeViewTest : public ::testing::Test
{
protected:
    // Runs before the test body, so the variable is in place before a view or the shared
    // preference is created there. TearDown() runs after the body's own views are gone.
    void SetUp() override
    {
        ::setenv ("QUARMELO_SCOPE_SETTINGS_FILE", settings.getFullPathName().toRawUTF8(), 1);
        clockNow = 1000.0;
    }
    void TearDown() override
    {
        ::unsetenv ("QUARMELO_SCOPE_SETTINGS_FILE");
        settings.deleteFile();
    }

    /** A view in the given visualiser view, bounds 0, 0, w, h, on the test clock. */
    static std::unique_ptr<OutputScopeView> makeView (orbelisk::View view, int w = 320, int h = 120)
    {
        auto scope = std::make_unique<OutputScopeView>();
        // The clock goes in before any frame is pushed, so the gain never measures a step between
        // real time and test time.
        scope->setClock (&testClock);
        scope->setVisualizerView (view);
        scope->setBounds (0, 0, w, h);
        return scope;
    }

    // Picks a name not yet in use, so runs side by side do not share a preference file.
    const juce::File settings = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("QuarmeloVisualizers", ".settings");
};

// Fills the whole arrays with the same sine on both channels, whatever the count; count only says
// how many samples are valid. A step of 0.05 per sample puts about eight cycles into 1024 samples.
OutputScopeSnapshot sineFrame (float peak, std::uint64_t count = 1024)
{
    OutputScopeSnapshot frame;
    frame.count = count;
    for (std::size_t i = 0; i < frame.left.size(); ++i)
        frame.left[i] = frame.right[i] = peak * (float) std::sin ((double) i * 0.05);
    return frame;
}

// Paints the component into an image. For the visualiser views this matters beyond the pixels,
// since the renderer is made while painting and does not exist before.
juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

//==============================================================================
TEST_F (ScopeViewTest, ThreeEmptyFramesKeepTheTraceTheFourthClearsItOnce)
{
    auto view = makeView (orbelisk::waveformView);
    EXPECT_EQ (view->getComponentID(), "output.scope");
    // The counter is compared with this starting value throughout, so the test does not depend on
    // how many steps the setup took.
    const auto atStart = view->getFrameCounter();

    view->pushSnapshot (sineFrame (0.5f, 600));
    const auto withSound = view->getFrameCounter();
    EXPECT_EQ (withSound, atStart + 1);
    const OutputScopeSnapshot empty;

    for (int i = 1; i <= 3; ++i)
    {
        view->pushSnapshot (empty);
        // The last sound stays visible through short gaps: the frame still has its 600 samples,
        // and the frame counter stands still.
        EXPECT_EQ (view->getFrame().count, 600u) << i;
        EXPECT_EQ (view->getEmptyFrameCount(), i);
    }
    EXPECT_EQ (view->getFrameCounter(), withSound);

    view->pushSnapshot (empty);
    EXPECT_EQ (view->getFrame().count, 0u);
    EXPECT_FLOAT_EQ (view->getFrame().left[100], 0.0f) << "the samples are cleared too";
    EXPECT_EQ (view->getFrameCounter(), withSound + 1);

    // Together with the four frames before, these make eight empty frames in a row, yet the count
    // stays at 4 and the clearing is not repeated.
    for (int i = 0; i < 4; ++i)
        view->pushSnapshot (empty);
    EXPECT_EQ (view->getEmptyFrameCount(), 4) << "saturates";
    EXPECT_EQ (view->getFrameCounter(), withSound + 1) << "cleared once only";

    // A frame with samples sets the empty count back to 0, so the single empty frame after it is
    // held again and not cleared at once.
    view->pushSnapshot (sineFrame (0.5f));
    EXPECT_EQ (view->getEmptyFrameCount(), 0);
    view->pushSnapshot (empty);
    EXPECT_EQ (view->getFrame().count, 1024u);
}

TEST_F (ScopeViewTest, AClearedFrameShowsOnlyTheBackgroundBorderAndCentreLine)
{
    auto view = makeView (orbelisk::waveformView);
    const auto blank = snapshot (*view);
    // The three points are chosen apart from each other: plain background, the left edge, and the
    // middle row at 120 / 2 = 60.
    EXPECT_EQ (blank.getPixelAt (40, 30), juce::Colour (0xfff5f5f5u));
    EXPECT_EQ (blank.getPixelAt (0, 30), juce::Colour (0xffb6b6b6u));
    EXPECT_EQ (blank.getPixelAt (40, 60), juce::Colour (0xffbcbcbcu));

    view->pushSnapshot (sineFrame (0.5f));
    const auto traced = snapshot (*view);
    // Counts the pixels that differ from the blank picture within the 8 px margin. That area is
    // 304 pixels wide, so more than 300 means about one inked pixel per column or more.
    int inked = 0;
    for (int x = 8; x < 312; ++x)
        for (int y = 8; y < 112; ++y)
            inked += traced.getPixelAt (x, y) != blank.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (inked, 300);

    // The array still holds a full sine, but a count of 1 leaves no second point to draw a line
    // to.
    view->pushSnapshot (sineFrame (0.5f, 1));
    const auto single = snapshot (*view);
    for (int x = 0; x < 320; x += 7)
        for (int y = 0; y < 120; y += 3)
            ASSERT_EQ (single.getPixelAt (x, y), blank.getPixelAt (x, y)) << "one sample draws no trace";
}

//==============================================================================
TEST_F (ScopeViewTest, TheTraceStartsAtARisingCrossingInTheFirstHalf)
{
    // Makes a step from -0.5 to 0.5 at the given index, so the frame has one rising crossing at a
    // known place.
    const auto crossingAt = [] (std::size_t index, std::uint64_t count)
    {
        OutputScopeSnapshot frame;
        frame.count = count;
        frame.left.fill (-0.5f);
        for (std::size_t i = index; i < frame.left.size(); ++i)
            frame.left[i] = 0.5f;
        return frame;
    };
    struct Case
    {
        OutputScopeSnapshot frame;
        std::size_t trigger;
        const char* why;
    };
    auto notANumber = crossingAt (200, 1024);
    // Replaces the sample just before the step. Comparisons with not-a-number are false, so
    // neither index 199 nor index 200 counts as a crossing, and the search ends without one.
    notANumber.left[199] = std::numeric_limits<float>::quiet_NaN();
    // The search stops before count / 2: of 1024 samples, 511 is still found and 512 is not, and
    // of 8 samples, index 2 lies below 4. A result of 0 means no crossing, and the trace starts at
    // the first sample. The sine starts at exactly 0, which counts as the low side, so index 1 is
    // its crossing.
    const Case cases[] {
        { crossingAt (100, 1024), 100, "a crossing in the first half" },
        { crossingAt (511, 1024), 511, "the last index searched" },
        { crossingAt (512, 1024), 0, "past the first half" },
        { crossingAt (600, 1024), 0, "a crossing at 600 of 1024 is ignored" },
        { crossingAt (1, 3), 0, "fewer than four samples" },
        { crossingAt (2, 8), 2, "half of a short frame" },
        { notANumber, 0, "not a number fails both tests" },
        { sineFrame (0.5f), 1, "a sine rising from zero crosses at its second sample" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OutputScopeView::triggerIndex (c.frame, (std::size_t) c.frame.count), c.trigger) << c.why;
}

//==============================================================================
TEST_F (ScopeViewTest, TheGainFollowsThePeaksWithinItsLimits)
{
    struct Case
    {
        float quieter, peak, gain;
    };
    // The gain is 1 / level, with the level held between 0.05 and 16: a peak of 0.5 gives 2, 0.02
    // is raised to 0.05 and gives 20, and 100 is lowered to 16 and gives 1 / 16.
    const Case cases[] {
        { 0.1f, 0.5f, 2.0f },           // louder: at once, the peaks at 88 % of the half height
        { 0.0f, 0.02f, 20.0f },         // below 0.05: the floor
        { 0.5f, 100.0f, 1.0f / 16.0f }, // a peak of 100 counts as 16
    };
    for (const auto& c : cases)
    {
        auto view = makeView (orbelisk::waveformView);
        // The quieter frame comes first so that the second one is a rise, which must take full
        // effect in a single frame.
        view->pushSnapshot (sineFrame (c.quieter));
        clockNow += 33.0;
        view->pushSnapshot (sineFrame (c.peak));
        // The tolerance is relative, as a sampled sine can miss its true peak by about 0.03 %.
        EXPECT_NEAR (view->getGain(), c.gain, c.gain * 1e-3f) << c.peak;
    }
}

TEST_F (ScopeViewTest, AfterSilenceTheLevelFallsToAbout37PercentIn1_5Seconds)
{
    auto view = makeView (orbelisk::waveformView);
    view->pushSnapshot (sineFrame (1.0f));
    EXPECT_NEAR (view->getGain(), 1.0f, 1e-3f);

    OutputScopeSnapshot silence;
    // With a valid count and zero samples this is silence, not an empty frame, so it is taken as a
    // new frame and lets the level fall.
    silence.count = 1024;
    // 45 steps of a thirtieth of a second make 1.5 s, one time constant, after which the level is
    // 1 / e, about 0.3679.
    for (int tick = 0; tick < 45; ++tick)
    {
        clockNow += 1000.0 / 30.0;
        view->pushSnapshot (silence);
    }
    EXPECT_NEAR (1.0f / view->getGain(), 0.3679f, 0.002f);

    // A stalled clock (no time between frames) holds the level; a clock that
    // is not a number counts as one frame step.
    const float held = view->getGain();
    view->pushSnapshot (silence);
    EXPECT_FLOAT_EQ (view->getGain(), held);
    clockNow = std::numeric_limits<double>::quiet_NaN();
    view->pushSnapshot (silence);
    // One frame step is a 45th of the time constant, so the level falls by exp (-1 / 45), about
    // 0.978, to roughly 0.360.
    EXPECT_NEAR (1.0f / view->getGain(), 0.3679f * (float) std::exp (-1.0 / 45.0), 0.002f);
}

//==============================================================================
TEST_F (ScopeViewTest, VisualiserPicturesAreAtMost512By256)
{
    using orbelisk::Display;
    // Both sides shrink by one factor, so the proportions stay: 1200 by 400 shrinks by 512 / 1200,
    // and 400 becomes 170.67, rounded to 171. A size that already fits, such as 300 by 120, is not
    // enlarged.
    EXPECT_EQ (Display::internalSize (1200, 400), juce::Point<int> (512, 171));
    EXPECT_EQ (Display::internalSize (300, 120), juce::Point<int> (300, 120));
    EXPECT_EQ (Display::internalSize (2000, 250), juce::Point<int> (512, 64));

    // Through painting: the inner area is the view less 8 px on each side.
    auto view = makeView (orbelisk::lissajousView, 1216, 416);
    view->pushSnapshot (sineFrame (0.5f));
    snapshot (*view);
    const auto* renderer = view->getDisplay().getRenderer();
    ASSERT_NE (renderer, nullptr);
    EXPECT_EQ (renderer->trailImage().getBounds(), juce::Rectangle<int> (512, 171));
}

TEST_F (ScopeViewTest, ARepaintOfTheSameFrameReusesThePicture)
{
    auto view = makeView (orbelisk::ribbonView);
    view->pushSnapshot (sineFrame (0.5f));
    const auto first = snapshot (*view);
    const auto* renderer = view->getDisplay().getRenderer();
    ASSERT_NE (renderer, nullptr);
    // Taken as a copy, so the later counters of the same renderer can be compared with the state
    // after the first painting.
    const auto work = renderer->work();

    const auto again = snapshot (*view);
    EXPECT_EQ (renderer->work().trailDraws, work.trailDraws);
    EXPECT_EQ (renderer->work().compositions, work.compositions);
    EXPECT_EQ (again.getPixelAt (160, 60), first.getPixelAt (160, 60));

    clockNow += 33.0;
    // Only a pushed frame moves the animation on; the two paintings before it shared one frame.
    view->pushSnapshot (sineFrame (0.4f));
    snapshot (*view);
    EXPECT_EQ (renderer->work().trailDraws, work.trailDraws + 1) << "a new frame advances the animation";
}

TEST_F (ScopeViewTest, VisualiserViewsPaintOnlyThePictureInsideTheMargin)
{
    auto view = makeView (orbelisk::lissajousView);
    view->pushSnapshot (sineFrame (0.5f));
    const auto picture = snapshot (*view);
    EXPECT_EQ (picture.getPixelAt (3, 3).getAlpha(), 0) << "the margin stays transparent";
    EXPECT_EQ (picture.getPixelAt (20, 20).getAlpha(), 255) << "the picture is opaque";

    // Starts fully transparent, so any alpha found later was put there by one of the
    // paintOrbelisk() calls.
    juce::Image canvas (juce::Image::ARGB, 50, 50, true);
    juce::Graphics g (canvas);
    auto classic = makeView (orbelisk::waveformView);
    // The classic view answers false, which tells the caller that no visualiser picture was
    // painted.
    EXPECT_FALSE (classic->paintOrbelisk (g, { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Colours::white));
    EXPECT_TRUE (view->paintOrbelisk (g, { 10.0f, 10.0f, 30.0f, 30.0f }, juce::Colours::white));
    EXPECT_EQ (canvas.getPixelAt (5, 5).getAlpha(), 0) << "clipped to the area";
    EXPECT_EQ (canvas.getPixelAt (25, 25).getAlpha(), 255);

    auto empty = makeView (orbelisk::ribbonView);
    // The answer depends on the view and not on the area: a width of 0 still returns true, but no
    // renderer is made for it.
    EXPECT_TRUE (empty->paintOrbelisk (g, { 0.0f, 0.0f, 0.0f, 30.0f }, juce::Colours::white));
    EXPECT_EQ (empty->getDisplay().getRenderer(), nullptr) << "no area, no picture";
}

//==============================================================================
TEST_F (ScopeViewTest, AViewFollowsThePreferenceAndASwitchDropsTheRenderer)
{
    // Shares the one preference object with the views, so a change made here reaches them. It is
    // set before the view is built to show that a new view takes over the current choice.
    juce::SharedResourcePointer<orbelisk::Preference> preference;
    preference->setView (orbelisk::lissajousView);

    OutputScopeView view;
    view.setClock (&testClock);
    view.setBounds (0, 0, 320, 120);
    EXPECT_EQ (view.getDisplay().getView(), orbelisk::lissajousView);
    EXPECT_EQ (view.getFrameCounter(), 1u) << "adopting the preference is no new frame";

    view.pushSnapshot (sineFrame (0.5f));
    snapshot (view);
    const auto* lissajous = view.getDisplay().getRenderer();
    ASSERT_NE (lissajous, nullptr);
    const auto counter = view.getFrameCounter();

    preference->setView (orbelisk::ribbonView);
    // Delivers the pending change at once, as no message loop runs between these lines.
    preference->dispatchPendingMessages();
    EXPECT_EQ (view.getDisplay().getView(), orbelisk::ribbonView);
    // The old renderer goes with the switch, so pointers to it must not be used from here on; the
    // next painting makes a new one.
    EXPECT_EQ (view.getDisplay().getRenderer(), nullptr) << "the trail starts empty";
    EXPECT_EQ (view.getFrameCounter(), counter + 1);

    snapshot (view);
    ASSERT_NE (view.getDisplay().getRenderer(), nullptr);
    // A count of 1 shows that the work counter belongs to the new renderer and did not carry on
    // from the old one.
    EXPECT_EQ (view.getDisplay().getRenderer()->work().trailDraws, 1u);

    preference->setView (orbelisk::waveformView);
    preference->dispatchPendingMessages();
    // Pixel (3, 3) lies in the margin that visualiser views leave transparent, so an opaque
    // background there can only come from the classic painting.
    EXPECT_EQ (snapshot (view).getPixelAt (3, 3), juce::Colour (0xfff5f5f5u)) << "the classic trace at the next repaint";
}

TEST_F (ScopeViewTest, AnUnknownViewIsTheRibbonAndTheSameViewChangesNothing)
{
    auto view = makeView (orbelisk::lissajousView);
    const auto counter = view->getFrameCounter();
    view->setVisualizerView (orbelisk::lissajousView);
    EXPECT_EQ (view->getFrameCounter(), counter);

    view->setVisualizerView (7);
    EXPECT_EQ (view->getDisplay().getView(), orbelisk::ribbonView);
    // The view already shows the ribbon, which is also what -3 maps to. The value is compared
    // before it is mapped, so this still counts as a change.
    view->setVisualizerView (-3);
    EXPECT_EQ (view->getDisplay().getView(), orbelisk::ribbonView);
    EXPECT_EQ (view->getFrameCounter(), counter + 2) << "a value other than the current one repaints even when it maps to it";
}

//==============================================================================
TEST (ScopeDisplay, PacketsSpanTheValidSamplesAndCleanThem)
{
    // The samples not set below stay 0, among them right[0], which the interpolation on the right
    // channel relies on.
    OutputScopeSnapshot frame;
    frame.count = 3;
    frame.left[0] = 0.0f;
    frame.left[1] = 1.0f;
    frame.left[2] = 40.0f;
    frame.left[3] = 9.0f; // beyond the valid count
    frame.right[1] = std::numeric_limits<float>::quiet_NaN();
    frame.right[2] = -0.5f;

    const auto packet = orbelisk::Display::packetFor (frame);
    EXPECT_FLOAT_EQ (packet.gain, 1.0f);
    EXPECT_FLOAT_EQ (packet.left[0], 0.0f);
    // The three valid samples stretch over 2048 points, so point i reads position i * 2 / 2047.
    // Point 1023 lies at 0.9995, just short of the second sample, and mixes 0 and 1 accordingly.
    EXPECT_NEAR (packet.left[1023], 1023.0f / 1023.5f, 1e-5f);
    EXPECT_FLOAT_EQ (packet.left[2047], 16.0f) << "the last point is the last valid sample, held to 16";
    EXPECT_NEAR (packet.right[1023], 0.0f, 1e-6f) << "not-a-number reads as 0";
    EXPECT_FLOAT_EQ (packet.right[2047], -0.5f);

    // The larger samples stay in the frame, so the silence must come from the count alone.
    frame.count = 1;
    const auto single = orbelisk::Display::packetFor (frame);
    EXPECT_FLOAT_EQ (single.left[0], 0.0f);
    EXPECT_FLOAT_EQ (single.left[2047], 0.0f) << "fewer than two samples give silence";
}
} // namespace
