// The voice's filter section: preparation and reset of the direct filters,
// taking new filter settings, the 5 ms filter-model and routing cross-fades,
// and clearing one filter path.

#include "DSP/ZedudeZ1Voice.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/ParameterLimits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace vornith::dsp
{
namespace
{
// Passes the voice's filter settings to the direct filters and moves the mode and route
// cross-fades one step at a time. A request only sets targets while a note is active, and the two
// advance methods then step positions, from which the weights are derived; without a note the
// request lands at once. The needed-path flags follow the route weights, so a path stays in use
// until its last share has faded out. Resets have to hand over settings before the banks are
// cleared, because the banks copy from the direct filters.
constexpr auto internalRate = polivoks::InternalRateFactor::x4;

// Compares bit patterns, so 0.0 and -0.0 count as different while two identical NaNs count as
// equal. A false mismatch only costs one more handover of the settings.
bool sameBits (double a, double b) noexcept
{
    return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b);
}

/** One step of a cross-fade position towards its target, snapping on arrival. */
double stepTowards (double position, double target, double step) noexcept
{
    if (position == target)
        return position;
    position += position < target ? step : -step;
    // Snapping within half a step lands the position exactly on its target, which the callers' ==
    // and != tests rely on to see that a fade has ended. With a step of 0.3 from 0 to 1 the
    // positions are 0.3, 0.6 and 0.9, and the last is within 0.15 of the target, so it becomes 1.
    if (std::abs (target - position) <= 0.5 * step)
        position = target;
    return position;
}
} // namespace

//==============================================================================
double ZedudeZ1Voice::pathCutoff (std::size_t path) const noexcept
{
    return path == 0 ? parameters.filterFrequency : (path == 1 ? parameters.filter2Frequency : parameters.filter3Frequency);
}

double ZedudeZ1Voice::pathResonance (std::size_t path) const noexcept
{
    return path == 0 ? parameters.filterResonance
                     : (path == 1 ? parameters.filter2Resonance : parameters.filter3Resonance);
}

double ZedudeZ1Voice::pathDriveDb (std::size_t path) const noexcept
{
    return path == 0 ? parameters.filterDrive : (path == 1 ? parameters.filter2Drive : parameters.filter3Drive);
}

// Only paths 0 and 1 have a model and a vintage switch. Any other index would read filter 2's, so
// path 2 has to be handled before calling this or pathVintage.
std::int32_t ZedudeZ1Voice::pathModel (std::size_t path) const noexcept
{
    return path == 0 ? parameters.filterModel : parameters.filter2Model;
}

bool ZedudeZ1Voice::pathVintage (std::size_t path) const noexcept
{
    return path == 0 ? parameters.filterVintage : parameters.filter2Vintage;
}

zarni::dsp::utility_filter::Parameters ZedudeZ1Voice::filter3Parameters (double cutoffHz) const noexcept
{
    return { cutoffHz, parameters.filter3Resonance, parameters.filter3Drive, parameters.filter3Mode };
}

// Positive drive is cut to a third while negative drive keeps its value, and the result is then
// held within the Polivoks filter's own limits. Before that last clamp, 12 dB becomes about 4 dB
// and -6 dB stays -6 dB.
double ZedudeZ1Voice::polivoksDriveDbFor (double driveDb) noexcept
{
    double d = sanitiseTo (driveDb, parameters::filterDriveDb, 0.0);
    if (d > 0.0)
        d *= 0.3333333333333333;
    return std::clamp (d, polivoks::Filter::minimumDriveDb, polivoks::Filter::maximumDriveDb);
}

std::int32_t ZedudeZ1Voice::lightFilterModeFor (const ZedudeZ1Parameters& p, std::size_t path) noexcept
{
    if (path >= 2)
        return p.filter3Mode;
    const auto model = path == 0 ? p.filterModel : p.filter2Model;
    const bool vintage = path == 0 ? p.filterVintage : p.filter2Vintage;
    // Vintage is tested before the model, so a path with vintage on gets the 24 dB low-pass even
    // when its model is 2.
    if (vintage || model == 0)
        return 2; // "LP 24"
    return model == 2 ? 6 : 1; // "BP 2-pole", "LP 12"
}

//==============================================================================
bool ZedudeZ1Voice::prepareFilterSection() noexcept
{
    bool ok = true;
    for (std::size_t p = 0; p < 2; ++p)
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            // The prepare call stands to the left of ok, so the remaining filters are still
            // prepared after one has failed.
            ok = ladders[p][c].prepare (sampleRate) && ok;
            ok = polivoksFilters[p][c].prepare (sampleRate, internalRate) && ok;
        }
    }
    lightCpuFadeStep = 1.0 / (double) samplesForSeconds (0.004, sampleRate);
    // Share of the remaining distance that the light substitutes' gains cover per update, 1/480 at
    // 48 kHz. The cap at 1 keeps them from overshooting at very low sample rates.
    lightSmoothing = std::min (1.0 / (0.01 * sampleRate), 1.0);
    for (auto& group : lightFilters)
        for (auto& filter : group)
            ok = filter.prepare (sampleRate) && ok;
    ok = filter3.prepare (sampleRate) && ok;
    for (auto& bank : filterBanks)
        ok = bank.prepare (sampleRate, internalRate) && ok;
    return ok;
}

void ZedudeZ1Voice::resetFilterSection() noexcept
{
    // Only the handover of settings depends on a prepared voice; the clearing below runs in either
    // case.
    if (prepared)
    {
        // The direct filters hold the settings that the banks copy; give them
        // the stored ones again before everything is cleared.
        // The ladder's own ceiling, which happens to be the cutoff parameter's top too.
        const double ceiling = std::min (20000.0, tembra_v2::Ladder::cutoffCeiling (sampleRate));
        for (std::size_t p = 0; p < 2; ++p)
        {
            const tembra_v2::LadderParameters settings { std::clamp (pathCutoff (p), 20.0, ceiling), pathResonance (p),
                                                         pathDriveDb (p) };
            ladders[p][0].setParameters (settings);
            ladders[p][1].setParameters (settings);
            updateFilterTargets (p, pathCutoff (p));
        }
        filter3.setParameters (filter3Parameters (parameters.filter3Frequency));
    }

    for (auto& bank : filterBanks)
        bank.clear();
    for (std::size_t p = 0; p < 2; ++p)
    {
        modeCrossfade[p] = {};
        applyFilterModeRequest (p, true);
    }
    for (std::size_t p = 0; p < 3; ++p)
        resetFilterPath (p);
    // The routes are settled last and at once, so positions, weights and needed flags all match
    // the stored parameters without a fade.
    applyFilterRouteRequest (true);
}

void ZedudeZ1Voice::resetLadderFamily (std::size_t path) noexcept
{
    for (auto& ladder : ladders[path])
        ladder.reset();
}

void ZedudeZ1Voice::resetPolivoksFamily (std::size_t path) noexcept
{
    for (auto& filter : polivoksFilters[path])
        filter.reset();
}

void ZedudeZ1Voice::resetDirectFilters() noexcept
{
    for (std::size_t p = 0; p < 2; ++p)
    {
        resetLadderFamily (p);
        resetPolivoksFamily (p);
    }
    filter3.reset();
}

// Clears one path in each place that holds a signal for it: the light filters of all groups, the
// banks and the direct filters. applyFilterRouteRequest relies on this to let a path fade in
// without remains of earlier sound.
void ZedudeZ1Voice::resetFilterPath (std::size_t path) noexcept
{
    if (path > 2)
        return;
    // Paths 0 and 1 get a drive of 0 because their light substitutes apply the drive in the input
    // stage of renderLightFilterGroup; passing it here too would apply it twice.
    const zarni::dsp::utility_filter::Parameters light { pathCutoff (path), pathResonance (path),
                                                         path == 2 ? parameters.filter3Drive : 0.0,
                                                         lightFilterModeFor (parameters, path) };
    for (auto& group : lightFilters)
    {
        group[path].setParameters (light);
        group[path].reset();
    }
    // The light filters now hold the plain cutoff parameter. A record left from the last rendered
    // cutoff would no longer describe them and could make renderLightFilterGroup skip an update
    // they need.
    for (auto& group : lightFilterRequests)
        group[path] = {};
    if (path < 2)
        rearmLightSubstitutes (path);
    for (auto& bank : filterBanks)
        bank.resetPath (path);

    if (path == 2)
    {
        filter3.reset();
        lastFilterEnvelopeValue[2] = -1.0f;
        return;
    }
    resetLadderFamily (path);
    resetPolivoksFamily (path);
}

//==============================================================================
bool ZedudeZ1Voice::updateFilterTargets (std::size_t path, double hz) noexcept
{
    // std::clamp lets a NaN through, so a cutoff that is not finite is replaced before the clamp
    // below.
    if (! std::isfinite (hz))
        hz = 1000.0;
    // The ceiling is kept at 20 Hz or more, since std::clamp needs a lower bound that does not
    // exceed the upper one.
    const double ceiling = std::max (20.0, tembra_v2::Ladder::cutoffCeiling (sampleRate));
    polivoks::Parameters target;
    target.cutoffHz = std::clamp (hz, 20.0, ceiling);
    target.resonance = std::clamp (pathResonance (path), 0.0, 1.0);
    target.driveDb = polivoksDriveDbFor (pathDriveDb (path));
    // Model 2 selects mode 1 and the other models mode 0. That includes the ladder model, so the
    // Polivoks filters keep valid targets even while their path uses the ladder.
    target.mode = pathModel (path) == 2 ? 1 : 0;
    // Held targets, handed over again sample after sample, were accepted when
    // they were new and would change nothing now.
    const auto holds = [&target] (const polivoks::Filter& filter)
    {
        const auto& held = filter.targetParameters();
        return filter.healthy() && sameBits (held.cutoffHz, target.cutoffHz) && sameBits (held.resonance, target.resonance)
            && sameBits (held.driveDb, target.driveDb) && held.mode == target.mode;
    };
    // Both channels have to hold the targets and be healthy; if either does not, both are set
    // again so that left and right stay alike.
    if (holds (polivoksFilters[path][0]) && holds (polivoksFilters[path][1]))
        return true;
    // Both results are fetched before they are combined, so the right channel gets its targets
    // even when the left one refuses them.
    const bool left = polivoksFilters[path][0].setParameters (target);
    const bool right = polivoksFilters[path][1].setParameters (target);
    return left && right;
}

// Takes up a changed parameter set. Routes come first, so a path that comes into use is reset
// before its direct filters receive their settings below.
void ZedudeZ1Voice::applyFilterSectionParameters() noexcept
{
    applyFilterRouteRequest (! noteActive);

    // The ladder's own ceiling, which happens to be the cutoff parameter's top too.
    const double ceiling = std::min (20000.0, tembra_v2::Ladder::cutoffCeiling (sampleRate));
    for (std::size_t p = 0; p < 2; ++p)
    {
        const tembra_v2::LadderParameters settings { std::clamp (pathCutoff (p), 20.0, ceiling), pathResonance (p),
                                                     pathDriveDb (p) };
        for (auto& ladder : ladders[p])
        {
            ladder.selectVintage (pathVintage (p), ! noteActive);
            ladder.setParameters (settings);
        }
        updateFilterTargets (p, pathCutoff (p));
    }

    const bool filter3Routed = std::any_of (parameters.oscillatorFilterC.begin(), parameters.oscillatorFilterC.end(),
                                            [] (bool feeds) { return feeds; });
    // Filter 3 also follows its settings while it is fading out: no row feeds it by then, but its
    // needed flag holds until the weights reach zero.
    if (filter3Routed || filterPathNeededFlags[2])
        filter3.setParameters (filter3Parameters (parameters.filter3Frequency));

    applyFilterModeRequest (0, ! noteActive);
    applyFilterModeRequest (1, ! noteActive);

    // Filter memory is dropped only when no note is active; under a running note this would cut
    // off the sound still held in the filters.
    if (! noteActive)
        resetDirectFilters();
}

//==============================================================================
void ZedudeZ1Voice::applyFilterModeRequest (std::size_t path, bool immediate) noexcept
{
    auto& fade = modeCrossfade[path];
    // The non-zero models count as one family, so a change from model 1 to 2 starts no cross-fade
    // here. It reaches the Polivoks filters as a new mode through updateFilterTargets.
    const std::int32_t requested = pathModel (path) != 0 ? 1 : 0;

    // A Polivoks request waits while the other path still has an audible Polivoks share.
    if (noteActive && requested != 0 && modeCrossfade[1 - path].position > 0.0)
        return;

    if (immediate)
    {
        fade.target = fade.position = fade.weight = (double) requested;
        fade.kind = requested;
        return;
    }
    // The family that is about to fade in is cleared first, so it brings no old signal with it.
    // kind changes at the start of the fade, while position tells how far the fade has come.
    if (fade.kind != requested)
    {
        if (requested == 0)
            resetLadderFamily (path);
        else
            resetPolivoksFamily (path);
        fade.kind = requested;
        fade.target = (double) requested;
    }
}

void ZedudeZ1Voice::stepModeCrossfade (ModeCrossfade& fade) noexcept
{
    if (fade.position != fade.target)
    {
        fade.position = stepTowards (fade.position, fade.target, modeStep);
        fade.weight = crossfadeShape (fade.position);
    }
    else
    {
        // From the call after arrival the weight is the position itself, exactly 0 or 1, whatever
        // rounding crossfadeShape may leave.
        fade.weight = fade.position;
    }
}

void ZedudeZ1Voice::advanceFilterModeCrossfade() noexcept
{
    stepModeCrossfade (modeCrossfade[0]);
    auto& second = modeCrossfade[1];
    // The second path needs no step while it is unused, no route is fading and its own fade has
    // arrived.
    if (filterPathNeededFlags[1] || routeCrossfadeActive || second.position != second.target)
        stepModeCrossfade (second);

    // Only requests for a Polivoks model can be made to wait, so with both models at 0 nothing is
    // pending.
    if (parameters.filterModel == 0 && parameters.filter2Model == 0)
        return;
    if (modeCrossfade[0].position != 0.0 || second.position != 0.0)
        return;

    // Both Polivoks shares have gone: take up a request that had to wait.
    auto& first = modeCrossfade[0];
    // Path 0 is served first, but only its target changes here. Its position is still 0 when path
    // 1 makes its request below, so the waiting test lets that one pass and both paths can fade in
    // together.
    const std::int32_t family = parameters.filterModel != 0 ? 1 : 0;
    if (first.kind != family)
    {
        if (family == 0)
            resetLadderFamily (0);
        else
            resetPolivoksFamily (0);
        first.kind = family;
        first.target = (double) family;
    }
    applyFilterModeRequest (1, false);
}

//==============================================================================
void ZedudeZ1Voice::recomputeNeededPathsFromWeights() noexcept
{
    std::array<bool, 3> needed {};
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        const double toFilter2 = routeToFilter2.weight[r];
        const double toFilter3 = routeToFilter3.weight[r];
        // A row's share for filter 3 comes off the top, and the rest is divided between filters 1
        // and 2. With 0.4 towards filter 2 and 0 towards filter 3, paths 0 and 1 are needed; with
        // 1 towards filter 3, only path 2 is, whatever the filter 2 weight says.
        needed[0] = needed[0] || (toFilter2 < 1.0 && toFilter3 < 1.0);
        needed[1] = needed[1] || (toFilter2 > 0.0 && toFilter3 < 1.0);
        needed[2] = needed[2] || toFilter3 > 0.0;
    }
    filterPathNeededFlags = needed;
}

// Sets each row's route targets from the parameters, with filter 3 taking precedence when a row is
// assigned to both filter 2 and filter 3.
void ZedudeZ1Voice::applyFilterRouteRequest (bool immediate) noexcept
{
    std::array<bool, 3> needed {};
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        const bool toFilter2 = parameters.oscillatorFilterB[r] != 0;
        const bool toFilter3 = parameters.oscillatorFilterC[r];
        routeToFilter2.target[r] = toFilter2 ? 1.0 : 0.0;
        routeToFilter3.target[r] = toFilter3 ? 1.0 : 0.0;
        needed[0] = needed[0] || (! toFilter2 && ! toFilter3);
        needed[1] = needed[1] || (toFilter2 && ! toFilter3);
        needed[2] = needed[2] || toFilter3;
    }

    if (immediate)
    {
        routeToFilter2.position = routeToFilter2.weight = routeToFilter2.target;
        routeToFilter3.position = routeToFilter3.weight = routeToFilter3.target;
        filterPathNeededFlags = needed;
        routeCrossfadeActive = false;
        refreshRowRoutes();
    }
    else
    {
        // While fading, the needed flags are not overwritten with the new demand, because the
        // paths being left are still heard. advanceFilterRouteCrossfade brings the flags up to
        // date from the weights.
        routeCrossfadeActive = routeToFilter2.position != routeToFilter2.target
                            || routeToFilter3.position != routeToFilter3.target;
        // A path that comes into use starts from silence and fades in.
        for (std::size_t p = 0; p < 3; ++p)
            if (needed[p] && ! filterPathNeededFlags[p])
                resetFilterPath (p);
    }
    refreshEnvelopeAdvancing();
}

void ZedudeZ1Voice::advanceFilterRouteCrossfade() noexcept
{
    for (auto* fade : { &routeToFilter2, &routeToFilter3 })
    {
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            if (fade->position[r] != fade->target[r])
            {
                fade->position[r] = stepTowards (fade->position[r], fade->target[r], routeStep);
                fade->weight[r] = crossfadeShape (fade->position[r]);
            }
            else
            {
                fade->weight[r] = fade->position[r];
            }
        }
    }
    // The order matters: the needed flags and row routes are derived from the weights just
    // stepped, and the envelopes' state is refreshed last, once flags and fade state are current.
    recomputeNeededPathsFromWeights();
    refreshRowRoutes();
    routeCrossfadeActive = routeToFilter2.position != routeToFilter2.target
                        || routeToFilter3.position != routeToFilter3.target;
    refreshEnvelopeAdvancing();
}
} // namespace vornith::dsp
