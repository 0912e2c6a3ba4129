// Transactions: what becomes an undo step, nesting, and why the depth cannot
// stick.

#include "EditHistoryInspector.h"
#include "HistoryRig.h"

#include "State/MacroNameCodec.h"
#include "State/StateIdentifiers.h"

#include <gtest/gtest.h>

namespace vornith::state
{
namespace
{
using quarmelo::test::HistoryRig;
using vornith::state::EditHistoryInspector;

// Checks the shape of a recorded change: a group tree named by its key, holding one PARAM child
// per parameter with its id and value. The before and after trees share that shape.
TEST (EditTransaction, AGestureBecomesOneStepWithBothImages)
{
    HistoryRig rig;
    const double cutoffBefore = rig.value ("filter.cutoff");
    rig.edit ("filter.cutoff", 5000.0f);

    ASSERT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);
    // Refers into the history's own list, so it is only good while that step stays there.
    const auto& step = EditHistoryInspector::undoList (rig.history).back();
    ASSERT_EQ (step.size(), 1u);
    const auto& change = step.front();
    // A null action marks a change that is held as trees.
    EXPECT_EQ (change.action, nullptr);
    EXPECT_EQ (change.before.getType().toString(), "PARAMETER_GROUP");
    EXPECT_EQ (change.before.getProperty ("key").toString(), "filter.cutoff");
    ASSERT_EQ (change.before.getNumChildren(), 1);
    EXPECT_EQ (change.before.getChild (0).getType().toString(), "PARAM");
    EXPECT_EQ (change.before.getChild (0).getProperty ("id").toString(), "filter.cutoff");
    // The type matters as well as the number: the value is stored as a double although the edits
    // are made with floats.
    EXPECT_TRUE (change.before.getChild (0).getProperty ("value").isDouble());
    EXPECT_EQ ((double) change.before.getChild (0).getProperty ("value"), cutoffBefore);
    // Compared with what the rig reads back instead of with 5000, so any rounding by the parameter
    // does not matter.
    EXPECT_EQ ((double) change.after.getChild (0).getProperty ("value"), (double) rig.value ("filter.cutoff"));
    EXPECT_EQ (EditHistoryInspector::transactionDepth (rig.history), 0);
    EXPECT_TRUE (rig.history.canUndo());
}

// The level starts at 0.5, goes to 0.9 and returns to 0.5. The before and after images are then
// equal, so no step is made, and without a new step there is no reason to forget the redo list.
TEST (EditTransaction, AGestureThatEndsWhereItStartedRecordsNothingAndKeepsRedo)
{
    HistoryRig rig;
    rig.edit ("osc1.level", 0.75f);
    ASSERT_TRUE (rig.history.undo());
    ASSERT_EQ (EditHistoryInspector::redoList (rig.history).size(), 1u);

    const auto t = rig.beginGesture ("osc1.level", { "osc1.level" });
    rig.set ("osc1.level", 0.9f);
    rig.set ("osc1.level", 0.5f);
    rig.history.endTransaction (t);

    EXPECT_TRUE (EditHistoryInspector::undoList (rig.history).empty());
    EXPECT_EQ (EditHistoryInspector::redoList (rig.history).size(), 1u);
}

// The second gesture begins at 0.6, but its group is already in the open transaction, so the
// before value stays 0.5 and the after value is the final 0.7. The macro names follow the same
// rule: the second include, made when the name is already First, does not replace the defaults.
TEST (EditTransaction, TwoTouchesOfOneGroupAreOneItemWithTheFirstBeforeValue)
{
    HistoryRig rig;
    const auto outer = rig.history.beginTransaction();
    for (float v : { 0.6f, 0.7f })
    {
        const auto t = rig.beginGesture ("osc1.level", { "osc1.level" });
        rig.set ("osc1.level", v);
        rig.history.endTransaction (t);
    }
    // The old value is handed over before the change, since it becomes the before image.
    rig.history.includeRootProperty (macroNamesProperty, encodeMacroNames (rig.names));
    rig.names[0] = "First";
    rig.history.includeRootProperty (macroNamesProperty, encodeMacroNames (rig.names));
    rig.names[0] = "Second";
    rig.history.endTransaction (outer);

    ASSERT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);
    const auto& step = EditHistoryInspector::undoList (rig.history).back();
    ASSERT_EQ (step.size(), 2u);
    EXPECT_EQ ((double) step[0].before.getChild (0).getProperty ("value"), 0.5);
    // The stored double is a widened float, so the expected value must be one too; a plain 0.7
    // would not compare equal. The 0.5 above is exact in both types.
    EXPECT_EQ ((double) step[0].after.getChild (0).getProperty ("value"), (double) 0.7f);
    EXPECT_EQ (step[1].before.getProperty ("value").toString(), encodeMacroNames (defaultMacroNames()));
    EXPECT_EQ (step[1].after.getProperty ("value").toString(), encodeMacroNames (rig.names));
}

// The state is written once when the outermost transaction begins and once when it ends. The two
// gestures inside add no writes, which keeps nesting cheap.
TEST (EditTransaction, NestedTransactionsMakeOneStepAndWriteTheEditStateTwice)
{
    HistoryRig rig;
    const auto outer = rig.history.beginTransaction();
    rig.history.includeRootProperty (oneNoteSessionProperty, rig.oneNote);

    const auto first = rig.beginGesture ("filter.cutoff", { "filter.cutoff" });
    rig.set ("filter.cutoff", 300.0f);
    rig.history.endTransaction (first);

    // One group may cover several parameters under a key that is not a parameter id. Only
    // osc2.level moves, yet the image keeps both children.
    const auto second = rig.beginGesture ("osc-levels", { "osc1.level", "osc2.level" });
    rig.set ("osc2.level", 1.0f);
    // Changed inside the second gesture but included by the outer transaction. It still counts,
    // because the after images are taken when the outer one ends.
    rig.oneNote = "{\"phrase\":2}";
    rig.history.endTransaction (second);

    EXPECT_EQ (EditHistoryInspector::transactionDepth (rig.history), 1);
    EXPECT_TRUE (EditHistoryInspector::undoList (rig.history).empty()) << "inner ends only move the depth";
    EXPECT_FALSE (rig.history.canUndo()) << "no undo while a transaction is open";

    rig.history.endTransaction (outer);
    ASSERT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);
    const auto& step = EditHistoryInspector::undoList (rig.history).back();
    // The items stand in the order they were first included, not in the order their values
    // changed.
    ASSERT_EQ (step.size(), 3u);
    EXPECT_EQ (step[0].before.getProperty ("key").toString(), "oneNoteV13");
    EXPECT_EQ (step[1].before.getProperty ("key").toString(), "filter.cutoff");
    EXPECT_EQ (step[2].before.getProperty ("key").toString(), "osc-levels");
    EXPECT_EQ (step[2].before.getNumChildren(), 2);
    EXPECT_EQ (rig.editStateWrites, 2);
}

// The includes come before the begin and are ignored, so they do not carry over into the
// transaction. The cutoff then changes inside it, but a change that nobody included is not
// recorded.
TEST (EditTransaction, RecordsNothingOutsideATransaction)
{
    HistoryRig rig;
    rig.history.includeParameters ("filter.cutoff", rig.valuesOf ({ "filter.cutoff" }));
    rig.history.includeRootProperty (macroNamesProperty, "[]");
    const auto t = rig.history.beginTransaction();
    rig.set ("filter.cutoff", 200.0f);
    rig.history.endTransaction (t);
    EXPECT_TRUE (EditHistoryInspector::undoList (rig.history).empty());
}

TEST (EditTransaction, ItemsMissingFromTheStateAreNotRecorded)
{
    HistoryRig rig;
    const auto t = rig.history.beginTransaction();
    rig.history.includeRootProperty ("notInTheState", 1);
    // A single unknown parameter drops the whole group. The osc1.level change below would
    // otherwise make a step.
    rig.history.includeParameters ("ghost", { { "osc1.level", 0.1f }, { "no.such.parameter", 0.0f } });
    rig.history.includeParameters ("empty", {});
    rig.set ("osc1.level", 0.9f);
    rig.history.endTransaction (t);
    EXPECT_TRUE (EditHistoryInspector::undoList (rig.history).empty());
}

// Two mebibytes are 2097152 bytes, so a padding of 2100000 is over the limit by itself, while
// 2000000 leaves 97152 bytes for the rest of the state.
TEST (EditTransaction, AnEditStateOverTwoMebibytesRecordsNothing)
{
    for (const bool atStart : { true, false })
    {
        HistoryRig rig;
        rig.editStatePadding = atStart ? 2100000 : 0;
        const auto t = rig.beginGesture ("filter.cutoff", { "filter.cutoff" });
        rig.set ("filter.cutoff", 400.0f);
        // Swapped in the middle of the gesture so that just one of the two state writes is too
        // large; either one is enough to record nothing.
        rig.editStatePadding = atStart ? 0 : 2100000;
        rig.history.endTransaction (t);
        EXPECT_TRUE (EditHistoryInspector::undoList (rig.history).empty()) << (atStart ? "too large at the start" : "too large at the end");
        // Giving up on the recording must still close the transaction, or undo would stay refused.
        EXPECT_EQ (EditHistoryInspector::transactionDepth (rig.history), 0);
    }

    HistoryRig rig;
    rig.editStatePadding = 2000000;       // large, but within the limit
    rig.edit ("filter.cutoff", 400.0f);
    EXPECT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);
}

//==============================================================================
// The depth cannot stick, and an end closes only what its own begin opened.

TEST (EditTransactionDepth, AStateLoadDuringAGestureDoesNotLetItsEndCloseTheNextOne)
{
    HistoryRig rig;
    const auto interrupted = rig.beginGesture ("filter.cutoff", { "filter.cutoff" });
    rig.set ("filter.cutoff", 700.0f);
    rig.history.invalidate();                                 // a preset or state load
    EXPECT_EQ (EditHistoryInspector::transactionDepth (rig.history), 0);

    const auto next = rig.beginGesture ("osc1.level", { "osc1.level" });
    // This ticket was opened before the clear, so it no longer matches anything. If it only
    // lowered the depth, it would close the new gesture before its value is set.
    rig.history.endTransaction (interrupted);                 // the old gesture's mouse-up arrives late
    EXPECT_EQ (EditHistoryInspector::transactionDepth (rig.history), 1);
    rig.set ("osc1.level", 0.8f);
    rig.history.endTransaction (next);

    EXPECT_EQ (EditHistoryInspector::transactionDepth (rig.history), 0);
    ASSERT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);
    // The surviving step belongs to the second gesture; the cutoff change made before the load is
    // not recorded.
    EXPECT_EQ (EditHistoryInspector::undoList (rig.history).back()[0].before.getProperty ("key").toString(), "osc1.level");
}

/** An action whose undo opens a gesture, as a parameter listener reacting to
    the undo might; the gesture's end arrives after the undo is over. */
struct GestureDuringUndo final : EditHistory::Action
{
    // Holds a plain reference, so the history must outlive any call to apply.
    explicit GestureDuringUndo (EditHistory& h) : history (h) {}
    bool apply (bool) override
    {
        // The ticket is kept and not ended here, so that a test can end it later, at a moment it
        // chooses.
        opened = history.beginTransaction();
        return true;
    }
    std::size_t retainedBytes() const override { return 0; }
    std::span<const EditHistory::RetainedResource> retainedResources() const override { return {}; }

    EditHistory& history;
    EditHistory::Transaction opened;
};

// A begin made while an undo is being applied hands back a ticket that is not opened. Ending that
// ticket later leaves the depth at 0, and ordinary edits are recorded again.
TEST (EditTransactionDepth, AGestureBegunWhileApplyingNeverHoldsTheDepth)
{
    HistoryRig rig;
    auto action = std::make_shared<GestureDuringUndo> (rig.history);
    rig.history.appendAction (action);
    ASSERT_TRUE (rig.history.undo());
    EXPECT_FALSE (action->opened.opened);

    rig.history.endTransaction (action->opened);
    EXPECT_EQ (EditHistoryInspector::transactionDepth (rig.history), 0);

    rig.edit ("osc2.level", 0.9f);
    // The undone action had moved to the redo list, so the new edit is the only undo step.
    EXPECT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);
    EXPECT_TRUE (rig.history.canUndo());
}

TEST (EditTransactionDepth, AnEndWhoseBeginWasIgnoredDoesNotCloseAnOpenTransaction)
{
    HistoryRig rig;
    auto action = std::make_shared<GestureDuringUndo> (rig.history);
    rig.history.appendAction (action);
    ASSERT_TRUE (rig.history.undo());

    const auto t = rig.beginGesture ("osc1.level", { "osc1.level" });
    // The ignored ticket is ended while another transaction is open, which is the case where a
    // bare counter would fall from 1 to 0 and lose the 0.1 edit.
    rig.history.endTransaction (action->opened);
    EXPECT_EQ (EditHistoryInspector::transactionDepth (rig.history), 1);
    rig.set ("osc1.level", 0.1f);
    rig.history.endTransaction (t);
    EXPECT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);
}

// Each ticket is good for one end. The repeats come both from the outermost ticket and from a
// nested one, after the depth has already reached 0, and must not take it below.
TEST (EditTransactionDepth, ASecondEndOfTheSameTicketChangesNothing)
{
    HistoryRig rig;
    const auto outer = rig.history.beginTransaction();
    const auto inner = rig.beginGesture ("osc1.level", { "osc1.level" });
    rig.history.endTransaction (inner);
    EXPECT_EQ (EditHistoryInspector::transactionDepth (rig.history), 1);
    rig.history.endTransaction (outer);
    rig.history.endTransaction (outer);
    rig.history.endTransaction (inner);
    EXPECT_EQ (EditHistoryInspector::transactionDepth (rig.history), 0);
}

TEST (EditTransactionDepth, AFailingStateWriterLeavesNoTransactionOpen)
{
    HistoryRig rig;
    rig.editStateWriterThrows = true;
    // Starts out as opened, so the check below passes only if beginTransaction really returned a
    // refused ticket.
    EditHistory::Transaction refused { 0, true };
    EXPECT_NO_THROW (refused = rig.history.beginTransaction());
    EXPECT_FALSE (refused.opened);
    EXPECT_EQ (EditHistoryInspector::transactionDepth (rig.history), 0);

    rig.editStateWriterThrows = false;
    const auto t = rig.beginGesture ("osc1.level", { "osc1.level" });
    rig.set ("osc1.level", 0.2f);
    // Now the write at the end fails instead of the one at the start. The exception must stay
    // inside endTransaction and the depth must still return to 0.
    rig.editStateWriterThrows = true;
    EXPECT_NO_THROW (rig.history.endTransaction (t));
    EXPECT_EQ (EditHistoryInspector::transactionDepth (rig.history), 0);

    rig.editStateWriterThrows = false;
    rig.edit ("osc1.level", 0.3f);
    // An open transaction refuses undo, so this also shows that neither failure left one behind.
    EXPECT_TRUE (rig.history.canUndo());
}
} // namespace
} // namespace vornith::state
