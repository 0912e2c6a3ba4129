// Reordering the rack from the board: dragging a pedal by its body or its
// title, the drop position arithmetic, cancelling, the slot menu, and what
// the owner's own orders do while the user drags.

#include "EffectsPageRig.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::EffectsPageRig;
using quarmelo::test::SyntheticMouse;
using Order = EffectsPageRig::Order;

// Effect ids from left to right: saturation, lo-fi, modulation, delay, reverb.
constexpr Order defaultOrder { 2, 3, 4, 0, 1 };
/** A point on the saturation pedal's body away from its controls. */
const juce::Point<float> onSaturationBody { 20.0f, 300.0f };

TEST (EffectsReorder, DropPositionRoundsHalvesToEvenAndStaysOnTheBoard)
{
    struct Case { int moduleX; int position; };
    // The position is (x - 128) / 260, rounded and then held to 0 to 4. Halves go to the even
    // neighbour: 258 gives 0.5 and so 0, 518 gives 1.5 and so 2, 778 gives 2.5 and so 2, 1038
    // gives 3.5 and so 4. An x of 5000 gives about 18.7 and is held at 4.
    for (const auto& c : { Case { 128, 0 }, Case { 258, 0 }, Case { 259, 1 }, Case { 518, 2 }, Case { 778, 2 },
                           Case { 779, 3 }, Case { 1038, 4 }, Case { 1168, 4 }, Case { 0, 0 }, Case { 5000, 4 } })
        EXPECT_EQ (vornith::ui::r73::dropPositionForModuleX (c.moduleX), c.position) << c.moduleX;
}

TEST (EffectsReorder, MovingAnEffectKeepsTheOthersInOrder)
{
    using vornith::ui::r73::withEffectAt;
    // The effect is taken out first and then inserted, so the position counts in the finished
    // order. For the last case, removing 0 leaves 2, 3, 4, 1, and inserting it at 1 gives 2, 0, 3,
    // 4, 1.
    EXPECT_EQ (withEffectAt (defaultOrder, 2, 4), (Order { 3, 4, 0, 1, 2 }));
    EXPECT_EQ (withEffectAt (defaultOrder, 1, 0), (Order { 1, 2, 3, 4, 0 }));
    EXPECT_EQ (withEffectAt (defaultOrder, 4, 2), defaultOrder);
    EXPECT_EQ (withEffectAt (defaultOrder, 0, 1), (Order { 2, 0, 3, 4, 1 }));
}

TEST (EffectsReorder, OnlyPermutationsAreRackOrders)
{
    using vornith::ui::r73::isRackPermutation;
    EXPECT_TRUE (isRackPermutation (defaultOrder));
    EXPECT_TRUE (isRackPermutation ({ 0, 1, 2, 3, 4 }));
    // An id outside 0 to 4 fails, and so does a repeated one, which always leaves another effect
    // out.
    EXPECT_FALSE (isRackPermutation ({ 0, 1, 2, 3, 5 }));
    EXPECT_FALSE (isRackPermutation ({ 0, 0, 2, 3, 4 }));
}

TEST (EffectsReorder, ADragStartsAtFiveUnits)
{
    EffectsPageRig rig;
    SyntheticMouse mouse (rig.child ("r73.effects.drag-face.2"));
    mouse.press (onSaturationBody);
    mouse.dragTo (3.0f, 0.0f);
    EXPECT_FALSE (rig.page->isDragging());
    EXPECT_EQ (rig.module (2).getX(), 128);

    // Offsets count from the press point, and the module follows the full distance once the drag
    // starts: 128 + 5 = 133, with the first units not swallowed by the threshold.
    mouse.dragTo (5.0f, 0.0f);
    EXPECT_TRUE (rig.page->isDragging());
    // JUCE keeps a component's alpha in 8 bits, so 0.72 reads back as 184 / 255, about 0.7216. The
    // tolerance covers that step.
    EXPECT_NEAR (rig.module (2).getAlpha(), 0.72f, 0.005f);
    EXPECT_EQ (rig.module (2).getX(), 133);
}

TEST (EffectsReorder, TheDraggedPedalTakesThePlaceItIsOver)
{
    struct Case { float dx; int moduleX; Order order; };
    // The module's x is held between the first and last places: -400 would put it at -272 and 2000
    // at 2128, but it stops at 128 and 1168. At 131 the quotient is 131 / 260, just over one half,
    // so the pedal moves to position 1.
    for (const auto& c : { Case { 130.0f, 258, defaultOrder },           // (258 - 128) / 260 = 0.5 keeps the place
                           Case { 131.0f, 259, { 3, 2, 4, 0, 1 } },
                           Case { -400.0f, 128, defaultOrder },
                           Case { 2000.0f, 1168, { 3, 4, 0, 1, 2 } } })
    {
        EffectsPageRig rig;
        SyntheticMouse mouse (rig.child ("r73.effects.drag-face.2"));
        mouse.press (onSaturationBody);
        // A short move starts the drag first, so the next one tests an update of a running drag.
        mouse.dragTo (10.0f, 0.0f);
        mouse.dragTo (c.dx, 0.0f);
        EXPECT_EQ (rig.module (2).getX(), c.moduleX) << c.dx;
        EXPECT_EQ (rig.page->getOrder(), c.order) << c.dx;
        // The page's order changes while the pedal is dragged, but the owner hears of it on
        // release.
        EXPECT_TRUE (rig.reported.empty());
        if (c.order[0] == 3)
            EXPECT_EQ (rig.module (3).getX(), 128) << "LOFI moves at once";
    }
}

TEST (EffectsReorder, ReleaseSnapsAndReportsOnceEvenWhenNothingMoved)
{
    // A drag of 40 units gives 40 / 260, about 0.15, so the pedal snaps back to 128. The release
    // still reports the unchanged order once.
    for (const auto& [dx, order] : { std::pair<float, Order> { 2000.0f, { 3, 4, 0, 1, 2 } },
                                     std::pair<float, Order> { 40.0f, defaultOrder } })
    {
        EffectsPageRig rig;
        SyntheticMouse mouse (rig.child ("r73.effects.drag-face.2"));
        mouse.press (onSaturationBody);
        mouse.dragTo (dx, 0.0f);
        mouse.release();

        EXPECT_FALSE (rig.page->isDragging());
        EXPECT_EQ (rig.reported, (std::vector<Order> { order }));
        EXPECT_FLOAT_EQ (rig.module (2).getAlpha(), 1.0f);
        const auto position = (int) (std::find (order.begin(), order.end(), 2) - order.begin());
        EXPECT_EQ (rig.module (2).getX(), 128 + 260 * position);
    }
}

TEST (EffectsReorder, CancelRestoresTheOrderWithoutReporting)
{
    EffectsPageRig rig;
    SyntheticMouse mouse (rig.child ("r73.effects.drag-face.2"));
    mouse.press (onSaturationBody);
    // 600 / 260 is about 2.3, so the pedal is over position 2 and the order has really changed
    // before the cancel.
    mouse.dragTo (600.0f, 0.0f);
    ASSERT_NE (rig.page->getOrder(), defaultOrder);

    rig.page->cancelReorder();
    EXPECT_FALSE (rig.page->isDragging());
    EXPECT_EQ (rig.page->getOrder(), defaultOrder);
    EXPECT_EQ (rig.moduleXs(), (std::vector<int> { 908, 1168, 128, 388, 648 }));
    EXPECT_FLOAT_EQ (rig.module (2).getAlpha(), 1.0f);

    // The button is still down after the cancel. Its release must not finish the drag a second
    // time or report an order.
    mouse.release();
    EXPECT_TRUE (rig.reported.empty());
}

TEST (EffectsReorder, TheOwnersOrderWaitsForTheDragAndMustBeAPermutation)
{
    EffectsPageRig rig;
    const Order reversed { 1, 0, 4, 3, 2 };
    {
        SyntheticMouse mouse (rig.child ("r73.effects.drag-face.2"));
        mouse.press (onSaturationBody);
        mouse.dragTo (20.0f, 0.0f);
        // An order that arrives during a drag is dropped, not queued: the default still stands
        // after the cancel and the two refused orders below. An owner has to push its order again
        // once the drag is over.
        rig.page->setOrder (reversed);
        EXPECT_EQ (rig.page->getOrder(), defaultOrder);
        rig.page->cancelReorder();
    }

    // The first order repeats 3 and the second holds 7, which is no effect id. Both are refused
    // whole and the old order stays.
    rig.page->setOrder ({ 0, 1, 2, 3, 3 });
    rig.page->setOrder ({ 0, 1, 2, 3, 7 });
    EXPECT_EQ (rig.page->getOrder(), defaultOrder);

    rig.page->setOrder (reversed);
    EXPECT_EQ (rig.page->getOrder(), reversed);
    EXPECT_EQ (rig.moduleXs(), (std::vector<int> { 388, 128, 1168, 908, 648 }));
    // Orders set by the owner are not reported back, so pushing one cannot start a loop between
    // owner and page.
    EXPECT_TRUE (rig.reported.empty());
}

TEST (EffectsReorder, ATitleDragsItsPedalAndItsReleaseIsNoClick)
{
    EffectsPageRig rig;
    auto& title = dynamic_cast<juce::TextButton&> (rig.child ("r73.effects.title.2"));
    int clicks = 0;
    title.onClick = [&clicks] { ++clicks; };

    SyntheticMouse mouse (title);
    mouse.press ({ 100.0f, 10.0f });
    mouse.dragTo (2000.0f, 0.0f);
    EXPECT_TRUE (rig.page->isDragging());
    mouse.release();

    EXPECT_EQ (clicks, 0);
    // Suppressing the click must not leave the button drawn as pressed.
    EXPECT_EQ (title.getState(), juce::Button::buttonNormal);
    EXPECT_EQ (rig.reported, (std::vector<Order> { { 3, 4, 0, 1, 2 } }));
}

TEST (EffectsReorder, ATitleClickWithoutADragIsAClick)
{
    EffectsPageRig rig;
    auto& title = dynamic_cast<juce::TextButton&> (rig.child ("r73.effects.title.2"));
    int clicks = 0;
    // Replaces whatever click handler the title had, so a click is counted here and does nothing
    // else.
    title.onClick = [&clicks] { ++clicks; };

    SyntheticMouse mouse (title);
    mouse.press ({ 100.0f, 10.0f });
    mouse.release();
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (rig.page->isDragging());
    EXPECT_TRUE (rig.reported.empty());
}

TEST (EffectsReorder, ADisabledPedalDoesNotMove)
{
    EffectsPageRig rig;
    auto& face = rig.child ("r73.effects.drag-face.2");
    // Disabling the drag face alone is enough to stop the drag; the page and the module stay
    // enabled.
    face.setEnabled (false);
    SyntheticMouse mouse (face);
    mouse.press (onSaturationBody);
    mouse.dragTo (600.0f, 0.0f);
    mouse.release();
    EXPECT_FALSE (rig.page->isDragging());
    EXPECT_TRUE (rig.reported.empty());
}

TEST (EffectsReorder, ThePedalMenuListsFiveSlotsWithTheCurrentOneTicked)
{
    const auto menu = vornith::ui::r73::makePedalMenu (defaultOrder, 4); // MOD at position 2
    juce::PopupMenu::MenuItemIterator top (menu);
    ASSERT_TRUE (top.next());
    EXPECT_EQ (top.getItem().text, "Position");
    ASSERT_NE (top.getItem().subMenu, nullptr);
    EXPECT_FALSE (top.next());

    // The iterator does not enter submenus by default, so the slots need one of their own.
    juce::PopupMenu::MenuItemIterator slots (*top.getItem().subMenu);
    std::vector<juce::String> texts;
    std::vector<int> ticked;
    while (slots.next())
    {
        const auto& item = slots.getItem();
        texts.push_back (item.text);
        // Item ids are the slot numbers 1 to 5, not positions 0 to 4. Modulation at position 2 is
        // therefore ticked as item 3, and choosePedalPosition takes the same numbering.
        EXPECT_EQ (item.itemID, (int) texts.size());
        if (item.isTicked)
            ticked.push_back (item.itemID);
    }
    EXPECT_EQ (texts, (std::vector<juce::String> { "Slot 1", "Slot 2", "Slot 3", "Slot 4", "Slot 5" }));
    EXPECT_EQ (ticked, (std::vector<int> { 3 }));
}

TEST (EffectsReorder, AChosenSlotMovesThePedalAndReportsEveryTime)
{
    EffectsPageRig rig;
    // Slot 5 is position 4, so the module lands at 128 + 260 * 4 = 1168.
    rig.page->choosePedalPosition (2, 5);
    EXPECT_EQ (rig.page->getOrder(), (Order { 3, 4, 0, 1, 2 }));
    EXPECT_EQ (rig.module (2).getX(), 1168);
    ASSERT_EQ (rig.reported.size(), 1u);

    rig.page->choosePedalPosition (2, 5);
    EXPECT_EQ (rig.reported.size(), 2u);

    // Slots outside 1 to 5 are ignored without a report. A JUCE popup menu returns 0 when it is
    // dismissed without a choice, so that value must not move a pedal.
    rig.page->choosePedalPosition (2, 0);
    rig.page->choosePedalPosition (2, 6);
    EXPECT_EQ (rig.reported.size(), 2u);

    rig.page->setEnabled (false);
    rig.page->choosePedalPosition (2, 1);
    EXPECT_EQ (rig.reported.size(), 2u);
    EXPECT_EQ (rig.page->getOrder(), (Order { 3, 4, 0, 1, 2 }));
}

TEST (EffectsReorder, AChosenSlotCancelsARunningDragFirst)
{
    EffectsPageRig rig;
    SyntheticMouse mouse (rig.child ("r73.effects.drag-face.3"));
    mouse.press (onSaturationBody);
    // Effect 3 goes from 388 to 988, which is position 3, and the order becomes 2, 4, 0, 3, 1 for
    // now.
    mouse.dragTo (600.0f, 0.0f);
    ASSERT_TRUE (rig.page->isDragging());

    rig.page->choosePedalPosition (2, 2);
    EXPECT_FALSE (rig.page->isDragging());
    // The choice applies to the order from before the drag. Applied to the dragged order it would
    // have given 4, 2, 0, 3, 1.
    EXPECT_EQ (rig.page->getOrder(), (Order { 3, 2, 4, 0, 1 }));
    mouse.release();
    // The one report comes from the chosen slot; the release of the cancelled drag adds none.
    EXPECT_EQ (rig.reported.size(), 1u);
}

TEST (EffectsReorder, HidingThePageCancelsTheDragWithoutReporting)
{
    EffectsPageRig rig;
    rig.page->setVisible (true);
    SyntheticMouse mouse (rig.child ("r73.effects.drag-face.2"));
    mouse.press (onSaturationBody);
    mouse.dragTo (600.0f, 0.0f);

    // Hiding counts as a cancel and not as a drop, so the order from before the drag returns.
    rig.page->setVisible (false);
    EXPECT_FALSE (rig.page->isDragging());
    EXPECT_EQ (rig.page->getOrder(), defaultOrder);
    EXPECT_TRUE (rig.reported.empty());
}
} // namespace
