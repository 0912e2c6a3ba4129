#pragma once

#include "UI/Look/StripGeometry.h"

#include <array>

namespace vornith::ui044
{
/** A caption printed on a rack strip, in the artboard's design. */
struct RackLabel
{
    const char* text;
    int x, y, w, h;
    float size;
    float tracking;
    float alpha;
    int justification;   ///< 0 centred, 1 left, 2 right; always vertically centred
    const char* code;    ///< design element, "TXT-..."
};

/** A bound control on a rack strip, in the artboard's design. */
struct RackControl
{
    int control;
    int x, y, w, h;
    const char* caption;
    const char* code;    ///< design element ("KN-", "MENU-", "TAB-"), empty where none is recorded
};

/** The five strips in their default order: SAT, LOFI, MOD, DELAY, REVERB. */
extern const std::array<wireframe::StripGeometry, 5> rackStrips;
/** The x of rack position 0..4 inside the row (pitch 308). */
inline constexpr std::array<int, 5> rackStripOffsets { 0, 308, 616, 924, 1232 };
extern const std::array<RackLabel, 37> rackLabels;
extern const std::array<RackControl, 27> rackRotaryControls;
extern const std::array<RackControl, 4> rackChoiceControls;
} // namespace vornith::ui044
