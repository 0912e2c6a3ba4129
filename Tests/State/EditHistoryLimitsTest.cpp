// The lists: eight steps, the memory and resource limits, refusals, clearing.

#include "EditHistoryInspector.h"
#include "HistoryRig.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vornith::state
{
namespace
{
using quarmelo::test::HistoryRig;
using vornith::state::EditHistoryInspector;

/** An action holding some bytes and shared buffers; records how it was applied. */
struct TestAction final : EditHistory::Action
{
    explicit TestAction (std::size_t bytes = 0, std::vector<EditHistory::RetainedResource> shared = {})
        : ownBytes (bytes), resources (std::move (shared)) {}

    // The flag is false for an undo and true for a redo. A failing call is still recorded, because
    // only the return value tells it apart from a successful one.
    bool apply (bool redo) override
    {
        // Thrown before the call is recorded, so a throwing apply leaves the applied list as it
        // was.
        if (throws)
            throw std::runtime_error ("apply failed");
        applied.push_back (redo);
        return succeeds;
    }
    std::size_t retainedBytes() const override { return ownBytes; }
    std::span<const EditHistory::RetainedResource> retainedResources() const override { return resources; }

    // Kept apart from the shared buffers, because the accounting adds own bytes for every action
    // but counts a buffer once per address.
    std::size_t ownBytes;
    std::vector<EditHistory::RetainedResource> resources;
    std::vector<bool> applied;
    bool succeeds = true;
    bool throws = false;
};

/** Distinct fake buffer addresses. */
const void* buffer (int i)
{
    // Static storage keeps the addresses the same between calls, so buffer (0) in two actions is
    // one shared buffer. The index must stay below 128; the largest one used here is 100.
    static char buffers[128];
    return buffers + i;
}

// Puts each action in a step of its own, oldest first. The two empty braces are the before and
// after trees, which an action step does not use.
EditHistory::Steps actionSteps (std::initializer_list<std::shared_ptr<TestAction>> actions)
{
    EditHistory::Steps steps;
    for (const auto& a : actions)
        steps.push_back ({ { {}, {}, a } });
    return steps;
}

// The edits write 1 to 9 and the step for the first is pushed out by the ninth. Eight undos
// therefore walk the pitch from 9 back to 1, and a ninth has nothing to take.
TEST (EditHistoryLimits, NineEditsLeaveEightStepsAndTheFirstCannotBeUndone)
{
    HistoryRig rig;
    int notifications = 0;
    rig.history.onHistoryChanged = [&] { ++notifications; };

    for (int i = 1; i <= 9; ++i)
        rig.edit ("osc1.pitch", (float) i);
    EXPECT_EQ (EditHistoryInspector::undoList (rig.history).size(), 8u);
    // One notification per edit: dropping the oldest step in the ninth edit does not add another.
    EXPECT_EQ (notifications, 9);

    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (rig.history.undo());
    EXPECT_FALSE (rig.history.undo());
    EXPECT_FALSE (rig.history.canUndo());
    EXPECT_EQ (rig.value ("osc1.pitch"), 1.0f) << "the first edit stays";
    EXPECT_EQ (EditHistoryInspector::redoList (rig.history).size(), 8u);
}

TEST (EditHistoryLimits, ANewEditForgetsTheRedoSteps)
{
    HistoryRig rig;
    rig.edit ("osc1.level", 0.1f);
    rig.edit ("osc1.level", 0.2f);
    ASSERT_TRUE (rig.history.undo());
    ASSERT_TRUE (rig.history.canRedo());

    rig.edit ("osc2.level", 0.9f);
    EXPECT_TRUE (EditHistoryInspector::redoList (rig.history).empty());
    EXPECT_FALSE (rig.history.canRedo());

    // The undo moves this action to the redo list, so the second append has a redo step to forget.
    rig.history.appendAction (std::make_shared<TestAction>());
    ASSERT_TRUE (rig.history.undo());
    rig.history.appendAction (std::make_shared<TestAction>());
    EXPECT_TRUE (EditHistoryInspector::redoList (rig.history).empty()) << "an action step forgets them too";
}

// One byte over the limit is the smallest refusal. A null action is refused in the same quiet way,
// leaving no step behind.
TEST (EditHistoryLimits, AnActionOverTheMemoryLimitIsNotAppended)
{
    HistoryRig rig;
    rig.history.appendAction (std::make_shared<TestAction> (EditHistory::retainedMemoryLimit + 1));
    rig.history.appendAction (nullptr);
    EXPECT_TRUE (EditHistoryInspector::undoList (rig.history).empty());
}

// The four appends add up to the limit plus 11 bytes. Dropping the 1-byte action leaves 10 too
// many, dropping the parameter edit frees nothing, and dropping the 10-byte action brings the
// total to exactly the limit, which is allowed.
TEST (EditHistoryLimits, AnActionAtTheLimitIsKeptAndDropsOlderActionsThatHoldMemory)
{
    HistoryRig rig;
    rig.history.appendAction (std::make_shared<TestAction> (1));
    rig.edit ("osc1.level", 0.3f);
    rig.history.appendAction (std::make_shared<TestAction> (10));
    rig.history.appendAction (std::make_shared<TestAction> (EditHistory::retainedMemoryLimit));

    // A reference to the live list, so the checks after the next append read the new contents.
    // That append makes the total the limit plus 1, and the large action is the one that goes.
    const auto& steps = EditHistoryInspector::undoList (rig.history);
    ASSERT_EQ (steps.size(), 1u) << "oldest first until the rest fits; tree steps in between go too";
    EXPECT_EQ (steps.back()[0].action->retainedBytes(), EditHistory::retainedMemoryLimit);

    rig.history.appendAction (std::make_shared<TestAction> (1));
    ASSERT_EQ (steps.size(), 1u);
    EXPECT_EQ (steps.back()[0].action->retainedBytes(), 1u);
}

struct AccountingCase
{
    // Printed when a case fails, since the generated test names carry only an index.
    const char* label;
    EditHistory::Steps steps;
    std::size_t expected;
};

class EditHistoryAccounting : public ::testing::TestWithParam<AccountingCase> {};

TEST_P (EditHistoryAccounting, CountsOwnBytesAndEachSharedBufferOnce)
{
    EXPECT_EQ (EditHistory::actionBytes (GetParam().steps), GetParam().expected) << GetParam().label;
}

// The addresses start at buffer (0) every time, so two lists made here overlap and their common
// buffers count once.
std::vector<EditHistory::RetainedResource> distinctBuffers (int count, std::size_t bytes)
{
    std::vector<EditHistory::RetainedResource> list;
    for (int i = 0; i < count; ++i)
        list.push_back ({ buffer (i), bytes });
    return list;
}

// The shared buffer case is 1 + 1 + 100 + 10 = 112, with buffer (0) listed twice but added once.
// The 65th buffer comes from a second action, which shows that the limit of 64 covers all the
// steps together; the bytes themselves are few, so the count alone decides. In the last case the
// sum stays at the largest size_t instead of wrapping to 9.
INSTANTIATE_TEST_SUITE_P (Cases, EditHistoryAccounting, ::testing::Values (
    AccountingCase { "nothing", {}, 0 },
    AccountingCase { "own bytes add up",
                     actionSteps ({ std::make_shared<TestAction> (5), std::make_shared<TestAction> (7) }), 12 },
    AccountingCase { "a shared buffer counts once",
                     actionSteps ({ std::make_shared<TestAction> (1, std::vector<EditHistory::RetainedResource> { { buffer (0), 100 } }),
                                    std::make_shared<TestAction> (1, std::vector<EditHistory::RetainedResource> { { buffer (0), 100 }, { buffer (1), 10 } }) }),
                     112 },
    AccountingCase { "null buffers count nothing",
                     actionSteps ({ std::make_shared<TestAction> (0, std::vector<EditHistory::RetainedResource> { { nullptr, 999 } }) }), 0 },
    AccountingCase { "64 distinct buffers",
                     actionSteps ({ std::make_shared<TestAction> (0, distinctBuffers (64, 2)) }), 128 },
    AccountingCase { "a 65th distinct buffer is over the limit",
                     actionSteps ({ std::make_shared<TestAction> (0, distinctBuffers (64, 2)),
                                    std::make_shared<TestAction> (0, std::vector<EditHistory::RetainedResource> { { buffer (100), 1 } }) }),
                     EditHistory::overMemoryLimit },
    AccountingCase { "huge claims do not wrap around",
                     actionSteps ({ std::make_shared<TestAction> (std::numeric_limits<std::size_t>::max()),
                                    std::make_shared<TestAction> (10) }),
                     std::numeric_limits<std::size_t>::max() }));

// Eight steps with eight buffers each use buffer (0) to buffer (63), which is exactly the 64
// allowed, at one byte apiece.
TEST (EditHistoryLimits, StepsBringingA65thBufferAreDropped)
{
    HistoryRig rig;
    for (int i = 0; i < 8; ++i)
        rig.history.appendAction (std::make_shared<TestAction> (0, std::vector<EditHistory::RetainedResource> {
            { buffer (i * 8), 1 }, { buffer (i * 8 + 1), 1 }, { buffer (i * 8 + 2), 1 }, { buffer (i * 8 + 3), 1 },
            { buffer (i * 8 + 4), 1 }, { buffer (i * 8 + 5), 1 }, { buffer (i * 8 + 6), 1 }, { buffer (i * 8 + 7), 1 } }));
    ASSERT_EQ (EditHistoryInspector::undoList (rig.history).size(), 8u);
    EXPECT_EQ (EditHistory::actionBytes (EditHistoryInspector::undoList (rig.history)), 64u);

    // A ninth step pushes out the first by count; one holding 65 buffers alone
    // cannot be kept at all.
    rig.history.appendAction (std::make_shared<TestAction> (0, distinctBuffers (65, 1)));
    // The older steps go as well: dropping from the oldest end cannot make the newest fit, so the
    // list runs empty.
    EXPECT_TRUE (EditHistoryInspector::undoList (rig.history).empty());
}

TEST (EditHistoryLimits, AccountingDoesNotAllocate)
{
    // Built before the counter starts, so the allocations of the steps themselves are not counted.
    // Seventy buffers also take the accounting past its buffer limit.
    const auto steps = actionSteps ({ std::make_shared<TestAction> (3, distinctBuffers (70, 1)),
                                      std::make_shared<TestAction> (4) });
    const quarmelo::test::ScopedAllocationCounter counter;
    const auto total = EditHistory::actionBytes (steps);
    EXPECT_EQ (counter.allocations(), 0u);
    // The first action's 3 own bytes and its buffers do not show in the result, but the 4 bytes of
    // the action after it are still added on top of the over-limit value.
    EXPECT_EQ (total, EditHistory::overMemoryLimit + 4);
}

//==============================================================================
TEST (EditHistoryRefusals, NoUndoOrRedoWhileSampleWorkIsPendingOrATransactionIsOpen)
{
    HistoryRig rig;
    rig.edit ("osc1.level", 0.9f);
    rig.edit ("osc1.level", 0.8f);
    // Leaves one step on each list, so undo and redo would both be possible and the refusals below
    // can only come from the pending flag or the open transaction.
    ASSERT_TRUE (rig.history.undo());

    int notifications = 0;
    rig.history.onHistoryChanged = [&] { ++notifications; };
    rig.history.setSampleWorkPending (true);
    // Setting the flag changes what canUndo and canRedo answer, so listeners are told although
    // neither list changed.
    EXPECT_EQ (notifications, 1);
    EXPECT_FALSE (rig.history.canUndo());
    EXPECT_FALSE (rig.history.canRedo());
    EXPECT_FALSE (rig.history.undo());
    EXPECT_FALSE (rig.history.redo());
    rig.history.setSampleWorkPending (false);
    EXPECT_EQ (notifications, 2);

    // Nothing is included in this transaction, so its end records no step and the redo list
    // survives for the checks that follow.
    const auto t = rig.history.beginTransaction();
    EXPECT_FALSE (rig.history.canUndo());
    EXPECT_FALSE (rig.history.undo());
    EXPECT_FALSE (rig.history.redo());
    rig.history.endTransaction (t);

    EXPECT_TRUE (rig.history.undo());
    EXPECT_TRUE (rig.history.redo());
    // The undo took back the 0.9 edit and the redo applied that same step again; the 0.8 edit is
    // still waiting on the redo list.
    EXPECT_EQ (rig.value ("osc1.level"), 0.9f);
}

TEST (EditHistoryActions, UndoAndRedoCallTheActionAndMoveItsStep)
{
    HistoryRig rig;
    auto action = std::make_shared<TestAction>();
    rig.history.appendAction (action);

    EXPECT_TRUE (rig.history.undo());
    EXPECT_TRUE (rig.history.redo());
    EXPECT_EQ (action->applied, (std::vector<bool> { false, true }));
    EXPECT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);
}

// Both rounds must look the same to the caller: undo returns false, the exception does not escape,
// and the step stays available for another try.
TEST (EditHistoryActions, AFailingOrThrowingActionStaysWhereItWas)
{
    for (const bool throws : { false, true })
    {
        HistoryRig rig;
        auto action = std::make_shared<TestAction>();
        action->succeeds = false;
        action->throws = throws;
        rig.history.appendAction (action);

        EXPECT_FALSE (rig.history.undo());
        // The applying state has to end on the exception path too.
        EXPECT_FALSE (rig.history.isApplying());
        EXPECT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);
        EXPECT_TRUE (EditHistoryInspector::redoList (rig.history).empty());
    }
}

//==============================================================================
TEST (EditHistoryClear, ALoadOnTheMessageThreadEmptiesBothLists)
{
    HistoryRig rig;
    rig.edit ("osc1.level", 0.1f);
    rig.edit ("osc1.level", 0.2f);
    ASSERT_TRUE (rig.history.undo());
    // Left pending on purpose: the clear has to reset this flag along with the lists, or undo
    // would stay refused after the load.
    rig.history.setSampleWorkPending (true);
    int notifications = 0;
    rig.history.onHistoryChanged = [&] { ++notifications; };

    rig.history.invalidate();
    EXPECT_TRUE (EditHistoryInspector::undoList (rig.history).empty());
    EXPECT_TRUE (EditHistoryInspector::redoList (rig.history).empty());
    EXPECT_FALSE (rig.history.canUndo());
    EXPECT_FALSE (rig.history.canRedo());
    EXPECT_FALSE (rig.history.isSampleWorkPending());
    EXPECT_FALSE (rig.history.clearRequested);
    // The handler was installed after the setup, so this counts the clear alone: one call for both
    // lists and the flag together.
    EXPECT_EQ (notifications, 1);
}

TEST (EditHistoryClear, ALoadOnAnotherThreadOnlyAsksForTheClear)
{
    HistoryRig rig;
    rig.edit ("osc1.level", 0.1f);
    std::thread loader ([&] { rig.history.invalidate(); });
    // Joined before the checks, so the request is certainly made and nothing reads the history
    // while the other thread uses it.
    loader.join();
    EXPECT_TRUE (rig.history.clearRequested);
    EXPECT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);

    // The same call on the test's own thread does the clearing at once and takes back the request.
    rig.history.invalidate();
    EXPECT_FALSE (rig.history.clearRequested);
    EXPECT_TRUE (EditHistoryInspector::undoList (rig.history).empty());
}
} // namespace
} // namespace vornith::state
