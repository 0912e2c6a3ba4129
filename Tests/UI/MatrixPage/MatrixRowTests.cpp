// One matrix row over the recording model: depth drags and resets,
// polarity, the source and destination menus' results, clearing and drops.

#include "MatrixRig.h"
#include "SyntheticMouse.h"

#include "UI/Controls/ModDragPayload.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::MatrixRig;
using quarmelo::test::rowPoint;
using quarmelo::test::SyntheticMouse;
using Call = quarmelo::test::RecordingModel;
using vornith::preview::ModRouting;

// GoogleTest builds a new fixture for each test, so slots, the call log and the selection list
// start over and tests can use any slot without disturbing one another.
struct MatrixRow : ::testing::Test
{
    MatrixRig m;
    // Call is an alias for the recording model, so Call::Call is the model's nested log entry
    // type. The log comes back by reference, which lets a test clear it halfway.
    std::vector<Call::Call>& calls() { return m.rig.model.calls; }
};

// 198 units of travel are worth 100 % of depth, so 99 units give 50, and Shift cuts that to a
// quarter, 12.5. The 2000 unit drag shows the stop at 100.
TEST_F (MatrixRow, DepthDragsAtTheBarsScale)
{
    struct Case { float dx; bool shift; float depth; };
    const Case cases[] { { 99.0f, false, 50.0f }, { 99.0f, true, 12.5f }, { 2000.0f, false, 100.0f }, { -198.0f, false, -100.0f } };
    for (const auto& c : cases)
    {
        // Each case starts again from depth 0, since a drag adds to the depth it finds. route()
        // also empties the log, so only the gesture is compared below.
        m.route (0, { 1, 3, 0.0f, false });
        SyntheticMouse mouse (m.row (0));
        if (c.shift)
            mouse.keys = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
        mouse.press (rowPoint (450.0f));
        mouse.dragTo (c.dx, 0.0f);
        mouse.release();
        // Comparing the whole list also proves that the press alone sets no depth and that begin
        // and end each come exactly once.
        EXPECT_EQ (calls(), (std::vector<Call::Call> { Call::beginDepth (0), Call::setDepth (0, c.depth), Call::endDepth (0) }))
            << "drag " << c.dx;
    }
}

TEST_F (MatrixRow, CommandClickAndDoubleClickZeroTheDepthAsOneGesture)
{
    // The depth of 40 makes the reset a real change.
    m.route (1, { 2, 3, 40.0f, true });
    SyntheticMouse ctrl (m.row (1));
    ctrl.keys = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    ctrl.click (rowPoint (500.0f));
    EXPECT_EQ (calls(), (std::vector<Call::Call> { Call::beginDepth (1), Call::setDepth (1, 0.0f), Call::endDepth (1) }));

    calls().clear();
    SyntheticMouse mouse (m.row (1));
    mouse.doubleClick (rowPoint (500.0f));
    // The number of gestures in a double click is left open, so the log is not compared entry by
    // entry; only a single setDepth is required.
    const auto sets = std::count_if (calls().begin(), calls().end(), [] (const Call::Call& c) { return c.kind == Call::Kind::setDepth; });
    EXPECT_EQ (sets, 1);
    EXPECT_EQ (m.rig.model.snapshot.routes[1].depth, 0.0f);
    int open = 0;
    // open rises by one at each begin and falls by one at each end. Staying within 0 and 1 rules
    // out nested gestures and stray ends, and the final 0 rules out one left hanging.
    for (const auto& c : calls())
    {
        open += c.kind == Call::Kind::beginDepth ? 1 : c.kind == Call::Kind::endDepth ? -1 : 0;
        EXPECT_GE (open, 0);
        EXPECT_LE (open, 1);
        if (c.kind == Call::Kind::setDepth)
            EXPECT_EQ (open, 1) << "the reset is inside a gesture";
    }
    EXPECT_EQ (open, 0);
}

// A command click, a plain drag and a double click are all tried on a slot that was never given a
// route. Not even an empty begin and end pair may reach the model.
TEST_F (MatrixRow, AnEmptyRowIgnoresDepthEdits)
{
    SyntheticMouse mouse (m.row (2));
    mouse.keys = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    mouse.click (rowPoint (500.0f));
    mouse.keys = {};
    mouse.press (rowPoint (500.0f));
    mouse.dragTo (60.0f, 0.0f);
    mouse.release();
    mouse.doubleClick (rowPoint (500.0f));
    EXPECT_TRUE (calls().empty());
}

// The column covers 696 to 791 in row units, so its halves meet at 744: the left half asks for
// unipolar, the right for bipolar. A unipolar row clicked at 744 flips, but at 743 it already has
// what was asked and sends nothing. Source, destination and depth must travel along unchanged.
TEST_F (MatrixRow, PolarityFollowsTheHalfClicked)
{
    struct Case { bool bipolar; float x; bool sends; };
    const Case cases[] { { false, 744.0f, true }, { false, 743.0f, false }, { true, 700.0f, true }, { true, 780.0f, false } };
    for (const auto& c : cases)
    {
        m.route (5, { 4, 7, 33.0f, c.bipolar });
        SyntheticMouse (m.row (5)).click (rowPoint (c.x));
        if (c.sends)
            EXPECT_EQ (calls(), (std::vector<Call::Call> { Call::routing (5, { 4, 7, 33.0f, ! c.bipolar }) })) << c.x;
        else
            EXPECT_TRUE (calls().empty()) << c.x;
    }
}

TEST_F (MatrixRow, ClearOnlyClearsAnAssignedRowAndOnlyWhenReleasedOnIt)
{
    SyntheticMouse (m.row (6)).click (rowPoint (1400.0f));
    EXPECT_TRUE (calls().empty());

    m.route (6, { 4, 7, 33.0f, false });
    SyntheticMouse mouse (m.row (6));
    // Drag offsets count from the press, so -500 lands at 900, inside the destination column that
    // spans 800 to 1343.
    mouse.press (rowPoint (1400.0f));
    mouse.dragTo (-500.0f, 0.0f); // released over DESTINATION
    mouse.release();
    mouse.press (rowPoint (1400.0f));
    mouse.dragTo (0.0f, 200.0f); // released outside the row
    mouse.release();
    EXPECT_TRUE (calls().empty());

    // The same mouse now completes a click, which shows that the two abandoned presses left
    // nothing behind that blocks or doubles the clear.
    mouse.click (rowPoint (1400.0f));
    EXPECT_EQ (calls(), (std::vector<Call::Call> { Call::clear (6) }));
}

// Item ids are the source number plus one, because a JUCE popup menu reports 0 when it is
// dismissed. Source 17 is therefore ticked as item 18, and the 19 items are the NONE entry and 18
// sources.
TEST_F (MatrixRow, TheSourceMenuListsNoneThenEverySource)
{
    m.route (3, { 17, 0, 10.0f, false });
    const auto menu = m.row (3).makeSourceMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    std::vector<std::pair<int, juce::String>> seen;
    int ticked = -1;
    while (items.next())
    {
        seen.emplace_back (items.getItem().itemID, items.getItem().text);
        if (items.getItem().isTicked)
            ticked = items.getItem().itemID;
    }
    ASSERT_EQ (seen.size(), 19u);
    EXPECT_EQ (seen[0], std::make_pair (1, juce::String ("NONE (CLEAR)")));
    EXPECT_EQ (seen[1], std::make_pair (2, juce::String ("LFO 1")));
    EXPECT_EQ (seen[3], std::make_pair (4, juce::String ("AMP")));
    EXPECT_EQ (seen[18], std::make_pair (19, juce::String ("FILTER ENV 3")));
    EXPECT_EQ (ticked, 18);

    // No refresh follows the renaming, so the menu must take macro names from the model each time
    // it is built.
    m.rig.model.macroNames[1] = "WOBBLE";
    EXPECT_EQ (m.row (3).makeSourceMenu().containsAnyActiveItems(), true);
    // The iterator reads the menu it is given, so the menu outlives it.
    const auto renamedMenu = m.row (3).makeSourceMenu();
    juce::PopupMenu::MenuItemIterator renamed (renamedMenu);
    // The first step reaches the NONE entry, so the thirteenth reaches source 12, the second
    // macro.
    for (int i = 0; i < 13; ++i)
        renamed.next();
    EXPECT_EQ (renamed.getItem().text, "WOBBLE");
}

TEST_F (MatrixRow, ChoosingASourceOnAnEmptyRowStartsAtAQuarter)
{
    // Only the destination is set, so the row still counts as empty. The choice below must keep
    // this 12 and supply just the source and the starting depth.
    m.rig.model.snapshot.routes[8].destination = 12; // left behind by a cleared route
    m.refresh();
    m.rig.model.calls.clear();
    m.row (8).applySourceMenuResult (3);
    EXPECT_EQ (calls(), (std::vector<Call::Call> { Call::routing (8, { 2, 12, 25.0f, false }) }));
    // Choosing a source also selects it in the page, and the callback must report that once.
    EXPECT_EQ (m.page->getSelectedSource(), 2);
    EXPECT_EQ (m.selected, (std::vector<int> { 2 }));
    m.refresh();
    EXPECT_EQ (vornith::modmatrix::depthText (m.row (8).getRoute().depth), "+25.0 %");

    // On an assigned row the depth stays; item 1 clears; 0 is a dismissal.
    calls().clear();
    m.row (8).applySourceMenuResult (5);
    m.row (8).applySourceMenuResult (0);
    m.row (8).applySourceMenuResult (1);
    EXPECT_EQ (calls(), (std::vector<Call::Call> { Call::routing (8, { 4, 12, 25.0f, false }), Call::clear (8) }));
}

// Destination ids are shifted by one like the source ids, so 40 means destination 39 and 0 changes
// nothing. On an empty row even a valid choice is ignored.
TEST_F (MatrixRow, ADestinationNeedsARoute)
{
    m.row (9).applyDestinationMenuResult (40);
    EXPECT_TRUE (calls().empty());
    m.route (9, { 5, 2, -20.0f, true });
    m.row (9).applyDestinationMenuResult (0);
    m.row (9).applyDestinationMenuResult (40);
    EXPECT_EQ (calls(), (std::vector<Call::Call> { Call::routing (9, { 5, 39, -20.0f, true }) }));
}

// The second argument of applyDrop is the x position in row units. 900 falls in the destination
// well and is refused, while 100 and even 1400, over the clear column, are accepted. An assigned
// row keeps its destination, depth and polarity; an empty one starts at 25.
TEST_F (MatrixRow, DropsReplaceTheSourceOutsideTheDestinationWell)
{
    m.route (10, { 5, 2, -20.0f, true });
    m.row (10).applyDrop (vornith::ui::moddrag::makePayload (2, -1), 900);
    EXPECT_TRUE (calls().empty());

    m.row (10).applyDrop (vornith::ui::moddrag::makePayload (2, 4), 100);
    EXPECT_EQ (calls(), (std::vector<Call::Call> { Call::routing (10, { 2, 2, -20.0f, true }) }));
    EXPECT_EQ (m.selected, (std::vector<int> { 2 }));

    calls().clear();
    m.row (11).applyDrop (vornith::ui::moddrag::makePayload (7, -1), 1400);
    EXPECT_EQ (calls(), (std::vector<Call::Call> { Call::routing (11, { 7, 0, 25.0f, false }) }));
}

TEST_F (MatrixRow, MalformedDropsLeaveTheRouteAlone)
{
    m.route (12, { 5, 2, -20.0f, true });
    const auto payload = [] (const juce::var& source)
    {
        // juce::var holds the object by reference count, so the raw new needs no delete.
        auto* object = new juce::DynamicObject();
        object->setProperty ("kind", vornith::ui::moddrag::payloadKind);
        // A void source leaves the property out altogether, which gives the case of a payload with
        // no source.
        if (! source.isVoid())
            object->setProperty ("source", source);
        return juce::var (object);
    };
    // Valid sources run from 0 to 18, so 19 and -1 sit just outside. The last two descriptions are
    // not objects at all. The position of 100 would accept a good payload, so each refusal is due
    // to the payload alone.
    for (const auto& description : { payload ({}), payload (19), payload (-1), payload ("LFO"), juce::var ("text"), juce::var() })
        m.row (12).applyDrop (description, 100);
    EXPECT_TRUE (calls().empty());

    // Source 0 is well formed and means none, so dropping it clears the route just as the menu's
    // first item does.
    m.row (12).applyDrop (payload (0), 100);
    EXPECT_EQ (calls(), (std::vector<Call::Call> { Call::clear (12) }));
}

// The drag begins at 4 units of travel, not at 3, so a slightly shaky click still counts as a
// click. An empty row has no source to carry and never starts one, even after 10 units.
TEST_F (MatrixRow, ASourceDragStartsFromAnAssignedSourceWellOnly)
{
    SyntheticMouse empty (m.row (13));
    empty.press (rowPoint (100.0f));
    empty.dragTo (10.0f, 0.0f);
    EXPECT_FALSE (m.row (13).isSourceDragStarted());
    empty.dragTo (10.0f, 200.0f); // let go outside the row: no menu
    empty.release();

    m.route (13, { 5, 2, -20.0f, true });
    SyntheticMouse mouse (m.row (13));
    mouse.press (rowPoint (100.0f));
    mouse.dragTo (3.0f, 0.0f);
    EXPECT_FALSE (m.row (13).isSourceDragStarted());
    mouse.dragTo (4.0f, 0.0f);
    EXPECT_TRUE (m.row (13).isSourceDragStarted());
    mouse.release();
    EXPECT_TRUE (calls().empty()) << "a drag's release opens no menu and edits nothing";
}
} // namespace
