// The matrix page over the recording model: its layout at the artboard's
// height, flashing a slot, Escape, source selection and the CLOSE well.

#include "MatrixRig.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::MatrixRig;

// The fixed numbers belong to a page 983 high: the palette takes 983 - 32 = 951 and the viewport
// 983 - 92 = 891. The viewport is 1452 wide to hold the 1440 of the rows and a 12 wide scroll bar.
TEST (MatrixPage, LayoutAtTheArtboardsHeight)
{
    MatrixRig m;
    auto& page = *m.page;
    EXPECT_EQ (page.getComponentID(), "mod.matrix.page");
    EXPECT_TRUE (page.isOpaque());
    EXPECT_TRUE (page.getWantsKeyboardFocus());
    EXPECT_EQ (m.palette().getBounds(), juce::Rectangle<int> (16, 16, 248, 951));
    EXPECT_EQ (page.getViewport().getBounds(), juce::Rectangle<int> (288, 74, 1452, 891));
    EXPECT_EQ (page.getViewport().getComponentID(), "mod.matrix.viewport");
    EXPECT_EQ (page.getRowsHolder().getComponentID(), "mod.matrix.rows");
    // A viewport scrolls by moving its content, so the position is set to zero and only the size
    // is compared: 24 rows of 56 make 1344.
    EXPECT_EQ (page.getRowsHolder().getBounds().withPosition (0, 0), juce::Rectangle<int> (0, 0, 1440, 1344));
    EXPECT_EQ (page.getCloseWell().getBounds(), juce::Rectangle<int> (1632, 8, 96, 28));
    EXPECT_EQ (page.getCloseWell().getComponentID(), "mod.matrix.close");
    for (int slot = 0; slot < 24; ++slot)
    {
        // Row bounds are relative to the rows holder, so they stay the same wherever the view is
        // scrolled.
        EXPECT_EQ (m.row (slot).getBounds(), juce::Rectangle<int> (0, 56 * slot, 1440, 56));
        EXPECT_EQ (m.row (slot).getComponentID(), "mod.matrix.row." + juce::String (slot + 1));
    }
}

// At 1100 both parts grow with the page: 1100 - 32 = 1068 and 1100 - 92 = 1008. At 700 the
// viewport still follows, with 608, but the palette stays at 764 where the same subtraction would
// give 668.
TEST (MatrixPage, TallerPagesGrowShorterOnesKeepThePalette)
{
    MatrixRig tall (1100);
    EXPECT_EQ (tall.palette().getHeight(), 1068);
    EXPECT_EQ (tall.page->getViewport().getHeight(), 1008);
    MatrixRig shortPage (700);
    EXPECT_EQ (shortPage.palette().getHeight(), 764);
    EXPECT_EQ (shortPage.page->getViewport().getHeight(), 608);
}

// The cases 1435 and 1436 sit on either side of the limit: the first leaves a view of 1343, one
// unit short, and the second exactly 1344, where the bar must already be gone.
TEST (MatrixPage, TheScrollBarShowsWhileRowsLieOutOfView)
{
    struct Case { int pageHeight; bool barShown; };
    // 24 rows of 56 need a view 1344 high, the page's height less 92.
    for (const auto& c : { Case { 700, true }, Case { 983, true }, Case { 1435, true }, Case { 1436, false },
                           Case { 1500, false } })
    {
        MatrixRig m (c.pageHeight);
        auto& viewport = m.page->getViewport();
        auto& bar = viewport.getVerticalScrollBar();
        EXPECT_EQ (bar.isVisible(), c.barShown) << c.pageHeight;
        EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible()) << c.pageHeight;
        // Checked with and without the bar, so the rows do not change width when it appears or
        // goes.
        EXPECT_EQ (viewport.getViewWidth(), 1440) << "rows never run under the bar";
        if (c.barShown)
        {
            EXPECT_EQ (bar.getWidth(), 12) << c.pageHeight;
            EXPECT_EQ (bar.getHeight(), viewport.getHeight()) << c.pageHeight;
            // The limit is the full height of the rows and the current range is the visible part,
            // which together give the thumb its proportion of the track.
            EXPECT_EQ (bar.getRangeLimit().getLength(), 1344.0) << c.pageHeight;
            EXPECT_EQ (bar.getCurrentRangeSize(), (double) viewport.getHeight()) << c.pageHeight;
        }
    }
}

// Row 14 ends at 15 * 56 = 840, inside the 891 high view. Row 15 ends at 896, five units below it,
// so from there on the page scrolls, to the furthest offset of 1344 - 891 = 453.
TEST (MatrixPage, FlashingScrollsOnlyRowsOutOfView)
{
    for (int slot = 0; slot < 24; ++slot)
    {
        // Each slot gets its own page so that the view starts at the top and not where the
        // previous flash left it.
        MatrixRig m;
        m.page->flashSlot (slot);
        EXPECT_EQ (m.page->getViewport().getViewPositionY(), slot <= 14 ? 0 : 453) << "slot " << slot;
        EXPECT_TRUE (m.row (slot).isFlashing()) << "slot " << slot;
    }
}

// A flash is counted in refreshes, not in elapsed time, so the test needs no waiting. It is still
// on after the seventeenth and off after the eighteenth.
TEST (MatrixPage, AFlashEndsOnTheEighteenthRefresh)
{
    MatrixRig m;
    m.page->flashSlot (3);
    for (int refresh = 1; refresh <= 17; ++refresh)
    {
        m.refresh();
        EXPECT_TRUE (m.row (3).isFlashing()) << "refresh " << refresh;
    }
    m.refresh();
    EXPECT_FALSE (m.row (3).isFlashing());
}

// -1 and 24 are the nearest numbers outside the valid slots 0 to 23. A rejected slot must neither
// light a row nor scroll the view.
TEST (MatrixPage, SlotsOutsideTheMatrixFlashNothing)
{
    MatrixRig m;
    for (const int slot : { -1, 24, 100 })
        m.page->flashSlot (slot);
    for (int slot = 0; slot < 24; ++slot)
        EXPECT_FALSE (m.row (slot).isFlashing());
    EXPECT_EQ (m.page->getViewport().getViewPositionY(), 0);
}

// The return value tells JUCE whether the key was used. Shift with Escape and Return give false
// and leave the close count at 1.
TEST (MatrixPage, EscapeClosesOnlyWithACloseCallbackAndNoModifier)
{
    MatrixRig m;
    EXPECT_TRUE (m.page->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (m.closes, 1);
    EXPECT_FALSE (m.page->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (m.page->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (m.closes, 1);

    // Without a callback the page has nothing to close, so it must report Escape as unused, which
    // lets JUCE offer the key to a parent component.
    m.page->onClose = nullptr;
    EXPECT_FALSE (m.page->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

// 19 and -1 lie outside the range, and 1 is already selected when the page opens, so none of the
// three tells the listener.
TEST (MatrixPage, SelectingASourceTellsOnceAndIgnoresNumbersOutside)
{
    MatrixRig m;
    for (const int source : { 19, -1, 1 })
        m.page->setSelectedSource (source);
    EXPECT_TRUE (m.selected.empty());
    EXPECT_EQ (m.page->getSelectedSource(), 1);

    m.page->setSelectedSource (18);
    // Repeating 18 adds no second entry. 0 is a valid source and is reported like the others.
    m.page->setSelectedSource (18);
    m.page->setSelectedSource (0);
    EXPECT_EQ (m.selected, (std::vector<int> { 18, 0 }));
}

TEST (MatrixPage, TheCloseWellClosesOnAReleaseInsideIt)
{
    MatrixRig m;
    auto& well = m.page->getCloseWell();
    quarmelo::test::SyntheticMouse mouse (well);
    mouse.press ({ 10.0f, 10.0f });
    // The drag is an offset from the press, so the pointer ends at x = 210, well past the 96 wide
    // well, and the release there must not close the page.
    mouse.dragTo (200.0f, 0.0f);
    mouse.release();
    EXPECT_EQ (m.closes, 0);
    mouse.click ({ 50.0f, 14.0f });
    EXPECT_EQ (m.closes, 1);
}

// A page can go away in the middle of a drag. The row must still end its depth gesture, or the
// model would be left with one that was begun and never finished.
TEST (MatrixPage, ADestroyedPageSetsItsCancelFlagAndEndsADepthDrag)
{
    MatrixRig m;
    m.route (2, { 1, 0, 10.0f, false });
    // Fetched while the page exists; the held pointer keeps the flag readable after the reset
    // below.
    auto flag = m.page->getCancelFlag();
    quarmelo::test::SyntheticMouse mouse (m.row (2));
    mouse.press (quarmelo::test::rowPoint (400.0f));
    mouse.dragTo (30.0f, 0.0f);
    // Without a running gesture, the check for its end would have nothing to prove.
    ASSERT_TRUE (m.row (2).isDepthGestureActive());
    m.page.reset();
    EXPECT_TRUE (flag->load());
    using Call = quarmelo::test::RecordingModel;
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // recorded.
    ASSERT_FALSE (m.rig.model.calls.empty());
    EXPECT_EQ (m.rig.model.calls.back(), Call::endDepth (2));
}

// update returns true only when the row's picture has to change. The same snapshot is altered one
// field at a time, so each result speaks for that field alone.
TEST (MatrixPage, RefreshRepaintsRowsOnlyWhenWhatTheyShowChanges)
{
    MatrixRig m;
    auto snapshot = m.rig.model.getModMatrixSnapshot();
    snapshot.routes[4] = { 2, 5, 30.0f, false };
    EXPECT_TRUE (m.row (4).update (snapshot));
    EXPECT_FALSE (m.row (4).update (snapshot));
    snapshot.sourceValues[7] = 0.9f; // a source the row does not show
    EXPECT_FALSE (m.row (4).update (snapshot));
    // Source 2 is the one routed in this row, so its live value is part of what the row shows.
    snapshot.sourceValues[2] = 0.5f;
    EXPECT_TRUE (m.row (4).update (snapshot));
    snapshot.routes[4].depth = 30.01f; // below what the bar can show
    EXPECT_FALSE (m.row (4).update (snapshot));
    snapshot.routes[4].mode = true;
    EXPECT_TRUE (m.row (4).update (snapshot));
}
} // namespace
