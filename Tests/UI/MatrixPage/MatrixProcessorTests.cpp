// Every route edit on a matrix row is one undo step on the real processor,
// and Undo brings the route back as it was.

#include "MessagePump.h"
#include "ProcessorRig.h"
#include "SyntheticMouse.h"

#include "UI/Controls/ModDragPayload.h"
#include "UI/Pages/Matrix/ModMatrixPage.h"
#include "UI/Pages/Matrix/ModMatrixRow.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::SyntheticMouse;
using vornith::preview::ModRouting;

// Runs the page against a real processor, so an edit takes the full path: the row writes the
// route, the processor stores it with an undo step, and a refresh brings it back to the row.
struct MatrixOnProcessor : ::testing::Test
{
    MatrixOnProcessor()
    {
        page = std::make_unique<vornith::ui::ModMatrixPage> (rig.environment, rig.processor.get(), true);
        page->setBounds (0, 0, 1888, 983);
    }

    // Takes a new snapshot on each call, so it reports what the processor holds now and not what
    // the page last showed.
    ModRouting routeOf (int slot) const { return rig.processor->getModMatrixSnapshot().routes[(std::size_t) slot]; }

    void refresh() { page->refreshFromModel (rig.processor->getModMatrixSnapshot()); }

    /** Starts the slot with a route, as a settled edit of its own. */
    void start (int slot, ModRouting routing)
    {
        rig.processor->setRouting (slot, routing);
        quarmelo::test::dispatchPendingMessages();
        refresh();
    }

    // Pending messages are delivered first so that leftovers of earlier work are not counted, and
    // again after the edit so that its own step is complete. The count must rise by exactly one,
    // and a single undo must restore the old route. The closing refresh gives the row that
    // restored route for the next edit.
    void expectOneUndoStep (int slot, const std::function<void()>& edit)
    {
        quarmelo::test::dispatchPendingMessages();
        const auto before = routeOf (slot);
        const auto steps = rig.undoSteps();
        edit();
        quarmelo::test::dispatchPendingMessages();
        EXPECT_NE (routeOf (slot), before) << "the edit changed nothing";
        // A failed ASSERT leaves only this helper, so the remaining edits of the test still run.
        ASSERT_EQ (rig.undoSteps(), steps + 1);
        ASSERT_TRUE (rig.processor->undoEdit());
        EXPECT_EQ (routeOf (slot), before);
        refresh();
    }

    quarmelo::test::ProcessorRig rig;
    // Declared after the rig so that the page is destroyed first, while the processor it points to
    // still exists.
    std::unique_ptr<vornith::ui::ModMatrixPage> page;
};

TEST_F (MatrixOnProcessor, EveryRowEditIsOneUndoStep)
{
    auto& row = page->getRow (4);
    expectOneUndoStep (4, [&] { row.applySourceMenuResult (2); });
    // The undo inside the helper has taken the step back off the count.
    EXPECT_EQ (rig.undoSteps(), 0u);

    start (4, { 1, 10, 30.0f, false });
    expectOneUndoStep (4, [&] { row.applySourceMenuResult (18); }); // an extended source
    expectOneUndoStep (4, [&] { row.applyDestinationMenuResult (72); }); // a high destination layer
    expectOneUndoStep (4, [&] { SyntheticMouse (row).click ({ 780.0f, 28.0f }); });
    expectOneUndoStep (4, [&] { SyntheticMouse (row).click ({ 1400.0f, 28.0f }); });
    expectOneUndoStep (4, [&] { row.applyDrop (vornith::ui::moddrag::makePayload (15, -1), 100); });
    // Two moves and a release belong to one gesture and must merge into one step, not one for each
    // move.
    expectOneUndoStep (4, [&]
    {
        SyntheticMouse mouse (row);
        mouse.press ({ 450.0f, 28.0f });
        mouse.dragTo (40.0f, 0.0f);
        mouse.dragTo (99.0f, 0.0f);
        mouse.release();
    });
    expectOneUndoStep (4, [&]
    {
        SyntheticMouse mouse (row);
        mouse.keys = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
        mouse.click ({ 450.0f, 28.0f });
    });
}

TEST_F (MatrixOnProcessor, TheRouteAnEditWritesIsTheRouteTheRowShows)
{
    auto& row = page->getRow (0);
    row.applySourceMenuResult (2); // LFO 1
    // Lets the row pick up its new source before the destination is edited on top of it.
    refresh();
    row.applyDestinationMenuResult (61);
    SyntheticMouse mouse (row);
    mouse.press ({ 450.0f, 28.0f });
    mouse.dragTo (99.0f, 0.0f);
    mouse.release();
    quarmelo::test::dispatchPendingMessages();
    refresh();
    // Menu results are one above the stored numbers, since JUCE menus return 0 when dismissed: 2
    // becomes source 1 and 61 becomes destination 60.
    EXPECT_EQ (routeOf (0).source, 1);
    EXPECT_EQ (routeOf (0).destination, 60);
    EXPECT_NEAR (routeOf (0).depth, 75.0f, 0.01f);
    EXPECT_EQ (row.getRoute(), routeOf (0));
}
} // namespace
