// Pedal drags through the window of a real editor on the real processor,
// over the bare pedal board: the pointer path the skin session's tests drive
// through the picture, checked first where nothing lies over the page. Every
// test needs a window on an X server (run under xvfb-run).

#include "EditorShellFixture.h"
#include "PedalBoardInWindow.h"
#include "SessionOverEditor.h"

#include <gtest/gtest.h>

namespace
{
using Order = vornith::ui::r73::EffectsPage::Order;
using quarmelo::test::PointerDrag;

constexpr Order defaultOrder { 2, 3, 4, 0, 1 };

struct PedalMove
{
    std::uint8_t effect;
    /** Native page units along the board; one slot is 260. */
    float distance;
    /** How far the module follows: the pointer's distance, held at the
        board's ends. */
    float travel;
    Order expected;
};

struct RealWindowPedalDrag : quarmelo::test::ShownEditor, ::testing::WithParamInterface<PedalMove>
{
    void SetUp() override
    {
        ShownEditor::SetUp();
        board = &quarmelo::test::openPedalBoard (*editor);
        quarmelo::test::runMessagesFor (50);
    }

    /** A page point in the window's coordinates. */
    juce::Point<float> inWindow (juce::Point<float> onPage) const { return editor->getLocalPoint (board, onPage); }

    vornith::ui::r73::EffectsPage* board = nullptr;
};

TEST_P (RealWindowPedalDrag, TheRackTakesTheOrderTheBoardShowsAfterTheDrop)
{
    const auto move = GetParam();
    ASSERT_EQ (processor.getRackOrder(), defaultOrder);
    const auto grip = quarmelo::test::liveGrip (*board, move.effect);
    const auto startX = board->getModule (move.effect)->getX();

    PointerDrag drag (*editor, inWindow (grip));
    drag.moveTo (inWindow (grip + juce::Point<float> (move.distance, 0.0f)), 8);
    ASSERT_TRUE (board->isDragging()) << "the press did not pick the pedal up";
    EXPECT_NEAR (board->getModule (move.effect)->getX() - startX, move.travel, 2.0f)
        << "the pedal follows the pointer in page units";
    EXPECT_EQ (processor.getRackOrder(), defaultOrder) << "nothing reaches the rack before the drop";

    drag.release();
    EXPECT_FALSE (board->isDragging());
    EXPECT_EQ (board->getOrder(), move.expected);
    EXPECT_EQ (processor.getRackOrder(), board->getOrder());
}

INSTANTIATE_TEST_SUITE_P (Moves, RealWindowPedalDrag,
                          ::testing::Values (PedalMove { 2, 520.0f, 520.0f, { 3, 4, 2, 0, 1 } },
                                             PedalMove { 1, -1040.0f, -1040.0f, { 1, 2, 3, 4, 0 } },
                                             PedalMove { 0, -260.0f, -260.0f, { 2, 3, 0, 4, 1 } },
                                             PedalMove { 4, 100.0f, 100.0f, defaultOrder },
                                             PedalMove { 3, 2000.0f, 780.0f, { 2, 4, 0, 1, 3 } }));
} // namespace
