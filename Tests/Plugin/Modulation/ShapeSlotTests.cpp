/*
 * Checks the three editable LFO shapes a processor stores and the generation number kept with
 * each. A write raises its slot's generation by two. trySetEditableLfoShape succeeds only when the
 * caller passes the current generation, so an editor working from an old view cannot overwrite a
 * newer shape, while the other setters write without asking.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>


using quarmelo::test::ProcessorHarness;
using vornith::dsp::mod::EditableShape;

namespace
{
EditableShape rampShape (float top)
{
    EditableShape shape;
    shape.count = 2;
    // The whole point array is cleared so that unused points do not differ between two ramps when
    // shapes are compared.
    shape.points = {};
    shape.points[0] = { 0.0f, -1.0f, 0.0f, 0 };
    shape.points[1] = { 1.0f, top, 0.0f, 0 };
    return shape;
}
} // namespace

TEST (EditableShapeSlots, StartAtGenerationTwoWithTheDefaultShape)
{
    ProcessorHarness p;
    const auto shapes = p->getEditableShapes();
    for (std::size_t lfo = 0; lfo < 3; ++lfo)
    {
        EXPECT_EQ (p->getEditableShapeGeneration (lfo), 2u);
        EXPECT_EQ (shapes[lfo], vornith::dsp::mod::sanitizeShape (EditableShape {}));
    }
    // Slot 3 does not exist and reports 0, a number that no valid slot shows here.
    EXPECT_EQ (p->getEditableShapeGeneration (3), 0u);
}

TEST (EditableShapeSlots, ConditionalWriterFollowsTheGenerationRule)
{
    ProcessorHarness p;
    // The accepted write moves the generation from 2 to 4, so the same 2 is refused on the next
    // line and 4 is needed.
    EXPECT_TRUE (p->trySetEditableLfoShape (0, rampShape (1.0f), 2));
    EXPECT_EQ (p->getEditableShapeGeneration (0), 4u);
    EXPECT_FALSE (p->trySetEditableLfoShape (0, rampShape (0.5f), 2)) << "stale generation";
    EXPECT_TRUE (p->trySetEditableLfoShape (0, rampShape (0.5f), 4));
    EXPECT_EQ (p->getEditableShapeGeneration (0), 6u);
    EXPECT_FALSE (p->trySetEditableLfoShape (3, rampShape (0.5f), 2));
    EXPECT_EQ (p->getEditableShapes()[0], vornith::dsp::mod::sanitizeShape (rampShape (0.5f)));
    EXPECT_EQ (p->getEditableShapeGeneration (1), 2u) << "other slots untouched";
}

TEST (EditableShapeSlots, StateWritersPublishAllThreeAndMakeEditorViewsStale)
{
    ProcessorHarness p;
    // Three different end values make a mix-up between slots visible.
    const std::array<EditableShape, 3> shapes { rampShape (1.0f), rampShape (0.0f), rampShape (-0.5f) };
    p->setEditableShapes (shapes);
    const auto back = p->getEditableShapes();
    for (std::size_t lfo = 0; lfo < 3; ++lfo)
    {
        EXPECT_EQ (back[lfo], vornith::dsp::mod::sanitizeShape (shapes[lfo]));
        EXPECT_EQ (p->getEditableShapeGeneration (lfo), 4u);
    }
    EXPECT_FALSE (p->trySetEditableLfoShape (1, rampShape (0.3f), 2));

    p->setEditableLfoShape (2, rampShape (0.25f));
    p->setEditableLfoShape (7, rampShape (0.75f)); // ignored
    // Reading slot 2 again also shows that the write to slot 7 did not land there.
    EXPECT_EQ (p->getEditableShapes()[2], vornith::dsp::mod::sanitizeShape (rampShape (0.25f)));
}
