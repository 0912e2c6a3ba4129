// The envelope editor in the plug-in's editor: the main page's envelope
// button opens the expanded editor over the page, the artboard's refresh
// keeps it current there, and a page switch, a new model or the editor's end
// closes it cleanly.

#include "EditorShellFixture.h"

#include "MessagePump.h"
#include "SyntheticMouse.h"

#include "UI/Controls/ParameterRotary.h"
#include "UI/Panels/EnvelopePanel.h"

namespace
{
using quarmelo::test::controlFor;
using quarmelo::test::EditorShell;
using quarmelo::test::ShownEditor;
using quarmelo::test::dispatchPendingMessages;

// Both steps are deferred: the navigation and the close click take effect only once the message
// queue is pumped, so each is followed by dispatchPendingMessages before its result is checked.
TEST_F (EditorShell, TheMainPagesEnvelopeButtonOpensTheExpandedEditorOverThePage)
{
    open();
    auto& board = artboard();
    board.openProductionPanel();
    ASSERT_NE (board.getMainPage(), nullptr);

    page().onNavigate ("ART-006");
    EXPECT_EQ (board.getEnvelopePanel().getExpandedEditor(), nullptr) << "opened on a later turn";
    dispatchPendingMessages();

    auto* expanded = board.getEnvelopePanel().getExpandedEditor();
    ASSERT_NE (expanded, nullptr);
    // The parent has to be the board itself. JUCE counts a component as disabled when a parent is,
    // so a child of the disabled compact panel could not pass the next check.
    EXPECT_EQ (expanded->getParentComponent(), &board);
    EXPECT_TRUE (expanded->isEnabled()) << "the page disables the compact panel, not its expanded editor";
    const auto& children = board.getChildren();
    // Children are kept in back-to-front order, so a larger index means drawn in front of the
    // backdrop.
    EXPECT_GT (children.indexOf (expanded), children.indexOf (board.getMainBackdrop()));

    // Its close button closes it.
    quarmelo::test::SyntheticMouse (expanded->expandAction).click ({ 12.0f, 12.0f });
    dispatchPendingMessages();
    EXPECT_EQ (board.getEnvelopePanel().getExpandedEditor(), nullptr);
}

using RealWindowEnvelopeEditor = ShownEditor;

TEST_F (RealWindowEnvelopeEditor, TheRefreshKeepsTheExpandedEditorCurrentOverThePage)
{
    auto& board = artboard();
    board.openProductionPanel();
    board.getEnvelopePanel().openExpanded();
    auto* expanded = board.getEnvelopePanel().getExpandedEditor();
    ASSERT_NE (expanded, nullptr);
    ASSERT_TRUE (expanded->isShowing());

    auto* attackKnob = dynamic_cast<vornith::ui::ParameterRotary*> (expanded->rowControls[0][0][0].get());
    ASSERT_NE (attackKnob, nullptr);
    // The value goes straight to the processor, past the editor, so nothing but the refresh tick
    // can carry it to the knob and the graph. The old attack time is read after this store, which
    // also shows that the graph's timing waits for the tick.
    processor.setNormalizedValue (controlFor ("amp.attack"), 0.625f);
    const auto before = expanded->upperGraph.timing().attackSeconds;
    board.runRefreshTick();
    EXPECT_FLOAT_EQ ((float) attackKnob->getValue(), 0.625f);
    EXPECT_GT (expanded->upperGraph.timing().attackSeconds, before);
}

TEST_F (EditorShell, APageSwitchOrANewModelClosesTheExpandedEnvelopeEditor)
{
    open();
    auto& board = artboard();
    // The production panel is closed first, so that opening it below is a real page switch.
    // Neither close in this test pumps messages: both must have happened when the call returns.
    board.closeProductionPanel();
    auto& panel = board.getEnvelopePanel();

    panel.openExpanded();
    ASSERT_NE (panel.getExpandedEditor(), nullptr);
    board.openProductionPanel();
    EXPECT_EQ (panel.getExpandedEditor(), nullptr);

    panel.openExpanded();
    auto* expanded = panel.getExpandedEditor();
    ASSERT_NE (expanded, nullptr);
    quarmelo::test::SyntheticMouse drag (expanded->upperGraph);
    // The press is left without a release, so a transaction is still open when the model is set.
    // The closing editor has to end it, or the depth would stay above zero.
    drag.press (expanded->upperGraph.positions().peak);
    ASSERT_GT (vornith::state::EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);

    // It is the same processor as before; setting it again closes the editor all the same.
    board.setUiModel (&processor);
    EXPECT_EQ (panel.getExpandedEditor(), nullptr);
    EXPECT_EQ (vornith::state::EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);
}

TEST_F (EditorShell, TheEditorMayCloseWhileTheExpandedEnvelopeEditorsCloseIsPending)
{
    // Run under AddressSanitizer: the pending close finds nothing to touch.
    open();
    auto& panel = artboard().getEnvelopePanel();
    panel.openExpanded();
    auto* expanded = panel.getExpandedEditor();
    ASSERT_NE (expanded, nullptr);
    quarmelo::test::SyntheticMouse drag (expanded->lowerGraph);
    drag.press (expanded->lowerGraph.positions().end);
    // The click only queues the close, while the drag on the lower graph still holds its gesture
    // open.
    quarmelo::test::SyntheticMouse (expanded->expandAction).click ({ 12.0f, 12.0f });

    // The order is the point: the editor goes first, then the queued close runs without its
    // target. The depth of zero shows that destroying the graph ended the unfinished drag.
    editor.reset();
    dispatchPendingMessages();
    EXPECT_EQ (vornith::state::EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);
}
} // namespace
