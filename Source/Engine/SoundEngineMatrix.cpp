/*
 * Looks up the parameter cells that block-level modulation reads and answers which destinations
 * the current routes reach. The cells are cached once by name, so the audio thread only loads
 * atomics and builds no strings. Route questions combine the settings held by lfoEngine with the
 * matrix rows, so they reflect the last update of both.
 */
#include "Engine/SoundEngine.h"

#include <string>

// The modulation routes the engine reads at a block: the LFOs' and the
// matrix's, and which destinations they touch.

namespace vornith::engine
{

//==============================================================================
void SoundEngine::cacheModulationCells()
{
    for (int lfo = 0; lfo < 3; ++lfo)
    {
        const auto prefix = "lfo" + std::to_string (lfo + 1);
        auto& cells = lfoCells[(size_t) lfo];
        cells.rate = cellFor (prefix + ".rate");
        cells.depth = cellFor (prefix + ".depth");
        cells.shape = cellFor (prefix + ".shape");
        cells.sync = cellFor (prefix + ".sync");
        cells.division = cellFor (prefix + ".division");
        cells.phaseMode = cellFor (prefix + ".phase.mode");
        cells.phasePosition = cellFor (prefix + ".phase.position");
        // The suffix order has to match the order in which getLfoDestination passes the six layers
        // on.
        for (size_t layer = 0; layer < 6; ++layer)
            cells.destination[layer] = cellFor (prefix + std::string (destinationLayerSuffixes[layer]));
        cells.editable = cellFor (prefix + ".shape.editable");
        cells.pitchSnap = cellFor (prefix + ".pitch.snap");
    }

    for (int m = 0; m < 4; ++m)
        macroValueCells[(size_t) m] = cellFor ("macro" + std::to_string (m + 1) + ".value");
    arpRateCell = cellFor ("arp.rateHz");
    aftertouchAmountCell = cellFor ("aftertouch.amount");
    keytrackCentreCell = cellFor ("keytrack.center");
}

//==============================================================================
void SoundEngine::updateMatrixSlots() noexcept
{
    // Per-voice interpolators follow routes the matrix no longer has.
    if (matrix.updateMatrixSlots())
        for (auto& interpolator : slowTargets)
            interpolator.invalidate();
}

// Both ends of the range are included. voiceRowsOnly narrows the matrix rows alone; the LFOs are
// checked either way. An LFO counts with a depth above zero, a matrix row with any depth other
// than zero.
bool SoundEngine::routesTouch (int first, int last, bool voiceRowsOnly) const noexcept
{
    for (std::size_t n = 0; n < 3; ++n)
    {
        const int d = lfoEngine.destination (n);
        if (lfoEngine.depth (n) > 0.0f && d >= first && d <= last)
            return true;
    }
    for (const auto row : voiceRowsOnly ? matrix.voiceRows() : matrix.activeRows())
    {
        const auto& slot = matrix.slots()[row];
        if (slot.depth != 0.0f && (int) slot.destination >= first && (int) slot.destination <= last)
            return true;
    }
    return false;
}

bool SoundEngine::hasActiveEnvelopeModulation (bool releaseOnly) const noexcept
{
    // The release has destination 80, which also lies inside the wider range, so a release route
    // answers true in both cases.
    return releaseOnly ? routesTouch (80, 80, false) : routesTouch (77, 100, false);
}

void SoundEngine::publishMatrixSnapshot (const dsp::mod::ModulationTargets& targets) noexcept
{
    matrix.publishMatrixSnapshot (targets, globalBank.values);
}
} // namespace vornith::engine
