// The chrome's commands: undo and redo with their enabled rule, Light CPU.

#include "EditorShellFixture.h"

#include "MessagePump.h"

namespace
{
using quarmelo::test::EditorShell;

// Drives the editor's top-level buttons as a user would and compares their state with the
// processor behind them. Each test starts with an open editor; editCutoff supplies a single
// undoable change. Clicks arrive through the message queue, so pending messages are dispatched
// before the result is checked, and where a test changes the processor directly it refreshes the
// affected buttons itself.
struct EditorCommands : EditorShell
{
    void SetUp() override { open(); }
    void editCutoff (float value)
    {
        const auto cutoff = quarmelo::test::controlFor ("filter.frequency");
        // The begin and end calls bracket the write as one gesture, which the history test relies
        // on: a single undo must empty the history again.
        processor.beginControlGesture (cutoff);
        processor.setNormalizedValue (cutoff, value);
        processor.endControlGesture (cutoff);
    }
};

TEST_F (EditorCommands, UndoAndRedoFollowTheHistory)
{
    auto& chrome = editor->getChrome();
    EXPECT_FALSE (chrome.undo.isEnabled());
    EXPECT_FALSE (chrome.redo.isEnabled());

    const auto cutoff = quarmelo::test::controlFor ("filter.frequency");
    const float before = processor.getNormalizedValue (cutoff);
    editCutoff (0.9f);
    EXPECT_TRUE (chrome.undo.isEnabled());

    chrome.undo.triggerClick();
    // JUCE's triggerClick only posts the click; without this the checks below would still see the
    // edited value.
    quarmelo::test::dispatchPendingMessages();
    EXPECT_NEAR (processor.getNormalizedValue (cutoff), before, 1e-6);
    EXPECT_FALSE (chrome.undo.isEnabled());
    EXPECT_TRUE (chrome.redo.isEnabled());
}

TEST_F (EditorCommands, UndoIsOfferedOnlyWithNothingInTheWay)
{
    auto& chrome = editor->getChrome();
    editCutoff (0.9f);
    ASSERT_TRUE (chrome.undo.isEnabled());

    // The history still holds the cutoff edit, so only the open transaction can be what disables
    // undo. Closing it must bring the button back without another edit.
    processor.beginEditTransaction();
    ASSERT_EQ (vornith::state::EditHistoryInspector::transactionDepth (processor.getEditHistory()), 1);
    editor->refreshEditHistoryButtons();
    EXPECT_FALSE (chrome.undo.isEnabled());
    processor.endEditTransaction();
    editor->refreshEditHistoryButtons();
    EXPECT_TRUE (chrome.undo.isEnabled());
}

TEST_F (EditorCommands, LightCpuTogglesAsOneUndoStep)
{
    auto& button = editor->getChrome().lightCpu;
    EXPECT_FALSE (button.getToggleState());
    EXPECT_TRUE (button.isVisible());

    button.triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (processor.isLightCpuRequested());
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (undoSteps(), 1u);
    // The audio thread has not taken the request yet.
    EXPECT_TRUE (button.switching);
    EXPECT_EQ (button.getTooltip(), "Light CPU Mode: switching audio quality");

    // Undoes through the processor, not the button, so the control has to be refreshed by hand
    // before its toggle state and tooltip are read.
    ASSERT_TRUE (processor.undoEdit());
    editor->refreshLightCpuControl();
    EXPECT_FALSE (processor.isLightCpuRequested());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (button.getTooltip(), "Light CPU Mode off: full-quality processing");
}

TEST_F (EditorCommands, EveryPageButtonIsLive)
{
    auto& chrome = editor->getChrome();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (chrome.pageButtons[(size_t) i].isEnabled()) << i;

    artboard().closeProductionPanel();
    chrome.pageButtons[0].triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (artboard().isMainPageOpen());
    EXPECT_TRUE (chrome.pageButtons[0].getToggleState());
}
} // namespace
