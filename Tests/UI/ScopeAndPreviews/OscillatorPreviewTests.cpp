// The oscillator previews: which caption or trace each source shows, their
// sizes, the wavetable morph, when they repaint, their click and their file
// drops (called directly with files of a folder the test owns).

#include "ControlRig.h"
#include "SyntheticMouse.h"

#include "DSP/Wavetable/CustomWavetable.h"
#include "DSP/Wavetable/WavetableBank.h"
#include "State/Samples/OneShotPreview.h"
#include "UI/Panels/OneShotDrop.h"
#include "UI/Panels/OscillatorPreview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cfloat>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::RecordingModel;
using quarmelo::test::SyntheticMouse;
using vornith::ui044::OscillatorPreview;

// Joins a test model and the preview under test, so a test writes controls into the model and
// calls refresh() to make the preview read them.
struct PreviewRig
{
    explicit PreviewRig (int oscillator = 1) : preview (rig.environment, oscillator)
    {
        // A position away from the origin lets a test notice a refresh that resizes the preview
        // and moves it as well.
        preview.setTopLeftPosition (30, 40);
    }

    /** Sets the control "osc<n>.<suffix>" of the preview's oscillator. */
    void set (const char* suffix, float value)
    {
        // getOscillator() counts from 0 and the control names count from 1, so the default
        // oscillator 1 with the suffix "type" gives "osc2.type".
        const auto id = "osc" + std::to_string (preview.getOscillator() + 1) + "." + suffix;
        rig.model.store (ControlRig::control (id.c_str()), value);
    }

    // Must stay declared before preview, which is built from rig.environment; members are built in
    // this order and destroyed in reverse, so the environment outlives the preview.
    ControlRig rig;
    OscillatorPreview preview;
};

// Builds a one-shot preview with constant extremes in each column. The overview is filled even
// when hasSample is false, so a caption in that case must come from the flags and not from an
// empty overview.
std::shared_ptr<vornith::preview::OneShotPreview> oneShot (bool busy, bool hasSample)
{
    auto shot = std::make_shared<vornith::preview::OneShotPreview>();
    shot->busy = busy;
    shot->hasSample = hasSample;
    for (std::size_t i = 0; i < shot->overviewMaximum.size(); ++i)
    {
        shot->overviewMaximum[i] = 0.5f;
        shot->overviewMinimum[i] = -2.0f; // drawn held to -1
    }
    return shot;
}

// Counts how often the path lifts its pen and starts afresh, which tells separate columns from one
// continuous trace.
int subPaths (const juce::Path& path)
{
    int count = 0;
    for (juce::Path::Iterator it (path); it.next();)
        count += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    return count;
}

//==============================================================================
TEST (OscillatorPreview, ShowsACaptionOrATraceForEachSource)
{
    PreviewRig r;
    EXPECT_EQ (r.preview.getComponentID(), "osc2.source.preview");

    struct Case
    {
        float type;
        bool oneShotMode;
        std::shared_ptr<const vornith::preview::OneShotPreview> shot;
        juce::String caption;
        const char* why;
    };
    // The type control is normalised over eight choices, index / 7, so 5 / 7 and 6 / 7 pick the
    // two noises and 0 the triangle.
    const Case cases[] {
        { 0.0f, false, nullptr, "", "a triangle is drawn" },
        { 5.0f / 7.0f, false, nullptr, "WHITE NOISE", "white noise is named" },
        { 6.0f / 7.0f, false, nullptr, "PINK NOISE", "pink noise is named" },
        { 0.0f, true, nullptr, "LOAD ONE-SHOT", "a lane without a preview" },
        { 0.0f, true, oneShot (true, false), "LOADING...", "a lane still loading" },
        { 0.0f, true, oneShot (false, false), "LOAD ONE-SHOT", "a lane whose load failed" },
        { 0.0f, true, oneShot (true, true), "", "a loaded sample shows while the next loads" },
    };
    // One preview runs through all the cases, so each pass sets all three inputs; a value left
    // from the case before would otherwise decide the result.
    for (const auto& c : cases)
    {
        r.set ("type", c.type);
        r.set ("oneshot.enabled", c.oneShotMode ? 1.0f : 0.0f);
        // The model's array counts oscillators from 0, so index 1 belongs to the same oscillator
        // as the "osc2." controls.
        r.rig.model.oneShotPreviews[1] = c.shot;
        r.preview.refresh();
        EXPECT_EQ (r.preview.getPreviewText(), c.caption) << c.why;
        // Caption and trace exclude each other: the path must be empty exactly when there is a
        // text.
        EXPECT_EQ (r.preview.getTracePath().isEmpty(), c.caption.isNotEmpty()) << c.why;
    }
}

TEST (OscillatorPreview, ASampleShowsAs256ColumnsHeldToTheRange)
{
    PreviewRig r;
    r.set ("oneshot.enabled", 1.0f);
    r.rig.model.oneShotPreviews[1] = oneShot (false, true);
    r.preview.refresh();

    const auto path = r.preview.getTracePath();
    // Each column is a sub-path of its own, running from its minimum to its maximum.
    EXPECT_EQ (subPaths (path), 256);
    // Plot: inset 4, so x 4 .. 204; centre 17, a value v at 17 - v * 0.4 * 26.
    const auto bounds = path.getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), 4.0f);
    EXPECT_FLOAT_EQ (bounds.getRight(), 204.0f);
    // The maximum of 0.5 lies at 17 - 5.2 = 11.8. The minimum of -2 would lie at 37.8, outside the
    // view, but held to -1 it ends at 27.4.
    EXPECT_NEAR (bounds.getY(), 17.0f - 0.5f * 10.4f, 1e-4f);
    EXPECT_NEAR (bounds.getBottom(), 17.0f + 10.4f, 1e-4f);

    // Painted: ink along the columns' span, none above or below it.
    r.preview.setSize (208, 34);
    const auto picture = r.preview.createComponentSnapshot (r.preview.getLocalBounds(), true, 1.0f);
    // Rows 20 and 13 lie between 11.8 and 27.4. Row 10 ends at 11 and row 29 starts at 29, so both
    // stay clear of the columns even with softened edges.
    EXPECT_GT (picture.getPixelAt (104, 20).getAlpha(), 0);
    EXPECT_GT (picture.getPixelAt (104, 13).getAlpha(), 0);
    EXPECT_EQ (picture.getPixelAt (104, 10).getAlpha(), 0) << "above the maximum of 0.5";
    EXPECT_EQ (picture.getPixelAt (104, 29).getAlpha(), 0) << "below the minimum held to -1";
}

TEST (OscillatorPreview, IsNarrowInWavetableModeAndKeepsItsPlace)
{
    PreviewRig r;
    struct Case
    {
        float mode, oneShotMode;
        int width;
    };
    // The mode switches at 0.5, which itself already counts as wavetable, and one-shot mode
    // overrides it. The cases pass from 128 to 208 and back to 128, so a width that changes in one
    // direction only would fail.
    const Case cases[] { { 1.0f, 0.0f, 128 }, { 0.0f, 0.0f, 208 }, { 1.0f, 1.0f, 208 }, { 0.49f, 0.0f, 208 }, { 0.5f, 0.0f, 128 } };
    for (const auto& c : cases)
    {
        r.set ("mode", c.mode);
        r.set ("oneshot.enabled", c.oneShotMode);
        r.preview.refresh();
        EXPECT_EQ (r.preview.getBounds(), juce::Rectangle<int> (30, 40, c.width, 34)) << c.mode << " " << c.oneShotMode;
    }
}

//==============================================================================
TEST (OscillatorPreview, ThePositionMorphsTheBuiltInTable)
{
    PreviewRig r;
    const auto& bank = vornith::dsp::WavetableBank::shared();
    r.set ("mode", 1.0f);
    // The table control is normalised over index / 9, so 3 / 9 selects table 3, the one the
    // expected values are read from.
    r.set ("wavetable.table", 3.0f / 9.0f);

    struct Case
    {
        float position;
        std::size_t from, to;
        float blend;
    };
    // The position is scaled by 4, the last morph index: 0.6 gives 2.4, so index 2 blends to 3 by
    // 0.4, and 0.3 gives 1.2. At 1.0 there is no index after 4, so both ends are 4 and the blend
    // is 0.
    const Case cases[] {
        { 1.0f, 4, 4, 0.0f }, // the last morph position exactly
        { 0.6f, 2, 3, 0.4f },
        { 0.0f, 0, 1, 0.0f },
        { 0.3f, 1, 2, 0.2f },
    };
    for (const auto& c : cases)
    {
        r.set ("wavetable.position", c.position);
        r.preview.refresh();
        for (const double phase : { 0.1, 0.37, 0.8 })
        {
            const float a = bank.sample (3, c.from, 0, phase);
            const float b = bank.sample (3, c.to, 0, phase);
            EXPECT_NEAR (r.preview.cycleValue (phase), a + c.blend * (b - a), 1e-5f) << c.position << " at " << phase;
        }
    }
    // If both morph positions held the same value here, the blend checks above could pass with a
    // wrong index or a wrong blend.
    EXPECT_NE (bank.sample (3, 2, 0, 0.1), bank.sample (3, 3, 0, 0.1)) << "the fixture tells the morph positions apart";
}

TEST (OscillatorPreview, AnImportedTableBlendsFramesAndAOneFrameTableIgnoresThePosition)
{
    // Two cycles of 2048 samples, a sine and then a square of 0.8, differ clearly at most phases,
    // so a blend of the two can be told from either one.
    std::vector<float> frames (2 * 2048);
    for (std::size_t i = 0; i < 2048; ++i)
    {
        frames[i] = (float) std::sin (juce::MathConstants<double>::twoPi * (double) i / 2048.0);
        frames[2048 + i] = i < 1024 ? 0.8f : -0.8f;
    }
    const auto two = vornith::dsp::CustomWavetable::create (frames);
    // The same first cycle alone gives a table with a single frame.
    const auto one = vornith::dsp::CustomWavetable::create (std::span<const float> (frames.data(), 2048));
    ASSERT_NE (two, nullptr);
    ASSERT_NE (one, nullptr);

    PreviewRig r;
    r.set ("mode", 1.0f);
    r.rig.model.customTables[1] = one;
    r.set ("wavetable.position", 0.0f);
    r.preview.refresh();
    const float atStart = r.preview.cycleValue (0.25);
    // Phase 0.25 falls exactly on sample 0.25 * 2048 = 512, so no interpolation within the cycle
    // enters. The expected value is read from the table itself and not from the input, so whatever
    // create() does to the samples does not matter.
    EXPECT_NEAR (atStart, one->level (0, 0)[512], 1e-6f);
    r.set ("wavetable.position", 0.7f);
    r.preview.refresh();
    // With one frame there is nothing to blend towards, so position 0.7 must give the value found
    // at position 0.
    EXPECT_FLOAT_EQ (r.preview.cycleValue (0.25), atStart);

    r.rig.model.customTables[1] = two;
    r.set ("wavetable.position", 0.25f);
    r.preview.refresh();
    const float first = two->level (0, 0)[512];
    const float second = two->level (1, 0)[512];
    // Two frames leave a single interval, so the position 0.25 is itself the blend from the first
    // frame to the second.
    EXPECT_NEAR (r.preview.cycleValue (0.25), first + 0.25f * (second - first), 1e-5f);
    // Between two samples of the cycle, linearly.
    const double between = 512.5 / 2048.0;
    const float next = two->level (0, 0)[513];
    // Position 0 leaves the first frame alone, so only the interpolation between samples 512 and
    // 513 is measured.
    r.set ("wavetable.position", 0.0f);
    r.preview.refresh();
    EXPECT_NEAR (r.preview.cycleValue (between), first + 0.5f * (next - first), 1e-5f);
}

TEST (OscillatorPreview, AnalogShapesFollowTheirFormulas)
{
    PreviewRig r;
    struct Case
    {
        int type;
        double phase;
        float value;
    };
    // A pulse is high while the phase is below its width, so at phase 0.5 the pulse of width 0.5
    // is already low. The ramp is 1 - 2 * phase, which gives -0.5 at 0.75. Types 5 and 6 are the
    // noises, which show a caption, so they are left out.
    const Case cases[] {
        { 0, 0.25, 0.0f }, { 0, 0.5, 1.0f },   // triangle
        { 1, 0.0, 1.0f },  { 1, 0.75, -0.5f }, // falling ramp
        { 2, 0.49, 1.0f }, { 2, 0.5, -1.0f },  // pulse 0.5
        { 3, 0.28, 1.0f }, { 3, 0.3, -1.0f },  // pulse 0.29
        { 4, 0.14, 1.0f }, { 4, 0.16, -1.0f }, // pulse 0.15
        { 7, 0.25, 1.0f }, { 7, 0.75, -1.0f }, // sine
    };
    for (const auto& c : cases)
    {
        r.set ("type", (float) c.type / 7.0f);
        r.preview.refresh();
        EXPECT_NEAR (r.preview.cycleValue (c.phase), c.value, 1e-5f) << c.type << " at " << c.phase;
    }

    r.set ("type", 0.0f);
    r.preview.refresh();
    // The triangle reaches both -1 and 1, so its trace spans 6.6 to 27.4, which is 20.8 of the
    // plot's 26 pixels.
    const auto bounds = r.preview.getTracePath().getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), 4.0f);
    EXPECT_FLOAT_EQ (bounds.getRight(), 204.0f);
    EXPECT_NEAR (bounds.getY(), 17.0f - 10.4f, 1e-4f) << "a full swing fills 80 % of the plot";
    EXPECT_NEAR (bounds.getBottom(), 17.0f + 10.4f, 1e-4f);
}

//==============================================================================
TEST (OscillatorPreview, APositionMovedLessThanAFloatStepChangesNothing)
{
    PreviewRig r;
    r.set ("mode", 1.0f);
    r.set ("wavetable.position", 0.5f);
    r.preview.refresh();
    EXPECT_FLOAT_EQ (r.preview.getShownPosition(), 0.5f);

    // The next float above 0.5 is only about 6e-8 away, a real change of the control but one too
    // small to be taken over.
    r.set ("wavetable.position", std::nextafter (0.5f, 1.0f));
    r.preview.refresh();
    // Needs EXPECT_EQ: EXPECT_FLOAT_EQ accepts values up to four float steps apart and would pass
    // even if the new position had been taken.
    EXPECT_EQ (r.preview.getShownPosition(), 0.5f) << "within a float step: not taken, not repainted";

    r.set ("wavetable.position", 0.5001f);
    r.preview.refresh();
    EXPECT_FLOAT_EQ (r.preview.getShownPosition(), 0.5001f);
}

TEST (OscillatorPreview, IsAButtonOnlyInOneShotMode)
{
    PreviewRig r;
    r.preview.setSize (208, 34);
    int clicks = 0;
    r.preview.onClick = [&] { ++clicks; };
    // Reads only the flag for the component itself; the one for its children plays no part here.
    const auto takesClicks = [&]
    {
        bool self = false, children = false;
        r.preview.getInterceptsMouseClicks (self, children);
        return self;
    };

    r.preview.refresh();
    EXPECT_FALSE (takesClicks());
    // The click is sent as well as the flag read, since onClick must stay silent outside one-shot
    // mode however the event arrives.
    SyntheticMouse (r.preview).click ({ 10.0f, 10.0f });
    EXPECT_EQ (clicks, 0);

    r.set ("oneshot.enabled", 1.0f);
    r.preview.refresh();
    EXPECT_TRUE (takesClicks());
    EXPECT_EQ (r.preview.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    SyntheticMouse (r.preview).click ({ 10.0f, 10.0f });
    EXPECT_EQ (clicks, 1);

    SyntheticMouse dragging (r.preview);
    dragging.press ({ 10.0f, 10.0f });
    dragging.dragTo (12.0f, 0.0f);
    dragging.release();
    EXPECT_EQ (clicks, 1) << "a drag is no click";

    // Leaving one-shot mode must undo both the click handling and the pointing hand, not just set
    // them once.
    r.set ("oneshot.enabled", 0.0f);
    r.preview.refresh();
    EXPECT_FALSE (takesClicks());
    EXPECT_EQ (r.preview.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

//==============================================================================
class OscillatorPreviewDrops : public ::testing::Test
{
protected:
    // Creates a small text file under the given name and returns its full path. The drop tests
    // need a file that exists and has the right extension; its contents are never read as audio
    // here.
    juce::String file (const juce::String& name)
    {
        auto f = folder.getChildFile (name);
        f.replaceWithText ("not decoded here");
        return f.getFullPathName();
    }

    // Supplies a unique unused path, not a file, so SetUp() can create a folder there. It must
    // stay declared before folder, which is initialised from it.
    const juce::TemporaryFile scratch;
    const juce::File folder = scratch.getFile();
    void SetUp() override { folder.createDirectory(); }
    // Has to be recursive, as a plain delete fails on a folder that still holds files.
    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (OscillatorPreviewDrops, OneToFourAudioFilesLoadInTheirOrderAndAnythingElseIsRefused)
{
    using Kind = RecordingModel::Kind;
    const auto a = file ("a.wav"), b = file ("b.aif"), c = file ("c.AIFF"), d = file ("d.flac"), e = file ("e.wav");
    const auto upper = file ("kick.WAV");
    const auto mp3 = file ("f.mp3");
    const auto missing = folder.getChildFile ("gone.wav").getFullPathName();
    // A folder with an audio extension shows that the name alone is not enough: the path must lead
    // to a file.
    const auto subfolder = folder.getChildFile ("folder.wav");
    subfolder.createDirectory();

    struct Case
    {
        juce::StringArray files;
        bool taken;
        Kind kind;
        const char* why;
    };
    // The orders { b, a } and { d, c, b, a } are not alphabetical, so sorting the paths would show
    // up as a failure. For the refused cases the kind is left at its default and not compared.
    const Case cases[] {
        { { upper }, true, Kind::requestOneShotFile, "one file, the extension in capitals" },
        { { b, a }, true, Kind::requestOneShotFiles, "two files as a round-robin set" },
        { { d, c, b, a }, true, Kind::requestOneShotFiles, "four files in the order dropped" },
        { { a, b, c, d, e }, false, {}, "five files" },
        { { a, b, c, mp3 }, false, {}, "one MP3 among four" },
        { { a, missing }, false, {}, "a missing file" },
        { { subfolder.getFullPathName() }, false, {}, "a folder" },
        { {}, false, {}, "no files" },
    };
    for (const auto& c : cases)
    {
        // A fresh rig for each case starts with no recorded calls, so the counts below belong to
        // this case alone.
        PreviewRig r (2);
        r.set ("oneshot.enabled", 1.0f);
        r.preview.refresh();
        EXPECT_EQ (r.preview.isInterestedInFileDrag (c.files), c.taken) << c.why;
        // Called for refused files too: the drop must check the files itself and not rely on the
        // drag having been asked about first.
        r.preview.filesDropped (c.files, 5, 5);
        if (! c.taken)
        {
            EXPECT_TRUE (r.rig.model.calls.empty()) << c.why;
            continue;
        }
        ASSERT_EQ (r.rig.model.calls.size(), 1u) << c.why;
        const auto& call = r.rig.model.calls.front();
        EXPECT_EQ (call.kind, c.kind) << c.why;
        // The target counts from 0, like the preview's own oscillator number.
        EXPECT_EQ (call.target, 2) << c.why;
        std::vector<std::string> expected;
        for (const auto& path : c.files)
            expected.push_back (path.toStdString());
        EXPECT_EQ (call.paths, expected) << c.why;
        EXPECT_EQ (call.playback, (std::vector<double> { 0, 1, 0, 1, 0, 0, 0 })) << "the whole sample, forwards, no loop";
    }
}

TEST_F (OscillatorPreviewDrops, WithoutAModelNothingIsTaken)
{
    const juce::StringArray files { file ("a.wav") };
    ControlRig rig;
    // Cleared before the preview is built, so the preview never sees a model. The rig's own model
    // still exists and would record a call that reached it some other way.
    rig.environment.model = nullptr;
    OscillatorPreview preview (rig.environment, 0);
    EXPECT_FALSE (preview.isInterestedInFileDrag (files));
    preview.filesDropped (files, 0, 0);
    EXPECT_TRUE (rig.model.calls.empty());

    // A refresh without a model falls back to the defaults: the analogue source at full width,
    // with its trace and no caption.
    preview.refresh();
    EXPECT_EQ (preview.getSourceKind(), OscillatorPreview::analogSource);
    EXPECT_EQ (preview.getWidth(), 208);
    EXPECT_EQ (preview.getPreviewText(), "") << "a triangle without a model";
}
} // namespace
