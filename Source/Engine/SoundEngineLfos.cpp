/*
 * Turns the LFO, macro, arpeggiator and aftertouch parameters into the values one block runs on.
 * Unmodulated values go into baseTargets, a copy passes through the control modulation, and the
 * results are handed to lfoEngine and to members that later stages read. Matrix slots have to be
 * refreshed first, because the control pass walks the matrix rows. The last methods turn the
 * engine's LFO values into routes for rendering.
 */
#include "Engine/SoundEngine.h"

#include "DSP/Modulation/DestinationLayers.h"

#include <cmath>

// Every block the three LFOs take their settings from the host parameters,
// after a block-level pass in which LFOs and matrix rows may move the LFOs'
// own rates and depths, the macros, the arpeggiator's free rate and the
// aftertouch amount.

namespace vornith::engine
{
using vornith::dsp::mod::LfoParameterSet;
using vornith::dsp::mod::ModulationSource;
using vornith::dsp::mod::ModulationTargets;

namespace
{
float read (const std::atomic<float>* cell, float fallback) noexcept
{
    // NAN stands in for an absent cell, so a missing parameter and a stored value that is not
    // finite end in the same fallback.
    const float v = cell != nullptr ? cell->load (std::memory_order_relaxed) : NAN;
    return std::isfinite (v) ? v : fallback;
}

int readRounded (const std::atomic<float>* cell, int fallback) noexcept
{
    const float v = cell != nullptr ? cell->load (std::memory_order_relaxed) : NAN;
    return std::isfinite (v) ? (int) std::lround (v) : fallback;
}

// Decides both whether the control pass runs and which routes it keeps, so the two cannot
// disagree.
bool isControlDestination (int d) noexcept
{
    return (d >= 71 && d <= 76) || d == 101 || (d >= 105 && d <= 109);
}

constexpr std::array<float, 3> defaultRates { 2.0f, 0.5f, 2.0f };
constexpr std::array<int, 3> defaultShapes { 0, 1, 0 };
} // namespace

void SoundEngine::updateMatrixAndLfoParameters() noexcept
{
    updateMatrixSlots();
    updateLfoParameters (false);
}

int SoundEngine::getLfoDestination (int lfo) const noexcept
{
    // An index outside 0 to 2 is pulled to the nearest LFO. The destination is spread over six
    // cells, which have to be passed in layer order.
    const auto& d = lfoCells[(size_t) juce::jlimit (0, 2, lfo)].destination;
    return vornith::dsp::mod::readExtendedDestination (d[0], d[1], d[2], d[3], d[4], d[5]);
}

void SoundEngine::takeEditableShapes() noexcept
{
    for (size_t n = 0; n < 3; ++n)
    {
        // A torn or unchanged slot is simply looked at again next block.
        vornith::dsp::mod::EditableShape shape;
        if (shapeExchange[n].takeIfNewer (appliedShapeSequence[n], shape))
            lfoEngine.setEditableShape (n, shape);
    }
}

SoundEngine::LfoControls SoundEngine::readLfoControls() const noexcept
{
    LfoControls controls {};
    for (size_t n = 0; n < 3; ++n)
    {
        const auto& cells = lfoCells[n];
        auto& r = controls.records[n];
        r.rateHz = read (cells.rate, defaultRates[n]);
        r.depthPercent = read (cells.depth, 0.0f);
        r.shape = readRounded (cells.shape, defaultShapes[n]);
        r.sync = read (cells.sync, 0.0f) >= 0.5f;
        r.division = readRounded (cells.division, 3);
        r.phaseMode = readRounded (cells.phaseMode, 0);
        r.startPhaseDegrees = read (cells.phasePosition, 0.0f);
        r.destination = getLfoDestination ((int) n);
        // The editable switch wins over whatever the shape parameter says.
        if (read (cells.editable, 0.0f) >= 0.5f)
            r.shape = vornith::dsp::mod::lfoShape::user;
        controls.pitchSnap[n] = readRounded (cells.pitchSnap, 0);
    }
    for (size_t m = 0; m < 4; ++m)
        controls.macroValues[m] = read (macroValueCells[m], 0.0f);
    controls.arpFreeRate = read (arpRateCell, 8.0f);
    controls.aftertouchAmount = read (aftertouchAmountCell, 100.0f);
    return controls;
}

void SoundEngine::updateLfoParameters (bool resetEngine) noexcept
{
    takeEditableShapes();

    // A controller value still on its way to a macro parameter already counts.
    // It is taken before the parameters: once the value has arrived in its
    // parameter (and the way is empty again) the change count has moved too.
    std::array<int, 4> heldMacros {};
    for (size_t m = 0; m < 4; ++m)
        heldMacros[m] = macroMidi.receivedValueForBlock (m);

    const auto& fromParameters = lfoControlsRead.readIfMoved (parameterChanges, [this] { return readLfoControls(); });
    // A copy, because the cached controls are used again while no parameter moves. Modulation
    // written into them would add up from block to block.
    LfoParameterSet records = fromParameters.records;
    lfoPitchSnap = fromParameters.pitchSnap;

    // The engine gets the unmodulated settings before its reset, so the control pass below reads
    // LFO values from the reset state.
    if (resetEngine)
    {
        lfoEngine.setParameters (records);
        lfoEngine.reset (runtimeSeed);
    }

    // The block-level control targets, before modulation.
    for (size_t n = 0; n < 3; ++n)
    {
        // Rate and depth alternate: the first LFO uses offsets 0 and 1, the third 4 and 5.
        baseTargets[ModulationTargets::lfoRate + 2 * n] = records[n].rateHz;
        baseTargets[ModulationTargets::lfoRate + 2 * n + 1] = records[n].depthPercent;
    }
    for (size_t m = 0; m < 4; ++m)
    {
        const int held = heldMacros[m];
        // Controller values become percent rounded to one decimal: 64 gives 503.9, rounded to 504,
        // so 50.4. A negative value means nothing is on its way and the parameter counts.
        baseTargets[ModulationTargets::macro + m] = held >= 0
            ? (float) std::round ((double) held * 1000.0 / 127.0) / 10.0f
            : fromParameters.macroValues[m];
    }
    baseTargets[ModulationTargets::arpFreeRate] = fromParameters.arpFreeRate;
    baseTargets[ModulationTargets::aftertouchAmount] = fromParameters.aftertouchAmount;

    // baseTargets keeps the values before modulation; only this copy is moved.
    auto controls = baseTargets;
    const bool controlModulation = runControlModulationPass (records, controls);

    for (size_t n = 0; n < 3; ++n)
    {
        records[n].rateHz = controls[ModulationTargets::lfoRate + 2 * n];
        records[n].depthPercent = controls[ModulationTargets::lfoRate + 2 * n + 1];
    }
    arpFreeRateHz = controls[ModulationTargets::arpFreeRate];
    aftertouchScale = juce::jlimit (0.0f, 2.0f, controls[ModulationTargets::aftertouchAmount] / 100.0f);
    for (size_t m = 0; m < 4; ++m)
    {
        const float value = juce::jlimit (0.0f, 1.0f, controls[ModulationTargets::macro + m] / 100.0f);
        // The source value includes held controller values and modulation, limited to 0 to 1.
        // macroParameterValue below is the plain parameter, so the two differ while either is at
        // work.
        macroSourceValue[m] = value;
        macroDisplayValue[m].store (value, std::memory_order_relaxed);
        macroParameterValue[m] = fromParameters.macroValues[m] / 100.0f;
        macroDisplayBase[m].store (macroParameterValue[m], std::memory_order_relaxed);
    }
    // Set after all four macros are written. clearMacroMidiPending takes it back, and macro
    // sources then use the parameters until this point is reached again.
    macroValuesCurrent.store (true, std::memory_order_release);

    for (size_t n = 0; n < 3; ++n)
    {
        const auto& r = records[n];
        // A change in one LFO drops the slow interpolation of every voice, since the interpolators
        // run on the old settings.
        if (! (r == lfoParametersApplied[n]))
            for (auto& interpolator : slowTargets)
                interpolator.invalidate();
        lfoParametersApplied[n] = r;
        // Only a slow, unsynced sine or triangle that no control modulation may be moving counts
        // as smooth: 5 Hz still does, 6 Hz does not.
        lfoSmooth[n] = ! controlModulation && ! r.sync && r.phaseMode == 0 && r.rateHz > 0.0f && r.rateHz <= 5.0f
                    && (r.shape == vornith::dsp::mod::lfoShape::sine || r.shape == vornith::dsp::mod::lfoShape::triangle);
    }

    lfoEngine.setParameters (records);

    for (size_t n = 0; n < 3; ++n)
    {
        // Increment per sample times samples per second gives Hz, so a synced LFO shows the rate
        // it really runs at. An unchanged rate is not stored again.
        const float effective = (float) (lfoEngine.phaseIncrement (n) * sampleRate);
        if (effective != lfoEffectiveRateHz[n].load (std::memory_order_relaxed))
            lfoEffectiveRateHz[n].store (effective, std::memory_order_relaxed);
    }

    updateUserShapeMasks (records);
}

// Returns whether a pass ran. When it returns false, controls is still equal to baseTargets.
bool SoundEngine::runControlModulationPass (const LfoParameterSet& records, ModulationTargets& controls) noexcept
{
    bool needed = false;
    for (size_t n = 0; n < 3; ++n)
        needed = needed || (records[n].depthPercent != 0.0f && isControlDestination (records[n].destination));
    for (const auto row : matrix.activeRows())
        needed = needed || isControlDestination ((int) matrix.slots()[row].destination);
    if (! needed)
        return false;

    LfoRoutes lfoRoutes {};
    // Runs before the engine advances, so the value is the one the LFO stands at as the block
    // begins. Depths come from the unmodulated records: a depth moved in this pass cannot alter
    // another route of the same pass.
    for (size_t n = 0; n < 3; ++n)
        lfoRoutes[n] = { lfoEngine.currentValue (n), records[n].depthPercent / 100.0f,
                         (std::uint32_t) std::max (0, records[n].destination), false, 0 };
    const auto count = vornith::dsp::mod::buildRoutes (globalBank.values, matrix.slots().data(), matrix.activeRows().data(),
                                                       matrix.activeRows().size(), lfoRoutes, lfoPitchSnap, routeScratch.data());

    // Only the routes that reach a control destination act in this pass.
    size_t kept = 0;
    // Packs the kept routes to the front in place. kept never passes i, so no unread route is
    // overwritten: if only the third of three qualifies, it moves to index 0.
    for (size_t i = 0; i < count; ++i)
        if (isControlDestination ((int) routeScratch[i].destination) && routeScratch[i].amount != 0.0f)
            routeScratch[kept++] = routeScratch[i];
    vornith::dsp::mod::applyModulation (controls, routeScratch.data(), kept);
    return true;
}

void SoundEngine::updateUserShapeMasks (const LfoParameterSet& records) noexcept
{
    std::uint32_t voiceMask = 0, globalMask = 0;
    const auto mark = [&voiceMask, &globalMask] (size_t n, int destination) noexcept
    {
        // A destination outside the table counts as global. An LFO that drives both kinds gets its
        // bit in both masks.
        const bool perVoice = destination >= 0 && destination < (int) vornith::dsp::mod::destinationCount
                           && vornith::dsp::mod::destinations[(size_t) destination].perVoice;
        (perVoice ? voiceMask : globalMask) |= 1u << n;
    };

    // The matrix source numbers of the three LFOs do not run in sequence, hence a table: a slot
    // with source 17 marks bit 2.
    static constexpr std::array<int, 3> lfoSources { 1, 2, 17 };
    for (size_t n = 0; n < 3; ++n)
    {
        if (records[n].shape != vornith::dsp::mod::lfoShape::user)
            continue;
        if (records[n].depthPercent != 0.0f)
            mark (n, records[n].destination);
        for (const auto& slot : matrix.slots())
            if (slot.source == lfoSources[n] && slot.depth != 0.0f)
                mark (n, (int) slot.destination);
    }
    lfoEngine.setUserShapeMasks (voiceMask, globalMask);
}

std::array<float, 3> SoundEngine::lfoValuesAtBlockSample (std::size_t offset) const noexcept
{
    return { lfoEngine.valueAtBlockSample (0, offset), lfoEngine.valueAtBlockSample (1, offset),
             lfoEngine.valueAtBlockSample (2, offset) };
}

SoundEngine::LfoRoutes SoundEngine::directLfoRoutes (const std::array<float, 3>& values) const noexcept
{
    LfoRoutes routes {};
    // Depth and destination come from the engine, so they are the settings last handed over by
    // updateLfoParameters, modulation included. A negative destination becomes 0.
    for (size_t n = 0; n < 3; ++n)
        routes[n] = { values[n], lfoEngine.depth (n), (std::uint32_t) std::max (0, lfoEngine.destination (n)), false, 0 };
    return routes;
}
} // namespace vornith::engine
