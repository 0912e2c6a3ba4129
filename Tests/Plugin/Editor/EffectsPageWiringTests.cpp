// The pedal board on the artboard over the real processor: the FX command
// and stored page 1 open it, its tabs and Escape navigate on a later turn,
// each reorder reaches the processor as one undo step, and the refresh keeps
// it in step with the processor's rack order.

#include "EditorShellFixture.h"

#include "MessagePump.h"
#include "SyntheticMouse.h"

#include "Plugin/Editor/EditorLayout.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Pages/Effects/EffectsPage.h"

namespace
{
using quarmelo::test::EditorShell;
using Order = vornith::ui::r73::EffectsPage::Order;

// Each entry is the number of a pedal, listed from the first place in the rack to the last.
constexpr Order defaultOrder { 2, 3, 4, 0, 1 };

struct EffectsWiring : EditorShell
{
    void SetUp() override { open(); }

    void pressFx()
    {
        // The click is only posted, so the dispatch below is what opens the board before this
        // returns.
        editor->getChrome().pageButtons[1].triggerClick();
        quarmelo::test::dispatchPendingMessages();
    }

    vornith::ui::r73::EffectsPage& board()
    {
        auto* page = artboard().getEffectsPage();
        EXPECT_NE (page, nullptr);
        return *page;
    }

    juce::Button& boardTab (const char* text)
    {
        // Only direct children are searched, by their visible text. A missing tab throws, because
        // a reference cannot stand for "none".
        for (auto* child : board().getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return *button;
        throw std::runtime_error (std::string ("no tab ") + text);
    }
};

TEST_F (EffectsWiring, FxOpensTheBoardInPlaceOfTheSynthPage)
{
    pressFx();
    // This local name hides the fixture's board(), which is why the page itself is reached through
    // this->board() below.
    auto& board = artboard();
    ASSERT_TRUE (board.isEffectsPageOpen());
    EXPECT_FALSE (board.isMainPageOpen());
    EXPECT_EQ (board.getMainBackdrop(), nullptr);
    ASSERT_NE (board.getEffectsBackdrop(), nullptr);
    EXPECT_EQ (board.getEffectsBackdrop()->getComponentID(), "production.effects.overlay");
    EXPECT_EQ (board.getEffectsBackdrop()->getBounds(), board.getLocalBounds());
    EXPECT_EQ (this->board().getTransform(), vornith::plugin::editorlayout::mainPageUnderBand());

    // The panels belonging to the synth page stay on the artboard while the board covers them, so
    // they are disabled and cannot take input.
    EXPECT_FALSE (board.getLfoPanel().isEnabled());
    EXPECT_FALSE (board.getPresetBar().isEnabled());
    EXPECT_TRUE (editor->getChrome().pageButtons[1].getToggleState());
    EXPECT_FALSE (editor->getChrome().pageButtons[0].getToggleState());
    EXPECT_EQ (view().page, 1);
    EXPECT_EQ (this->board().getOrder(), processor.getRackOrder());
}

TEST_F (EffectsWiring, ClosingTheBoardReenablesExactlyWhatItDisabled)
{
    auto& board = artboard();
    board.closeProductionPanel();
    // This panel is disabled by the test and not by the board, so closing the board must leave it
    // disabled while the others come back.
    board.getEnvelopePanel().setEnabled (false);
    int closings = 0;
    board.onEffectsPageClosing = [&closings] { ++closings; };

    board.openProductionEffects();
    EXPECT_FALSE (board.getLfoPanel().isEnabled());
    board.closeEffects();
    EXPECT_EQ (closings, 1);
    EXPECT_FALSE (board.isEffectsPageOpen());
    EXPECT_EQ (board.getEffectsBackdrop(), nullptr);
    EXPECT_TRUE (board.getLfoPanel().isEnabled());
    EXPECT_TRUE (board.getPresetBar().isEnabled());
    EXPECT_FALSE (board.getEnvelopePanel().isEnabled());
}

TEST_F (EffectsWiring, EscapeReturnsToTheSynthPageOnALaterTurn)
{
    pressFx();
    auto* backdrop = artboard().getEffectsBackdrop();
    ASSERT_NE (backdrop, nullptr);
    // The key is accepted at once, but the board is still open on the next line. The switch waits
    // for a message, or the backdrop would be removed while its own key handler is running.
    EXPECT_TRUE (backdrop->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (artboard().isEffectsPageOpen());

    quarmelo::test::dispatchPendingMessages();
    EXPECT_FALSE (artboard().isEffectsPageOpen());
    EXPECT_TRUE (artboard().isMainPageOpen());
    EXPECT_TRUE (editor->getChrome().pageButtons[0].getToggleState());
    EXPECT_EQ (view().page, 0);
}

TEST_F (EffectsWiring, TheFxTabOnTheBoardDoesNothing)
{
    pressFx();
    auto* before = artboard().getEffectsPage();
    boardTab ("FX").triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (artboard().getEffectsPage(), before);
    EXPECT_FALSE (artboard().isMainPageOpen());
}

TEST_F (EffectsWiring, SynthPressedTwiceOpensTheSynthPageOnce)
{
    pressFx();
    int openings = 0;
    // The editor's own hook is kept and called from the counting one. Replacing it outright would
    // cut off what the editor does for a newly opened main page.
    auto editorHook = artboard().onMainPageOpened;
    artboard().onMainPageOpened = [&openings, editorHook] (vornith::ui::r73::MainPage& page)
    {
        ++openings;
        editorHook (page);
    };

    auto& synth = boardTab ("SYNTH");
    // Both clicks are queued before any message runs, so two requests are waiting when the first
    // is served, and the second must not build the page again.
    synth.triggerClick();
    synth.triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (openings, 1);
    EXPECT_TRUE (artboard().isMainPageOpen());
    EXPECT_TRUE (editor->getChrome().pageButtons[0].getToggleState());
}

TEST_F (EffectsWiring, TheBoardAndTheRoutingPageReplaceEachOther)
{
    pressFx();
    // Page commands use the index of the page buttons, so 3 is the routing page.
    editor->runPageCommand (3);
    EXPECT_TRUE (artboard().isRoutingPageOpen());
    EXPECT_FALSE (artboard().isEffectsPageOpen());
    EXPECT_EQ (artboard().getEffectsBackdrop(), nullptr);

    pressFx();
    EXPECT_TRUE (artboard().isEffectsPageOpen());
    EXPECT_FALSE (artboard().isRoutingPageOpen());
    EXPECT_TRUE (editor->getChrome().pageButtons[1].getToggleState());
    EXPECT_FALSE (editor->getChrome().pageButtons[3].getToggleState());
}

TEST_F (EffectsWiring, ThePageButtonOpensTheBoardOnlyOnce)
{
    pressFx();
    auto* first = artboard().getEffectsPage();
    // A second press while the board is open must keep the same page object, and with it whatever
    // the user is doing there.
    pressFx();
    EXPECT_EQ (artboard().getEffectsPage(), first);
}

TEST_F (EffectsWiring, EachReorderIsOneUndoStepAndAnUnchangedOrderNone)
{
    pressFx();
    // Pedal 2 goes to the fifth place, counted from 1. It leaves the front of 2, 3, 4, 0, 1 and
    // the others move up, which gives 3, 4, 0, 1, 2.
    board().choosePedalPosition (2, 5);
    EXPECT_EQ (processor.getRackOrder(), (Order { 3, 4, 0, 1, 2 }));
    EXPECT_EQ (undoSteps(), 1u);

    // Pedal 2 is already in fifth place, so the order stays the same and no empty undo step may be
    // added.
    board().choosePedalPosition (2, 5);
    EXPECT_EQ (undoSteps(), 1u);

    artboard().closeEffects();
    EXPECT_EQ (artboard().getRackRow().getOrder(), (Order { 3, 4, 0, 1, 2 })) << "the rack row follows at once";
    artboard().openProductionEffects();

    // Undo and redo change the processor only. The open board shows the new order after
    // refreshFromModel, which the test calls by hand.
    ASSERT_TRUE (processor.undoEdit());
    EXPECT_EQ (processor.getRackOrder(), defaultOrder);
    artboard().refreshFromModel();
    EXPECT_EQ (board().getOrder(), defaultOrder);

    ASSERT_TRUE (processor.redoEdit());
    artboard().refreshFromModel();
    EXPECT_EQ (board().getOrder(), (Order { 3, 4, 0, 1, 2 }));
}

TEST_F (EffectsWiring, DraggingAPedalReordersTheRack)
{
    pressFx();
    quarmelo::test::SyntheticMouse mouse (*board().getModule (2)->getChildComponent (0));
    ASSERT_EQ (board().getModule (2)->getChildComponent (0)->getComponentID(), "r73.effects.drag-face.2");
    mouse.press ({ 20.0f, 300.0f });
    // The drag of 400 units carries pedal 2 past pedals 3 and 4 but not past 0, so it lands in
    // third place.
    mouse.dragTo (400.0f, 0.0f);
    // The refresh leaves a dragged board alone.
    artboard().refreshFromModel();
    EXPECT_TRUE (board().isDragging());
    mouse.release();

    EXPECT_EQ (processor.getRackOrder(), (Order { 3, 4, 2, 0, 1 }));
    EXPECT_EQ (undoSteps(), 1u);
    // The order also has to survive a save: a second processor is given the state and must report
    // the same rack.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    VornithAudioProcessor reopened;
    reopened.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (reopened.getRackOrder(), (Order { 3, 4, 2, 0, 1 })) << "the saved state carries the order";
}

TEST_F (EffectsWiring, TheRefreshShowsTheProcessorsOrder)
{
    pressFx();
    // An order requested directly from the processor is no user edit, so the board follows it and
    // the undo list stays empty.
    processor.requestRackOrder ({ 1, 0, 4, 3, 2 });
    artboard().refreshFromModel();
    EXPECT_EQ (board().getOrder(), (Order { 1, 0, 4, 3, 2 }));
    EXPECT_EQ (undoSteps(), 0u);
}

TEST_F (EffectsWiring, AKnobDragOnTheBoardEndsBeforeTheSynthPageOpens)
{
    pressFx();
    auto* drive = board().findSourceNode ("r40-8f0df27de477b4419f80ed8e");
    // The cast confirms that the id still finds a knob, since pressing any other component would
    // not start the edit this test is about.
    ASSERT_NE (dynamic_cast<vornith::ui::ParameterRotary*> (drive), nullptr);
    quarmelo::test::SyntheticMouse mouse (*drive);
    mouse.press ({ 20.0f, 20.0f });
    // The mouse is deliberately not released, so the knob's edit is still open, as the depth above
    // 0 confirms.
    mouse.dragTo (0.0f, -60.0f);
    ASSERT_GT (vornith::state::EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);

    // Switching pages has to finish the edit itself, because the knob goes away with the board and
    // would get no mouse release. The finished drag counts as one undo step.
    editor->openProductionPanel();
    EXPECT_EQ (vornith::state::EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (EffectsWiring, ANewModelKeepsTheBoardOpen)
{
    pressFx();
    // Even a null model must not send the user back to the synth page.
    artboard().setUiModel (nullptr);
    EXPECT_TRUE (artboard().isEffectsPageOpen());
    EXPECT_FALSE (artboard().isMainPageOpen());
}

TEST (EffectsStoredView, StoredPageOneOpensTheBoard)
{
    // This test builds its own processor because EffectsWiring opens the editor in SetUp, too
    // early to store a page first. The width 0 leaves the size unset.
    VornithAudioProcessor processor;
    processor.setViewStateWord (quarmelo::test::viewWord (1, 0, 0, 0));
    std::unique_ptr<VornithAudioProcessorEditor> editor (
        dynamic_cast<VornithAudioProcessorEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->getArtboard().isEffectsPageOpen());
    EXPECT_FALSE (editor->getArtboard().isMainPageOpen());
    EXPECT_EQ (vornith::state::ViewState::fromViewWord (processor.getViewStateWord()).page, 1);
}
} // namespace

namespace
{
// Page switches asked for from inside a page run on a later turn and land on
// the page the screen id names.
TEST_F (EffectsWiring, ScreenIdsFromThePagesOpenTheBoardAndTheMatrix)
{
    auto& board = artboard();
    ASSERT_NE (board.getMainPage(), nullptr);
    // The request comes from inside the page it will replace, so the page must still be open right
    // after the call and may only go when messages run.
    board.getMainPage()->onNavigate ("ART-005");
    EXPECT_TRUE (board.isMainPageOpen());
    quarmelo::test::dispatchPendingMessages();
    ASSERT_TRUE (board.isEffectsPageOpen());
    EXPECT_FALSE (board.isMainPageOpen());

    for (const char* matrixScreen : { "ART-008", "ART-009" })
    {
        // The second round starts on the matrix page, so the board is opened again and its page
        // looked up afresh before it navigates.
        board.openProductionEffects();
        ASSERT_NE (board.getEffectsPage(), nullptr);
        board.getEffectsPage()->onNavigate (matrixScreen);
        quarmelo::test::dispatchPendingMessages();
        EXPECT_TRUE (board.isMatrixPageOpen()) << matrixScreen;
        EXPECT_FALSE (board.isEffectsPageOpen()) << matrixScreen;
    }
}
} // namespace
