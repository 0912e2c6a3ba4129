#pragma once

#include "Preview/ModMatrixTypes.h"
#include "Preview/UiModel.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vornith::modmatrix
{
/** One column of the matrix: its place in the artboard's design, where the
    page's origin lies at (64, 16) and a row's at (352, ...). */
struct Column
{
    int id;
    int x;
    int width;
    int y;
    int height;
    const char* caption;
};

inline constexpr int columnCount = 6;
inline constexpr int noColumn = columnCount;

enum ColumnId
{
    slotColumn = 0,
    sourceColumn = 1,
    amountColumn = 2,
    polarityColumn = 3,
    destinationColumn = 4,
    clearColumn = 5,
};

/** Shared by the page's header and the rows. */
extern const std::array<Column, columnCount> columns;

/** Where the page's origin and a row's origin lie in the column table. */
inline constexpr int pageOriginX = 64;
inline constexpr int rowOriginX = 352;

/** The column a row-local x hits, noColumn in the gaps and outside the row. */
int columnAt (int rowX) noexcept;

/** The well of a column in row coordinates: 40 high, centred vertically in
    a row `rowHeight` high. */
juce::Rectangle<int> wellOf (int column, int rowHeight) noexcept;

inline constexpr int rowHeight = 56;
inline constexpr int wellHeight = 40;
inline constexpr int rowWidth = 1440;
/** The amount bar: its centre and the units of one hundred percent. */
inline constexpr int amountCentreX = 488;
inline constexpr float unitsPerHundredPercent = 198.0f;

/** The amount text: "+25.0 %", "-0.0 %" for a depth just below zero. */
juce::String depthText (float depthPercent);

/** The depth after a drag of `offsetUnits` from `startDepth` (Shift: a
    quarter of the speed), within -100..100. */
float draggedDepth (float startDepth, float offsetUnits, bool fine) noexcept;

/** A source as the rows and their menu show it: macros by their user names
    when there is a UI model, "-" for none, nothing for a number that is no
    source. */
juce::String sourceLabel (const preview::UiModel* model, int source);

//==============================================================================
// The source palette, in design coordinates where its origin lies at (80, 32).

inline constexpr int chipCount = 17;
extern const std::array<juce::Rectangle<int>, chipCount> paletteChips;
extern const std::array<int, chipCount> paletteSourceIds;
extern const std::array<const char*, chipCount> paletteSourceLabels;
extern const std::array<juce::Rectangle<int>, 4> macroKnobs;
extern const std::array<juce::Rectangle<int>, 4> macroLabels;

/** The first and last chip that stand for the macro captions (not painted). */
inline constexpr int firstMacroChip = 11;
inline constexpr int lastMacroChip = 14;

inline constexpr int paletteDesignHeight = 764;

/** How much the palette's rows grow with its height: never below 1. */
double paletteScale (int paletteHeight) noexcept;

/** A design rectangle in the palette's own coordinates at scale `s`: rows
    spread with the height, the macro knobs and captions keep their size and
    sit around two fixed rows. */
juce::Rectangle<int> toPaletteLocal (juce::Rectangle<int> design, double s) noexcept;

/** A section title's type. */
struct TypeStyle
{
    float size;
    float tracking;
    float alpha;
};

//==============================================================================
/** The page's view position that shows row `top` (height `height`), or -1
    when the row is fully inside [viewTop, viewTop + viewHeight) already. */
int scrollTargetFor (int top, int height, int viewTop, int viewHeight, int holderHeight) noexcept;
} // namespace vornith::modmatrix
