// What the session answers about the live page: the widget behind a
// projected control, the value a skin control shows, the held on-screen
// keys, and where a popup opened from the picture goes.

#include "ControlRig.h"
#include "SyntheticMouse.h"
#include "SyntheticLookup.h"

#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/PianoKey.h"
#include "UI/SkinSession/NativeSkinControls.h"
#include "UI/SkinSession/NativeSkinPopupPlacement.h"
#include "UI/SkinSession/NativeSkinSession.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::SyntheticLookup;
using quarmelo::test::SyntheticPage;
using vornith::skin::native::NativeSkinControls;

// A 400 by 300 page with one real delay-time knob on it. The lookup holds a reference to the page,
// so the page is declared ahead of it, and the knob comes last because it is built from the rig's
// environment and must go before that does.
struct ControlsRig
{
    ControlsRig()
    {
        page.root->setBounds (0, 0, 400, 300);
        knob = std::make_unique<vornith::ui::ParameterRotary> (rig.environment, ControlRig::control ("delay.time"));
        // The knob is built here and not by the page's own add(), so it is given its source id by
        // hand; without the property no id lookup would find it. It gets no ref, so it can be
        // reached by id alone.
        knob->getProperties().set ("r73.sourceId", "delay-time");
        knob->setBounds (10, 10, 40, 40);
        page.root->addAndMakeVisible (*knob);
    }

    // Takes the knob off the page while both still exist. The members are then destroyed in
    // reverse order: the knob first, the rig with its model last.
    ~ControlsRig() { page.root->removeChildComponent (knob.get()); }

    // Made anew on each call. The lookup's closures point back into this rig, so the returned
    // object must not outlive it.
    NativeSkinControls controls() { return { lookup.lookup(), rig.model.tree() }; }

    ControlRig rig;
    SyntheticPage page;
    SyntheticLookup lookup { page };
    std::unique_ptr<vornith::ui::ParameterRotary> knob;
};

// An id that matches settles the answer; the ref is a fallback for an id the page does not know,
// and an empty target is the answer when both miss.
TEST (NativeSkinControls, ResolveFindsByIdThenByTheFirstVisibleRef)
{
    ControlsRig rig;
    auto& byId = rig.page.add ("osc-wave", "KN-001", { 100, 20, 30, 20 });
    auto& hiddenTwin = rig.page.add ("osc-wave-hidden", "KN-002", { 140, 20, 30, 20 });
    // Shares its ref with the hidden twin and is added after it, so a search that ignored
    // visibility would stop at the wrong widget.
    auto& shownTwin = rig.page.add ("osc-wave-shown", "KN-002", { 180, 20, 30, 20 });
    hiddenTwin.setVisible (false);

    // In the second row "recorded-elsewhere" matches no id, so KN-002 is tried: the twin at x 140
    // is hidden and the one at x 180 is returned.
    const struct
    {
        const char* sourceId;
        const char* ref;
        juce::Component* expected;
    } cases[] = {
        { "osc-wave", "KN-002", &byId },          // the id wins over the ref
        { "recorded-elsewhere", "KN-002", &shownTwin }, // hidden widgets are passed over
        { "recorded-elsewhere", "KN-404", nullptr },
        { "", "", nullptr },
    };

    const auto controls = rig.controls();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sourceId) + " / " + c.ref);
        EXPECT_EQ (controls.resolve (c.sourceId, c.ref).component.getComponent(), c.expected);
    }
}

// Three widgets cover the flags of a target: one that is live, one that takes no clicks, and one
// that is both hidden and disabled.
TEST (NativeSkinControls, ResolveDescribesTheLiveWidget)
{
    ControlsRig rig;
    auto& live = rig.page.add ("cutoff-field", "VF-001", { 100, 20, 30, 20 });
    auto& painted = rig.page.add ("caption", "TXT-001", { 100, 60, 50, 12 });
    // Refusing clicks is what makes a target paint-only; the caption stays visible and enabled.
    painted.setInterceptsMouseClicks (false, false);
    auto& disabled = rig.page.add ("unison-field", "VF-002", { 100, 90, 30, 20 });
    disabled.setEnabled (false);
    disabled.setVisible (false);
    // The component ID is where the parameter id comes from. "filter.frequency" exists in the tree
    // and is reported, while "not.a.parameter" does not and leaves the list empty.
    live.setComponentID ("filter.frequency");
    disabled.setComponentID ("not.a.parameter");

    const auto controls = rig.controls();
    const auto target = controls.resolve ("cutoff-field", "VF-001");
    // The region is in the widget's own coordinates: the field sits at (100, 20) on the page, yet
    // its region starts at (0, 0) and keeps the size 30 by 20.
    EXPECT_EQ (target.region, juce::Rectangle<int> (0, 0, 30, 20));
    EXPECT_EQ (target.parameterIds, juce::StringArray ("filter.frequency"));
    EXPECT_EQ (target.stateProvider, "Current native R73 widget");
    EXPECT_TRUE (target.projection.isVoid());
    EXPECT_TRUE (target.visible);
    EXPECT_TRUE (target.enabled);
    EXPECT_FALSE (target.paintOnly);

    EXPECT_TRUE (controls.resolve ("caption", "TXT-001").paintOnly);
    EXPECT_TRUE (controls.resolve ("caption", "TXT-001").parameterIds.isEmpty());

    // Found by id even while hidden: the flags tell the layer.
    const auto off = controls.resolve ("unison-field", "VF-002");
    EXPECT_EQ (off.component.getComponent(), &disabled);
    EXPECT_FALSE (off.visible);
    EXPECT_FALSE (off.enabled);
    EXPECT_TRUE (off.parameterIds.isEmpty());
}

// A page that has gone is an ordinary answer here, not an error: every field of the target falls
// back to its empty value.
TEST (NativeSkinControls, ResolveGivesTheEmptyTargetOnceThePageIsGone)
{
    ControlsRig rig;
    rig.page.add ("osc-wave", "KN-001", { 100, 20, 30, 20 });
    // The flag turns the page lookup null, while the id and ref lookups would still reach the
    // widget. The empty target therefore depends on resolve asking for the page.
    rig.lookup.alive = false;

    const auto target = rig.controls().resolve ("osc-wave", "KN-001");
    EXPECT_TRUE (target.isAbsent());
    EXPECT_TRUE (target.region.isEmpty());
    EXPECT_TRUE (target.parameterIds.isEmpty());
    EXPECT_TRUE (target.stateProvider.isEmpty());
    EXPECT_FALSE (target.visible || target.enabled || target.paintOnly);
}

// One knob stands for two parameters, and which one it names follows the sync switch of the
// moment.
TEST (NativeSkinControls, TheDelayTimeKnobNamesTheDivisionWhileSynced)
{
    ControlsRig rig;
    const auto controls = rig.controls();

    // The last row goes back to free time, which would fail if the division stuck once it had been
    // chosen.
    const struct
    {
        float sync;
        const char* expected;
    } cases[] = { { 0.0f, "delay.time" }, { 1.0f, "delay.division" }, { 0.0f, "delay.time" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sync);
        rig.rig.model.store (ControlRig::control ("delay.sync"), c.sync);
        // The store must come first, so that the refresh has the new sync value to read. The
        // controls object is not rebuilt between rows, so it has to ask the live knob each time.
        rig.knob->refreshFromModel();
        EXPECT_EQ (controls.resolve ("delay-time", "KN-279").parameterIds, juce::StringArray (c.expected));
    }
}

// The value comes from the widget if that is a slider, otherwise from the first listed parameter
// the tree knows, and is 0 when neither exists.
TEST (NativeSkinControls, NormalizedReadsTheSliderThenTheParameters)
{
    ControlsRig rig;
    juce::Slider slider;
    slider.getProperties().set ("r73.sourceId", "fader");
    // With this range a value of 35 is (35 - 10) / (110 - 10) = 0.25 of the way, which no
    // parameter in this test is set to.
    slider.setRange (10.0, 110.0);
    slider.setValue (35.0, juce::dontSendNotification);
    rig.page.root->addAndMakeVisible (slider);
    rig.page.add ("plain", "TXT-1", { 0, 0, 10, 10 });

    auto* cutoff = rig.rig.model.tree().getParameter ("filter.frequency");
    cutoff->setValueNotifyingHost (0.625f);
    // Read back instead of assumed to be 0.625, since a parameter may snap a value to its own
    // steps when it stores it.
    const auto cutoffValue = cutoff->getValue();

    // The "plain" row lists an unknown id first: it is passed over, and does not end the search
    // with 0.
    const struct
    {
        const char* controlId;
        juce::StringArray parameterIds;
        float expected;
    } cases[] = {
        { "fader", { "filter.frequency" }, 0.25f },          // the slider wins
        { "plain", { "no.such", "filter.frequency" }, cutoffValue }, // not a slider: first known id
        { "absent", { "no.such" }, 0.0f },
        { "absent", {}, 0.0f },
    };

    const auto controls = rig.controls();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.controlId);
        EXPECT_FLOAT_EQ (controls.normalized (c.controlId, c.parameterIds), c.expected);
    }
    // The slider belongs to this test and not to the page, so it is taken off before it goes out
    // of scope.
    rig.page.root->removeChildComponent (&slider);
}

// A note is down when one or more of its keys is held or pressed, wherever in the component tree
// those keys sit.
TEST (HeldKeyboardNotes, KeysOfOneNoteCombineAndNestedKeysCount)
{
    ControlRig rig;
    juce::Component root, panel;
    // The panel joins the root before any key does, so a walk in child order meets the rail's keys
    // ahead of the page's.
    root.addAndMakeVisible (panel);

    // The keys are held by pointer, so the references handed out by the helper below stay good
    // when the vector grows.
    std::vector<std::unique_ptr<vornith::ui::PianoKey>> keys;
    const auto key = [&] (std::uint8_t note, juce::Component& parent) -> vornith::ui::PianoKey& {
        keys.push_back (std::make_unique<vornith::ui::PianoKey> (&rig.environment, note, false, false,
                                                                 [] (std::uint8_t, bool) {}));
        parent.addAndMakeVisible (*keys.back());
        return *keys.back();
    };

    auto& pageC = key (60, root);
    auto& railC = key (60, panel);
    auto& railE = key (64, panel);
    auto& pageG = key (67, root);
    // Notes run from 0 to 127. This key must be ignored and not wrapped: 200 - 128 = 72, and the
    // loop below expects note 72 to be up.
    auto& outOfRange = key (200, root);
    for (auto& k : keys)
        k->setSize (20, 80);

    // The rail's C (walked first) is held from outside and the page's C is
    // not: the note is down. The page's G is pressed with the mouse.
    pageC.setHeld (false);
    railC.setHeld (true);
    railE.setHeld (true);
    outOfRange.setHeld (true);
    quarmelo::test::SyntheticMouse (pageG).press ({ 5.0f, 5.0f });
    ASSERT_TRUE (pageG.isPressed());

    const auto held = vornith::skin::native::heldKeyboardNotes (root);
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (held[(size_t) note], note == 60 || note == 64 || note == 67) << note;

    // The held notes are worked out again on each call, so letting go of E shows at once and
    // leaves C down.
    railE.setHeld (false);
    EXPECT_FALSE (vornith::skin::native::heldKeyboardNotes (root)[64]);
    EXPECT_TRUE (vornith::skin::native::heldKeyboardNotes (root)[60]);

    for (auto& k : keys)
        if (auto* parent = k->getParentComponent())
            parent->removeChildComponent (k.get());
}

// The area keeps a margin of 8 pixels from the parent's edges and from the control, but is never
// made lower than the box.
TEST (NativeSkinPopupPlacement, TheCallOutAreaEndsAboveTheControl)
{
    const juce::Rectangle<int> parent (0, 0, 400, 300);
    // For the first row the width is 400 - 2 * 8 = 384 and the height 200 - 8 - 8 = 184. With the
    // control at y 40 just 24 would remain, so the box height of 60 is used; at y 76 the two agree
    // at 60.
    const struct
    {
        const char* name;
        juce::Rectangle<int> target;
        int boxHeight;
        juce::Rectangle<int> expected;
    } cases[] = {
        { "room above", { 100, 200, 40, 20 }, 60, { 8, 8, 384, 184 } },
        { "too little room: the box keeps its height", { 100, 40, 40, 20 }, 60, { 8, 8, 384, 60 } },
        { "exactly enough room", { 100, 76, 40, 20 }, 60, { 8, 8, 384, 60 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (vornith::skin::native::callOutAreaAbove (parent, c.target, c.boxHeight), c.expected);
    }

    // A parent smaller than the margins gives an area of no width.
    EXPECT_EQ (vornith::skin::native::callOutAreaAbove ({ 0, 0, 10, 10 }, { 0, 5, 2, 2 }, 0).getWidth(), 0);
}

// Converting a float that does not fit into int is undefined in C++, so each of the four numbers
// is brought into range by itself, and one bad number leaves its neighbours as they were.
TEST (NativeSkinPopupPlacement, AnAnchorFarOffOrNoNumberStaysWithinReachInPixels)
{
    using vornith::skin::native::AnchorRounding;
    using vornith::skin::native::anchorInPixels;
    // The limit is 268435456. A position and a size at the limit add up to 2^29, so right and
    // bottom edges still fit into int.
    constexpr int far = 1 << 28;
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();
    // The first two rows show where the rounding modes part: 140.5 becomes 141 or 140, and -2.5
    // becomes -3 or -2. A value that is not a number becomes 0, and sizes are limited on the
    // negative side too.
    const struct
    {
        const char* name;
        juce::Rectangle<float> anchor;
        AnchorRounding rounding;
        juce::Rectangle<int> expected;
    } cases[] = {
        { "halves away from zero", { 140.5f, -2.5f, 40.5f, 20.4f }, AnchorRounding::halvesAwayFromZero, { 141, -3, 41, 20 } },
        { "halves to even", { 140.5f, -2.5f, 41.5f, 20.6f }, AnchorRounding::halvesToEven, { 140, -2, 42, 21 } },
        { "huge", { 1.0e30f, 3.0e38f, 1.0e10f, 5.0f }, AnchorRounding::halvesAwayFromZero, { far, far, far, 5 } },
        { "negative huge", { -1.0e30f, -3.0e38f, 5.0f, -1.0e10f }, AnchorRounding::halvesToEven, { -far, -far, 5, -far } },
        { "infinite", { infinity, -infinity, 5.0f, 5.0f }, AnchorRounding::halvesToEven, { far, -far, 5, 5 } },
        { "not a number", { nan, 7.0f, nan, 5.0f }, AnchorRounding::halvesAwayFromZero, { 0, 7, 0, 5 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (anchorInPixels (c.anchor, c.rounding), c.expected);
    }
}

/** A window-less parent holding a layer (offset within it) over a page of one widget. */
struct PopupRig
{
    PopupRig()
    {
        parent.setBounds (0, 0, 600, 400);
        auto& widget = page.add ("selector", "MENU-001", { 100, 100, 80, 20 });
        projection = std::make_unique<vornith::skin::native::NativeProjection> (
            *page.root, SyntheticPage::projection ({ page.controlFor (widget) }), page.resolver(), &parent);
        layer = projection->createInteraction();
        parent.addAndMakeVisible (*layer);
        // The offset of (30, 20) makes layer and parent coordinates differ, so an anchor that was
        // not converted would put the popup visibly off.
        layer->setBounds (30, 20, 500, 300);
    }

    juce::Component parent;
    SyntheticPage page;
    std::unique_ptr<vornith::skin::native::NativeProjection> projection;
    std::unique_ptr<vornith::skin::r27::ProjectedInteraction> layer;
};

TEST (NativeSkinPopupPlacement, ACallOutBoxOpensAboveItsControl)
{
    PopupRig rig;
    auto content = std::make_unique<juce::Component>();
    content->setSize (120, 60);
    juce::CallOutBox box (*content, { 0, 0, 10, 10 }, &rig.parent);
    // Added after the box and so in front of it, which lets the check on the last child show that
    // placing raises the box.
    juce::Component other;
    rig.parent.addAndMakeVisible (other);

    // x 140.5 rounds up to 141 (not to even 140); the anchor sits at
    // (171, 220, 41, 21) in the parent.
    const juce::Rectangle<float> anchor (140.5f, 200.4f, 40.5f, 20.5f);
    vornith::skin::native::placeNativeSkinPopup (*rig.layer, box, anchor);
    EXPECT_EQ (rig.parent.getChildren().getLast(), &box);

    const juce::Rectangle<int> target (171, 220, 41, 21);
    // The target starts at y 220, so the box has to end at 212 or higher up.
    EXPECT_LE (box.getBottom(), target.getY() - 8);
    EXPECT_GE (box.getY(), 8);

    // Exactly where a box pointed at the rounded target within that area goes.
    auto sameContent = std::make_unique<juce::Component>();
    sameContent->setSize (120, 60);
    juce::CallOutBox expected (*sameContent, { 0, 0, 10, 10 }, &rig.parent);
    // The reference box gets the same content size, target and area, here 220 - 16 = 204 high, so
    // that the two bounds can be compared exactly.
    expected.updatePosition (target, vornith::skin::native::callOutAreaAbove (rig.parent.getLocalBounds(), target,
                                                                              expected.getHeight()));
    EXPECT_EQ (box.getBounds(), expected.getBounds());
    rig.parent.removeChildComponent (&expected);
    rig.parent.removeChildComponent (&other);
}

TEST (NativeSkinPopupPlacement, OtherPopupsArePlacedByTheLayer)
{
    PopupRig rig;
    juce::Component popup, later;
    popup.setSize (80, 40);
    rig.parent.addAndMakeVisible (popup);
    rig.parent.addAndMakeVisible (later);

    // In the parent the anchor is at (130, 120) once the layer's offset is added, and its height
    // of 20 puts the popup's top at 140.
    const juce::Rectangle<float> anchor (100.0f, 100.0f, 40.0f, 20.0f);
    vornith::skin::native::placeNativeSkinPopup (*rig.layer, popup, anchor);

    // Just below the anchor, as the layer places it, and brought to the front.
    EXPECT_EQ (popup.getPosition(), juce::Point<int> (130, 140));
    EXPECT_EQ (rig.parent.getChildren().getLast(), &popup);
    rig.parent.removeChildComponent (&popup);
    rig.parent.removeChildComponent (&later);
}

TEST (NativeSkinPopupPlacement, ACallOutBoxWithoutAParentIsLeftAlone)
{
    PopupRig rig;
    auto content = std::make_unique<juce::Component>();
    content->setSize (120, 60);
    juce::CallOutBox box (*content, { 0, 0, 10, 10 }, &rig.parent);
    // The constructor has already put the box into the parent and positioned it. Its bounds are
    // therefore noted after the removal, and without a parent there is no space to place it in.
    rig.parent.removeChildComponent (&box);
    const auto before = box.getBounds();

    vornith::skin::native::placeNativeSkinPopup (*rig.layer, box, { 140.0f, 200.0f, 40.0f, 20.0f });
    EXPECT_EQ (box.getBounds(), before);
}
} // namespace
