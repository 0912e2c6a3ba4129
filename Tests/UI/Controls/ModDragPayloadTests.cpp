// What a modulation-source drag carries and how a drop target reads it.

#include "UI/Controls/ModDragPayload.h"

#include <gtest/gtest.h>

namespace moddrag = vornith::ui::moddrag;

namespace
{
// Builds a payload by hand, so that a case can hold shapes that the makePayload calls here do not:
// text, a fraction, a boolean, a foreign kind. With withSlot false the slot property is absent
// altogether, not present and void.
juce::var description (juce::var kind, juce::var source, juce::var slot, bool withSlot = true)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("kind", kind);
    object->setProperty ("source", source);
    if (withSlot)
        object->setProperty ("slot", slot);
    return juce::var (object);
}
} // namespace

TEST (ModDragPayload, CarriesKindSourceAndSlotInThatOrder)
{
    const auto payload = moddrag::makePayload (17, 6);
    auto* object = payload.getDynamicObject();
    ASSERT_NE (object, nullptr);

    const auto& properties = object->getProperties();
    ASSERT_EQ (properties.size(), 3);
    EXPECT_EQ (properties.getName (0).toString(), "kind");
    EXPECT_EQ (properties.getName (1).toString(), "source");
    EXPECT_EQ (properties.getName (2).toString(), "slot");
    EXPECT_EQ (properties.getValueAt (0).toString(), "quarmelo.mod.source");
    // isInt is false for an int64 or a double, so this pins the stored type; the casts below would
    // accept either.
    EXPECT_TRUE (properties.getValueAt (1).isInt());
    EXPECT_EQ ((int) properties.getValueAt (1), 17);
    EXPECT_EQ ((int) properties.getValueAt (2), 6);

    const auto read = moddrag::readPayload (payload);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->source, 17);
    EXPECT_EQ (read->slot, 6);
}

TEST (ModDragPayload, MalformedDescriptionsAreIgnored)
{
    struct Case
    {
        const char* what;
        juce::var payload;
        bool accepted;
        int source;
        int slot;
    };
    // The accepted range is source 0 to 18 and slot -1 to 23, and the first value outside each end
    // is tested too. The huge source is 2 to the 40th, whose low 32 bits are zero: narrowed to int
    // before the range check it would turn into source 0 and pass. A whole double counts as a
    // number, text and booleans do not. An absent slot reads as -1, but a void source is refused.
    // The 0, 0 in refused rows is not compared.
    const Case cases[] {
        { "fresh source", moddrag::makePayload (1, -1), true, 1, -1 },
        { "source 0 is read (the plan refuses it)", moddrag::makePayload (0, -1), true, 0, -1 },
        { "last source and slot", moddrag::makePayload (18, 23), true, 18, 23 },
        { "missing slot reads -1", description ("quarmelo.mod.source", 4, {}, false), true, 4, -1 },
        { "whole double", description ("quarmelo.mod.source", 2.0, 3.0), true, 2, 3 },
        { "source 19", moddrag::makePayload (19, -1), false, 0, 0 },
        { "negative source", moddrag::makePayload (-1, -1), false, 0, 0 },
        { "huge source", description ("quarmelo.mod.source", (juce::int64) 1 << 40, -1), false, 0, 0 },
        { "slot 24", moddrag::makePayload (1, 24), false, 0, 0 },
        { "slot -2", moddrag::makePayload (1, -2), false, 0, 0 },
        { "text source", description ("quarmelo.mod.source", "1", -1), false, 0, 0 },
        { "fractional source", description ("quarmelo.mod.source", 1.5, -1), false, 0, 0 },
        { "missing source", description ("quarmelo.mod.source", {}, -1), false, 0, 0 },
        { "boolean slot", description ("quarmelo.mod.source", 1, true), false, 0, 0 },
        { "other kind", description ("quarmelo.file", 1, -1), false, 0, 0 },
        { "not an object", juce::var ("quarmelo.mod.source"), false, 0, 0 },
        { "void", juce::var(), false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto read = moddrag::readPayload (c.payload);
        // ASSERT leaves the test at the first mismatch, which also keeps the reads below from
        // dereferencing an empty optional.
        ASSERT_EQ (read.has_value(), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ (read->source, c.source);
            EXPECT_EQ (read->slot, c.slot);
        }
    }
}

TEST (ModDragPayload, SourceNamesStopAtEighteen)
{
    EXPECT_EQ (moddrag::sourceName (0), "NONE");
    EXPECT_EQ (moddrag::sourceName (1), "LFO 1");
    EXPECT_EQ (moddrag::sourceName (11), "MACRO 1");
    EXPECT_EQ (moddrag::sourceName (18), "FILTER ENV 3");
    EXPECT_EQ (moddrag::sourceName (19), "");
    EXPECT_EQ (moddrag::sourceName (-1), "");
}

//==============================================================================
// What a drop onto a control does with the matrix.

#include "RecordingModel.h"
#include "SyntheticMouse.h"

#include "UI/Controls/ModSourceDrag.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

namespace
{
using quarmelo::test::RecordingModel;
using vornith::preview::ModRouting;

// Destination 0 in the plans below. It is set before main, so controlOf has to work during static
// initialisation.
const auto cutoff = RecordingModel::controlOf ("filter.frequency");

moddrag::KnobDropPlan planOn (const RecordingModel& model, float value, int source, int slot = -1)
{
    return moddrag::planKnobDrop (model, model.getModMatrixSnapshot(), cutoff, value, source, slot);
}
} // namespace

// A unipolar depth is the travel left above the knob in per cent, with a floor of 5: 0.25 gives (1
// - 0.25) * 100 = 75, while 0.98 would give 2 and is raised to 5. Near the centre the route turns
// bipolar at full depth instead; 0.00005 off still counts as centred, 0.0002 off does not.
TEST (KnobDropPlan, NewRoutesCoverTheKnobsRemainingTravel)
{
    struct Case
    {
        float value;
        bool bipolar;
        float depth;
    };
    const Case cases[] {
        { 0.25f, false, 75.0f },
        { 0.98f, false, 5.0f },     // never less than 5 %
        { 0.949f, false, 5.1f },
        { 1.0f, false, 5.0f },
        { 0.0f, false, 100.0f },
        { 0.5f, true, 100.0f },     // a centred knob: both ways
        { 0.50005f, true, 100.0f },
        { 0.49995f, true, 100.0f },
        { 0.5002f, false, 49.98f },
    };
    for (const auto& c : cases)
    {
        RecordingModel model;
        model.setRouting (0, { 3, 5, 20.0f, false }); // slot 0 taken by another route
        const auto plan = planOn (model, c.value, 1);
        SCOPED_TRACE (c.value);
        EXPECT_TRUE (plan.ok);
        EXPECT_EQ (plan.targetSlot, 1);
        EXPECT_EQ (plan.existingSlot, 1);
        EXPECT_EQ (plan.route.source, 1);
        EXPECT_EQ (plan.route.destination, 0);
        EXPECT_EQ (plan.route.mode, c.bipolar);
        EXPECT_NEAR (plan.route.depth, c.depth, 0.01f);
        EXPECT_EQ (plan.message, "LFO 1 -> CUTOFF");
    }
}

TEST (KnobDropPlan, RefusesDuplicatesAndAFullMatrixWithTheirMessages)
{
    RecordingModel model;
    // This route has depth 30 where a fresh drop would get 75, so source and destination decide
    // what counts as a duplicate, not the depth. The plan then names the slot found but no target.
    model.setRouting (4, { 1, 0, 30.0f, false });
    const auto duplicate = planOn (model, 0.25f, 1);
    EXPECT_FALSE (duplicate.ok);
    EXPECT_EQ (duplicate.existingSlot, 4);
    EXPECT_EQ (duplicate.targetSlot, -1);
    EXPECT_EQ (duplicate.message, "LFO 1 -> CUTOFF: ALREADY ASSIGNED");

    // The loop also overwrites slot 4, and source 2 has no route to the cutoff, so the refusal
    // below comes from the lack of a free slot and not from a duplicate.
    for (int slot = 0; slot < 24; ++slot)
        model.setRouting (slot, { 3, 10, 10.0f, false });
    const auto full = planOn (model, 0.25f, 2);
    EXPECT_FALSE (full.ok);
    EXPECT_EQ (full.message, "MOD MATRIX FULL");
}

TEST (KnobDropPlan, AMovedRouteKeepsSourceDepthAndModeInItsSlot)
{
    RecordingModel model;
    model.setRouting (2, { 8, 0, -40.0f, true }); // an identical route elsewhere
    model.setRouting (6, { 8, 57, -40.0f, true });

    // A fresh drop at 0.9 would get depth 10; the moved route keeps -40 and its bipolar mode and
    // changes its destination from 57 to 0. The identical route in slot 2 does not block the move,
    // as it would block a fresh drop.
    const auto plan = planOn (model, 0.9f, 8, 6);
    EXPECT_TRUE (plan.ok);
    EXPECT_EQ (plan.targetSlot, 6);
    EXPECT_EQ (plan.existingSlot, 6);
    EXPECT_EQ (plan.route, (ModRouting { 8, 0, -40.0f, true }));
    EXPECT_EQ (plan.message, "MOD WHEEL -> CUTOFF");

    // A slot that holds no route is a fresh drop of the source.
    const auto fresh = planOn (model, 0.25f, 17, 9);
    EXPECT_TRUE (fresh.ok);
    // The new route goes to the first free slot, 0, and not to slot 9, which the drag named.
    EXPECT_EQ (fresh.targetSlot, 0);
    EXPECT_EQ (fresh.route, (ModRouting { 17, 0, 75.0f, false }));
}

// Silent means an empty message and -1 in both slot fields, which tells these refusals from a
// duplicate or a full matrix, where the plan carries a text.
TEST (KnobDropPlan, RefusesSilentlyWhatNoDragMakes)
{
    RecordingModel model;
    const auto noDestination = RecordingModel::controlOf ("voice.mode");
    ASSERT_LT (model.destinationIndexForControl (noDestination), 0);

    const moddrag::KnobDropPlan refused[] {
        planOn (model, 0.25f, 0),
        planOn (model, 0.25f, 19),
        planOn (model, 0.25f, -3),
        planOn (model, 0.25f, 1, 24),
        planOn (model, 0.25f, 1, -2),
        moddrag::planKnobDrop (model, model.getModMatrixSnapshot(), noDestination, 0.25f, 1, -1),
    };
    for (const auto& plan : refused)
    {
        EXPECT_FALSE (plan.ok);
        EXPECT_EQ (plan.targetSlot, -1);
        EXPECT_EQ (plan.existingSlot, -1);
        EXPECT_TRUE (plan.message.isEmpty());
    }
    EXPECT_TRUE (model.calls.empty());
}

// Offsets are measured from the press and the straight-line distance has to exceed 3: (3, 0) is
// exactly 3 and (2, 2) about 2.83, so neither starts a drag, while (3, 1.5) is about 3.35 and
// does.
TEST (ModSourceHandle, StartsADragOnlyBeyondThreePixels)
{
    vornith::wireframe::QuarmeloLookAndFeel look;
    moddrag::ModSourceHandle handle (look, 17);
    handle.setSize (16, 18);
    quarmelo::test::SyntheticMouse mouse (handle);

    mouse.press ({ 8.0f, 9.0f });
    mouse.dragTo (3.0f, 0.0f);
    mouse.dragTo (2.0f, 2.0f);
    EXPECT_FALSE (handle.isDragging());
    mouse.release();

    mouse.press ({ 8.0f, 9.0f });
    mouse.dragTo (3.0f, 1.5f);
    EXPECT_TRUE (handle.isDragging());
    mouse.release();
    EXPECT_FALSE (handle.isDragging());
}

TEST (ModSourceHandle, DragImageIsTheLabelledChip)
{
    vornith::wireframe::QuarmeloLookAndFeel look;
    const auto image = moddrag::dragImageFor (look, 17);
    EXPECT_EQ (image.getWidth(), 128);
    EXPECT_EQ (image.getHeight(), 22);

    // The chip is translucent: no pixel is fully opaque.
    int opaque = 0;
    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto alpha = image.getPixelAt (x, y).getAlpha();
            opaque += alpha == 255 ? 1 : 0;
            inked += alpha > 0 ? 1 : 0;
        }
    EXPECT_EQ (opaque, 0);
    // More than half of the 2816 pixels must be touched; without this a blank image would pass the
    // opacity check.
    EXPECT_GT (inked, 128 * 22 / 2);

    moddrag::DragImageChip chip (look, "LFO 3");
    // Both flags start true, so the check passes only if the chip itself reports false. A chip
    // that took clicks could hide the component below it from hit testing during a drag.
    bool clicks = true, childClicks = true;
    chip.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}
