// Painting and capturing live widgets in the skin's style: the drawn
// chevron, faded texts of disabled widgets, where the scope trace starts,
// capture sizes, buttons left to the photograph and plain snapshots of
// widget kinds the painter does not know.

#include "ControlRig.h"
#include "PictureChecks.h"

#include "UI/Controls/ChoiceSelector.h"
#include "UI/Panels/EnvelopeGraph.h"
#include "UI/Panels/LfoGraph.h"
#include "UI/Panels/OutputScopeView.h"
#include "UI/SkinSession/NativeSkinContent.h"
#include "UI/SkinSession/NativeSkinInk.h"
#include "UI/SkinSession/NativeSkinWidgetValues.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using namespace vornith::skin::native;
namespace ui044 = vornith::ui044;

// fromUTF8 is needed because juce::String's plain char constructor expects ASCII, and this one
// character takes three bytes.
const juce::String chevronCharacter = juce::String::fromUTF8 ("\xe2\x96\xbe");

// Captures at scale 2, so the pixel rectangles that tests lay over these pictures are twice the
// widget's own coordinates.
juce::Image captured (juce::Component& widget, const juce::String& ref)
{
    return captureNativeSkinContent (widget, ref, 2.0f);
}

// Three pictures of one text are compared: with the triangle typed at its end, with the arrow flag
// set, and with neither. The first two must match pixel for pixel, so neither the character nor
// the two spaces before it may leave a trace of their own.
TEST (SkinText, TrailingDownTriangleIsDrawnAsAChevron)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 60.0f, 12.0f);
    const auto draw = [&] (const juce::String& text, bool arrow)
    {
        // 120 x 24 pixels at scale 2 hold exactly the 60 x 12 text area.
        return paintedPicture (120, 24, 2.0f, [&] (juce::Graphics& g)
                               { paint::SkinInk { g }.text (text, area, paint::TextStyle::selector, arrow, 8.0f); });
    };
    const auto withCharacter = draw ("OSC  " + chevronCharacter, false);
    const auto withArrow = draw ("OSC", true);
    const auto plain = draw ("OSC", false);

    // Centred on (right - 5, middle): x 55, y 6, twice as large.
    const juce::Rectangle<int> chevronArea (104, 8, 12, 8);
    EXPECT_TRUE (samePictures (withCharacter, withArrow));
    // The plain picture must be empty in the same rectangle, which proves that the letters do not
    // reach it and that the alpha found here belongs to the chevron. The last check rules out a
    // plain picture that is empty simply because no text was drawn.
    EXPECT_GT (largestAlphaIn (withArrow, chevronArea), 120);
    EXPECT_EQ (largestAlphaIn (plain, chevronArea), 0);
    EXPECT_GT (largestAlpha (plain), 200);
}

TEST (SkinText, SelectorsShowTheirChevron)
{
    ControlRig rig;
    vornith::ui::ChoiceSelector selector (rig.environment, ControlRig::control ("osc1.mode"), 8.0f);
    selector.setBounds (0, 0, 80, 20);
    // The selector's own text has to end in the triangle, or the capture below would say nothing
    // about how that ending is painted.
    ASSERT_TRUE (selector.getText().endsWith (chevronCharacter));

    // The text area is reduced by (5, 2): the chevron is centred on x 70, y 10.
    EXPECT_GT (largestAlphaIn (captured (selector, "MENU-001"), { 134, 16, 12, 8 }), 120);
}

// Captures one widget in both enabled states, so a test can tell what fades from what keeps its
// colour.
struct Faded : ::testing::Test
{
    /** The widget captured enabled, then disabled. */
    std::pair<juce::Image, juce::Image> bothWays (juce::Component& widget, const juce::String& ref)
    {
        // Enabled is set explicitly so that the first picture does not depend on the state the
        // widget came in. The widget is left disabled afterwards.
        widget.setEnabled (true);
        auto enabled = captured (widget, ref);
        widget.setEnabled (false);
        return { enabled, captured (widget, ref) };
    }

    ControlRig rig;
};

TEST_F (Faded, DisabledTextsAreDrawnAtFortyTwoPercent)
{
    vornith::ui::ChoiceSelector selector (rig.environment, ControlRig::control ("osc1.mode"), 8.0f);
    juce::Label plainLabel ("plain", "LOW CUT"), readOut ("display", "120.0");
    juce::TextButton button ("HOLD");
    struct Case
    {
        juce::Component* widget;
        const char* ref;
        // Alpha from 0 to 255 of the most opaque pixel once the widget is disabled. The peak is
        // used because the antialiased edges of letters are fainter than their cores.
        int largestDisabledAlpha;
    };
    const Case cases[] = {
        { &selector, "MENU-001", 107 }, // 0.42 of 255
        { &plainLabel, "TXT-001", 107 },
        { &button, "BU-999", 107 },
        { &readOut, "VAL-002", 113 }, // the read-out's faint halo shows under its fill
    };

    // The enabled peak of 255 matters as much as the faded one: 107 means 42 percent only if the
    // same text is fully opaque before. The tolerance of 1 covers the rounding of 0.42 x 255 =
    // 107.1.
    for (const auto& c : cases)
    {
        c.widget->setBounds (0, 0, 80, 20);
        const auto [enabled, disabled] = bothWays (*c.widget, c.ref);
        EXPECT_EQ (largestAlpha (enabled), 255) << c.ref;
        EXPECT_NEAR (largestAlpha (disabled), c.largestDisabledAlpha, 1) << c.ref;
    }
}

// The counterpart of the text test: here disabling must not change a single pixel. The back button
// shows that this also holds for a button whose text is a bare arrow, while the HOLD button above
// does fade.
TEST_F (Faded, TracesGridsAndButtonChevronsKeepTheirColours)
{
    ui044::LfoGraph lfo;
    lfo.setBounds (0, 0, 160, 80);
    ui044::EnvelopeGraph envelope (rig.environment);
    envelope.setBounds (0, 0, 200, 90);
    envelope.refresh();
    juce::TextButton back ("<");
    back.setBounds (0, 0, 20, 20);

    const std::vector<std::pair<juce::Component*, const char*>> traces {
        { &lfo, "LFO-001" }, { &envelope, "ENV-001" }, { &back, "BU-040" },
    };

    for (const auto& [widget, ref] : traces)
    {
        const auto [enabled, disabled] = bothWays (*widget, ref);
        EXPECT_EQ (largestAlpha (enabled), 255) << ref;
        EXPECT_TRUE (samePictures (enabled, disabled)) << ref;
        // Two equal pictures could both be faint or in the wrong colour, so the disabled one is
        // also held to an exact colour with full alpha.
        EXPECT_EQ (mostOpaqueColour (disabled).getARGB(), 0xffeae2cfu) << ref;
    }
}

TEST_F (Faded, MoodArrowsKeepTheirColourWhileItsTextFades)
{
    juce::TextButton mood ("MOOD - CALM");
    mood.setComponentID ("one.note.mood");
    mood.setBounds (0, 0, 120, 16);
    const auto [enabled, disabled] = bothWays (mood, "BU-500");

    // Both rectangles are in doubled pixels. The arrow's covers x 7 to 13 of the 120 wide button,
    // and the text's covers x 24 to 96, which keeps the unfaded arrow out of the text's peak.
    const juce::Rectangle<int> leftArrow (14, 8, 12, 16), text (48, 0, 144, 32);
    EXPECT_EQ (largestAlphaIn (disabled, leftArrow), largestAlphaIn (enabled, leftArrow));
    // Equal peaks would also be found in two blank areas, so the arrow must be clearly visible as
    // well.
    EXPECT_GT (largestAlphaIn (enabled, leftArrow), 200);
    EXPECT_NEAR (largestAlphaIn (disabled, text), 107, 1);
}

//==============================================================================
double fixedClock() { return 5000.0; }

// Points the scope settings at a temporary path for the length of one test. The variable belongs
// to the whole process, so it is set before a view is built and removed again in the destructor.
struct ScopeCapture : ::testing::Test
{
    // The settings member is initialised before this body runs, although it is declared further
    // down, so its path can be used here.
    ScopeCapture() { ::setenv ("QUARMELO_SCOPE_SETTINGS_FILE", settings.getFullPathName().toRawUTF8(), 1); }
    ~ScopeCapture() override
    {
        ::unsetenv ("QUARMELO_SCOPE_SETTINGS_FILE");
        settings.deleteFile();
    }

    /** A waveform scope 120 x 60 showing `left` on both channels, captured. */
    juce::Image scopeShowing (const std::vector<float>& left)
    {
        ui044::OutputScopeView view;
        view.setClock (&fixedClock);
        view.setVisualizerView (vornith::ui::orbelisk::waveformView);
        view.setBounds (0, 0, 120, 60);

        // An empty list pushes no snapshot at all, which differs from pushing one with a count of
        // zero.
        if (! left.empty())
        {
            vornith::dsp::OutputScopeSnapshot frame;
            // The copies below are not bounds checked: the list must fit into the frame's fixed
            // channel storage.
            frame.count = left.size();
            std::copy (left.begin(), left.end(), frame.left.begin());
            std::copy (left.begin(), left.end(), frame.right.begin());
            view.pushSnapshot (frame);
        }

        // Read after the push and stored in call order, so gains[i] belongs to the i-th picture of
        // the test.
        gains.push_back (view.getGain());
        return captured (view, "SCOPE-001");
    }

    // Picks a name that is not taken yet but creates no file.
    const juce::File settings = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("QuarmeloVisualizers", ".settings");
    std::vector<float> gains;
};

// The first frame rises through zero between samples 0 and 1. The second frame is the first
// without its sample 0, and the third is the first without its last sample. Matching the second
// and not the third shows that the trace begins at sample 1, just after the crossing.
TEST_F (ScopeCapture, TraceStartsAfterTheFirstRisingZeroCrossing)
{
    const auto crossing = scopeShowing ({ -1.0f, 1.0f, -1.0f, 1.0f });
    const auto fromSampleOne = scopeShowing ({ 1.0f, -1.0f, 1.0f });
    const auto fromSampleZero = scopeShowing ({ -1.0f, 1.0f, -1.0f });
    // The gain scales the trace, so pictures drawn at different gains could differ for that reason
    // alone and the comparisons below would prove nothing.
    ASSERT_EQ (gains[0], gains[1]);
    ASSERT_EQ (gains[0], gains[2]);

    EXPECT_TRUE (samePictures (crossing, fromSampleOne));
    EXPECT_FALSE (samePictures (crossing, fromSampleZero));
}

// A line needs two points, so a single sample must look the same as no frame at all. Two equal
// samples are the smallest input that does draw a trace.
TEST_F (ScopeCapture, OneSampleDrawsOnlyTheFlatLine)
{
    const auto oneSample = scopeShowing ({ 0.8f });
    const auto empty = scopeShowing ({});
    const auto twoSamples = scopeShowing ({ 0.8f, 0.8f });

    EXPECT_TRUE (samePictures (oneSample, empty));
    EXPECT_FALSE (samePictures (oneSample, twoSamples));
    EXPECT_GT (largestAlpha (empty), 0);
    EXPECT_LT (largestAlpha (empty), 100); // faint grid and line, no trace
}

//==============================================================================
struct Filled : juce::Component
{
    explicit Filled (juce::Colour c) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

TEST (Capture, IsScaledRoundedAndNeverEmpty)
{
    struct Case
    {
        bool knownKind;
        int width, height;
        float scale;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        { true, 0, 0, 2.0f, 1, 1 },     { false, 0, 0, 2.0f, 1, 1 },     { true, 37, 11, 2.0f, 74, 22 },
        { false, 37, 11, 2.0f, 74, 22 }, { true, 37, 11, 1.0f, 37, 11 }, { true, 10, 3, 0.3f, 3, 1 },
    };

    for (const auto& c : cases)
    {
        juce::Label label ("l", "12");
        Filled unknown (juce::Colours::red);
        // The cast gives both branches a common type, since Label and Filled are related only
        // through Component.
        juce::Component& widget = c.knownKind ? static_cast<juce::Component&> (label) : unknown;
        widget.setBounds (0, 0, c.width, c.height);

        const auto image = captureNativeSkinContent (widget, "X-001", c.scale);
        EXPECT_EQ (image.getWidth(), c.expectedWidth) << c.width << " x " << c.scale;
        EXPECT_EQ (image.getHeight(), c.expectedHeight) << c.height << " x " << c.scale;
        // The pixels must be in a software image, whatever image type the platform would choose by
        // default.
        EXPECT_EQ (image.getPixelData()->createType()->getTypeID(), juce::SoftwareImageType().getTypeID());
    }
}

// The refs listed here give a picture of the usual size with nothing in it. The button at the end
// has the same text and size under another ref and is opaque, so it is the ref that decides.
TEST (Capture, ButtonsThePhotographShowsAreTransparent)
{
    for (const auto* ref : { "BU-029", "BU-030", "BU-031", "BU-032", "BU-037", "BU-304", "BU-305", "BU-306" })
    {
        juce::TextButton button ("SETTINGS");
        button.setBounds (0, 0, 60, 16);
        const auto image = captured (button, ref);
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 120, 32)) << ref;
        EXPECT_EQ (largestAlpha (image), 0) << ref;
    }

    juce::TextButton plain ("SETTINGS");
    plain.setBounds (0, 0, 60, 16);
    EXPECT_EQ (largestAlpha (captured (plain, "BU-999")), 255);
}

// Two steps are tested: the painter refuses an unknown kind without touching the picture, and the
// capture then falls back to a snapshot that includes the children.
TEST (Capture, UnknownKindsAreSnapshottedWithTheirChildren)
{
    Filled parent (juce::Colours::red), child (juce::Colours::blue);
    parent.setBounds (0, 0, 20, 10);
    parent.addAndMakeVisible (child);
    child.setBounds (10, 0, 10, 10);

    // Starts as true so that the false expected below can only come from the painter's return
    // value.
    bool painted = true;
    const auto untouched = paintedPicture (20, 10, 1.0f, [&] (juce::Graphics& g)
                                           { painted = paintNativeSkinContent (g, parent, "IMG-001"); });
    EXPECT_FALSE (painted);
    EXPECT_EQ (largestAlpha (untouched), 0);

    const auto image = captured (parent, "IMG-001");
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    // The child covers x 10 to 20 of the parent, which is 20 to 40 in the doubled image. Pixel 5
    // therefore shows the parent and pixel 30 the child.
    EXPECT_EQ (image.getPixelAt (5, 10), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (30, 10), juce::Colours::blue);
}

// Zeros go only from the end of a longer fraction, and the point goes with them when no digit is
// left behind it, as in 10.000. A short fraction such as 1.50 keeps its zero, a text with a unit
// is left alone, and the zeros of 120000 are part of the value.
TEST (ValueText, LongNumbersLoseTrailingZeros)
{
    const std::pair<const char*, const char*> cases[] = {
        { "12.500", "12.5" }, { "10.000", "10" },     { "1.50", "1.50" },       { "-0.2500", "-0.25" },
        { "12.5 Hz", "12.5 Hz" }, { "100.00 ms", "100.00 ms" }, { "120000", "120000" }, { "", "" },
    };

    for (const auto& [shown, painted] : cases)
        EXPECT_EQ (trimmedValueText (shown), painted) << shown;
}
} // namespace
