// The effects board's live displays on the message thread: which widgets
// are captured and how LEDs and selector tabs are drawn, when a request is
// posted, how results are applied and how patches follow a moving pedal.

#include "DisplayCompositionRig.h"
#include "PictureChecks.h"

#include "UI/Controls/ActiveSwitch.h"
#include "UI/Controls/PianoKey.h"
#include "UI/Controls/SegmentedTab.h"
#include "UI/Skin/ActiveSkinPalette.h"
#include "UI/SkinSession/Effects/EffectsDisplayRendering.h"
#include "UI/SkinSession/NativeSkinContent.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using namespace vornith::skin::native;
using Worker = NativeEffectsSkinWorker;

// The software image type keeps the pixels in ordinary memory, where getPixelAt reads them the
// same way on every platform. One flat colour per patch lets a single pixel tell which patch was
// drawn there.
juce::Image filled (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

// The value is in the host's normalised range of 0 to 1. An unknown id ends only this helper,
// since a fatal assertion returns from the function it stands in; the calling test then goes on
// with the parameter unset but already counts as failed.
void setParameter (DisplayCompositionRig& rig, const juce::String& id, float value)
{
    auto* parameter = rig.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (value);
}

TEST (EffectsContentRef, MainPageTwinsAreKeyedUnderTheMainPageCode)
{
    // The table holds the code asked for and the code expected back. BU-311 gives BU-300, and
    // BU-300 gives itself, so a twin's code is not translated a second time. TXT-004 and the empty
    // ref show that a code without a twin comes back as it went in.
    const std::pair<const char*, const char*> cases[] {
        { "SH-2417", "SH-653" }, { "SH-2418", "SH-654" }, { "MENU-163", "VAL-002" }, { "BU-307", "BU-040" },
        { "BU-308", "BU-041" },  { "BU-311", "BU-300" },  { "BU-312", "BU-304" },   { "BU-313", "BU-305" },
        { "BU-314", "BU-306" },  { "BU-300", "BU-300" },  { "TXT-004", "TXT-004" }, { "", "" },
        { "bu-311", "bu-311" }, // codes are exact
    };
    for (const auto& [ref, content] : cases)
        EXPECT_EQ (nativeEffectsContentRef (ref), content) << ref;
}

TEST (EffectsDisplayCapture, AliasedRefIsCapturedAsItsMainPageTwin)
{
    // A widget keyed by its ref: the same label text under BU-311 and BU-300
    // must give the same capture and key as the main page's code.
    DisplayCompositionRig rig;
    juce::TextButton dice ("DICE");
    rig.add (dice, "r73-dice", "BU-311", { 10, 10, 40, 20 }, { 20, 20, 40, 20 });
    rig.adopt();
    // A tick reports failure through its returned text, so an empty string is the success case
    // here and in the tests below.
    ASSERT_TRUE (rig.tick().isEmpty());

    const auto& captured = rig.composition.getCaptures();
    ASSERT_EQ (captured.count ("r73-dice"), 1u);
    EXPECT_EQ (captured.at ("r73-dice").key, *nativeSkinContentKey (dice, "BU-300"));
    // Without this check the equality above would prove little: it shows that the ref takes part
    // in the key, so that the same button under the two codes gives two different keys.
    EXPECT_NE (captured.at ("r73-dice").key, *nativeSkinContentKey (dice, "BU-311"));
    EXPECT_TRUE (samePictures (captured.at ("r73-dice").image, captureNativeSkinContent (dice, "BU-300", 2.0f)));
}

struct LedCase
{
    // The normalised value given to the parameter before the tick. The pairs 0.49 and 0.5 stand on
    // either side of the threshold, so a comparison that also darkened at exactly half would fail.
    float value;
    bool darkened;
};

TEST (EffectsDisplayCapture, LiveLedDarkensOnlyBelowHalf)
{
    // A new rig for each case starts with no captures, so the request examined comes from this
    // value alone and not from a state left by the one before.
    for (const auto& c : { LedCase { 0.49f, true }, LedCase { 0.5f, false }, LedCase { 1.0f, false }, LedCase { 0.0f, true } })
    {
        DisplayCompositionRig rig;
        juce::Component led;
        // The light itself is a bare component that paints nothing. What the request shows for it
        // therefore comes from the presentation: which parameter to read, and how opaque the cover
        // is when that parameter is off.
        rig.add (led, "sat-led", "LED-011", { 0, 0, 10, 8 }, { 100, 40, 10, 8 },
                 presentationOf ("live-led", { { "parameterId", "sat.active" }, { "offOpacity", 0.4 } }));
        setParameter (rig, "sat.active", c.value);
        rig.adopt();
        ASSERT_TRUE (rig.tick().isEmpty());

        const auto request = rig.takeRequest();
        ASSERT_TRUE (request.has_value());
        ASSERT_EQ (request->inputs.size(), 1u);
        const auto& image = request->inputs[0].content;
        // Captures are made at twice the widget's size, so the 10 by 8 light gives a picture of 20
        // by 16 and its centre is at pixel (10, 8).
        EXPECT_EQ (image.getWidth(), 20);
        EXPECT_EQ (image.getHeight(), 16);

        const auto centre = image.getPixelAt (10, 8);
        if (c.darkened)
        {
            // An opacity of 0.4 gives an alpha of 0.4 x 255 = 102, and the tolerance of 2 allows
            // for rounding. The zero brightness checked next means that the cover is black and
            // dims whatever lies under it.
            EXPECT_NEAR (centre.getAlpha(), 0.4 * 255, 2) << c.value;
            EXPECT_EQ (centre.getBrightness(), 0.0f);
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the ellipse keeps off the corners";
        }
        else
        {
            // A lit LED still has its input in the request, but the picture is wholly transparent,
            // so the light in the board's own picture shows through unchanged.
            EXPECT_EQ (largestAlpha (image), 0) << c.value;
        }
    }
}

// The parameter stays at 0.2 throughout, so the light remains off and only its size and then its
// opacity change. A capture key that left out either one would make the tick look unchanged, and
// the board would keep the old cover.
TEST (EffectsDisplayCapture, LiveLedIsCapturedAgainWhenItsSizeOrOpacityChanges)
{
    DisplayCompositionRig rig;
    juce::Component led;
    rig.add (led, "sat-led", "LED-011", { 0, 0, 10, 8 }, { 100, 40, 10, 8 },
             presentationOf ("live-led", { { "parameterId", "sat.active" }, { "offOpacity", 0.4 } }));
    setParameter (rig, "sat.active", 0.2f);
    rig.adopt();
    rig.tick();
    // Taking the request out empties the worker, so that a later takeRequest can only return
    // something posted by a later tick.
    ASSERT_TRUE (rig.takeRequest().has_value());

    // Same state: nothing new.
    rig.tick();
    EXPECT_FALSE (rig.takeRequest().has_value());

    led.setSize (12, 8);
    rig.tick();
    auto request = rig.takeRequest();
    ASSERT_TRUE (request.has_value());
    EXPECT_EQ (request->inputs[0].content.getWidth(), 24);

    // The control is a shared dynamic object, so setting the property changes the entry held in
    // the list. The composition is given it by remeasure, which starts no new generation; the
    // request that follows is therefore due to the new opacity and not to a fresh start.
    rig.projectedControls.getReference (0).getDynamicObject()->setProperty (
        "r17Presentation", presentationOf ("live-led", { { "parameterId", "sat.active" }, { "offOpacity", 0.8 } }));
    rig.remeasure();
    rig.tick();
    request = rig.takeRequest();
    ASSERT_TRUE (request.has_value());
    // The widget is now 12 wide, which puts the centre of its 24 by 16 picture at (12, 8). The
    // expected alpha is 0.8 x 255 = 204.
    EXPECT_NEAR (request->inputs[0].content.getPixelAt (12, 8).getAlpha(), 0.8 * 255, 2);
}

// A tick is all or nothing. When one control cannot be rendered, the tick returns the reason,
// posts no request and leaves the captures as they were after the last good tick.
TEST (EffectsDisplayCapture, LedWithoutItsParameterAbandonsTheTickAndKeepsCaptures)
{
    DisplayCompositionRig rig;
    juce::Label readout ({}, "120 MS");
    rig.add (readout, "delay-time", "TXT-004", { 0, 0, 60, 16 }, { 20, 20, 60, 16 });
    rig.adopt();
    ASSERT_TRUE (rig.tick().isEmpty());
    ASSERT_TRUE (rig.takeRequest().has_value());
    const auto keyBefore = rig.composition.getCaptures().at ("delay-time").key;

    juce::Component led;
    rig.add (led, "x-led", "LED-099", { 0, 20, 10, 8 }, { 100, 40, 10, 8 },
             presentationOf ("live-led", { { "parameterId", "no.such.parameter" }, { "offOpacity", 0.4 } }));
    rig.remeasure();
    // The readout changes in the same tick in which the light fails. It stands before the light in
    // the list of controls, so this catches a tick that stores captures one by one before it knows
    // that all of them succeeded.
    readout.setText ("130 MS", juce::dontSendNotification);

    EXPECT_EQ (rig.tick(), "R17 LED parameter is unavailable");
    EXPECT_FALSE (rig.takeRequest().has_value());
    ASSERT_EQ (rig.composition.getCaptures().count ("delay-time"), 1u);
    EXPECT_EQ (rig.composition.getCaptures().at ("delay-time").key, keyBefore)
        << "the failed tick must not keep the readout's new capture";
}

/** One board with a readout that is always captured and one widget that
    may not be. */
struct EligibilityCase
{
    const char* name;
    bool captured;
    // Puts the case's widget on a fresh rig before adoption. Widgets made here go into the vector,
    // which keeps them alive through the tick that captures them.
    std::function<void (DisplayCompositionRig&, std::vector<std::unique_ptr<juce::Component>>&)> setUp;
};

TEST (EffectsDisplayCapture, WidgetsThePictureShowsOtherwiseAreNeverCaptured)
{
    using Owned = std::vector<std::unique_ptr<juce::Component>>;
    // The returned reference is to the label on the heap, so it stays valid even if the vector
    // grows and moves its pointers.
    const auto label = [] (Owned& owned) -> juce::Component& {
        owned.push_back (std::make_unique<juce::Label> (juce::String(), "ON"));
        return *owned.back();
    };
    // Two different spaces: the bounds place the widget on the page, while the quad says where its
    // picture lands on the canvas. Both have the same size here.
    const juce::Rectangle<int> bounds { 100, 0, 30, 12 }, quad { 200, 100, 30, 12 };

    const EligibilityCase cases[] {
        { "plain readout", true, [&] (auto& rig, auto& owned) { rig.add (label (owned), "w", "TXT-010", bounds, quad); } },
        { "baked-static", false,
          [&] (auto& rig, auto& owned) {
              rig.add (label (owned), "w", "TXT-010", bounds, quad, presentationOf ("baked-static"));
          } },
        { "baked-static without a composite source", true,
          [&] (auto& rig, auto& owned) {
              // The baked-static mode is honoured only if the package has a composite source. The
              // field is cleared before adopt, and the same presentation that excluded the label
              // in the previous case no longer does so.
              rig.board().compositeSourceSha256 = {};
              rig.add (label (owned), "w", "TXT-010", bounds, quad, presentationOf ("baked-static"));
          } },
        { "slider", false,
          [&] (auto& rig, auto& owned) {
              owned.push_back (std::make_unique<juce::Slider>());
              rig.add (*owned.back(), "w", "KN-010", bounds, quad);
          } },
        { "active switch", false,
          [&] (auto& rig, auto& owned) {
              owned.push_back (std::make_unique<vornith::ui::ActiveSwitch> (
                  rig.controls.environment, ControlRig::control ("osc1.fx.delay"), false));
              rig.add (*owned.back(), "w", "SW-010", bounds, quad);
          } },
        { "input only", false,
          [&] (auto& rig, auto& owned) {
              auto& widget = label (owned);
              widget.getProperties().set ("nativeSkinInputOnly", true);
              rig.add (widget, "w", "TXT-010", bounds, quad);
          } },
        { "hidden", false,
          [&] (auto& rig, auto& owned) {
              auto& widget = label (owned);
              rig.add (widget, "w", "TXT-010", bounds, quad);
              // The label is hidden only after it has been placed on the board, so the placing
              // cannot undo it.
              widget.setVisible (false);
          } },
        { "zero width", false,
          [&] (auto& rig, auto& owned) { rig.add (label (owned), "w", "TXT-010", bounds.withWidth (0), quad); } },
        { "zero height", false,
          [&] (auto& rig, auto& owned) { rig.add (label (owned), "w", "TXT-010", bounds.withHeight (0), quad); } },
        { "not on the page", false, [&] (auto& rig, auto&) { rig.addControl ("w", "TXT-010", quad); } },
        { "piano key under keyboard art", false,
          [&] (auto& rig, auto& owned) {
              // Only the presence of keyboard art on the chassis differs between the two piano key
              // cases; the key and its place are the same. With the art, the picture already shows
              // the keys, and a live capture would draw the key a second time.
              auto chassis = std::make_shared<Package>();
              chassis->keyboard = std::make_shared<KeyboardArt>();
              rig.board().chassis = chassis;
              owned.push_back (std::make_unique<vornith::ui::PianoKey> (&rig.controls.environment, (std::uint8_t) 60,
                                                                        false, false, [] (std::uint8_t, bool) {}));
              rig.add (*owned.back(), "w", "KEY-060", bounds, quad);
          } },
        { "piano key without keyboard art", true,
          [&] (auto& rig, auto& owned) {
              owned.push_back (std::make_unique<vornith::ui::PianoKey> (&rig.controls.environment, (std::uint8_t) 60,
                                                                        false, false, [] (std::uint8_t, bool) {}));
              rig.add (*owned.back(), "w", "KEY-060", bounds, quad);
          } },
    };

    for (const auto& c : cases)
    {
        DisplayCompositionRig rig;
        // Declared after the rig and so destroyed before it: the widgets go while the page that
        // holds them and the control environment some of them refer to still exist.
        Owned owned;
        juce::Label readout ({}, "12 DB");
        // This readout is eligible in every case, so a widget that is left out shows as a shorter
        // list of inputs while the rest of the request is still there to compare.
        rig.add (readout, "readout", "TXT-001", { 0, 0, 50, 14 }, { 10, 10, 50, 14 });
        c.setUp (rig, owned);
        rig.adopt();

        ASSERT_TRUE (rig.tick().isEmpty()) << c.name;
        const auto request = rig.takeRequest();
        ASSERT_TRUE (request.has_value()) << c.name;
        // The ids are expected in the order in which the controls were added, so the check covers
        // the order of the inputs as well as which ones are present.
        const auto expected = c.captured ? juce::StringArray { "readout", "w" } : juce::StringArray { "readout" };
        EXPECT_EQ (DisplayCompositionRig::inputIds (*request), expected) << c.name;
        EXPECT_EQ (rig.composition.getCaptures().count ("w"), c.captured ? 1u : 0u) << c.name;
    }
}

TEST (EffectsDisplayCapture, SelectorTabOfThreeShowsTheSecondUnderlined)
{
    DisplayCompositionRig rig;
    const auto shape = ControlRig::control ("lfo1.shape");
    // The value is stored before the tab is built. With three names, 0.5 is halfway along the
    // indices 0 to 2 and selects index 1, which the assertion on the index confirms before any
    // picture is judged.
    rig.controls.model.store (shape, 0.5f);
    vornith::ui::SegmentedTab tab (rig.controls.environment, shape, { "SIN", "TRI", "SAW" });
    ASSERT_EQ (tab.getSelectedIndex(), 1);
    rig.add (tab, "mod-shape", "SEG-010", { 0, 0, 90, 20 }, { 50, 50, 90, 20 });
    rig.adopt();
    ASSERT_TRUE (rig.tick().isEmpty());

    const auto request = rig.takeRequest();
    ASSERT_TRUE (request.has_value());
    const auto& image = request->inputs[0].content;
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 180, 40));

    const auto accent = vornith::skin::ActiveSkinPalette::storage().palette.accent;
    // The underline takes the bottom 2 px of a tab 20 px high, so it starts at 18, which is row 36
    // of the doubled picture. The text area below ends 3 rows higher, at row 33, so that the
    // underline cannot be mistaken for text.
    const auto underlineRow = (20 - 2) * 2;
    for (int cell = 0; cell < 3; ++cell)
    {
        // Each cell is 60 px wide at twice the size; text above the underline.
        const juce::Rectangle<int> text { cell * 60, 0, 60, underlineRow - 3 };
        // The middle column of the cell: 30, 90 and 150 for the three cells. It is well away from
        // the ends of the underline, where the stroke stops short.
        const auto underline = image.getPixelAt (cell * 60 + 30, underlineRow);

        if (cell == 1)
        {
            EXPECT_GE (largestAlphaIn (image, text), 250) << "selected name at full strength";
            EXPECT_GT (underline.getAlpha(), 200);
            EXPECT_NEAR (underline.getRed(), accent.getRed(), 3);
            EXPECT_NEAR (underline.getGreen(), accent.getGreen(), 3);
            EXPECT_NEAR (underline.getBlue(), accent.getBlue(), 3);
        }
        else
        {
            EXPECT_NEAR (largestAlphaIn (image, text), 128, 3) << "cell " << cell << " at half strength";
            EXPECT_EQ (underline.getAlpha(), 0) << "cell " << cell << " is not underlined";
        }
        // Trimming 8 px from both sides looks for ink well inside the cell, so a name spilling
        // over from the neighbouring cell's edge does not count as this cell's own.
        EXPECT_GT (largestAlphaIn (image, text.reduced (8, 0)), 0) << "every cell holds its name, cell " << cell;
    }

    // The underline stops 5 px short of the cell edges.
    EXPECT_EQ (image.getPixelAt (60 + 4, underlineRow).getAlpha(), 0);
}

TEST (EffectsDisplayCompose, UnchangedTicksAreSkippedUntilContentChanges)
{
    DisplayCompositionRig rig;
    juce::Label readout ({}, "120 MS");
    rig.add (readout, "delay-time", "TXT-004", { 0, 0, 60, 16 }, { 20, 20, 60, 16 });
    rig.adopt();

    rig.tick();
    const auto first = rig.takeRequest();
    ASSERT_TRUE (first.has_value());
    EXPECT_EQ (first->generation, rig.composition.getContentGeneration());
    EXPECT_EQ (first->positions, rig.positions);

    // The keys of these two ticks match those already posted, so both are counted as skipped and
    // the worker gets nothing. That leaves one posted and two skipped in the counters below.
    rig.tick();
    rig.tick();
    EXPECT_FALSE (rig.takeRequest().has_value());
    EXPECT_EQ (rig.composition.getComposesPosted(), 1u);
    EXPECT_EQ (rig.composition.getComposesSkipped(), 2u);

    readout.setText ("130 MS", juce::dontSendNotification);
    rig.tick();
    const auto second = rig.takeRequest();
    ASSERT_TRUE (second.has_value());
    // Compares pixels as well as the fact of posting: a request that was sent because the key
    // changed but still carried the old picture would fail here.
    EXPECT_FALSE (samePictures (second->inputs[0].content, first->inputs[0].content));
    EXPECT_EQ (rig.composition.getComposesPosted(), 2u);

    // A new presentation is a new generation: posted though nothing changed.
    rig.composition.advanceGeneration();
    rig.tick();
    const auto third = rig.takeRequest();
    ASSERT_TRUE (third.has_value());
    EXPECT_EQ (third->generation, second->generation + 1);
    // The worker's latestCompose follows the generation of the newest request, so after this post
    // it equals the third request's generation and no longer the second's.
    EXPECT_EQ (rig.worker->latestCompose.load(), third->generation);
}

TEST (EffectsDisplayCompose, ACaptureNoLongerTakenIsForgotten)
{
    DisplayCompositionRig rig;
    juce::Label time ({}, "120 MS"), mix ({}, "40 %");
    rig.add (time, "delay-time", "TXT-004", { 0, 0, 60, 16 }, { 20, 20, 60, 16 });
    rig.add (mix, "delay-mix", "TXT-005", { 0, 20, 60, 16 }, { 20, 40, 60, 16 });
    rig.adopt();
    rig.tick();
    ASSERT_TRUE (rig.takeRequest().has_value());
    ASSERT_EQ (rig.composition.getCaptures().size(), 2u);

    // Hiding the widget makes it ineligible without giving any other widget a new picture. The
    // tick must therefore notice that the set of captures has shrunk; comparing only fresh
    // renderings would leave the old display on the board.
    mix.setVisible (false);
    rig.tick();
    const auto fewer = rig.takeRequest();
    ASSERT_TRUE (fewer.has_value()) << "one display fewer is posted although nothing was rendered";
    EXPECT_EQ (DisplayCompositionRig::inputIds (*fewer), juce::StringArray { "delay-time" });
    EXPECT_EQ (rig.composition.getCaptures().count ("delay-mix"), 0u);

    // Shown again unchanged: captured afresh, since its capture was dropped.
    mix.setVisible (true);
    rig.tick();
    const auto again = rig.takeRequest();
    ASSERT_TRUE (again.has_value());
    // The returning display takes its old place in the order of the controls, and the time readout
    // is included although it did not change: a request carries the full set of inputs, not just
    // the differences.
    EXPECT_EQ (DisplayCompositionRig::inputIds (*again), juce::StringArray ({ "delay-time", "delay-mix" }));
    EXPECT_EQ (rig.composition.getCaptures().size(), 2u);
}

TEST (EffectsDisplayCompose, AWidgetReplacedOnThePageIsFoundAgain)
{
    DisplayCompositionRig rig;
    // Held by a pointer so that the test can destroy it halfway through, as a page does when it
    // rebuilds its widgets.
    auto first = std::make_unique<juce::Label> (juce::String(), "120 MS");
    rig.add (*first, "delay-time", "TXT-004", { 0, 0, 60, 16 }, { 20, 20, 60, 16 });
    rig.adopt();
    rig.tick();
    const auto before = rig.takeRequest();
    ASSERT_TRUE (before.has_value());

    // The page rebuilt the widget: the old one is gone, a new one shows
    // something else under the same id.
    first.reset();
    juce::Label second ({}, "250 MS");
    second.setBounds (0, 0, 60, 16);
    rig.page.addAndMakeVisible (second);
    // Until this line the map still holds the address of the destroyed label, so no tick may run
    // between the reset and here. The composition has to ask for the widget again by its source
    // id; a pointer remembered from the first tick would now dangle.
    rig.widgets["delay-time"] = &second;

    rig.tick();
    const auto after = rig.takeRequest();
    ASSERT_TRUE (after.has_value());
    ASSERT_EQ (after->inputs.size(), 1u);
    EXPECT_TRUE (samePictures (after->inputs[0].content, captureNativeSkinContent (second, "TXT-004", 2.0f)));
    EXPECT_FALSE (samePictures (after->inputs[0].content, before->inputs[0].content));
}

// A bare component gives no content key, so the composition cannot tell that it is unchanged and
// must capture and post it on every tick. The worker's job then compares the pixels, which is why
// the second run has no output although two requests were posted and none was skipped.
TEST (EffectsDisplayCompose, WidgetWithoutAContentKeyIsPostedEveryTickButPublishedOnce)
{
    DisplayCompositionRig rig;
    juce::Component plain;
    rig.add (plain, "plain", "PN-001", { 0, 0, 20, 10 }, { 20, 20, 20, 10 });
    rig.adopt();

    rig.tick();
    ASSERT_TRUE (rig.runJob().has_value());
    rig.tick();
    EXPECT_FALSE (rig.runJob().has_value()) << "same pixels: the job reuses its patch and publishes nothing";
    EXPECT_EQ (rig.composition.getComposesPosted(), 2u);
    EXPECT_EQ (rig.composition.getComposesSkipped(), 0u);
}

TEST (EffectsDisplayCompose, OutputsOfTheCurrentGenerationReplaceThePatches)
{
    DisplayCompositionRig rig;
    juce::Label readout ({}, "120 MS");
    rig.add (readout, "delay-time", "TXT-004", { 0, 0, 60, 16 }, { 20, 20, 60, 16 });
    rig.slots["delay-time"] = 0;
    rig.adopt();
    rig.tick();
    auto output = rig.runJob();
    ASSERT_TRUE (output.has_value());
    ASSERT_EQ (output->patches.size(), 1u);
    // The patch covers the control's projected quad in canvas pixels and not the widget's bounds
    // on the page, which start at (0, 0).
    EXPECT_EQ (output->patches[0].bounds, juce::Rectangle<int> (20, 20, 60, 16));

    rig.repainted.clear();
    auto moved = rig.positions;
    moved[0] += 260;
    // The output is altered to claim other positions than those of the tick. The composed
    // positions must then be the ones the output carries, since they are the base from which later
    // shifts of the patches are measured.
    output->positions = moved;
    rig.tick (output);
    EXPECT_EQ (rig.composition.getOutputsApplied(), 1u);
    ASSERT_EQ (rig.composition.getPatches().size(), 1u);
    EXPECT_EQ (rig.composition.getComposedPositions(), moved);
    EXPECT_EQ (rig.repainted, std::vector<juce::Rectangle<int>> { juce::Rectangle<int> (20, 20, 60, 16) });

    // The same patch object again repaints nothing.
    rig.repainted.clear();
    // Counted as applied even though nothing is repainted, which is why the total of applied
    // outputs below is 2 and not 1.
    rig.tick (output);
    EXPECT_TRUE (rig.repainted.empty());

    // An output of an older generation is dropped.
    auto stale = output;
    // Emptied so that applying it by mistake would show: the patch list would drop to zero.
    // Advancing the generation keeps the patches already held, so one patch remains when the
    // output is refused.
    stale->patches.clear();
    rig.composition.advanceGeneration();
    rig.tick (stale);
    EXPECT_EQ (rig.composition.getPatches().size(), 1u);
    EXPECT_EQ (rig.composition.getOutputsApplied(), 2u);
}

TEST (EffectsDisplayCompose, FailedOutputKeepsPatchesAndComposesAgain)
{
    DisplayCompositionRig rig;
    juce::Label readout ({}, "120 MS");
    rig.add (readout, "delay-time", "TXT-004", { 0, 0, 60, 16 }, { 20, 20, 60, 16 });
    rig.adopt();
    rig.tick();
    rig.tick (rig.runJob());
    ASSERT_EQ (rig.composition.getPatches().size(), 1u);
    // Taken after the good output was applied, so that the count below measures only what the
    // failed output causes.
    const auto posted = rig.composition.getComposesPosted();

    Worker::Output failed;
    // The failure must carry the current generation. With an older one it would be dropped as
    // stale, and neither its text nor the new compose would follow.
    failed.generation = rig.composition.getContentGeneration();
    failed.error = "Display content is empty";
    EXPECT_EQ (rig.tick (failed), "Display content is empty");
    EXPECT_EQ (rig.composition.getPatches().size(), 1u);
    // The readout has not changed, so an ordinary tick would be skipped as in the tests above. The
    // failure has to clear the record of what was posted, or the display would stay out of date
    // until its content next changed.
    EXPECT_EQ (rig.composition.getComposesPosted(), posted + 1) << "the same content is composed again";
    EXPECT_TRUE (rig.takeRequest().has_value());
}

TEST (EffectsDisplayCompose, AdoptionForgetsPatchesAndCaptures)
{
    DisplayCompositionRig rig;
    juce::Label readout ({}, "120 MS");
    rig.add (readout, "delay-time", "TXT-004", { 0, 0, 60, 16 }, { 20, 20, 60, 16 });
    rig.adopt();
    rig.tick();
    rig.tick (rig.runJob());
    ASSERT_FALSE (rig.composition.getPatches().empty());
    const auto generation = rig.composition.getContentGeneration();

    // Adopting even the same package starts from nothing, unlike advanceGeneration, which raises
    // the generation by one but keeps the patches already drawn.
    rig.adopt();
    EXPECT_TRUE (rig.composition.getPatches().empty());
    EXPECT_TRUE (rig.composition.getCaptures().empty());
    EXPECT_EQ (rig.composition.getContentGeneration(), generation + 1);
    rig.tick();
    EXPECT_TRUE (rig.takeRequest().has_value());
}

TEST (EffectsPatchDrawing, PedalPatchesFollowThePictureUntilTheNextOutput)
{
    DisplayCompositionRig rig;
    // Only the readout is given a pedal, in slot 2. The rail scope has no entry and so belongs to
    // the chassis, whose patches are drawn with slot -1.
    rig.slots["sat-readout"] = 2;
    rig.adopt();

    const auto generation = rig.composition.getContentGeneration();
    const auto composedAt = rig.positions;
    // Built by hand instead of by the worker, so that the patches have known places and colours.
    // It needs the current generation to be accepted, and the positions it was composed at, from
    // which the shifts are counted.
    Worker::Output output { generation,
                            { OverlayPatch { "sat-readout", { 100, 50, 4, 4 }, filled (4, 4, juce::Colours::red) },
                              OverlayPatch { "rail-scope", { 300, 150, 4, 4 }, filled (4, 4, juce::Colours::blue) } },
                            {},
                            composedAt };
    rig.tick (output);
    ASSERT_EQ (rig.composition.getPatches().size(), 2u);

    const auto drawn = [&] (const EffectsPositions& at, int slot) {
        return paintedPicture (DisplayCompositionRig::canvasWidth, DisplayCompositionRig::canvasHeight, 1.0f,
                               [&] (juce::Graphics& g) { rig.composition.drawPatches (g, *rig.adopted, at, slot); });
    };

    // Translation per native unit is (0.5, 0.25); shifts round halves to even.
    struct Case
    {
        int distance;
        juce::Point<int> shift;
    };
    // Worked through at half a pixel across and a quarter down per unit: a distance of 5 gives 2.5
    // and 1.25, so (2, 1); 7 gives 3.5 and 1.75, so (4, 2); 2 gives 1 and 0.5, so (1, 0); 6 gives
    // 3 and 1.5, so (3, 2). The two axes are rounded separately.
    for (const auto& c : { Case { 0, { 0, 0 } }, Case { 260, { 130, 65 } }, Case { -100, { -50, -25 } },
                           Case { 5, { 2, 1 } }, Case { 7, { 4, 2 } }, Case { 2, { 1, 0 } }, Case { 6, { 3, 2 } } })
    {
        auto at = composedAt;
        at[2] += c.distance;
        const auto picture = drawn (at, 2);
        const auto corner = juce::Point<int> (100, 50) + c.shift;
        EXPECT_EQ (picture.getPixelAt (corner.x, corner.y), juce::Colours::red) << c.distance;
        // The pixel just left of the corner must be empty, which rules out a shift that is one too
        // small across and a patch blurred over a fractional position.
        EXPECT_EQ (picture.getPixelAt (corner.x - 1, corner.y).getAlpha(), 0) << c.distance;
        EXPECT_EQ (largestAlphaIn (picture, { 300, 150, 4, 4 }), 0) << "chassis patches wait for their own call";
    }

    // Patches of no pedal stay where they were composed.
    auto moved = composedAt;
    moved[2] += 260;
    const auto chassisLayer = drawn (moved, -1);
    EXPECT_EQ (chassisLayer.getPixelAt (300, 150), juce::Colours::blue);
    // The region above and to the left of the blue patch holds both the readout's composed place
    // (100, 50) and its shifted place (230, 115), so the pedal's patch is shown to be missing from
    // the chassis call at either place.
    EXPECT_EQ (largestAlpha (chassisLayer.getClippedImage ({ 0, 0, 300, 150 })), 0);

    // Once an output composed at the new place arrives, the shift is zero.
    output.positions = moved;
    // The old corner (100, 50) moved by the shift for 260 units, (130, 65), is (230, 115): the
    // place where the patch was already being drawn, so nothing jumps when the new output arrives.
    output.patches[0].bounds = { 230, 115, 4, 4 };
    output.patches[0].image = filled (4, 4, juce::Colours::red);
    rig.tick (output);
    EXPECT_EQ (drawn (moved, 2).getPixelAt (230, 115), juce::Colours::red);
    // Applying the old shift once more to the new bounds would put the patch at (360, 180). Bounds
    // and composed positions must therefore be replaced together.
    EXPECT_EQ (drawn (moved, 2).getPixelAt (360, 180).getAlpha(), 0);
}
} // namespace

namespace
{
using Composition = vornith::skin::native::EffectsDisplayComposition;

juce::var controlPresentedAs (const char* mode)
{
    // A juce::var takes shared ownership of a reference-counted object, so release hands the
    // object over; if the unique_ptr kept it as well, it would be deleted twice.
    auto presentation = std::make_unique<juce::DynamicObject>();
    presentation->setProperty ("mode", mode);
    auto control = std::make_unique<juce::DynamicObject>();
    control->setProperty ("r17Presentation", juce::var (presentation.release()));
    return juce::var (control.release());
}

TEST (EffectsDisplayCompositionRule, PresentationsAreReadOnlyFromPackagesThatPresentTheirControls)
{
    const auto baked = controlPresentedAs ("baked-static");
    const auto led = controlPresentedAs ("live-led");
    EXPECT_TRUE (Composition::presentationOf (baked, true).bakedStatic);
    EXPECT_FALSE (Composition::presentationOf (baked, true).liveLed);
    EXPECT_TRUE (Composition::presentationOf (led, true).liveLed);
    EXPECT_FALSE (Composition::presentationOf (baked, false).bakedStatic);
    EXPECT_FALSE (Composition::presentationOf (led, false).liveLed);
    // A mode that is neither of the two flags must not be mistaken for baked-static, since that
    // would leave the live control out of the composition.
    EXPECT_FALSE (Composition::presentationOf (controlPresentedAs ("live-selector"), true).bakedStatic);
}

TEST (EffectsDisplayCompositionRule, EachWidgetIsRenderedTheWayItsPresentationAndKindAsk)
{
    juce::TextButton button ("SAVE");
    juce::Slider knob;
    juce::TextButton hidden ("MENU");
    juce::TextButton inputOnly ("EDIT");
    // A new JUCE component is hidden and has no size, and either would already give no rendering.
    // Making all four eligible first leaves the property set below, or the widget's kind, as the
    // only reason for a different answer.
    for (auto* widget : std::initializer_list<juce::Component*> { &button, &knob, &hidden, &inputOnly })
    {
        widget->setBounds (0, 0, 40, 20);
        widget->setVisible (true);
    }
    hidden.setVisible (false);
    inputOnly.getProperties().set ("nativeSkinInputOnly", true);

    using R = Composition::Rendering;
    // The flags are in the order bakedStatic, liveLed.
    const Composition::Presentation plain, baked { true, false }, led { false, true };
    struct Case
    {
        const char* name;
        Composition::Presentation presentation;
        juce::Component* widget;
        R expected;
    };
    // The first three rows use the same button, so the presentation alone changes the result. The
    // remaining rows keep the plain presentation and vary the widget, down to a null pointer,
    // which must give none without being followed.
    const Case cases[] {
        { "a button's text", plain, &button, R::widgetContent },
        { "an engraved button", baked, &button, R::none },
        { "a light", led, &button, R::ledCover },
        { "a knob", plain, &knob, R::none },
        { "a hidden widget", plain, &hidden, R::none },
        { "an input-only widget", plain, &inputOnly, R::none },
        { "no widget", plain, nullptr, R::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Composition::renderingOf (c.presentation, c.widget, false), c.expected) << c.name;
}
} // namespace
