// Opening and closing the main page on the artboard: what is disabled, what
// a page switch ends first, what closing writes into the view word, and
// requests posted by a page that is gone.

#include "EditorShellFixture.h"

#include "MessagePump.h"
#include "SyntheticMouse.h"

#include "UI/Controls/ParameterRotary.h"

namespace
{
using quarmelo::test::EditorShell;
using quarmelo::test::viewWord;

TEST_F (EditorShell, ClosingTheMainPageReenablesExactlyWhatItDisabled)
{
    open();
    auto& board = artboard();
    board.closeProductionPanel();
    // The main page is closed first so that this panel is disabled by the test and not by the
    // page. Closing the page again must then leave it disabled.
    board.getEnvelopePanel().setEnabled (false);

    board.openProductionPanel();
    EXPECT_FALSE (board.getLfoPanel().isEnabled());
    EXPECT_FALSE (board.getPresetBar().isEnabled());
    // The menu layer and the page's own backdrop stay enabled, as the page could not be used
    // without them.
    EXPECT_TRUE (board.getMenuLayer().isEnabled());
    ASSERT_NE (board.getMainBackdrop(), nullptr);
    EXPECT_TRUE (board.getMainBackdrop()->isEnabled());
    EXPECT_EQ (board.getMainBackdrop()->getComponentID(), "production.overlay");

    board.closeProductionPanel();
    EXPECT_TRUE (board.getLfoPanel().isEnabled());
    EXPECT_TRUE (board.getPresetBar().isEnabled());
    EXPECT_FALSE (board.getEnvelopePanel().isEnabled());
}

TEST_F (EditorShell, AKnobDragEndsBeforeAPageOpens)
{
    open();
    auto& board = artboard();
    board.closeProductionPanel();

    // The board hands out its environment as const, while the knob needs a reference it can
    // change.
    auto& environment = const_cast<vornith::ui::ControlEnvironment&> (board.getEnvironment());
    vornith::ui::ParameterRotary knob (environment, vornith::preview::controlAt (0));
    knob.setBounds (10, 10, 40, 40);
    board.addAndMakeVisible (knob);

    quarmelo::test::SyntheticMouse mouse (knob);
    mouse.press ({ 20.0f, 20.0f });
    mouse.dragTo (0.0f, -60.0f);
    // Proves that the drag really is open at this point; otherwise the zero depth below would show
    // nothing.
    ASSERT_GT (vornith::state::EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);

    board.openProductionPanel();
    EXPECT_EQ (vornith::state::EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);
    EXPECT_EQ (undoSteps(), 1u);
    // The mouse button comes up after the page has already ended the drag. This late release must
    // not add a second step.
    mouse.release();
    EXPECT_EQ (undoSteps(), 1u);
    board.removeChildComponent (&knob);
}

TEST_F (EditorShell, ClosingTheMainPageWritesItsBanksIntoTheViewWord)
{
    // The other fields are given values of their own, so that losing them on close would show in
    // the comparison below.
    processor.setViewStateWord (viewWord (0, 0, 0, 1512, true, true));
    open();
    page().selectEnvelopeBank (2);
    page().selectLfoBank (1);
    // Put the word back, so only the close can write the banks.
    processor.setViewStateWord (viewWord (0, 0, 0, 1512, true, true));

    artboard().closeProductionPanel();
    EXPECT_EQ (processor.getViewStateWord(), viewWord (0, 2, 1, 1512, true, true));

    // On an invalid word the close writes the default view with the banks.
    artboard().openProductionPanel();
    processor.setViewStateWord (128u | 500u << 9);
    artboard().closeProductionPanel();
    // The reopened page took banks 2 and 1 from the stored word and still holds them, so they
    // survive. The 500 from the invalid word does not: that field goes back to 0.
    EXPECT_EQ (processor.getViewStateWord(), viewWord (0, 2, 1, 0));
}

TEST_F (EditorShell, SelectingABankOnAnInvalidWordStoresTheDefaultViewWithIt)
{
    open();
    processor.setViewStateWord (128u | 3000u << 9);
    page().selectLfoBank (2);
    EXPECT_EQ (processor.getViewStateWord(), viewWord (0, 0, 2, 0));
    // The word is valid by now, so this changes only the envelope bank and keeps LFO bank 2 from
    // the step before.
    page().selectEnvelopeBank (4);
    EXPECT_EQ (processor.getViewStateWord(), viewWord (0, 4, 2, 0));
}

TEST_F (EditorShell, ADeferredRequestOfAClosedPageIsDropped)
{
    open();
    auto& board = artboard();
    page().selectLfoBank (2);
    // Puts the panel on a different bank from the page, so that a navigation that runs can be seen
    // moving it from 0 to 2.
    board.getLfoPanel().selectBank (0);

    page().onNavigate ("ART-007");
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (board.getLfoPanel().getSelectedLfo(), 2);

    board.getLfoPanel().selectBank (0);
    page().onNavigate ("ART-007");
    // Closed after the request is posted but before it is delivered. If the request still ran, the
    // panel would move to 2 again.
    board.closeProductionPanel();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (board.getLfoPanel().getSelectedLfo(), 0);
}

TEST_F (EditorShell, EscapeOnTheMainPageChangesNothing)
{
    open();
    auto* backdrop = artboard().getMainBackdrop();
    ASSERT_NE (backdrop, nullptr);
    auto* pageBefore = artboard().getMainPage();
    // Escape is reported as handled although nothing closes, so it goes no further, while an
    // ordinary letter is passed on. The messages are then delivered in case a close was posted.
    EXPECT_TRUE (backdrop->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (backdrop->keyPressed (juce::KeyPress ('a')));
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (artboard().getMainPage(), pageBefore);
}

TEST_F (EditorShell, ANullModelReadsZeroAndKeepsThePageOpen)
{
    open();
    auto& board = artboard();
    const auto cutoff = quarmelo::test::controlFor ("filter.frequency");
    processor.setNormalizedValue (cutoff, 0.75f);
    board.setUiModel (nullptr);
    // With no model set, currentModel() still gives something that can be read, and it answers
    // zero. The processor keeps its own value, which is back once it is set again.
    EXPECT_EQ (board.currentModel().getNormalizedValue (cutoff), 0.0f);
    EXPECT_TRUE (board.isMainPageOpen());
    board.setUiModel (&processor);
    EXPECT_NEAR (board.currentModel().getNormalizedValue (cutoff), 0.75f, 1e-4);
}

TEST_F (EditorShell, TheReadoutStaysInsideTheArtboard)
{
    using vornith::plugin::ValueReadout;
    const juce::Rectangle<int> board (0, 0, 1536, 872);
    // The readout is centred on the control: 720 - 39 = 681. Above it there is no room at y 20, so
    // it goes 6 below, at 20 + 40 + 6 = 66. In the next two cases it fits above, at 400 - 30 - 6 =
    // 364, and is held 8 from the left or right edge.
    EXPECT_EQ (ValueReadout::boundsFor ({ 700, 20, 40, 40 }, board, 78), juce::Rectangle<int> (681, 66, 78, 30));
    EXPECT_EQ (ValueReadout::boundsFor ({ 0, 400, 40, 40 }, board, 200), juce::Rectangle<int> (8, 364, 200, 30));
    EXPECT_EQ (ValueReadout::boundsFor ({ 1520, 400, 16, 40 }, board, 200), juce::Rectangle<int> (1328, 364, 200, 30));
    // These results fit the text width plus 16, held between 78 and 200: 61 gives 77 and is raised
    // to 78, 183 gives 199, and 300 gives 316 and is cut to 200.
    EXPECT_EQ (ValueReadout::widthForText (61.0f), 78);
    EXPECT_EQ (ValueReadout::widthForText (183.0f), 199);
    EXPECT_EQ (ValueReadout::widthForText (300.0f), 200);
}
} // namespace
