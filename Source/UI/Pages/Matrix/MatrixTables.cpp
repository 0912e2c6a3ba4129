/*
 * Holds the layout tables of the matrix page and the small pure functions that turn them into hit
 * tests, rectangles, texts and scroll positions. Column places are in the page's design and are
 * shifted by an origin to become row or page coordinates. Palette places pass through
 * toPaletteLocal, which stretches rows with the height but gives the macro knobs and captions
 * places of their own. None of the functions keeps state, so the tables are the one thing to keep
 * consistent.
 */
#include "UI/Pages/Matrix/MatrixTables.h"

#include "DSP/Modulation/ModDestinations.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vornith::modmatrix
{
// Entries must stay in id order: wellOf indexes this table by the same number that columnAt
// returns as an id.
const std::array<Column, columnCount> columns { {
    { 0, 352, 32, 0, 44, "" },
    { 1, 392, 240, 6, 32, "SOURCE" },
    { 2, 640, 400, 6, 32, "AMOUNT" },
    { 3, 1048, 96, 6, 32, "POLARITY" },
    { 4, 1152, 544, 6, 32, "DESTINATION" },
    { 5, 1704, 88, 6, 32, "CLEAR" },
} };

int columnAt (int rowX) noexcept
{
    for (const auto& column : columns)
    {
        // The source column covers 40..279 in row coordinates and the amount column starts at 288,
        // so an x of 280..287 falls in the gap.
        const int left = column.x - rowOriginX;
        if (rowX >= left && rowX < left + column.width)
            return column.id;
    }
    return noColumn;
}

juce::Rectangle<int> wellOf (int column, int height) noexcept
{
    // Also catches noColumn, so the result of columnAt can be passed on unchecked; it yields an
    // empty rectangle.
    if (column < 0 || column >= columnCount)
        return {};
    const auto& c = columns[(std::size_t) column];
    return { c.x - rowOriginX, (height - wellHeight) / 2, c.width, wellHeight };
}

juce::String depthText (float depthPercent)
{
    // The sign follows the depth itself, so a depth just below zero reads
    // "-0.0 %" and the user can see which way a tiny route pulls.
    const bool negative = depthPercent < 0.0f;
    // The number is made from the absolute value, so the sign appears once. Zero reads "+0.0 %".
    return juce::String (negative ? "-" : "+") + juce::String (std::abs (depthPercent), 1) + " %";
}

float draggedDepth (float startDepth, float offsetUnits, bool fine) noexcept
{
    const float factor = fine ? 0.25f : 1.0f;
    // A drag of 99 units adds 50 percent, or 12.5 with `fine`.
    return juce::jlimit (-100.0f, 100.0f, startDepth + offsetUnits / unitsPerHundredPercent * 100.0f * factor);
}

juce::String sourceLabel (const preview::UiModel* model, int source)
{
    // Sources 11..14 are macros 0..3. Without a model they fall through to the fixed names below.
    if (model != nullptr && source >= 11 && source <= 14)
        return juce::String (model->macroName ((std::size_t) (source - 11)));
    if (source < 1)
        return "-";
    if (source >= (int) dsp::mod::modSourceCount)
        return {};
    const auto name = dsp::mod::modSourceNames[(std::size_t) source];
    // Passes the length along, so the name needs no terminating zero.
    return juce::String (name.data(), name.size());
}

//==============================================================================
const std::array<juce::Rectangle<int>, chipCount> paletteChips { {
    { 96, 76, 104, 32 },  { 208, 76, 104, 32 },  { 96, 120, 104, 32 }, { 208, 120, 104, 32 },
    { 96, 164, 104, 32 }, { 208, 164, 104, 32 }, { 96, 240, 104, 32 }, { 208, 240, 104, 32 },
    { 96, 284, 104, 32 }, { 208, 284, 104, 32 }, { 96, 328, 104, 32 }, { 124, 520, 76, 20 },
    { 208, 520, 76, 20 }, { 124, 608, 76, 20 },  { 208, 608, 76, 20 }, { 96, 734, 104, 32 },
    { 208, 734, 104, 32 },
} };

// Source ids in chip order, which is not numeric order: the fourth chip is source 5 and the fifth
// is source 4. Chips, ids and labels share one index, so a change to one table must be made in all
// three.
const std::array<int, chipCount> paletteSourceIds { 1, 2, 3, 5, 4, 15, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17 };

const std::array<const char*, chipCount> paletteSourceLabels {
    "LFO 1",    "LFO 2",     "AMP ENV",   "ENV1",       "FILTER ENV 1", "FILTER ENV 2",
    "VELOCITY", "KEYTRACK",  "MOD WHEEL", "AFTERTOUCH", "RANDOM",       "MACRO 1",
    "MACRO 2",  "MACRO 3",   "MACRO 4",   "ENV2",       "LFO 3",
};

const std::array<juce::Rectangle<int>, 4> macroKnobs { {
    { 140, 470, 44, 44 }, { 224, 470, 44, 44 }, { 140, 558, 44, 44 }, { 224, 558, 44, 44 },
} };

const std::array<juce::Rectangle<int>, 4> macroLabels { {
    { 124, 520, 76, 20 }, { 208, 520, 76, 20 }, { 124, 608, 76, 20 }, { 208, 608, 76, 20 },
} };

double paletteScale (int paletteHeight) noexcept
{
    // A height of 1146 gives 1.5; anything below 764 gives 1.
    return (double) std::max (paletteHeight, paletteDesignHeight) / (double) paletteDesignHeight;
}

namespace
{
    int roundedScaled (double value, double s) noexcept { return (int) std::lround (value * s); }

    /** The macro knobs and captions sit around two rows that keep at least
        112 units apart, so the knobs never crowd their captions. */
    std::optional<juce::Rectangle<int>> macroPlace (juce::Rectangle<int> design, double s) noexcept
    {
        const int c = roundedScaled (460.0, s);
        // At scale 1 the rows lie at 460 and 572, since 88 is raised to 112. At 1.5 they lie at
        // 690 and 822, where the scaled 132 wins.
        const int b = c + std::max (roundedScaled (88.0, s), 112);
        struct Place
        {
            int x, y, localX;
            bool lower, knob;
        };
        // Keyed by the exact corner in macroKnobs and macroLabels. An entry moved there but not
        // here would miss this table and be scaled like an ordinary chip.
        static constexpr Place places[] {
            { 140, 470, 42, false, true }, { 224, 470, 126, false, true },
            { 140, 558, 42, true, true },  { 224, 558, 126, true, true },
            { 124, 520, 44, false, false }, { 208, 520, 128, false, false },
            { 124, 608, 44, true, false },  { 208, 608, 128, true, false },
        };
        for (const auto& place : places)
        {
            if (place.x != design.getX() || place.y != design.getY())
                continue;
            const int row = place.lower ? b : c;
            // A knob gets an 80 unit square centred on its row, larger than the 44 of the design.
            // It ends at row + 40, and the caption starts 4 units below.
            if (place.knob)
                return juce::Rectangle<int> { place.localX, row - 40, 80, 80 };
            return juce::Rectangle<int> { place.localX, row + 44, 76, 20 };
        }
        return std::nullopt;
    }
} // namespace

juce::Rectangle<int> toPaletteLocal (juce::Rectangle<int> design, double s) noexcept
{
    if (const auto macro = macroPlace (design, s))
        return *macro;
    // Only the vertical direction scales: the chip { 96, 76, 104, 32 } at scale 2 becomes { 16,
    // 88, 104, 64 }.
    return { design.getX() - 80, roundedScaled (design.getY() - 32, s), design.getWidth(),
             roundedScaled (design.getHeight(), s) };
}

int scrollTargetFor (int top, int height, int viewTop, int viewHeight, int holderHeight) noexcept
{
    if (top >= viewTop && top + height <= viewTop + viewHeight)
        return -1;
    // Leaves two rows of context above the target: a row at 560 with height 56 asks for 448. The
    // clamp keeps the result at 0 or more, so it can't be mistaken for the -1 above.
    return juce::jlimit (0, std::max (0, holderHeight - viewHeight), top - 2 * height);
}
} // namespace vornith::modmatrix
