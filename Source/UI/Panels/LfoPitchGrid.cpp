/*
 * Turns one LFO route into the range of semitones it sweeps, with a caption for display.
 * computePitchGrid() first settles which route is in use, then checks that it moves a pitch, and
 * finally converts its depth to a span and an offset around which values can be snapped. Inputs
 * that lead to no usable pitch route give a grid that carries only a message. The route slot
 * belongs to the caller and is written only when it arrives as -2, so a choice persists between
 * calls.
 */
#include "UI/Panels/LfoPitchGrid.h"

#include "DSP/Modulation/ModDestinations.h"

#include <algorithm>
#include <cmath>

namespace vornith::ui044
{
namespace
{
    bool isFineRow (const dsp::mod::ModulationDestination& row) noexcept
    {
        return row.parameterId.find (".fine") != std::string_view::npos;
    }

    /** Semitones swept at full source by a route of `depth` percent. */
    float pitchAmount (int destination, float depth) noexcept
    {
        // Pitch rows follow the square of the depth with its sign kept: for a span of 48, a depth
        // of 50 gives 12 and -50 gives -12. Fine rows count in hundredths of a semitone. The
        // destination must already be a valid index.
        const auto& row = dsp::mod::destinations[(std::size_t) destination];
        const float t = depth * 0.01f;
        float amount = row.scaleKind == dsp::mod::scaleKind::pitch ? std::abs (t) * t * row.span : t * row.span;
        if (isFineRow (row))
            amount /= 100.0f;
        return amount;
    }

    int stepFor (const PitchRouteInputs& in) noexcept
    {
        if (! in.hasModel)
            return 0;
        // Rounds to three positions: 0.5 gives 1, a semitone, and 1.0 gives 2, an octave.
        const auto s = std::lround (2.0f * std::clamp (in.snapNormalised, 0.0f, 1.0f));
        return s == 1 ? 1 : (s >= 2 ? 12 : 0);
    }

    PitchGrid gridWithText (const char* text)
    {
        PitchGrid grid;
        grid.text = text;
        return grid;
    }
} // namespace

bool isPitchDestination (int destination) noexcept
{
    if (destination < 0 || destination >= (int) dsp::mod::destinationCount)
        return false;
    const auto& row = dsp::mod::destinations[(std::size_t) destination];
    return row.scaleKind == dsp::mod::scaleKind::pitch || isFineRow (row);
}

PitchGrid computePitchGrid (const PitchRouteInputs& in, int& routeSlot)
{
    const int step = stepFor (in);
    const int direct = in.hasModel ? std::clamp (in.directDestination, 0, 109) : 0;
    const auto* snapshot = in.snapshot;

    if (routeSlot == -2)
    {
        // Direct is the fallback when the search below finds nothing.
        routeSlot = -1;
        if (! isPitchDestination (direct) && snapshot != nullptr)
            for (int slot = 0; slot < preview::modMatrixSlotCount; ++slot)
            {
                const auto& r = snapshot->routes[(std::size_t) slot];
                if (r.source == in.sourceNumber && r.destination <= 109 && isPitchDestination (r.destination))
                {
                    routeSlot = slot;
                    break;
                }
            }
    }

    int destination = direct;
    float depth = in.directDepth;
    bool matrix = false;
    bool bipolar = false;
    if (routeSlot >= 0)
    {
        // The slot is checked on each call because the matrix may have changed since it was
        // chosen.
        if (snapshot == nullptr || routeSlot >= preview::modMatrixSlotCount
            || snapshot->routes[(std::size_t) routeSlot].source != in.sourceNumber)
            return gridWithText ("Select a current pitch route");
        const auto& r = snapshot->routes[(std::size_t) routeSlot];
        destination = r.destination;
        depth = r.depth;
        bipolar = r.mode;
        matrix = true;
    }

    if (destination >= 110 || ! isPitchDestination (destination))
        return gridWithText ("No pitch route selected");

    const float amount = pitchAmount (destination, depth);
    PitchGrid grid;
    grid.step = (float) step;
    // For an amount of 12, a direct route sweeps -12 to 12, a bipolar matrix route -6 to 6, and a
    // unipolar one 0 to 12 through its offset of 6.
    grid.span = matrix ? amount / 2.0f : amount;
    grid.offset = matrix && ! bipolar ? amount / 2.0f : 0.0f;
    const auto separator = juce::String::fromUTF8 (" \xc2\xb7 ");
    grid.text = (matrix ? "MATRIX " + juce::String (routeSlot + 1) : juce::String ("DIRECT")) + separator
              + juce::String (depth, 1) + "%" + separator + juce::String (grid.offset - grid.span, 2) + " to "
              + juce::String (grid.offset + grid.span, 2) + " st";
    return grid;
}
} // namespace vornith::ui044
