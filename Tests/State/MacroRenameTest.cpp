/*
 * Tests renameMacro against a real edit history, with the rig holding the names and parameter
 * values. A rename that changes the stored name becomes an undo entry and calls the synchronising
 * callback; one that changes nothing leaves no trace. Undo and redo then show what was recorded.
 */
#include "EditHistoryInspector.h"
#include "HistoryRig.h"

#include "State/MacroRename.h"

#include <gtest/gtest.h>

namespace vornith::state
{
namespace
{
using quarmelo::test::HistoryRig;
using vornith::state::EditHistoryInspector;

TEST (MacroRename, IsOneUndoStep)
{
    HistoryRig rig;
    int synchronised = 0;
    const auto sync = [&] { ++synchronised; };

    // The outer spaces are trimmed and the tab is dropped, which joins the two words.
    EXPECT_TRUE (renameMacro (rig.history, rig, 1, "  Space\tVerb  ", sync));
    EXPECT_EQ (rig.names[1], "SpaceVerb");
    EXPECT_EQ (synchronised, 1);
    ASSERT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);

    ASSERT_TRUE (rig.history.undo());
    EXPECT_EQ (rig.names, defaultMacroNames());
    ASSERT_TRUE (rig.history.redo());
    EXPECT_EQ (rig.names[1], "SpaceVerb");
}

TEST (MacroRename, TheSameNameAfterNormalisingRecordsNothing)
{
    HistoryRig rig;
    int synchronised = 0;
    const auto sync = [&] { ++synchronised; };

    EXPECT_FALSE (renameMacro (rig.history, rig, 0, " MACRO 1\n", sync));
    EXPECT_FALSE (renameMacro (rig.history, rig, 2, "\t", sync)) << "nothing usable: the default, which it has";
    // Index 4 is one past the last of the four names, so the call returns false and changes
    // nothing.
    EXPECT_FALSE (renameMacro (rig.history, rig, 4, "Five", sync));
    EXPECT_TRUE (EditHistoryInspector::undoList (rig.history).empty());
    EXPECT_EQ (rig.editStateWrites, 0);
    EXPECT_EQ (synchronised, 0);
    EXPECT_EQ (rig.names, defaultMacroNames());
}

TEST (MacroRename, AnEmptyNameGoesBackToTheDefault)
{
    HistoryRig rig;
    ASSERT_TRUE (renameMacro (rig.history, rig, 3, "Wobble", {}));
    // A blank name counts as a change here because the slot holds "Wobble"; both renames are
    // recorded, giving two steps. An empty callback is accepted.
    EXPECT_TRUE (renameMacro (rig.history, rig, 3, "   ", {}));
    EXPECT_EQ (rig.names[3], "MACRO 4");
    EXPECT_EQ (EditHistoryInspector::undoList (rig.history).size(), 2u);
}

TEST (MacroRename, InsideAnOpenTransactionItJoinsIt)
{
    HistoryRig rig;
    const auto outer = rig.beginGesture ("osc1.level", { "osc1.level" });
    rig.set ("osc1.level", 0.2f);
    ASSERT_TRUE (renameMacro (rig.history, rig, 0, "Level", {}));
    // Nothing reaches the undo list until the outer transaction ends. It then holds one step with
    // two entries, the level and the name, and a single undo reverts both.
    EXPECT_TRUE (EditHistoryInspector::undoList (rig.history).empty());
    rig.history.endTransaction (outer);

    ASSERT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);
    EXPECT_EQ (EditHistoryInspector::undoList (rig.history).back().size(), 2u);
    ASSERT_TRUE (rig.history.undo());
    EXPECT_EQ (rig.names[0], "MACRO 1");
    EXPECT_EQ (rig.value ("osc1.level"), 0.5f);
}
} // namespace
} // namespace vornith::state
