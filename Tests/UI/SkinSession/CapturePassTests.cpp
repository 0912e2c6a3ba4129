// The capture half of the session's tick on synthetic pages: which widgets
// are re-rendered, which captures are reused, and what a failure leaves.

#include "ControlRig.h"
#include "SyntheticLookup.h"

#include "UI/Controls/PianoKey.h"
#include "UI/SkinSession/NativeSkinCapturePass.h"
#include "UI/SkinSession/NativeSkinControls.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::failureOf;
using quarmelo::test::SyntheticLookup;
using quarmelo::test::SyntheticPage;
using vornith::skin::native::NativeSkinCapturePass;
using vornith::skin::native::Package;

/** A package with only what the pass reads: the canvas and, when asked,
    a keyboard. */
std::shared_ptr<const Package> packageOf (bool withKeyboard)
{
    // The keyboard art is default-constructed, because the tests here depend only on whether the
    // pointer is set.
    auto package = std::make_shared<Package>();
    package->canvas = { 2000, 1000 };
    if (withKeyboard)
        package->keyboard = std::make_shared<vornith::skin::native::KeyboardArt>();
    return package;
}

// A page with one widget for each way the pass can treat a control: a label, a piano key, a slider
// and a plain component. `pass` is a member, so what it remembers carries over from one run to the
// next within a test. `lookup` refers to `page` and must stay declared after it.
struct PassRig
{
    PassRig()
    {
        // Half the package's canvas of 2000 by 1000 in each direction.
        page.root->setBounds (0, 0, 1000, 500);
        label.getProperties().set ("r73.sourceId", "preset-name");
        label.getProperties().set ("r73.sourceRef", "TXT-001");
        label.setText ("INIT", juce::dontSendNotification);
        label.setBounds (10, 10, 120, 20);
        page.root->addAndMakeVisible (label);

        key = std::make_unique<vornith::ui::PianoKey> (&rig.environment, (std::uint8_t) 60, false, false,
                                                       [] (std::uint8_t, bool) {});
        key->getProperties().set ("r73.sourceId", "key-60");
        key->setBounds (10, 100, 20, 80);
        page.root->addAndMakeVisible (*key);

        slider.getProperties().set ("r73.sourceId", "cutoff");
        slider.setBounds (200, 10, 40, 40);
        page.root->addAndMakeVisible (slider);

        page.add ("plain", "PN-001", { 300, 10, 50, 30 });
    }

    // The label, slider and key belong to this rig and were only lent to the page's root, since
    // addAndMakeVisible takes no ownership. They are taken out while root and widgets all still
    // exist.
    ~PassRig()
    {
        page.root->removeChildComponent (&label);
        page.root->removeChildComponent (&slider);
        page.root->removeChildComponent (key.get());
    }

    // Each id must belong to a widget now on the page, because the search result is dereferenced
    // unchecked. An entry for a widget that does not exist has to be built with
    // SyntheticPage::control instead.
    juce::var controls (const juce::StringArray& ids)
    {
        juce::Array<juce::var> list;
        for (const auto& id : ids)
            list.add (page.controlFor (*quarmelo::test::findBySourceId (*page.root, id)));
        return list;
    }

    NativeSkinCapturePass::Result run (const juce::var& list, std::uint64_t generation = 1, bool keyboard = false)
    {
        // The lookups and the package are made anew for each run, so a reused capture cannot
        // depend on getting the same package object back; only the generation number ties runs
        // together.
        const vornith::skin::native::NativeSkinControls lookups (lookup.lookup(), rig.model.tree());
        return pass.run (list, packageOf (keyboard), generation,
                         [&] (const juce::String& sourceId, const juce::String& ref) {
                             const auto [widget, registered] = lookups.widgetAndWhetherRegistered (sourceId, ref);
                             return NativeSkinCapturePass::Found { widget, registered };
                         });
    }

    // Keeps the order of the request's inputs, so comparing the result checks the order as well as
    // the choice of widgets.
    static juce::StringArray planeIds (const NativeSkinCapturePass::Result& result)
    {
        juce::StringArray ids;
        for (const auto& input : result.request.inputs)
            ids.add (input.plane.id);
        return ids;
    }

    ControlRig rig;
    SyntheticPage page;
    SyntheticLookup lookup { page };
    juce::Label label;
    juce::Slider slider;
    std::unique_ptr<vornith::ui::PianoKey> key;
    NativeSkinCapturePass pass;
};

TEST (NativeSkinCapturePass, KeysAreLeftToTheKeyboardArtAndKnobsToTheFrames)
{
    // The slider is asked for in both rows and expected in neither; only the key's fate depends on
    // the keyboard art.
    const struct
    {
        const char* name;
        bool keyboard;
        juce::StringArray expected;
    } cases[] = {
        { "with keyboard art", true, { "preset-name", "plain" } },
        { "without keyboard art", false, { "preset-name", "key-60", "plain" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new rig for each row, so no capture remembered from the first can influence the
        // second.
        PassRig rig;
        const auto result = rig.run (rig.controls ({ "preset-name", "key-60", "cutoff", "plain" }), 1, c.keyboard);
        EXPECT_EQ (PassRig::planeIds (result), c.expected);
        EXPECT_EQ (result.request.generation, 1u);
        ASSERT_NE (result.request.package, nullptr);
        EXPECT_EQ (result.request.package->keyboard != nullptr, c.keyboard);
        // Captures are made at twice the widget's size.
        EXPECT_EQ (result.request.inputs.front().content.getBounds(), juce::Rectangle<int> (0, 0, 240, 40));
    }
}

TEST (NativeSkinCapturePass, HiddenEmptyAndMissingWidgetsAreSkipped)
{
    PassRig rig;
    auto list = rig.controls ({ "preset-name", "plain" });
    // An entry whose id no widget on the page carries.
    list.getArray()->add (SyntheticPage::control ("gone", "GN-001", { 0, 0, 10, 10 }));

    rig.label.setVisible (false);
    auto* plain = quarmelo::test::findBySourceId (*rig.page.root, "plain");
    // Zero width with a height of 30 is already empty. The list was written before this, so its
    // entry still holds the old geometry and only the live size can cause the skip.
    plain->setSize (0, 30);

    EXPECT_TRUE (PassRig::planeIds (rig.run (list)).isEmpty());

    // One pixel of height is enough to be captured again; the label stays hidden and is still left
    // out.
    plain->setSize (50, 1);
    EXPECT_EQ (PassRig::planeIds (rig.run (list)), juce::StringArray ("plain"));
}

TEST (NativeSkinCapturePass, AnUnchangedWidgetIsReusedAndAChangedOneReRendered)
{
    PassRig rig;
    const auto list = rig.controls ({ "preset-name" });

    const auto first = rig.run (list);
    EXPECT_TRUE (first.changed);
    ASSERT_EQ (first.request.inputs.size(), 1u);
    ASSERT_NE (rig.pass.remembered ("preset-name"), nullptr);

    // The same key: the same image, and nothing counts as changed.
    const auto second = rig.run (list);
    EXPECT_FALSE (second.changed);
    ASSERT_EQ (second.request.inputs.size(), 1u);
    // Compares the shared pixel storage and not the colours: equality means the very same image
    // was handed out again, not one painted alike.
    EXPECT_EQ (second.request.inputs[0].content.getPixelData(), first.request.inputs[0].content.getPixelData());

    rig.label.setText ("BASS 01", juce::dontSendNotification);
    const auto third = rig.run (list);
    EXPECT_TRUE (third.changed);
    EXPECT_NE (third.request.inputs[0].content.getPixelData(), first.request.inputs[0].content.getPixelData());
}

TEST (NativeSkinCapturePass, AWidgetWithoutAKeyIsReRenderedEveryTime)
{
    // The plain component has no content key, so the pass cannot tell that nothing happened
    // between ticks. It must render each time and has nothing worth remembering.
    PassRig rig;
    const auto list = rig.controls ({ "plain" });
    for (int tick = 0; tick < 3; ++tick)
    {
        const auto result = rig.run (list);
        EXPECT_TRUE (result.changed) << tick;
        EXPECT_EQ (result.request.inputs.size(), 1u);
    }
    EXPECT_EQ (rig.pass.rememberedCount(), 0u);
}

TEST (NativeSkinCapturePass, ThePlaneIsKeptForTheGenerationAndANewGenerationStartsAfresh)
{
    PassRig rig;
    auto list = rig.controls ({ "preset-name" });
    // Copied out of the temporary result, so it stays valid for the comparisons below.
    const auto firstPlane = rig.run (list).request.inputs[0].plane;

    // The recorded quad moves; within the generation the remembered plane holds.
    auto& quad = *list[0]["sourcePlaneQuadFullPixels"].getArray();
    // `quad` refers to the array inside `list`, so this edit is what the next run reads.
    quad.set (0, juce::Array<juce::var> { 0, 0 });
    // The new text forces a fresh image. The run then shows that image and plane are kept
    // separately: the image is replaced while the old quad stays.
    rig.label.setText ("LEAD", juce::dontSendNotification);
    const auto sameGeneration = rig.run (list);
    EXPECT_TRUE (sameGeneration.changed);
    EXPECT_EQ (sameGeneration.request.inputs[0].plane.quad, firstPlane.quad);

    const auto nextGeneration = rig.run (list, 2);
    EXPECT_TRUE (nextGeneration.changed);
    EXPECT_EQ (nextGeneration.request.generation, 2u);
    // The first corner moved to the origin only now, when the new generation read the recorded
    // quad again.
    EXPECT_EQ (nextGeneration.request.inputs[0].plane.quad[0], juce::Point<double> (0, 0));

    // Unchanged content in a new generation still counts as changed.
    EXPECT_FALSE (rig.run (list, 2).changed);
    EXPECT_TRUE (rig.run (list, 3).changed);
}

TEST (NativeSkinCapturePass, SkippedWidgetsAreForgotten)
{
    PassRig rig;
    const auto list = rig.controls ({ "preset-name" });
    rig.run (list);
    rig.label.setVisible (false);
    rig.run (list);
    // Hiding the widget drops its entry, not just its input for that run. The text is the same
    // when it is shown again, so the change reported below can only come from the capture having
    // been forgotten.
    EXPECT_EQ (rig.pass.rememberedCount(), 0u);

    // Shown again, it is captured afresh.
    rig.label.setVisible (true);
    EXPECT_TRUE (rig.run (list).changed);
}

TEST (NativeSkinCapturePass, AFailureLeavesTheRememberedCapturesAsTheyWere)
{
    PassRig rig;
    auto list = rig.controls ({ "preset-name", "plain" });
    rig.run (list);
    // Holds a reference to the pixel storage, which keeps it alive; a new image therefore cannot
    // land at the same address and pass for the old one.
    const auto before = rig.pass.remembered ("preset-name")->image.getPixelData();

    // A widget without a remembered plane whose quad is broken.
    auto broken = rig.page.controlFor (*quarmelo::test::findBySourceId (*rig.page.root, "plain"));
    // Under an id never captured before, no remembered plane can stand in for the quad, which has
    // three corners where four are needed.
    broken.getDynamicObject()->setProperty ("sourceId", "broken");
    broken.getDynamicObject()->setProperty (
        "sourcePlaneQuadFullPixels", juce::Array<juce::var> { juce::Array<juce::var> { 0, 0 }, juce::Array<juce::var> { 1, 0 },
                                                             juce::Array<juce::var> { 1, 1 } });
    // The id needs a live, visible widget, or the entry would be skipped as missing before its
    // quad mattered.
    rig.page.add ("broken", "BR-001", { 400, 10, 20, 20 });
    list.getArray()->insert (0, broken);
    // In a run that succeeds, this text would replace the label's remembered image, so the old
    // pixels below show that nothing was committed.
    rig.label.setText ("CHANGED", juce::dontSendNotification);

    EXPECT_EQ (failureOf ([&] { rig.run (list); }), "Missing projected widget quad");
    ASSERT_NE (rig.pass.remembered ("preset-name"), nullptr);
    EXPECT_EQ (rig.pass.remembered ("preset-name")->image.getPixelData(), before);
}
} // namespace

namespace
{
TEST (NativeSkinCapturePass, AnIdRegisteredToAnotherWidgetIsFollowedOnceTheFirstIsHidden)
{
    PassRig rig;
    const auto list = rig.controls ({ "preset-name" });
    ASSERT_EQ (rig.run (list).request.inputs.size(), 1u);

    // The page swaps the widget behind the id: the old one is hidden and
    // kept, the new one registered and shown.
    juce::Label replacement;
    replacement.setText ("SWAPPED", juce::dontSendNotification);
    replacement.setBounds (rig.label.getBounds());
    rig.label.setVisible (false);
    // Leaves just one widget carrying the id. The old label remains a child of the root, hidden.
    rig.label.getProperties().remove ("r73.sourceId");
    replacement.getProperties().set ("r73.sourceId", "preset-name");
    replacement.getProperties().set ("r73.sourceRef", "TXT-001");
    rig.page.root->addAndMakeVisible (replacement);

    // The control list is the one written for the old label, and the bounds are equal, so only the
    // widget behind the id differs.
    const auto swapped = rig.run (list);
    EXPECT_TRUE (swapped.changed);
    EXPECT_EQ (swapped.request.inputs.size(), 1u);
    // The replacement is a local that dies before the rig, so it leaves the root first.
    rig.page.root->removeChildComponent (&replacement);
}
} // namespace
