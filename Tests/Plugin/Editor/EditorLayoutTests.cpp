// The editor's window arithmetic: the scale of the shown design region, the
// chrome band and its buttons, and where the main page sits under the band.

#include "Plugin/Editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
namespace layout = vornith::plugin::editorlayout;

TEST (EditorLayout, TheDefaultWidthGivesTheDocumentedChrome)
{
    EXPECT_EQ (layout::heightForWidth (1210), 679);
    const auto p = layout::placementFor (1210, 679);
    EXPECT_NEAR (p.scale, 0.9003, 5e-5);

    const auto c = layout::chromeFor (1210, 679, 60.0f);
    EXPECT_EQ (c.buttonUnit, 38);
    EXPECT_EQ (c.buttonHeight, 30);
    EXPECT_EQ (c.band, juce::Rectangle<int> (0, 0, 1210, 49));
    EXPECT_EQ (c.rowTop, 9);
    EXPECT_EQ (c.pageButtonWidth, 150);
    EXPECT_EQ (c.firstPageButtonX, 296);
    EXPECT_EQ (c.settings, juce::Rectangle<int> (1172, 9, 30, 30));
    EXPECT_EQ (c.redo, juce::Rectangle<int> (1136, 9, 30, 30));
    EXPECT_EQ (c.undo, juce::Rectangle<int> (1100, 9, 30, 30));
    EXPECT_EQ (c.lightCpu.getX(), 922);
    EXPECT_EQ (c.lightCpu.getWidth(), 86);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (c.pageButtons[(size_t) i], juce::Rectangle<int> (296 + i * 156, 9, 150, 30)) << i;
}

TEST (EditorLayout, PageButtonsAreNarrowBelow656AndStopGrowingAt150)
{
    struct Case { int width, buttonWidth; };
    for (const auto& c : { Case { 600, 82 }, Case { 655, 82 }, Case { 656, 82 }, Case { 768, 96 },
                           Case { 1200, 150 }, Case { 2304, 150 } })
        EXPECT_EQ (layout::chromeFor (c.width, layout::heightForWidth (c.width), 60.0f).pageButtonWidth, c.buttonWidth)
            << c.width;
}

TEST (EditorLayout, PageButtonsNarrowBeforeTheLightCpuCaptionBreaks)
{
    // At 768 wide undo is at 700 and 96-wide page buttons leave the toggle
    // 99 units: a wider caption takes its width from the page buttons.
    struct Case { float textWidth; int buttonWidth; };
    for (const auto& c : { Case { 60.0f, 96 }, Case { 73.0f, 96 }, Case { 73.5f, 95 }, Case { 78.0f, 93 },
                           Case { 100.0f, 82 } })
    {
        const auto chrome = layout::chromeFor (768, 431, c.textWidth);
        EXPECT_EQ (chrome.pageButtonWidth, c.buttonWidth) << c.textWidth;
        EXPECT_EQ (chrome.lightCpu.getX(), chrome.pageButtons[3].getRight() + 8) << c.textWidth;
        EXPECT_LE (chrome.lightCpu.getRight() + 8, chrome.undo.getX()) << c.textWidth;
        if (c.buttonWidth > 82)
            EXPECT_EQ (chrome.lightCpu.getWidth(), (int) std::ceil (c.textWidth) + 26) << c.textWidth;
    }
}

TEST (EditorLayout, TheLightCpuToggleGetsNoWidthWhenUndoLeavesNoRoom)
{
    // At 600 wide: x1 = 127, Light CPU at 481, undo at 600 - 3 * 24 + 4 = 532.
    const auto roomy = layout::chromeFor (600, 337, 10.0f);
    EXPECT_EQ (roomy.lightCpu.getWidth(), 36);
    const auto cramped = layout::chromeFor (600, 337, 200.0f);
    EXPECT_EQ (cramped.lightCpu.getWidth(), 532 - 481 - 8);

    // A caption so wide it would end past undo is cut to the room left; no
    // room at all gives no width.
    const auto none = layout::chromeFor (480, 269, 20.0f);
    ASSERT_LT (none.undo.getX() - none.lightCpu.getX(), 8);
    EXPECT_EQ (none.lightCpu.getWidth(), 0);
}

TEST (EditorLayout, TheShownRegionFillsACentredRectangleOfAnyWindow)
{
    struct Case { int w, h; };
    for (const auto& c : { Case { 1210, 679 }, Case { 768, 431 }, Case { 2304, 1293 }, Case { 1500, 600 } })
    {
        const auto p = layout::placementFor (c.w, c.h);
        const auto topLeft = juce::Point<float> (96.0f, 68.0f).transformedBy (p.transform);
        const auto bottomRight = juce::Point<float> (1440.0f, 822.0f).transformedBy (p.transform);
        EXPECT_NEAR (topLeft.x, c.w - bottomRight.x, 0.01) << c.w;
        EXPECT_NEAR (topLeft.y, c.h - bottomRight.y, 0.01) << c.w;
        EXPECT_TRUE (std::abs (bottomRight.x - topLeft.x - c.w) < 0.01 || std::abs (bottomRight.y - topLeft.y - c.h) < 0.01)
            << c.w;
    }
}

TEST (EditorLayout, TheMainPageIsFittedUnderTheBand)
{
    const auto t = layout::mainPageUnderBand();
    const auto topLeft = juce::Point<float> (96.0f, 68.0f).transformedBy (t);
    const auto bottomRight = juce::Point<float> (1440.0f, 822.0f).transformedBy (t);
    EXPECT_NEAR (topLeft.y, 122.0f, 1e-3);
    EXPECT_NEAR (bottomRight.y, 822.0f, 1e-3);
    EXPECT_NEAR (bottomRight.x - topLeft.x, 1344.0f * 700.0f / 754.0f, 1e-3);
    EXPECT_NEAR ((topLeft.x - 96.0f), (1440.0f - bottomRight.x), 1e-3);

    // The page's top strip (the arpeggiator's ON switch at y 80) now lies
    // below the band in the window.
    const auto arpOn = layout::mainPagePointInWindow ({ 1000.0f, 90.0f }, 1210, 679);
    EXPECT_GT (arpOn.y, layout::chromeFor (1210, 679, 60.0f).band.getBottom());
}

TEST (EditorLayout, OnlyPermittedWidthsAtTheAspectCountAsSettled)
{
    EXPECT_TRUE (layout::isSettledSize (1210, 679));
    EXPECT_TRUE (layout::isSettledSize (1210, 680));
    EXPECT_FALSE (layout::isSettledSize (1210, 681));
    EXPECT_FALSE (layout::isSettledSize (767, 430));
    EXPECT_TRUE (layout::isSettledSize (2304, 1293));
    EXPECT_FALSE (layout::isSettledSize (2305, 1293));
}
} // namespace
