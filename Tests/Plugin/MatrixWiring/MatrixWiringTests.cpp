// The matrix page inside the editor: what opens it, what opening it ends
// first, its deferred requests and the source the artboard remembers.

#include "EditorShellFixture.h"

#include "MessagePump.h"
#include "RecordingModel.h"
#include "SyntheticMouse.h"

#include "UI/Pages/Matrix/ModMatrixPage.h"
#include "UI/Pages/Matrix/ModMatrixRow.h"
#include "UI/Pages/Matrix/ModSourcePalette.h"
#include "UI/Panels/EditorAction.h"

namespace
{
using quarmelo::test::dispatchPendingMessages;
using quarmelo::test::EditorShell;

struct MatrixWiring : EditorShell
{
    void SetUp() override { open(); }

    // Call only while the page is open, as the result is dereferenced. Ask again after closing and
    // reopening instead of keeping the reference.
    vornith::ui::ModMatrixPage& matrix()
    {
        auto* page = artboard().getMatrixPage();
        EXPECT_NE (page, nullptr);
        return *page;
    }
};

TEST_F (MatrixWiring, TheChromeButtonOpensThePageOnItsBackdrop)
{
    // The button's index is also the page number in the view state: 2 for the matrix, 0 for the
    // synth page.
    editor->getChrome().pageButtons[2].triggerClick();
    dispatchPendingMessages();

    auto& board = artboard();
    ASSERT_TRUE (board.isMatrixPageOpen());
    EXPECT_FALSE (board.isMainPageOpen());
    auto* backdrop = board.getMatrixBackdrop();
    ASSERT_NE (backdrop, nullptr);
    EXPECT_EQ (backdrop->getComponentID(), "production.matrix.page");
    EXPECT_EQ (backdrop->getBounds(), board.getLocalBounds());
    EXPECT_EQ (matrix().getParentComponent(), backdrop);
    // The page keeps its own layout size and is scaled by its transform. A width of 1888 times
    // 0.7118644 gives 1344, so on the backdrop it spans x from 96 to 1440.
    EXPECT_EQ (matrix().getBounds(), juce::Rectangle<int> (0, 0, 1888, 983));
    const auto placed = matrix().getTransform();
    EXPECT_NEAR (placed.mat00, 0.7118644f, 1e-6f);
    EXPECT_NEAR (placed.mat02, 96.0f, 1e-4f);
    EXPECT_NEAR (placed.mat12, 122.0f, 1e-4f);

    EXPECT_TRUE (editor->getChrome().pageButtons[2].getToggleState());
    EXPECT_EQ (view().page, 2);
}

// A second open must keep the page object, or its scroll position and state would be lost. A slot
// of -1 opens the page without pointing at a row; a real slot flashes its row and scrolls to it.
TEST_F (MatrixWiring, OpeningAnOpenPageOnlyFlashes)
{
    auto& board = artboard();
    board.openModMatrix (-1);
    auto* first = board.getMatrixPage();
    ASSERT_NE (first, nullptr);
    for (int slot = 0; slot < 24; ++slot)
        EXPECT_FALSE (first->getRow (slot).isFlashing());

    board.openModMatrix (20);
    EXPECT_EQ (board.getMatrixPage(), first);
    EXPECT_TRUE (first->getRow (20).isFlashing());
    EXPECT_EQ (first->getViewport().getViewPositionY(), 453);

    board.openModMatrix (-1);
    EXPECT_EQ (board.getMatrixPage(), first);

    // MOD MATRIX while the page is open builds nothing new.
    editor->runPageCommand (2);
    EXPECT_EQ (board.getMatrixPage(), first);
}

// Opening the matrix takes the synth page away, so a key still pressed there would never see its
// release. The note must be ended first.
TEST_F (MatrixWiring, ANoteHeldOnTheSynthPageEndsBeforeTheMatrixOpens)
{
    quarmelo::test::RecordingModel model;
    editor->setPreviewUiModel (&model);
    auto* key = page().findSourceRef ("PAD-050");
    ASSERT_NE (key, nullptr);
    quarmelo::test::SyntheticMouse (*key).press ({ 5.0f, 50.0f });
    // Forgets the calls made by the press, so the single call counted below comes from opening the
    // page.
    model.calls.clear();

    artboard().openModMatrix (-1);
    ASSERT_TRUE (artboard().isMatrixPageOpen());
    ASSERT_EQ (model.calls.size(), 1u);
    EXPECT_EQ (model.calls[0].kind, quarmelo::test::RecordingModel::Kind::noteOff);
    // The model is local to this test while the editor lives on, so the editor must let go of it
    // first.
    editor->setPreviewUiModel (nullptr);
}

// The request comes from the page's own code, so closing is put off until that code has returned.
// The second call shows that a repeated request before the switch does no harm.
TEST_F (MatrixWiring, CloseReturnsToTheSynthPageOnTheNextTurn)
{
    artboard().openModMatrix (-1);
    auto& page = matrix();
    ASSERT_TRUE (page.onClose);
    page.onClose();
    page.onClose(); // a second quick click
    EXPECT_TRUE (artboard().isMatrixPageOpen()) << "a page never closes itself while its code runs";
    dispatchPendingMessages();
    EXPECT_FALSE (artboard().isMatrixPageOpen());
    EXPECT_TRUE (artboard().isMainPageOpen());
    EXPECT_EQ (view().page, 0);
    EXPECT_TRUE (editor->getChrome().pageButtons[0].getToggleState());
}

// Returning true marks the key as used; the page itself goes only when messages are dispatched.
TEST_F (MatrixWiring, EscapeOnThePageCloses)
{
    artboard().openModMatrix (-1);
    EXPECT_TRUE (matrix().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    dispatchPendingMessages();
    EXPECT_TRUE (artboard().isMainPageOpen());
}

TEST_F (MatrixWiring, EditUtilityEnvelopeShowsTheFirstEnvelopeTabExpanded)
{
    auto& envelope = artboard().getEnvelopePanel();
    // Starts on another tab, so finding tab 0 at the end proves that the action chose it.
    envelope.setTab (1);
    artboard().openModMatrix (-1);
    quarmelo::test::SyntheticMouse (matrix().getPalette().getUtilityAction()).click ({ 10.0f, 10.0f });

    EXPECT_TRUE (artboard().isMatrixPageOpen());
    EXPECT_EQ (envelope.getExpandedEditor(), nullptr);
    // The switch runs a turn later, and the expanded editor one turn after it.
    dispatchPendingMessages();
    dispatchPendingMessages();
    EXPECT_FALSE (artboard().isMatrixPageOpen());
    EXPECT_TRUE (artboard().isMainPageOpen());
    EXPECT_EQ (envelope.getTab(), 0);
    EXPECT_NE (envelope.getExpandedEditor(), nullptr);
}

// Both requests arrive before messages are dispatched, so the second is still queued when the
// first has replaced the page that sent it.
TEST_F (MatrixWiring, TwoQuickNavigationRequestsOpenOnePage)
{
    auto& main = page();
    main.onNavigate ("ART-008");
    main.onNavigate ("ART-009");
    EXPECT_TRUE (artboard().isMainPageOpen());
    dispatchPendingMessages();
    ASSERT_TRUE (artboard().isMatrixPageOpen());
    EXPECT_FALSE (artboard().isMainPageOpen());
}

// The slot has to survive the wait for the next turn: row 17 must flash on a page that did not
// exist when it was requested.
TEST_F (MatrixWiring, AKnobsOpenMatrixRequestOpensThePageOnItsRoute)
{
    const auto& environment = artboard().getEnvironment();
    ASSERT_TRUE (environment.openModMatrix);
    environment.openModMatrix (17);
    EXPECT_FALSE (artboard().isMatrixPageOpen());
    dispatchPendingMessages();
    ASSERT_TRUE (artboard().isMatrixPageOpen());
    EXPECT_TRUE (matrix().getRow (17).isFlashing());
}

// The artboard holds the selected source, and the page both reports to it and follows it. That is
// why a choice made elsewhere shows on the page, and why a rebuilt page starts from it.
TEST_F (MatrixWiring, TheSelectedSourceFollowsThePageAndOutlivesIt)
{
    artboard().openModMatrix (-1);
    EXPECT_EQ (matrix().getSelectedSource(), 1);
    // Both 19 and -1 are refused, so the page never passes them on and the artboard stays at 1.
    matrix().setSelectedSource (19);
    matrix().setSelectedSource (-1);
    EXPECT_EQ (artboard().getSelectedSource(), 1);

    matrix().setSelectedSource (6);
    EXPECT_EQ (artboard().getSelectedSource(), 6);
    artboard().getEnvironment().selectModSource (9); // a knob menu on another page
    EXPECT_EQ (matrix().getSelectedSource(), 9);

    artboard().closeModMatrix();
    // This is a new page, so 9 can only have come from the artboard.
    artboard().openModMatrix (-1);
    EXPECT_EQ (matrix().getSelectedSource(), 9);
}

TEST_F (MatrixWiring, TheRefreshCarriesRoutesIntoTheRows)
{
    artboard().openModMatrix (-1);
    // Changing the processor's route does not update the rows by itself here; the refresh below
    // copies it into row 2.
    processor.setRouting (2, { 3, 10, -40.0f, true });
    artboard().refreshFromModel();
    EXPECT_EQ (matrix().getRow (2).getRoute().source, 3);
    EXPECT_EQ (matrix().getRow (2).getRoute().destination, 10);
    EXPECT_TRUE (matrix().getRow (2).getRoute().mode);
}

TEST_F (MatrixWiring, AStoredMatrixPageOpensWithTheEditor)
{
    // The old editor goes first, so the one made by open() has to learn its page from the
    // processor's stored word.
    editor.reset();
    // Decoding the current word and changing only the page keeps the other view settings as they
    // were.
    auto view = vornith::state::ViewState::fromViewWord (processor.getViewStateWord());
    view.page = 2;
    processor.setViewStateWord (view.toViewWord().value());
    open();
    EXPECT_TRUE (artboard().isMatrixPageOpen());
    EXPECT_FALSE (artboard().isMainPageOpen());

    // The synth page button takes the user back and stores that.
    editor->getChrome().pageButtons[0].triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (artboard().isMainPageOpen());
    EXPECT_FALSE (artboard().isMatrixPageOpen());
    // The local `view` hides the fixture's method of that name, and it still holds the old page 2,
    // hence `this->`.
    EXPECT_EQ (this->view().page, 0);
}
} // namespace
