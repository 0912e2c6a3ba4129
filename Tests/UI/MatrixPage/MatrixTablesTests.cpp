// The matrix page's tables and the arithmetic the page, rows and palette
// share: column hits, depth texts and drags, the palette's scaling, the
// flash scroll and the grain tile.

#include "UI/Pages/Matrix/FlatMatrixLook.h"
#include "UI/Pages/Matrix/MatrixTables.h"

#include <gtest/gtest.h>

namespace
{
namespace mm = vornith::modmatrix;

// The x values here belong to the page, while row hits count from the row's left edge at 352. The
// id must equal the index, because columnAt's results are compared with these same numbers.
TEST (MatrixTables, ColumnsAreTheHeaderAndRowTable)
{
    struct Expected { int x, width; const char* caption; };
    const Expected expected[] { { 352, 32, "" },     { 392, 240, "SOURCE" },       { 640, 400, "AMOUNT" },
                                { 1048, 96, "POLARITY" }, { 1152, 544, "DESTINATION" }, { 1704, 88, "CLEAR" } };
    for (int i = 0; i < mm::columnCount; ++i)
    {
        const auto& column = mm::columns[(std::size_t) i];
        EXPECT_EQ (column.id, i);
        EXPECT_EQ (column.x, expected[i].x);
        EXPECT_EQ (column.width, expected[i].width);
        EXPECT_STREQ (column.caption, expected[i].caption);
    }
}

// Subtracting 352 from a column's x gives its row position: SOURCE at 392 with width 240 covers 40
// to 279. The right edge is excluded, and the 8 unit gaps between columns, like positions outside
// the row, hit nothing.
TEST (MatrixTables, RowHitRanges)
{
    struct Case { int x, column; };
    const Case cases[] {
        { -1, mm::noColumn },   { 0, 0 },    { 31, 0 },   { 32, mm::noColumn },  { 39, mm::noColumn },
        { 40, 1 },    { 279, 1 },  { 280, mm::noColumn }, { 287, mm::noColumn }, { 288, 2 },  { 687, 2 },
        { 688, mm::noColumn },  { 696, 3 },  { 791, 3 },  { 792, mm::noColumn },  { 800, 4 },  { 1343, 4 },
        { 1344, mm::noColumn }, { 1352, 5 }, { 1439, 5 }, { 1440, mm::noColumn }, { 5000, mm::noColumn },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mm::columnAt (c.x), c.column) << "x " << c.x;
}

// The top is half of what the row height leaves over 40, rounded down: 56 gives 8, 44 gives 2, and
// 57 gives 8 from 8.5.
TEST (MatrixTables, WellsAreFortyHighAndCentred)
{
    EXPECT_EQ (mm::wellOf (mm::sourceColumn, 56), juce::Rectangle<int> (40, 8, 240, 40));
    EXPECT_EQ (mm::wellOf (mm::destinationColumn, 56), juce::Rectangle<int> (800, 8, 544, 40));
    EXPECT_EQ (mm::wellOf (mm::polarityColumn, 44), juce::Rectangle<int> (696, 2, 96, 40));
    EXPECT_EQ (mm::wellOf (mm::clearColumn, 57), juce::Rectangle<int> (1352, 8, 88, 40));
}

// The sign is taken before rounding, so -0.04 reads "-0.0 %" while zero itself gets a plus.
// Rounding to one decimal can reach the limit, as 99.96 does.
TEST (MatrixTables, DepthTexts)
{
    struct Case { float depth; const char* text; };
    const Case cases[] { { 25.0f, "+25.0 %" }, { 0.0f, "+0.0 %" },      { -0.04f, "-0.0 %" },
                         { -100.0f, "-100.0 %" }, { 12.5f, "+12.5 %" }, { 99.96f, "+100.0 %" } };
    for (const auto& c : cases)
        EXPECT_EQ (mm::depthText (c.depth), juce::String (c.text)) << c.depth;
}

// The offset is multiplied by 100 / 198, or a quarter of that when fine, then added to the
// starting depth and held within -100 and 100. From 40, an offset of -99 takes away 50 and gives
// -10.
TEST (MatrixTables, DepthDragScale)
{
    struct Case { float start, offset; bool fine; float depth; };
    const Case cases[] { { 0.0f, 99.0f, false, 50.0f },   { 0.0f, 99.0f, true, 12.5f },   { 0.0f, 198.0f, false, 100.0f },
                         { 0.0f, 5000.0f, false, 100.0f }, { 0.0f, -5000.0f, true, -100.0f }, { 40.0f, -99.0f, false, -10.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (mm::draggedDepth (c.start, c.offset, c.fine), c.depth, 1e-4f) << c.offset;
}

// The scale is the height divided by 764 with a floor of 1, so a shorter palette keeps the design
// spacing.
TEST (MatrixTables, PaletteScaleNeverShrinks)
{
    EXPECT_DOUBLE_EQ (mm::paletteScale (764), 1.0);
    EXPECT_DOUBLE_EQ (mm::paletteScale (500), 1.0);
    EXPECT_DOUBLE_EQ (mm::paletteScale (951), 951.0 / 764.0);
}

// Only the vertical measures are scaled; x just moves left by 80. With s about 1.245, the first
// chip's top goes from 44 to 54.8, rounded to 55, and its height from 32 to 39.8, rounded to 40.
TEST (MatrixTables, ChipRowsAtTheProductionHeight)
{
    const double s = mm::paletteScale (951);
    const int expectedTops[] { 55, 55, 110, 110, 164, 164, 259, 259, 314, 314, 368 };
    for (int chip = 0; chip < 11; ++chip)
    {
        const auto r = mm::toPaletteLocal (mm::paletteChips[(std::size_t) chip], s);
        EXPECT_EQ (r.getY(), expectedTops[chip]) << "chip " << chip;
        EXPECT_EQ (r.getHeight(), 40) << "chip " << chip;
        EXPECT_EQ (r.getX(), mm::paletteChips[(std::size_t) chip].getX() - 80);
    }
    for (int chip : { 15, 16 })
        EXPECT_EQ (mm::toPaletteLocal (mm::paletteChips[(std::size_t) chip], s), juce::Rectangle<int> (chip == 15 ? 16 : 128, 874, 104, 40));
}

// Only the centre of the first knob row follows the scale: 460 becomes 572.6, rounded to 573. The
// second row stays 112 below it, at 685, where plain scaling would give 712. Knobs remain 80
// square and labels start 44 below their knob's centre.
TEST (MatrixTables, MacroPlacesKeepTheirSizeAroundTwoRows)
{
    // At s = 1: c = 460, b = 572; at 951: c = 573, b = 573 + 112.
    struct Case { double s; int c, b; };
    for (const auto& k : { Case { 1.0, 460, 572 }, Case { 951.0 / 764.0, 573, 685 } })
    {
        EXPECT_EQ (mm::toPaletteLocal (mm::macroKnobs[0], k.s), juce::Rectangle<int> (42, k.c - 40, 80, 80));
        EXPECT_EQ (mm::toPaletteLocal (mm::macroKnobs[1], k.s), juce::Rectangle<int> (126, k.c - 40, 80, 80));
        EXPECT_EQ (mm::toPaletteLocal (mm::macroKnobs[2], k.s), juce::Rectangle<int> (42, k.b - 40, 80, 80));
        EXPECT_EQ (mm::toPaletteLocal (mm::macroKnobs[3], k.s), juce::Rectangle<int> (126, k.b - 40, 80, 80));
        EXPECT_EQ (mm::toPaletteLocal (mm::macroLabels[0], k.s), juce::Rectangle<int> (44, k.c + 44, 76, 20));
        EXPECT_EQ (mm::toPaletteLocal (mm::macroLabels[3], k.s), juce::Rectangle<int> (128, k.b + 44, 76, 20));
    }
    // Chips at s = 1 keep their design heights.
    EXPECT_EQ (mm::toPaletteLocal (mm::paletteChips[0], 1.0), juce::Rectangle<int> (16, 44, 104, 32));
}

TEST (MatrixTables, EverySourceButFilterEnvelopeThreeHasAChip)
{
    std::array<int, 19> chips {};
    // Counting by source number exposes both mistakes: a source listed twice shows as 2 and a
    // missing one as 0.
    for (const int source : mm::paletteSourceIds)
        ++chips[(std::size_t) source];
    for (int source = 1; source <= 17; ++source)
        EXPECT_EQ (chips[(std::size_t) source], 1) << source;
    EXPECT_EQ (chips[0], 0);
    EXPECT_EQ (chips[18], 0);
    // Chips are not in source order: the one at index 2 carries source 3. Its label is also longer
    // than the "AMP" that sourceLabel gives for the same source.
    EXPECT_STREQ (mm::paletteSourceLabels[2], "AMP ENV");
    EXPECT_EQ (mm::paletteSourceIds[2], 3);
}

TEST (MatrixTables, FlashScrollTargets)
{
    // A fresh page: the view at 0 and 891 high over 24 rows of 56.
    for (int slot = 0; slot < 24; ++slot)
    {
        // Slot 14 ends at 840, within the 891 visible, so -1 asks for no scroll. Slot 15 ends at
        // 896 and must move: two rows above its top is 728, but the furthest scroll is 1344 - 891
        // = 453.
        const int target = mm::scrollTargetFor (slot * 56, 56, 0, 891, 1344);
        EXPECT_EQ (target, slot <= 14 ? -1 : 453) << "slot " << slot;
    }
    // Scrolled to the end, the first rows come back two rows above the top.
    EXPECT_EQ (mm::scrollTargetFor (5 * 56, 56, 453, 891, 1344), 3 * 56);
    // Two rows above slot 1 would be -56, which is held at 0.
    EXPECT_EQ (mm::scrollTargetFor (56, 56, 453, 891, 1344), 0);
    // A view taller than the list never scrolls below 0.
    EXPECT_EQ (mm::scrollTargetFor (23 * 56, 56, 0, 50, 40), 0);
}

// With no model the built-in names are used. Zero and negative numbers read as a dash, while a
// number past the last source, 18, gives an empty text.
TEST (MatrixTables, SourceLabels)
{
    EXPECT_EQ (mm::sourceLabel (nullptr, 0), "-");
    EXPECT_EQ (mm::sourceLabel (nullptr, -3), "-");
    EXPECT_EQ (mm::sourceLabel (nullptr, 19), "");
    EXPECT_EQ (mm::sourceLabel (nullptr, 3), "AMP");
    EXPECT_EQ (mm::sourceLabel (nullptr, 12), "MACRO 2");
    EXPECT_EQ (mm::sourceLabel (nullptr, 18), "FILTER ENV 3");
}

TEST (MatrixGrain, TheTileIsTheSameEveryTimeAndFollowsItsSeed)
{
    const auto& tile = vornith::ui::nativeMatrixGrain();
    ASSERT_EQ (tile.getWidth(), 64);
    ASSERT_EQ (tile.getHeight(), 64);
    // A second tile is built from the seed and compared pixel by pixel with the shared one, so the
    // result may depend on nothing but the seed.
    const auto again = vornith::ui::makeMatrixGrain (vornith::ui::matrixGrainSeed);

    // The pixels worked out step by step from the seed for a few places.
    const auto expected = [] (int x, int y)
    {
        // Unsigned arithmetic wraps at 32 bits by definition, so these steps give the same values
        // on every platform. Bit 0 of the result picks white or black, and bits 8 to 10 plus 2
        // give an alpha from 2 to 9.
        std::uint32_t a = 0x68BC21EBu + (std::uint32_t) y * 9277u + (std::uint32_t) x * 1973u;
        const std::uint32_t d = (a ^ (a >> 13)) * 0x85EBCA6Bu;
        const std::uint32_t e = d ^ (d >> 16);
        return std::pair<bool, int> { (e & 1u) != 0, (int) ((e >> 8) & 7u) + 2 };
    };
    int whites = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const auto pixel = tile.getPixelAt (x, y);
            ASSERT_EQ (pixel.getARGB(), again.getPixelAt (x, y).getARGB());
            const auto [white, alpha] = expected (x, y);
            ASSERT_EQ ((int) pixel.getAlpha(), alpha) << x << "," << y;
            whites += white ? 1 : 0;
            if (white)
                ASSERT_GT (pixel.getRed(), 0) << x << "," << y;
            else
                ASSERT_EQ (pixel.getRed(), 0) << x << "," << y;
        }
    // A grain, not a flat fill.
    EXPECT_GT (whites, 1000);
    // The tile has 4096 pixels, so an even split would be 2048 whites; the bounds leave wide room
    // on both sides.
    EXPECT_LT (whites, 3000);
}
} // namespace
