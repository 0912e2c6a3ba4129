// The routing page and the companion rack row in the editor over the real
// processor: the "ROUTING" button and the stored page open the page in place
// of the main page, its edits reach the processor as one undo step each, the
// refresh carries the processor's values into it, and leaving it in the
// middle of a key drag leaves no transaction open; the rack row takes the
// processor's order and reports a drag as one undo step.

#include "EditorShellFixture.h"

#include "MessagePump.h"
#include "SyntheticMouse.h"

#include "UI/Pages/Routing/RoutingPage.h"

namespace
{
using quarmelo::test::EditorShell;
using quarmelo::test::viewWord;
using vornith::state::EditHistoryInspector;
using vornith::ui::RoutingPage;

// Every test starts with an open editor. Those that need other stored state close it, change the
// processor and call open() again.
struct RoutingWiring : EditorShell
{
    void SetUp() override { open(); }

    // triggerClick only posts a message, so the click takes effect once the pending messages are
    // dispatched. Without that, the checks after a press would still see the old page.
    void press (int pageButton)
    {
        editor->getChrome().pageButtons[(size_t) pageButton].triggerClick();
        quarmelo::test::dispatchPendingMessages();
    }

    // Call this only while the routing page is open, as the page pointer is dereferenced.
    RoutingPage& routing()
    {
        auto* page = artboard().getRoutingPage();
        EXPECT_NE (page, nullptr);
        return *page;
    }

    // Returns the normalized value from 0 to 1, not a note number or a switch state.
    float value (const char* id) { return processor.getNormalizedValue (quarmelo::test::controlFor (id)); }
};

TEST_F (RoutingWiring, TheRoutingButtonOpensThePageInPlaceOfTheMainPage)
{
    ASSERT_TRUE (artboard().isMainPageOpen());
    press (3);

    ASSERT_TRUE (artboard().isRoutingPageOpen());
    EXPECT_FALSE (artboard().isMainPageOpen());
    auto& page = routing();
    EXPECT_EQ (page.getComponentID(), "quarmelo.routing.page");
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (96, 122, 1344, 700));
    EXPECT_EQ (page.getParentComponent(), &artboard());
    EXPECT_TRUE (editor->getChrome().pageButtons[3].getToggleState());
    EXPECT_FALSE (editor->getChrome().pageButtons[0].getToggleState());
    // The view state numbers its pages like the buttons: 3 is routing and 0 the main page.
    EXPECT_EQ (view().page, 3);

    // Pressed again it stays the same page.
    press (3);
    // The same address shows that the open page was kept and not built anew.
    EXPECT_EQ (artboard().getRoutingPage(), &page);

    press (0);
    EXPECT_FALSE (artboard().isRoutingPageOpen());
    EXPECT_TRUE (artboard().isMainPageOpen());
    EXPECT_EQ (view().page, 0);
}

TEST_F (RoutingWiring, AStoredRoutingPageOpensAgain)
{
    // The word is written while no editor exists, so page 3 can only come from the stored state
    // that the new editor reads.
    editor.reset();
    processor.setViewStateWord (viewWord (3, 0, 0, 0));
    open();
    EXPECT_TRUE (artboard().isRoutingPageOpen());
    EXPECT_FALSE (artboard().isMainPageOpen());
    EXPECT_EQ (view().page, 3);
}

// Route button (2, 3) stands for osc2.fx.delay, which counts as on from 0.5 upwards. The test
// compares with the starting state, so it holds whichever way the default is set.
TEST_F (RoutingWiring, ARouteClickIsOneUndoStepOnTheProcessor)
{
    press (3);
    auto& button = routing().routeButton (2, 3);
    const bool wasOn = value ("osc2.fx.delay") >= 0.5f;
    ASSERT_EQ (button.getToggleState(), wasOn);

    button.triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (value ("osc2.fx.delay") >= 0.5f, ! wasOn);
    EXPECT_EQ (undoSteps(), 1u);

    ASSERT_TRUE (processor.undoEdit());
    // Undo changes the processor only; the button follows when the refresh copies the values back
    // into the page.
    artboard().refreshFromModel();
    EXPECT_EQ (value ("osc2.fx.delay") >= 0.5f, wasOn);
    EXPECT_EQ (button.getToggleState(), wasOn);
}

// The split gives oscillator 2 the notes 48 to 71 and ends oscillator 1 at B2, which is note 47
// when 60 is C4, so the two ranges meet without overlapping. All of these changes form one
// transaction, and a single undo brings every oscillator back to the full range, C-1 to G9.
TEST_F (RoutingWiring, OneNoteSplitIsOneUndoStepThatUndoTakesBack)
{
    press (3);
    routing().splitButton().triggerClick();
    quarmelo::test::dispatchPendingMessages();

    EXPECT_EQ (undoSteps(), 1u);
    EXPECT_EQ (RoutingPage::noteOfValue (value ("osc2.key.low")), 48);
    EXPECT_EQ (RoutingPage::noteOfValue (value ("osc2.key.high")), 71);
    EXPECT_EQ (routing().highMenu (1).getText(), "B2");

    ASSERT_TRUE (processor.undoEdit());
    artboard().refreshFromModel();
    for (int oscillator = 1; oscillator <= 3; ++oscillator)
    {
        EXPECT_EQ (routing().lowMenu (oscillator).getText(), "C-1") << oscillator;
        EXPECT_EQ (routing().highMenu (oscillator).getText(), "G9") << oscillator;
    }
}

TEST_F (RoutingWiring, TheRefreshCarriesHostChangesIntoThePage)
{
    press (3);
    auto* low = processor.getParameterTree().getParameter ("osc3.key.low");
    ASSERT_NE (low, nullptr);
    // The host interface takes normalized values, so note 60 has to be converted first.
    low->setValueNotifyingHost (low->convertTo0to1 (60.0f));

    artboard().refreshFromModel();
    EXPECT_EQ (routing().keyRange (3).getLow(), 60);
    EXPECT_EQ (routing().lowMenu (3).getText(), "C4");
}

// A key drag keeps a transaction open until it ends. Here the page is left before any release, so
// closing the page has to end the transaction itself; the notes dragged so far remain as one undo
// step.
TEST_F (RoutingWiring, LeavingThePageInTheMiddleOfAKeyDragClosesTheEdit)
{
    press (3);
    auto& keys = routing().keyRange (1);
    quarmelo::test::SyntheticMouse mouse (keys);
    mouse.press ({ 300.0f, 35.0f });
    mouse.dragTo (80.0f, 0.0f);
    ASSERT_GT (EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);

    press (0);
    EXPECT_FALSE (artboard().isRoutingPageOpen());
    EXPECT_EQ (EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);
    EXPECT_EQ (undoSteps(), 1u);
}
// The same rule in the other direction: opening the routing page must end a knob drag in the rack
// row. The main page is closed first, so the drag starts with no page open.
TEST_F (RoutingWiring, AKnobDragEndsBeforeTheRoutingPageOpens)
{
    artboard().closeProductionPanel();
    auto* knob = artboard().getRackRow().strip (0).findChildWithID ("sat.drive");
    ASSERT_NE (knob, nullptr);
    quarmelo::test::SyntheticMouse mouse (*knob);
    mouse.press ({ 16.0f, 16.0f });
    mouse.dragTo (0.0f, -60.0f);
    ASSERT_GT (EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);

    press (3);
    ASSERT_TRUE (artboard().isRoutingPageOpen());
    EXPECT_EQ (EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);
    EXPECT_EQ (undoSteps(), 1u);
    // The release arrives after the page change has already ended the drag, and must not add a
    // second step.
    mouse.release();
    EXPECT_EQ (undoSteps(), 1u);
}

//==============================================================================
using Order = std::array<std::uint8_t, 5>;

/** Drags a rack strip by its handle, as the pointer would. */
void dragStrip (vornith::ui::EffectStrip& strip, float dx)
{
    // The handle position is given in the same coordinates as the strip's own origin, while the
    // mouse works inside the strip. Subtracting x and y converts it, and half the handle's size
    // puts the press at its centre.
    const auto& g = strip.getGeometry();
    quarmelo::test::SyntheticMouse mouse (strip);
    mouse.press ({ (float) (g.handleX - g.x + g.handleW / 2), (float) (g.handleY - g.y + g.handleH / 2) });
    mouse.dragTo (dx, 0.0f);
    mouse.release();
}

// The order is changed while the editor is closed and differs from the usual start order 2, 3, 4,
// 0, 1, so a row that ignored the processor would fail here.
TEST_F (RoutingWiring, TheRackRowStartsFromTheProcessorsOrder)
{
    editor.reset();
    ASSERT_TRUE (processor.changeRackOrder ({ 0, 1, 2, 3, 4 }));
    open();
    auto& row = artboard().getRackRow();
    EXPECT_EQ (row.getParentComponent(), &artboard());
    EXPECT_EQ (row.getOrder(), (Order { 0, 1, 2, 3, 4 }));
}

TEST_F (RoutingWiring, ARackRowDragIsOneUndoStepAndADropInPlaceNone)
{
    artboard().closeProductionPanel();
    auto& row = artboard().getRackRow();
    auto& sat = row.strip (0);
    ASSERT_STREQ (sat.getGeometry().name, "SAT");

    dragStrip (sat, 100.0f);   // nearer its own place: dropped where it was
    EXPECT_EQ (processor.getRackOrder(), (Order { 2, 3, 4, 0, 1 }));
    EXPECT_EQ (undoSteps(), 0u);

    // The long drag takes entry 2 from the front to the end, and the other four move up one place:
    // 2, 3, 4, 0, 1 becomes 3, 4, 0, 1, 2.
    dragStrip (sat, 1232.0f);
    EXPECT_EQ (processor.getRackOrder(), (Order { 3, 4, 0, 1, 2 }));
    EXPECT_EQ (undoSteps(), 1u);

    ASSERT_TRUE (processor.undoEdit());
    EXPECT_EQ (processor.getRackOrder(), (Order { 2, 3, 4, 0, 1 }));
}

using quarmelo::test::ShownEditor;

// Nothing touches the row directly: both the new order and its undo are made on the processor, and
// one tick each must carry them over. The undo returns to the start order.
TEST_F (ShownEditor, RealWindowEveryTickPushesTheProcessorsRackOrderIntoTheRow)
{
    ASSERT_TRUE (processor.changeRackOrder ({ 4, 3, 2, 1, 0 }));
    artboard().runRefreshTick();
    EXPECT_EQ (artboard().getRackRow().getOrder(), (Order { 4, 3, 2, 1, 0 }));

    ASSERT_TRUE (processor.undoEdit());
    artboard().runRefreshTick();
    EXPECT_EQ (artboard().getRackRow().getOrder(), (Order { 2, 3, 4, 0, 1 }));
}
} // namespace
