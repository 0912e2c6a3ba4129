// Where the tour's 1600 x 900 design space lands in a tour of any size.

#include "UI/Tour/TourMapping.h"

#include <gtest/gtest.h>

namespace
{
using vornith::ui::tour::DesignRect;
using vornith::ui::tour::TourMapping;

struct Fit
{
    juce::Rectangle<int> bounds;
    juce::Rectangle<int> content;
    double k;
};

const Fit fits[] {
    { { 0, 0, 1600, 900 }, { 0, 0, 1600, 900 }, 1.0 },
    // Taller than 16:9: the full width, 562.5 rounded to the even 562, centred.
    { { 0, 0, 1000, 900 }, { 0, 169, 1000, 562 }, 0.625 },
    // Wider: the height decides, the picture is centred across.
    { { 0, 0, 2000, 900 }, { 200, 0, 1600, 900 }, 1.0 },
    // The editor's default size: round (679 * 16 / 9) = 1207 < 1210.
    { { 0, 0, 1210, 679 }, { 1, 0, 1207, 679 }, 1207.0 / 1600.0 },
    { { 10, 20, 800, 450 }, { 10, 20, 800, 450 }, 0.5 },
    { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, 0.0 },
};
} // namespace

TEST (TourMapping, TheContentIsTheLargestCentredSixteenByNine)
{
    for (const auto& fit : fits)
    {
        SCOPED_TRACE (fit.bounds.toString().toStdString());
        const TourMapping mapping (fit.bounds);
        EXPECT_EQ (mapping.content(), fit.content);
        EXPECT_DOUBLE_EQ (mapping.scale(), fit.k);
    }
}

TEST (TourMapping, DesignRectanglesScaleAndShiftWithEachValueRoundedToEven)
{
    const TourMapping mapping ({ 0, 0, 1000, 900 });

    // Step 1's target: 145 * 0.625 = 90.625, 545 * 0.625 = 340.625.
    EXPECT_EQ (mapping.map ({ 145, 545, 375, 34 }), juce::Rectangle<int> (91, 169 + 341, 234, 21));
    // 2.5, 7.5, 12.5 and 22.5 go to the even neighbour.
    EXPECT_EQ (mapping.map ({ 4, 12, 20, 36 }), juce::Rectangle<int> (2, 169 + 8, 12, 22));
    EXPECT_EQ (mapping.length (24), 15);
}

TEST (TourMapping, AnOffsetTourKeepsItsOriginInTheMapping)
{
    const TourMapping mapping ({ 10, 20, 800, 450 });
    EXPECT_EQ (mapping.map ({ 1600 - 100, 900 - 50, 100, 50 }), juce::Rectangle<int> (760, 445, 50, 25));
}
