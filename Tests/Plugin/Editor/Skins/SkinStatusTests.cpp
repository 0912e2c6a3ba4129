// The artwork status: what each readiness shows, the 20 Hz animation that
// runs only while artwork loads, the painted spinner and its turn, and the
// settings menu's line and tooltip. Pages stay usable throughout: the
// status takes no clicks.

#include "MenuOutline.h"
#include "TestFolders.h"

#include "Plugin/Editor/Skins/EditorSkinStatus.h"
#include "UI/SettingsMenu/SkinSettingsButton.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
using vornith::plugin::EditorSkinStatus;
using vornith::plugin::LoadingStatusLabel;
using vornith::plugin::NativeSkinReadiness;

// Tests the artwork status without an editor, from the readiness passed in to the pixels painted.
// A readiness and a page flag go into EditorSkinStatus::update, which drives a label lying over a
// plain page component and writes the error line into the settings button. The fixture tests send
// sequences of readiness through one status object, so they also cover what an earlier state
// leaves behind. The painting tests use a bare LoadingStatusLabel with a fixed clock, so the
// spinner can be examined at exact moments.
NativeSkinReadiness loading() { return { true, false, {} }; }
NativeSkinReadiness ready() { return { false, true, {} }; }
// With stillLoading set, the loading flag and an error are present together, which is the case
// where the error has to win over the spinner.
NativeSkinReadiness failed (const char* error, bool stillLoading = false) { return { stillLoading, false, error }; }

/** A window's worth of components: a page under the status, and the
    settings button the status reports to. */
class SkinStatus : public testing::Test
{
protected:
    // The page is added first and fills the window, so it lies below the status and is what a
    // click should reach. The window itself must be visible, because getComponentAt finds nothing
    // in a hidden component.
    SkinStatus()
    {
        window.setBounds (0, 0, 600, 300);
        window.setVisible (true);
        window.addAndMakeVisible (page);
        page.setBounds (window.getLocalBounds());
        status.addTo (window);
        status.label().setBounds (10, 10, 280, 30);
    }

    /** The component a click at the status's centre lands on. */
    juce::Component* clickedAtStatus()
    {
        return window.getComponentAt (status.label().getBounds().getCentre());
    }

    // The order of these members matters: the preference needs the scratch folder, the button
    // needs the preference and the status needs the button. Destruction runs backwards, so the
    // status goes before the window, page and button it works with.
    ScratchFolder scratch;
    vornith::skin::SkinPreference preference { scratch.child ("Appearance.settings") };
    vornith::skin::SkinSettingsButton settings { preference };
    juce::Component window, page;
    EditorSkinStatus status { settings };
};

TEST_F (SkinStatus, ReadinessDecidesWhatShowsAndClicksReachThePage)
{
    struct Case
    {
        const char* what;
        NativeSkinReadiness readiness;
        bool productionPage;
        bool visible, animating;
        const char* text;
        const char* menuLine;
    };

    // The rows run in order on one status, so each also checks that the row before leaves nothing
    // behind: the error row after the loading row must clear the loading text, stop the animation
    // and hide the label. The last row has ready and error both set, and its error still reaches
    // the menu.
    const Case cases[] {
        { "ready", ready(), true, false, false, "", "" },
        { "loading over a production page", loading(), true, true, true, "Loading QUARMELO", "" },
        { "error", failed ("Complete Synth and FX artwork is not installed for silver-console"), true, false, false,
          "", "Complete Synth and FX artwork is not installed for silver-console" },
        { "no artwork installed at all: silent", failed ("No installed artwork resource root"), true, false, false, "",
          "" },
        { "error while a load still runs", failed ("Expansion artwork changed during validation", true), true, false,
          false, "", "Expansion artwork changed during validation" },
        { "loading without a production page", loading(), false, false, false, "", "" },
        { "nothing running, nothing shown", {}, true, false, false, "", "" },
        { "older artwork still shown after a failed reload", { false, true, "Complete Synth and FX artwork is not installed for ember-walnut" },
          true, false, false, "", "Complete Synth and FX artwork is not installed for ember-walnut" },
    };

    for (const auto& c : cases)
    {
        // The decision is checked twice: first as the plain result of viewFor, then through the
        // label and button that update changes. A failure in the second part alone points to how
        // the view is applied.
        const EditorSkinStatus::View expected { c.visible, c.animating, c.text, c.menuLine };
        EXPECT_TRUE (EditorSkinStatus::viewFor (c.readiness, c.productionPage) == expected) << c.what;

        status.update (c.readiness, c.productionPage);
        auto& label = status.label();
        EXPECT_EQ (label.isVisible(), c.visible) << c.what;
        EXPECT_EQ (label.isAnimating(), c.animating) << c.what;
        EXPECT_EQ (label.getText(), juce::String (c.text)) << c.what;
        EXPECT_EQ (settings.artworkStatus, juce::String (c.menuLine)) << c.what;
        EXPECT_EQ (settings.getTooltip(), "Settings: skin, interface size and artwork status") << c.what;
        // The row that shows the label is the telling one; in the others the label is hidden and
        // could not be hit anyway.
        EXPECT_EQ (clickedAtStatus(), &page) << c.what << ": the status must not take the page's clicks";
    }
}

TEST_F (SkinStatus, IsTheArtworkStatusComponent)
{
    const auto& label = status.label();
    EXPECT_EQ (label.getComponentID(), "quarmelo.artwork.status");
    EXPECT_FALSE (label.isVisible()) << "hidden until a load runs";
    EXPECT_TRUE (label.isOpaque());
    EXPECT_TRUE (label.isAlwaysOnTop());
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colour (0xff121211));
}

TEST_F (SkinStatus, TheTimerRunsOnlyWhileLoadingWithoutErrorAndStopsWhenHidden)
{
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool animating;
    };

    auto& label = status.label();
    // The steps depend on each other and must stay in this order. The setVisible step bypasses
    // update, so the timer has to stop through the visibility change itself, and the step after it
    // checks that finishing the load does not start it again.
    const Step steps[] {
        { "a load starts", [&] { status.update (loading(), true); }, true },
        { "it fails", [&] { status.update (failed ("Unreadable manifest", true), true); }, false },
        { "a new load starts", [&] { status.update (loading(), true); }, true },
        { "the page closes", [&] { status.update (loading(), false); }, false },
        { "a page opens, its load runs", [&] { status.update (loading(), true); }, true },
        { "the artwork shows", [&] { status.update (ready(), true); }, false },
        { "another load", [&] { status.update (loading(), true); }, true },
        { "hidden by its parent's doing", [&] { label.setVisible (false); }, false },
        { "the hidden load finishes", [&] { status.update (ready(), false); }, false },
    };

    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (label.isTimerRunning(), step.animating) << step.what;

        if (label.isTimerRunning())
        {
            // The interval is in whole milliseconds: at the 20 Hz named above, 1000 / 20 gives 50.
            EXPECT_EQ (label.getTimerInterval(), 1000 / LoadingStatusLabel::framesPerSecond) << step.what;
        }
    }
}

TEST_F (SkinStatus, TheSettingsMenuCarriesTheStatusLineUnderItsHeader)
{
    settings.versionText = "1.2.0";
    status.update (failed ("Complete Synth and FX artwork is not installed for ember-walnut"), true);

    juce::StringArray ids;
    const auto outline = menuOutline (settings.buildMenu (ids));
    // Stops the test before the indexed reads below if the menu is shorter than expected.
    ASSERT_GE (outline.size(), 3u);
    EXPECT_EQ (outline[0], "== QUARMELO 1.2.0");
    EXPECT_EQ (outline[1], "Complete Synth and FX artwork is not installed for ember-walnut #34 disabled");

    status.update (ready(), true);
    // The menu is built afresh, since the first outline is a snapshot that a later update cannot
    // change.
    const auto cleared = menuOutline (settings.buildMenu (ids));
    EXPECT_EQ (std::count_if (cleared.begin(), cleared.end(),
                              [] (const juce::String& line) { return line.contains ("artwork is not installed"); }),
               0)
        << "a cleared status leaves no line";
}

//==============================================================================
/** The colour the label paints at (x, y) with its clock at `milliseconds`. */
juce::Colour paintedAt (LoadingStatusLabel& label, juce::uint32 milliseconds, int x, int y)
{
    // Replacing the clock fixes the moment that paint sees. The fixed clock stays on the label
    // until the next call replaces it.
    label.clock = [milliseconds] { return milliseconds; };
    juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
    juce::Graphics g (image);
    label.paint (g);
    return image.getPixelAt (x, y);
}

// Compares with some tolerance, since antialiasing can blend the ring's edge pixels with the
// ground. The three channel differences are added and alpha is ignored: 19 on each channel gives
// 57 and passes, 20 on each gives 60 and fails.
bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
               + std::abs (a.getBlue() - b.getBlue())
           < 60;
}

TEST (LoadingStatusPainting, TheArcTurnsOncePerOnePointTwoSeconds)
{
    struct Case
    {
        juce::uint32 milliseconds;
        float angle;
    };

    const auto pi = juce::MathConstants<float>::pi;
    // The angle is the part of the 1200 ms turn that has passed, times two pi: 300 / 1200 is a
    // quarter, so pi / 2. At 1200 the angle is back at 0 rather than two pi. The last entry is a
    // thousand full turns plus 600 ms and must still give pi, so a long-running clock may not cost
    // accuracy.
    const Case cases[] { { 0, 0.0f }, { 300, pi / 2 }, { 600, pi }, { 900, 1.5f * pi }, { 1200, 0.0f },
                         { 1500, pi / 2 }, { 1200 * 1000 + 600, pi } };

    for (const auto& c : cases)
        EXPECT_NEAR (LoadingStatusLabel::arcStartAngle (c.milliseconds), c.angle, 1.0e-4f) << c.milliseconds;
}

TEST (LoadingStatusPainting, TheSpinnerShowsTheArcWhereTheTurnHasReached)
{
    LoadingStatusLabel label;
    label.setBounds (0, 0, 300, 40);
    label.setText (LoadingStatusLabel::loadingText, juce::dontSendNotification);
    const auto arc = label.findColour (juce::Label::textColourId);

    // The spinner sits in the 40-pixel square at the left: its ring passes
    // (31, 20) on the right and (8, 20) on the left. The arc starts at the
    // top and covers 252 degrees clockwise: the right at the start of a
    // turn, the left half a turn later.
    const juce::Point<int> right { 31, 20 }, left { 8, 20 };

    label.setVisible (true);
    label.setAnimating (true);
    // The pixel checks below mean nothing without a running animation, so the test ends here if it
    // did not start.
    ASSERT_TRUE (label.isAnimating());

    // At 0 ms the arc spans 0 to 252 degrees from the top: the right point at 90 lies in it, the
    // left point at 270 does not.
    EXPECT_TRUE (near (paintedAt (label, 0, right.x, right.y), arc));
    EXPECT_TRUE (near (paintedAt (label, 0, left.x, left.y), LoadingStatusLabel::ringColour));
    // At 600 ms the arc starts at 180 and ends at 432, which is 72 degrees into the next turn. The
    // left point at 270 is now covered and the right point at 90 is not.
    EXPECT_TRUE (near (paintedAt (label, 600, right.x, right.y), LoadingStatusLabel::ringColour));
    EXPECT_TRUE (near (paintedAt (label, 600, left.x, left.y), arc));
    EXPECT_EQ (paintedAt (label, 1200 + 600, left.x, left.y), paintedAt (label, 600, left.x, left.y))
        << "one turn later the picture is the same";

    label.setAnimating (false);
    // This is the pixel and clock value that showed the arc above, so plain background here can
    // only come from the animation being off.
    EXPECT_EQ (paintedAt (label, 0, right.x, right.y), LoadingStatusLabel::background)
        << "a still status draws no spinner";
}
} // namespace
} // namespace quarmelo::test
