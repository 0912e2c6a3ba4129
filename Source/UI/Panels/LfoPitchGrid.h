#pragma once

#include "Preview/ModMatrixTypes.h"
#include "UI/Panels/PitchGrid.h"

namespace vornith::ui044
{
/** The route settings a pitch grid is worked out from. */
struct PitchRouteInputs
{
    bool hasModel = false;
    float snapNormalised = 0.0f;   ///< "lfoN.pitch.snap", 0..1
    int directDestination = 0;     ///< the LFO's own destination 0..109
    float directDepth = 0.0f;      ///< the LFO's depth in percent
    int sourceNumber = 1;          ///< the LFO's modulation source number
    const preview::ModMatrixSnapshot* snapshot = nullptr;
};

/** Whether a destination row moves a pitch: a semitone row or a fine row. */
bool isPitchDestination (int destination) noexcept;

/** Which pitch range the LFO sweeps. `routeSlot` is the route in use: -2 picks
    one now (the direct route when it moves a pitch, else the first matrix
    route of this LFO to a pitch destination), -1 is the direct route and
    0..23 a matrix slot; it is updated in place. */
PitchGrid computePitchGrid (const PitchRouteInputs& inputs, int& routeSlot);
} // namespace vornith::ui044
