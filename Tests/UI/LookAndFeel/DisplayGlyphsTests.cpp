// The segmented read-out lettering: which bars each character lights, how far
// each character moves the pen, how texts are folded onto the drawable set,
// and how a read-out is fitted into its box.

#include "PathAssertions.h"
#include "UI/Look/DisplayGlyphs.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
using vornith::ui::DisplayGlyphs;
using quarmelo::looktest::samePath;

// Path units per cell unit. The bar ends below are multiplied by it, so a cell of height 1 becomes
// 12.2 high.
constexpr float unit = 12.2f;
// Already in path units, unlike the bar ends, so it is not multiplied by the unit.
constexpr float barRadius = 0.4355f;

// The bars in cell units, written out again here so that a slip in the
// drawing table shows as a difference.
const juce::Line<float> bars[15] {
    { 0.1f, 0.055f, 0.5f, 0.055f },   { 0.545f, 0.13f, 0.545f, 0.43f }, { 0.545f, 0.57f, 0.545f, 0.87f },
    { 0.1f, 0.945f, 0.5f, 0.945f },   { 0.055f, 0.57f, 0.055f, 0.87f }, { 0.055f, 0.13f, 0.055f, 0.43f },
    { 0.1f, 0.5f, 0.5f, 0.5f },       { 0.1f, 0.5f, 0.255f, 0.5f },     { 0.345f, 0.5f, 0.5f, 0.5f },
    { 0.1f, 0.13f, 0.255f, 0.43f },   { 0.3f, 0.13f, 0.3f, 0.43f },     { 0.5f, 0.13f, 0.345f, 0.43f },
    { 0.255f, 0.57f, 0.1f, 0.87f },   { 0.3f, 0.57f, 0.3f, 0.87f },     { 0.345f, 0.57f, 0.5f, 0.87f },
};

struct GlyphCase
{
    juce::juce_wchar character;
    // Numbers index the bars table, 0 to 14. The list does not own them: they live as long as
    // glyphCases because that array is initialised in place. A list stored here from a temporary
    // elsewhere would dangle.
    std::initializer_list<int> segments;
};

// Every drawable character with the bars it lights, in the table's order.
const GlyphCase glyphCases[] {
    { '0', { 0, 1, 2, 3, 4, 5 } },       { '1', { 1, 2 } },
    { '2', { 0, 1, 3, 4, 6 } },          { '3', { 0, 1, 2, 3, 6 } },
    { '4', { 1, 2, 5, 6 } },             { '5', { 0, 2, 3, 5, 6 } },
    { '6', { 0, 2, 3, 4, 5, 6 } },       { '7', { 0, 1, 2 } },
    { '8', { 0, 1, 2, 3, 4, 5, 6 } },    { '9', { 0, 1, 2, 3, 5, 6 } },
    { 'A', { 0, 1, 2, 4, 5, 6 } },       { 'B', { 0, 1, 2, 3, 8, 10, 13 } },
    { 'C', { 0, 3, 4, 5 } },             { 'D', { 0, 1, 2, 3, 10, 13 } },
    { 'E', { 0, 3, 4, 5, 6 } },          { 'F', { 0, 4, 5, 6 } },
    { 'G', { 0, 2, 3, 4, 5, 8 } },       { 'H', { 1, 2, 4, 5, 6 } },
    { 'I', { 0, 3, 10, 13 } },           { 'J', { 1, 2, 3, 4 } },
    { 'K', { 4, 5, 11, 14 } },           { 'L', { 3, 4, 5 } },
    { 'M', { 1, 2, 4, 5, 9, 11 } },      { 'N', { 1, 2, 4, 5, 9, 14 } },
    { 'O', { 0, 1, 2, 3, 4, 5 } },       { 'P', { 0, 1, 4, 5, 6 } },
    { 'Q', { 0, 1, 2, 3, 4, 5, 14 } },   { 'R', { 0, 1, 4, 5, 6, 14 } },
    { 'S', { 0, 2, 3, 5, 6 } },          { 'T', { 0, 10, 13 } },
    { 'U', { 1, 2, 3, 4, 5 } },          { 'V', { 4, 5, 11, 12 } },
    { 'W', { 1, 2, 4, 5, 12, 14 } },     { 'X', { 9, 11, 12, 14 } },
    { 'Y', { 9, 11, 13 } },              { 'Z', { 0, 3, 11, 12 } },
    { '-', { 6 } },                      { '_', { 3 } },
    { '/', { 11, 12 } },                 { '\\', { 9, 14 } },
    { '(', { 11, 14 } },                 { ')', { 9, 12 } },
    { '+', { 6, 10, 13 } },              { '=', { 3, 6 } },
    { '?', { 0, 1, 8, 13 } },            { '!', { 10, 13 } },
};

// Draws the expected lettering by hand, adding the capsules in the order listed. The pen position
// is added after scaling and is therefore in path units; the weight thickens each bar by raising
// its radius.
juce::Path barsAt (std::initializer_list<int> segments, float penX, float weight = 0.0f)
{
    juce::Path path;

    for (const int segment : segments)
        DisplayGlyphs::capsule (path, bars[segment].getStart() * unit + juce::Point<float> (penX, 0.0f),
                                bars[segment].getEnd() * unit + juce::Point<float> (penX, 0.0f), barRadius + weight);

    return path;
}

// Appends the parts one after another, so the caller must list them in the order in which the
// read-out draws its characters.
juce::Path joined (std::initializer_list<juce::Path> parts)
{
    juce::Path all;

    for (const auto& part : parts)
        all.addPath (part);

    return all;
}

juce::String text (juce::juce_wchar c) { return juce::String::charToString (c); }

TEST (DisplayGlyphs, EveryCharacterLightsItsBarsInTableOrder)
{
    // Stops the test at a size mismatch, because the loop uses one index for both tables and would
    // otherwise read past the shorter one.
    ASSERT_EQ (std::size (glyphCases), DisplayGlyphs::glyphs.size());

    for (size_t i = 0; i < DisplayGlyphs::glyphs.size(); ++i)
    {
        const auto& expected = glyphCases[i];
        // Bit n stands for bar n. '1' lights bars 1 and 2, which gives 2 + 4 = 6, and '-' lights
        // bar 6, which gives 64.
        std::uint32_t mask = 0;

        for (const int segment : expected.segments)
            mask |= 1u << segment;

        SCOPED_TRACE (juce::String::charToString (expected.character).toStdString());
        EXPECT_EQ (DisplayGlyphs::glyphs[i].character, (std::uint32_t) expected.character);
        EXPECT_EQ (DisplayGlyphs::glyphs[i].mask, mask);
        // Checks the drawing as well as the mask, so a correct table with a wrong bar position
        // still fails.
        EXPECT_TRUE (samePath (DisplayGlyphs::at (text (expected.character), 0.0f, 0.0f, 0.0f), barsAt (expected.segments, 0.0f)));
    }
}

TEST (DisplayGlyphs, PenMovesAFullCellForDigitsAndANarrowOneForTheFullStop)
{
    // "12.5": the pen moves 9.028, 9.028 and 3.66 before the last digit.
    juce::Path fullStop;
    // Two digits bring the pen to 18.056, and the dot sits 0.976 further on. Its height, 11.529,
    // is 0.945 * 12.2, the line of the bottom bars.
    DisplayGlyphs::dot (fullStop, 18.056f + 0.976f, 11.529f, 0.527f);

    // Adding the 3.66 of the full stop to 18.056 starts the 5 at 21.716. With a full cell for the
    // stop it would start at 27.084.
    const auto expected = joined ({ barsAt ({ 1, 2 }, 0.0f), barsAt ({ 0, 1, 3, 4, 6 }, 9.028f), fullStop,
                                    barsAt ({ 0, 2, 3, 5, 6 }, 9.028f + 9.028f + 3.66f) });

    EXPECT_TRUE (samePath (DisplayGlyphs::at ("12.5", 0.0f, 0.0f, 0.0f), expected));
}

TEST (DisplayGlyphs, SpaceMovesThePenWithoutDrawing)
{
    // The second 8 starts at 14.396: 9.028 for the first one and 5.368 for the space, which is
    // less than a full cell.
    const auto expected = joined ({ barsAt ({ 0, 1, 2, 3, 4, 5, 6 }, 0.0f), barsAt ({ 0, 1, 2, 3, 4, 5, 6 }, 9.028f + 5.368f) });

    EXPECT_TRUE (samePath (DisplayGlyphs::at ("8 8", 0.0f, 0.0f, 0.0f), expected));
    // A weight above zero is passed to show that it only thickens bars that exist and adds nothing
    // of its own.
    EXPECT_TRUE (DisplayGlyphs::at ("   ", 0.0f, 0.0f, 0.14f).isEmpty());
}

TEST (DisplayGlyphs, LookAlikesAreDrawnAlike)
{
    // Both characters of each pair light the same bars in the table, so their paths agree exactly
    // and not just roughly.
    EXPECT_TRUE (samePath (DisplayGlyphs::at ("0", 0, 0, 0.14f), DisplayGlyphs::at ("O", 0, 0, 0.14f)));
    EXPECT_TRUE (samePath (DisplayGlyphs::at ("5", 0, 0, 0.14f), DisplayGlyphs::at ("S", 0, 0, 0.14f)));
}

TEST (DisplayGlyphs, TextIsFoldedOntoTheDrawableCharacters)
{
    struct Case
    {
        const char* input;
        const char* drawnAs;
    };

    // Inputs outside ASCII are written as UTF-8 bytes, which makes the test independent of the
    // encoding of the source, and they go through fromUTF8 below. The right-hand side is plain
    // ASCII and can be passed as it is.
    const Case cases[] {
        { "#", "?" },                                   // outside the table
        { "\xc3\xa9", "?" },                             // e with an accent
        { "\xe2\x88\x92", "-" },                         // minus sign
        { "\xe2\x80\x90", "-" },                         // hyphen
        { "\xe2\x80\x94", "-" },                         // em dash
        { "\xe2\x80\x99", "'" },                         // right single quotation mark
        { "\xe2\x80\x9c", "'" },                         // left double quotation mark
        { "saw", "SAW" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        EXPECT_TRUE (samePath (DisplayGlyphs::at (juce::String::fromUTF8 (c.input), 0, 0, 0.14f),
                               DisplayGlyphs::at (c.drawnAs, 0, 0, 0.14f)));
    }

    // The literal is split in two because a hex escape takes in every hex digit that follows it;
    // written together, the 3 would become part of the last escape.
    EXPECT_EQ (DisplayGlyphs::normalise (juce::String::fromUTF8 ("\xe2\x88\x92" "3 dB")), "-3 DB");
    // Shows the fallback at the level of the mask: 0x2103 has bits 0, 1, 8 and 13 set, the bars of
    // '?'.
    EXPECT_EQ (DisplayGlyphs::maskFor ('#'), 0x2103u);
}

TEST (DisplayGlyphs, CapsuleAndDotFollowTheirOutlines)
{
    juce::Path capsule;
    DisplayGlyphs::capsule (capsule, { 0.0f, 0.0f }, { 10.0f, 0.0f }, 1.0f);
    // Sine and cosine of 45 degrees for radius 1. Each round end is made of straight lines between
    // corners 45 degrees apart, five corners per end.
    const float d = std::sqrt (0.5f);

    juce::Path expected;
    // The outline begins beside the second point, goes round that end, returns along the other
    // side and rounds the first point. The expected path is built in that same order, corner by
    // corner.
    expected.startNewSubPath (10.0f, -1.0f);
    expected.lineTo (10.0f + d, -d);
    expected.lineTo (11.0f, 0.0f);
    expected.lineTo (10.0f + d, d);
    expected.lineTo (10.0f, 1.0f);
    expected.lineTo (0.0f, 1.0f);
    expected.lineTo (-d, d);
    expected.lineTo (-1.0f, 0.0f);
    expected.lineTo (-d, -d);
    expected.lineTo (0.0f, -1.0f);
    expected.closeSubPath();
    EXPECT_TRUE (samePath (capsule, expected));

    juce::Path dot;
    DisplayGlyphs::dot (dot, 5.0f, 6.0f, 2.0f);
    const auto numbers = quarmelo::looktest::elementsOf (dot);
    // Every element takes up seven numbers, so twelve corners and the close make 91.
    ASSERT_EQ (numbers.size(), 13u * 7u); // twelve corners and the close
    // Index 0 comes before the coordinates; 1 and 2 hold the first corner, x 5 + 2 = 7 and y 6.
    EXPECT_FLOAT_EQ (numbers[1], 7.0f);   // starts at 0 degrees
    EXPECT_FLOAT_EQ (numbers[2], 6.0f);
    // With corners 30 degrees apart, two of them fall exactly at the top and bottom, so the
    // polygon reaches the full height of twice the radius.
    EXPECT_NEAR (dot.getBounds().getHeight(), 4.0f, 1.0e-5f);
}

TEST (DisplayGlyphs, PercentSignIsABarBetweenTwoRings)
{
    const auto percent = DisplayGlyphs::at ("%", 0.0f, 0.0f, 0.0f);
    // One bar and twelve short bars per ring, each a closed sub-path of ten corners.
    EXPECT_EQ (quarmelo::looktest::elementsOf (percent).size(), 25u * 11u * 7u);
    EXPECT_TRUE (percent.contains (0.3f * unit, 0.5f * unit));        // on the bar
    EXPECT_TRUE (percent.contains (0.13f * unit + 0.976f, 0.2f * unit)); // on the upper ring
    // The short bars run at 0.976 from the centre with a radius of 0.4355, which leaves an opening
    // of about half a unit around the centre.
    EXPECT_FALSE (percent.contains (0.13f * unit, 0.2f * unit));       // its hollow centre
}

TEST (DisplayGlyphs, FittingCentresTheReadOutAndNeverGrowsACellPast11Point2)
{
    // Unfitted reference with the same weight of 0.14 that the fitted read-out must have for the
    // heights below to agree.
    const auto raw = DisplayGlyphs::at ("1", 0.0f, 0.0f, 0.14f).getBounds();
    const juce::Rectangle<float> large (10.0f, 20.0f, 300.0f, 100.0f);

    const auto one = DisplayGlyphs::fitted ("1", large, juce::Justification::centred).getBounds();
    // The factor is 11.2 / 12.2: the box is far larger than one character, so the limit on the
    // cell height decides and not the box.
    EXPECT_NEAR (one.getHeight(), raw.getHeight() * 0.91803277f, 1.0e-4f);
    EXPECT_NEAR (one.getCentreX(), large.getCentreX(), 1.0e-4f);
    EXPECT_NEAR (one.getCentreY(), large.getCentreY(), 1.0e-4f);

    const auto right = DisplayGlyphs::fitted ("1", large, juce::Justification::centredRight).getBounds();
    EXPECT_NEAR (right.getRight(), large.getRight(), 1.0e-4f);
    const auto left = DisplayGlyphs::fitted ("1", large, juce::Justification::centredLeft).getBounds();
    EXPECT_NEAR (left.getX(), large.getX(), 1.0e-4f);

    // Too wide for its box: shrunk uniformly until it fits.
    const juce::Rectangle<float> narrow (0.0f, 0.0f, 30.0f, 40.0f);
    const auto wide = DisplayGlyphs::fitted ("CUTOFF", narrow, juce::Justification::centred).getBounds();
    // Here the width is the limit, as the read-out fills all 30 units while staying below the
    // largest cell height.
    EXPECT_NEAR (wide.getWidth(), 30.0f, 1.0e-3f);
    EXPECT_LT (wide.getHeight(), 11.2f);
}

TEST (DisplayGlyphs, NothingToDrawOrNoRoomGivesAnEmptyPath)
{
    EXPECT_TRUE (DisplayGlyphs::fitted ("", { 0, 0, 100, 20 }, juce::Justification::centred).isEmpty());
    // Blank text has no bounds to scale from, and a box without a positive width and height gives
    // no usable scale, so each of these cases must end in an empty path instead of a division or a
    // flipped drawing.
    EXPECT_TRUE (DisplayGlyphs::fitted ("   ", { 0, 0, 100, 20 }, juce::Justification::centred).isEmpty());
    EXPECT_TRUE (DisplayGlyphs::fitted ("SAW", { 0, 0, 0, 20 }, juce::Justification::centred).isEmpty());
    EXPECT_TRUE (DisplayGlyphs::fitted ("SAW", { 0, 0, 100, -1 }, juce::Justification::centred).isEmpty());
}
} // namespace
