/*
 * Turns text into filled outlines for a segment-style read-out. `at` normalises the string and
 * walks a pen along it; `addCharacter` adds each shape and returns the advance, with cases of its
 * own for spaces, dots, the asterisk and the percent sign, and looks the others up as bit masks of
 * fifteen bars. Those shapes are built from `capsule` and `dot`. `fitted` calls `at` at the
 * origin, then scales and moves the finished path into a rectangle.
 */
#include "UI/Look/DisplayGlyphs.h"

#include "UI/Look/TextPaths.h"

#include <cmath>

namespace vornith::ui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float cell = DisplayGlyphs::cell;

// Pen advances: a full cell, the narrow cell of punctuation, a space.
constexpr float fullAdvance = 9.028f;
constexpr float narrowAdvance = 3.66f;
constexpr float spaceAdvance = 5.368f;

// Radii are absolute and grow with the weight, so a heavier read-out keeps
// its proportions only approximately: the bars thicken, the cell does not.
constexpr float barRadius = 0.4355f;
constexpr float ringRadius = 0.344f;
constexpr float dotRadius = 0.527f;

// Where punctuation dots sit inside a cell, in path units.
constexpr float dotColumn = 0.976f;
constexpr float topDotRow = 1.586f;
constexpr float baseDotRow = 11.529f;

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) };
}

// Bit k of the mask stands for `endpoints[k]`: the '1' has 0x0006, bits 1 and 2, so it gets the
// upper right and lower right bars. Both coordinates are fractions of the same cell length,
// measured from the pen and from the top of the line.
void addSegments (juce::Path& path, std::uint32_t mask, float penX, float y, float radius)
{
    for (size_t segment = 0; segment < DisplayGlyphs::endpoints.size(); ++segment)
    {
        if ((mask & (1u << segment)) == 0)
            continue;

        const auto& bar = DisplayGlyphs::endpoints[segment];
        DisplayGlyphs::capsule (path,
                                { penX + bar.from.x * cell, y + bar.from.y * cell },
                                { penX + bar.to.x * cell, y + bar.to.y * cell },
                                radius);
    }
}

// The small rings of the percent sign, each twelve short bars round a circle.
void addRing (juce::Path& path, juce::Point<float> centre, float radius)
{
    constexpr float ringSize = 0.08f * cell;

    // Each bar spans 30 degrees and starts where the one before it ended; the round ends close the
    // joints.
    for (int k = 0; k < 12; ++k)
        DisplayGlyphs::capsule (path,
                                onCircle (centre, ringSize, (float) k * pi / 6.0f),
                                onCircle (centre, ringSize, (float) (k + 1) * pi / 6.0f),
                                radius);
}

void addPercent (juce::Path& path, float penX, float y, float weight)
{
    DisplayGlyphs::capsule (path, { penX + 1.22f, y + 10.614f }, { penX + 6.1f, y + 1.586f }, barRadius + weight);
    addRing (path, { penX + 0.13f * cell, y + 0.2f * cell }, ringRadius + weight);
    addRing (path, { penX + 0.47f * cell, y + 0.8f * cell }, ringRadius + weight);
}

void addAsterisk (juce::Path& path, float penX, float y, float radius)
{
    DisplayGlyphs::capsule (path, { penX + 3.66f, y + 3.172f }, { penX + 3.66f, y + 9.028f }, radius);
    DisplayGlyphs::capsule (path, { penX + 1.22f, y + 4.636f }, { penX + 6.1f, y + 7.564f }, radius);
    DisplayGlyphs::capsule (path, { penX + 1.22f, y + 7.564f }, { penX + 6.1f, y + 4.636f }, radius);
}

/** Draws one character at the pen and returns how far the pen moves. */
float addCharacter (juce::Path& path, juce::juce_wchar c, float penX, float y, float weight)
{
    const float dot = dotRadius + weight;

    switch (c)
    {
        case ' ':
            return spaceAdvance;
        case '\'':
            DisplayGlyphs::dot (path, penX + dotColumn, y + topDotRow, dot);
            return narrowAdvance;
        case '.':
        case ',':
            DisplayGlyphs::dot (path, penX + dotColumn, y + baseDotRow, dot);
            return narrowAdvance;
        case ':':
            DisplayGlyphs::dot (path, penX + dotColumn, y + 3.66f, dot);
            DisplayGlyphs::dot (path, penX + dotColumn, y + 9.15f, dot);
            return narrowAdvance;
        case 0x00B7: // middle dot
            DisplayGlyphs::dot (path, penX + 3.66f, y + 6.1f, dot);
            return spaceAdvance;
        case 0x2026: // horizontal ellipsis
            // Three dots 2.684 apart share one full cell, so an ellipsis takes less room than
            // three full stops: 9.028 against 10.98.
            for (const float offset : { dotColumn, 3.66f, 6.344f })
                DisplayGlyphs::dot (path, penX + offset, y + baseDotRow, dot);
            return fullAdvance;
        case '*':
            addAsterisk (path, penX, y, barRadius + weight);
            return fullAdvance;
        case '%':
            addPercent (path, penX, y, weight);
            return fullAdvance;
        default:
            // Characters missing from the table still take a full cell, with whatever bars
            // `unknownMask` selects.
            addSegments (path, DisplayGlyphs::maskFor (c), penX, y, barRadius + weight);
            return fullAdvance;
    }
}
} // namespace

// The order is fixed by the masks: a bar's index is its bit, so moving an entry would redraw the
// glyphs that use it.
const std::array<DisplayGlyphs::Segment, 15> DisplayGlyphs::endpoints { {
    { { 0.1f, 0.055f }, { 0.5f, 0.055f } },     // top bar
    { { 0.545f, 0.13f }, { 0.545f, 0.43f } },   // upper right
    { { 0.545f, 0.57f }, { 0.545f, 0.87f } },   // lower right
    { { 0.1f, 0.945f }, { 0.5f, 0.945f } },     // bottom bar
    { { 0.055f, 0.57f }, { 0.055f, 0.87f } },   // lower left
    { { 0.055f, 0.13f }, { 0.055f, 0.43f } },   // upper left
    { { 0.1f, 0.5f }, { 0.5f, 0.5f } },         // middle bar
    { { 0.1f, 0.5f }, { 0.255f, 0.5f } },       // left half of the middle bar
    { { 0.345f, 0.5f }, { 0.5f, 0.5f } },       // right half of the middle bar
    { { 0.1f, 0.13f }, { 0.255f, 0.43f } },     // upper-left diagonal
    { { 0.3f, 0.13f }, { 0.3f, 0.43f } },       // upper centre stem
    { { 0.5f, 0.13f }, { 0.345f, 0.43f } },     // upper-right diagonal
    { { 0.255f, 0.57f }, { 0.1f, 0.87f } },     // lower-left diagonal
    { { 0.3f, 0.57f }, { 0.3f, 0.87f } },       // lower centre stem
    { { 0.345f, 0.57f }, { 0.5f, 0.87f } },     // lower-right diagonal
} };

// A letter can share a digit's shape: '0' and 'O' are both 0x003F, '5' and 'S' both 0x006D. 'K' is
// 0x4830, bits 4, 5, 11 and 14: the two left bars, the upper-right and the lower-right diagonal.
// There are no lower-case entries, so text has to pass through `normalise` before the lookup.
const std::array<DisplayGlyphs::Glyph, 46> DisplayGlyphs::glyphs { {
    { '0', 0x003F }, { '1', 0x0006 }, { '2', 0x005B }, { '3', 0x004F }, { '4', 0x0066 },
    { '5', 0x006D }, { '6', 0x007D }, { '7', 0x0007 }, { '8', 0x007F }, { '9', 0x006F },
    { 'A', 0x0077 }, { 'B', 0x250F }, { 'C', 0x0039 }, { 'D', 0x240F }, { 'E', 0x0079 },
    { 'F', 0x0071 }, { 'G', 0x013D }, { 'H', 0x0076 }, { 'I', 0x2409 }, { 'J', 0x001E },
    { 'K', 0x4830 }, { 'L', 0x0038 }, { 'M', 0x0A36 }, { 'N', 0x4236 }, { 'O', 0x003F },
    { 'P', 0x0073 }, { 'Q', 0x403F }, { 'R', 0x4073 }, { 'S', 0x006D }, { 'T', 0x2401 },
    { 'U', 0x003E }, { 'V', 0x1830 }, { 'W', 0x5036 }, { 'X', 0x5A00 }, { 'Y', 0x2A00 },
    { 'Z', 0x1809 }, { '-', 0x0040 }, { '_', 0x0008 }, { '/', 0x1800 }, { '\\', 0x4200 },
    { '(', 0x4800 }, { ')', 0x1200 }, { '+', 0x2440 }, { '=', 0x0048 }, { '?', 0x2103 },
    { '!', 0x2400 },
} };

std::uint32_t DisplayGlyphs::maskFor (juce::juce_wchar character)
{
    for (const auto& glyph : glyphs)
        if (glyph.character == (std::uint32_t) character)
            return glyph.mask;

    return unknownMask;
}

juce::String DisplayGlyphs::normalise (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    // Typographic dashes and the minus sign become '-', curly single and double quotes become the
    // apostrophe, so they find a shape; other characters pass through upper-cased.
    for (auto c : text.toUpperCase())
    {
        switch (c)
        {
            case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212:
                c = '-';
                break;
            case 0x2018: case 0x2019: case 0x201C: case 0x201D:
                c = '\'';
                break;
            default:
                break;
        }

        result += juce::String::charToString (c);
    }

    return result;
}

// The outline rounds `b` in 45-degree steps from -90 to 90 degrees relative to the bar's
// direction, then `a` from 90 to 270; the jump between the two and the closing line form the long
// sides. If both ends coincide, `atan2` gives 0 and an octagon remains. The angle grows
// throughout, so overlapping capsules wind the same way and stay filled under JUCE's default
// non-zero winding.
void DisplayGlyphs::capsule (juce::Path& path, juce::Point<float> a, juce::Point<float> b, float radius)
{
    const float theta = std::atan2 (b.y - a.y, b.x - a.x);

    path.startNewSubPath (onCircle (b, radius, theta - pi / 2.0f));

    for (int step = -1; step <= 2; ++step)
        path.lineTo (onCircle (b, radius, theta + (float) step * pi / 4.0f));

    for (int step = 2; step <= 6; ++step)
        path.lineTo (onCircle (a, radius, theta + (float) step * pi / 4.0f));

    path.closeSubPath();
}

void DisplayGlyphs::dot (juce::Path& path, float centreX, float centreY, float radius)
{
    const juce::Point<float> centre { centreX, centreY };
    path.startNewSubPath (onCircle (centre, radius, 0.0f));

    for (int k = 1; k < 12; ++k)
        path.lineTo (onCircle (centre, radius, (float) k * pi / 6.0f));

    path.closeSubPath();
}

juce::Path DisplayGlyphs::at (const juce::String& text, float x, float y, float weight)
{
    juce::Path path;
    float pen = x;

    // For "1.5" the pen stands at x for the 1, at x + 9.028 for the point and at x + 12.688 for
    // the 5.
    for (const auto c : normalise (text))
        pen += addCharacter (path, c, pen, y, weight);

    return path;
}

juce::Path DisplayGlyphs::fitted (const juce::String& text, juce::Rectangle<float> area, juce::Justification justification)
{
    // A cell is never drawn taller than 11.2 units, so a lone narrow glyph in
    // a tall box keeps the size of its neighbours in other read-outs.
    constexpr float largestScale = 0.91803277f;
    constexpr float weight = 0.14f;

    // Built at the origin in path units, so the weight shrinks with the rest: at scale 0.5 the
    // 0.14 adds 0.07.
    auto path = at (text, 0.0f, 0.0f, weight);
    const auto bounds = path.getBounds();

    // Empty text, or text of spaces, has no outline and would leave nothing to divide by below.
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return {};

    // The tightest limit wins: a path of 90 x 12 in an area of 45 x 24 gives min (0.5, 0.918, 2) =
    // 0.5.
    const float scale = juce::jmin (area.getWidth() / bounds.getWidth(), largestScale, area.getHeight() / bounds.getHeight());
    const float left = justifiedLeft (area, justification, bounds.getWidth() * scale);

    // The bounds are those of the ink, so its corner goes to the origin before scaling, and a lone
    // '-' ends up centred on the area's height, not at its place in the cell.
    path.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                             .scaled (scale)
                             .translated (left, area.getCentreY() - bounds.getHeight() * scale * 0.5f));
    return path;
}
} // namespace vornith::ui
