// Reordering the effect rack from the editor: one reorder is one undo step,
// undo and redo move the order the audio thread reads, an unchanged or
// invalid order records nothing, and the saved state carries the order.

#include "EditHistoryInspector.h"
#include "ProcessorStateRig.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using namespace quarmelo::test;
using vornith::state::EditHistoryInspector;
using Order = std::array<std::uint8_t, 5>;

constexpr Order defaultOrder { 2, 3, 4, 0, 1 };
constexpr Order saturationLast { 3, 4, 0, 1, 2 };

std::size_t undoSteps (VornithAudioProcessor& p)
{
    return EditHistoryInspector::undoList (p.getEditHistory()).size();
}

TEST (RackReorder, OneReorderIsOneUndoStepThatUndoAndRedoMove)
{
    auto p = makeProcessor();
    ASSERT_EQ (p->getRackOrder(), defaultOrder);

    EXPECT_TRUE (p->changeRackOrder (saturationLast));
    EXPECT_EQ (p->getRackOrder(), saturationLast);
    EXPECT_EQ (undoSteps (*p), 1u);

    ASSERT_TRUE (p->undoEdit());
    EXPECT_EQ (p->getRackOrder(), defaultOrder);
    EXPECT_FALSE (p->canUndoEdit());

    ASSERT_TRUE (p->redoEdit());
    EXPECT_EQ (p->getRackOrder(), saturationLast);
}

TEST (RackReorder, AnUnchangedOrInvalidOrderRecordsNothing)
{
    const Order cases[] {
        defaultOrder,            // the page reports the order it already had
        { 0, 0, 1, 2, 3 },       // a repeated effect
        { 2, 3, 4, 0, 5 },       // an effect that does not exist
    };
    for (const auto& order : cases)
    {
        auto p = makeProcessor();
        EXPECT_FALSE (p->changeRackOrder (order));
        EXPECT_EQ (p->getRackOrder(), defaultOrder);
        EXPECT_EQ (undoSteps (*p), 0u);
    }
}

TEST (RackReorder, TheSavedStateCarriesTheOrderAndItsUndo)
{
    auto p = makeProcessor();
    ASSERT_TRUE (p->changeRackOrder (saturationLast));

    auto restored = makeProcessor();
    load (*restored, stateOf (*p));
    EXPECT_EQ (restored->getRackOrder(), saturationLast);

    ASSERT_TRUE (p->undoEdit());
    load (*restored, stateOf (*p));
    EXPECT_EQ (restored->getRackOrder(), defaultOrder);
}

TEST (RackReorder, UndoIsRefusedOnceTheOrderMovedOutsideTheHistory)
{
    auto p = makeProcessor();
    ASSERT_TRUE (p->changeRackOrder (saturationLast));
    const Order elsewhere { 0, 1, 2, 3, 4 };
    p->requestRackOrder (elsewhere);

    EXPECT_FALSE (p->undoEdit());
    EXPECT_EQ (p->getRackOrder(), elsewhere);
}

TEST (RackReorder, AReorderInsideAnOpenTransactionJoinsItsStep)
{
    auto p = makeProcessor();
    const auto level = plain (*p, "osc1.level");

    p->beginEditTransaction();
    editControl (*p, "osc1.level", 0.25f);
    ASSERT_TRUE (p->changeRackOrder (saturationLast));
    p->endEditTransaction();

    EXPECT_EQ (undoSteps (*p), 1u);
    ASSERT_TRUE (p->undoEdit());
    EXPECT_EQ (p->getRackOrder(), defaultOrder);
    EXPECT_EQ (plain (*p, "osc1.level"), level);
}
} // namespace
