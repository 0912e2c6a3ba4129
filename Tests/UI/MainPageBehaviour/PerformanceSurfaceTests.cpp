// The drawing rules a skin painter shares with the page: the dice angle and
// the wheel face, and the meter's segments.

#include "UI/Pages/Main/OutputMeter.h"
#include "UI/Pages/Main/PerformanceSurfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using vornith::ui::r73::OutputMeter;
using vornith::ui::r73::oneNoteDiceRotation;
using vornith::ui::r73::paintPerformanceWheelSurface;

constexpr float twoPi = juce::MathConstants<float>::twoPi;
// These feed the table rows for input that is not a finite number, where a plain range check can
// go wrong because every ordered comparison with NaN is false.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// One point on the roll: the progress through it and the angle in radians that the dice should
// have there.
struct RotationCase
{
    float progress;
    float expected;
};

// Between 0 and 1 the angle is (1 - (1 - p)^3) of a full turn. At 0.5 the remainder is 0.5^3 =
// 0.125, so the dice has covered 0.875 of the turn; at 0.25 it is 0.75^3 = 0.421875. The angle at
// 0.999 is practically a whole turn and drops to 0 at 1, which looks the same on screen, so the
// roll ends without a jump.
TEST (DiceRotation, EasesOutOfOneTurnAndRestsOutsideTheRoll)
{
    const RotationCase cases[] = {
        { 0.0f, 0.0f },
        { -0.25f, 0.0f },
        { 1.0f, 0.0f },
        { 1.5f, 0.0f },
        { nan, 0.0f },
        { infinity, 0.0f },
        { -infinity, 0.0f },
        { 0.5f, (1.0f - 0.125f) * twoPi },
        { 0.25f, (1.0f - 0.421875f) * twoPi },
        { 0.999f, (1.0f - 1.0e-9f) * twoPi },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (oneNoteDiceRotation (c.progress), c.expected, 1.0e-5f) << "progress " << c.progress;
}

// A level and the number of the sixteen segments it should light.
struct LitCase
{
    float level;
    int lit;
};

// Rounding up means a very small signal still shows: 0.01 * 16 = 0.16 lights one segment. 1/16
// lands exactly on one, while 0.0626 * 16 = 1.0016 already needs two. Levels above 1 stop at
// sixteen, but infinity counts as no level and lights none.
TEST (OutputMeter, LightsTheCeilingOfSixteenTimesTheLevel)
{
    const LitCase cases[] = {
        { 0.0f, 0 },   { 0.01f, 1 },  { 1.0f / 16.0f, 1 }, { 0.0626f, 2 }, { 0.5f, 8 },
        { 0.99f, 16 }, { 1.0f, 16 },  { 3.0f, 16 },        { -0.5f, 0 },   { nan, 0 },
        { infinity, 0 }, { -infinity, 0 },
    };
    for (const auto& c : cases)
    {
        // A new meter for each case keeps a count stored by an earlier level from satisfying the
        // property check below.
        OutputMeter meter;
        meter.setLevel (c.level);
        EXPECT_EQ (OutputMeter::litSegmentsFor (c.level), c.lit) << "level " << c.level;
        EXPECT_EQ ((int) meter.getProperties()["r73.meter.lit"], c.lit) << "level " << c.level;
    }
}

TEST (OutputMeter, IgnoresClicksAndKeepsItsLastUsableLevel)
{
    OutputMeter meter;
    // Both start as true so that a false result can only have been written by the call below.
    bool self = true, children = true;
    meter.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ ((int) meter.getProperties()["r73.meter.lit"], 0);

    meter.setLevel (0.3f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.3f);
    // NaN after 0.3 takes the level to 0 and clears the lit count; the earlier 0.3 is not held.
    meter.setLevel (nan);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.0f);
    EXPECT_EQ ((int) meter.getProperties()["r73.meter.lit"], 0);
}

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

// Level 0.25 lights 0.25 * 16 = 4 segments, so indices 0 to 3 have the bright colour and 4 to 15
// the dark one. The sample at x = 5 + 10 * i falls inside segment i, while x = 0 and x = 10 show
// the backing colour.
TEST (OutputMeter, PaintsLitSegmentsLeftOfTheDarkOnes)
{
    // 162 wide: each segment starts 10 units after the previous and is 8.8 wide.
    OutputMeter meter;
    meter.setSize (162, 12);
    meter.setLevel (0.25f);

    juce::Image image (juce::Image::ARGB, 162, 12, true);
    juce::Graphics g (image);
    meter.paintEntireComponent (g, false);

    EXPECT_EQ (pixel (image, 0, 6).getARGB(), 0xFF1D1110u);
    for (int i = 0; i < OutputMeter::segmentCount; ++i)
        EXPECT_EQ (pixel (image, 5 + 10 * i, 6).getARGB(), i < 4 ? 0xFFFF6255u : 0xFF4B2421u) << "segment " << i;
    EXPECT_EQ (pixel (image, 10, 6).getARGB(), 0xFF1D1110u) << "gap between segments";
}

// Paints one wheel on a cleared, transparent image, so an alpha of 0 in the result means the
// painter left that pixel alone. At the default 40 by 116 the face covers x 4 to 36 and y 8 to
// 108.
juce::Image wheelImage (float value, bool enabled, int width = 40, int height = 116)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paintPerformanceWheelSurface (g, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), value,
                                  enabled);
    return image;
}

// Finds the position mark by its brightness. The comparison is strict, so of several equally
// bright rows the topmost wins, and the start value of -1 lets even a black row 0 count.
int brightestRowInColumn (const juce::Image& image, int x)
{
    auto best = 0;
    auto bestBrightness = -1.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        if (const auto b = pixel (image, x, y).getPerceivedBrightness(); b > bestBrightness)
        {
            bestBrightness = b;
            best = y;
        }
    return best;
}

// Walks the size of the first image only, so both must have the same size; the callers here all
// use the default one.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (pixel (a, x, y) != pixel (b, x, y))
                return false;
    return true;
}

struct MarkCase
{
    float value;
    float markCentre; // face top 8 + 2 + 96 * (1 - v)
};

TEST (WheelSurface, PutsThePositionMarkAtTheValue)
{
    const MarkCase cases[] = { { 1.0f, 10.0f }, { 0.5f, 58.0f }, { 0.0f, 106.0f }, { 0.25f, 82.0f } };
    for (const auto& c : cases)
    {
        const auto image = wheelImage (c.value, true);
        // Adding 0.5 turns a row index into the centre of that pixel row. For value 0.5 the mark
        // is centred on 58, so rows 57 and 58 both pass, at 57.5 and 58.5.
        EXPECT_NEAR ((float) brightestRowInColumn (image, 20) + 0.5f, c.markCentre, 1.0f) << "value " << c.value;
    }
}

// Rows 7 and 108 and columns 3 and 36 are the first ones outside the face on each side, so a
// stroke that spills over by one pixel fails here.
TEST (WheelSurface, DrawsOnlyInsideTheFace)
{
    const auto image = wheelImage (0.7f, true);
    for (int x = 0; x < image.getWidth(); ++x)
    {
        EXPECT_EQ (pixel (image, x, 7).getAlpha(), 0) << x;
        EXPECT_EQ (pixel (image, x, 108).getAlpha(), 0) << x;
    }
    for (int y = 0; y < image.getHeight(); ++y)
    {
        EXPECT_EQ (pixel (image, 3, y).getAlpha(), 0) << y;
        EXPECT_EQ (pixel (image, 36, y).getAlpha(), 0) << y;
    }
    // An opaque pixel within the face shows that something was painted; an empty image would pass
    // all the checks above.
    EXPECT_EQ (pixel (image, 20, 60).getAlpha(), 255);
}

// Finite values clamp, so 3 looks like 1 and -2 like 0. Infinity is grouped with NaN and goes to
// the centre, not to the top end.
TEST (WheelSurface, TreatsValuesOutsideTheRangeAsTheNearestEndAndNoNumberAsTheCentre)
{
    EXPECT_TRUE (sameImages (wheelImage (nan, true), wheelImage (0.5f, true)));
    EXPECT_TRUE (sameImages (wheelImage (infinity, true), wheelImage (0.5f, true)));
    EXPECT_TRUE (sameImages (wheelImage (3.0f, true), wheelImage (1.0f, true)));
    EXPECT_TRUE (sameImages (wheelImage (-2.0f, true), wheelImage (0.0f, true)));
    // Guards the comparisons above: they would also hold if the painter ignored the value.
    EXPECT_FALSE (sameImages (wheelImage (0.3f, true), wheelImage (0.6f, true)));
}

TEST (WheelSurface, DimsTheMarkWhenDisabled)
{
    const auto enabled = wheelImage (0.5f, true);
    const auto disabled = wheelImage (0.5f, false);
    // The row is found once, in the enabled image, and reused, because with a dimmed mark the
    // brightest row of the disabled image could be a different one.
    const auto row = brightestRowInColumn (enabled, 20);
    EXPECT_GT (pixel (enabled, 20, row).getPerceivedBrightness(),
               pixel (disabled, 20, row).getPerceivedBrightness() + 0.1f);
}

// The margins take 4 units from each side and 8 from top and bottom. A width of 8 or a height of
// 16 therefore leaves exactly nothing, and 6 by 10 would give a negative size in both directions.
TEST (WheelSurface, DrawsNothingWithoutRoomForAFace)
{
    for (const auto size : { juce::Point<int> (8, 40), juce::Point<int> (20, 16), juce::Point<int> (6, 10) })
    {
        const auto image = wheelImage (0.5f, true, size.x, size.y);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                ASSERT_EQ (pixel (image, x, y).getAlpha(), 0) << size.x << "x" << size.y;
    }
}
} // namespace
