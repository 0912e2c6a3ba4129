// The drift of several copies at once: each copy is one lane, and its five
// random walks, its depth ramp and its cents advance side by side, four
// copies to a vector. A walk that reaches the end of its segment draws a new
// target from its own generator; that happens once in many seconds, so the
// lanes stop right after the step where it happens, the copy's generator
// draws the target exactly as advance() would, and the lanes carry on.

#include "DSP/TembraV2/OscillatorDrift.h"

#include "DSP/Common/VectorClones.h"

#include <algorithm>

#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace vornith::dsp::tembra_v2
{
namespace
{
typedef double Lanes4 __attribute__ ((vector_size (32)));
typedef long long Mask4 __attribute__ ((vector_size (32)));

constexpr std::size_t walkCount = 5; // four streams, then the copy's own
constexpr std::size_t laneCount = 4;

} // namespace

/** Four copies' drift. Walks, ramp and scales are laid out lane by lane so
    that each step is a handful of whole-vector operations. */
struct OscillatorDriftLanes
{
    Lanes4 previous[walkCount];
    Lanes4 span[walkCount]; // target - previous
    Lanes4 phase[walkCount];
    Lanes4 phaseStep;
    Lanes4 copyPhaseStep;   // 0 where the copy stream stands still
    Lanes4 copyOn;          // 1 where the copy stream counts, else 0
    Lanes4 copyAmount;
    Lanes4 peak;
    Lanes4 depthCurrent;
    Lanes4 depthStep;
    Lanes4 depthTarget;
    Lanes4 rampRemaining;   // samples left in the depth ramp
    double* out[laneCount]; // cents of the lane's copy, three per step
};

namespace
{
using DriftVector = OscillatorDriftLanes;

[[gnu::always_inline]] inline Lanes4 splat (double v) noexcept
{
    return Lanes4 { v, v, v, v };
}

[[gnu::always_inline]] inline bool anyLane (Mask4 m) noexcept
{
    return (m[0] | m[1] | m[2] | m[3]) != 0;
}

/** OscillatorDrift::smootherstep for x in 0..1, where its clamp changes
    nothing: the lanes only ever see phases inside their segment. */
[[gnu::always_inline]] inline Lanes4 smootherstepInside (Lanes4 x) noexcept
{
    return x * x * x * (x * (6.0 * x - 15.0) + 10.0);
}

/** OscillatorDrift::peakCentsFor on four lanes (the depth is finite here). */
[[gnu::always_inline]] inline Lanes4 peakCentsFor (Lanes4 depth) noexcept
{
    const Lanes4 c = depth < 0.0 ? splat (0.0) : (1.0 < depth ? splat (1.0) : depth);
    const Lanes4 c2 = c * c;
    return 25.0 * c2 + 50.0 * c2 * c2 * c2;
}

/** One sample of OscillatorDrift::stepDepthRamp on the lanes still ramping. */
[[gnu::always_inline]] inline void stepDepthRamp (DriftVector& v) noexcept
{
    const Mask4 on = v.rampRemaining > 0.0;
    v.depthCurrent = on ? v.depthCurrent + v.depthStep : v.depthCurrent;
    v.rampRemaining = on ? v.rampRemaining - 1.0 : v.rampRemaining;
    v.depthCurrent = (on & (v.rampRemaining == 0.0)) ? v.depthTarget : v.depthCurrent;
    v.peak = on ? peakCentsFor (v.depthCurrent) : v.peak;
}

/** Steps [first, last) of OscillatorDrift::advance() on four lanes: the ramp
    (while one runs), the cents from the walks, then the walks' move. With
    `watchSegments` it stops after the first step in which a walk reaches the
    end of its segment and returns the steps done; without, the caller has
    made sure none does. The phases live in registers for the stretch. */
template <bool ramping, bool watchSegments>
[[gnu::always_inline]] inline std::size_t runSteps (DriftVector& v, std::size_t first, std::size_t last) noexcept
{
    const Lanes4 limit = splat (OscillatorDrift::maximumCents);
    const Mask4 copyOn = v.copyOn != 0.0;
    Lanes4 phase[walkCount];
    for (std::size_t w = 0; w < walkCount; ++w)
        phase[w] = v.phase[w];

    std::size_t i = first;
    while (i < last)
    {
        if constexpr (ramping)
            stepDepthRamp (v);
        Lanes4 value[walkCount];
        for (std::size_t w = 0; w < walkCount; ++w)
            value[w] = v.previous[w] + v.span[w] * smootherstepInside (phase[w]);
        const Lanes4 shared = 0.35 * value[0];
        const Lanes4 copy = copyOn ? v.copyAmount * v.peak * value[4] : splat (0.0);
        for (std::size_t r = 0; r < 3; ++r)
        {
            const Lanes4 c = v.peak * (shared + 0.65 * value[r + 1]) + copy;
            const Lanes4 held = c < -limit ? -limit : (limit < c ? limit : c);
            for (std::size_t k = 0; k < laneCount; ++k)
                v.out[k][3 * i + r] = held[k];
        }
        for (std::size_t w = 0; w + 1 < walkCount; ++w)
            phase[w] += v.phaseStep;
        phase[4] += v.copyPhaseStep;
        ++i;
        if constexpr (watchSegments)
        {
            Mask4 ended = phase[0] >= 1.0;
            for (std::size_t w = 1; w < walkCount; ++w)
                ended |= phase[w] >= 1.0;
            if (anyLane (ended))
                break;
        }
    }
    for (std::size_t w = 0; w < walkCount; ++w)
        v.phase[w] = phase[w];
    return i - first;
}

QUARMELO_VECTOR_CLONES
std::size_t runDriftVector (DriftVector& v, bool ramping, bool watchSegments, std::size_t first,
                            std::size_t last) noexcept
{
    if (ramping)
        return watchSegments ? runSteps<true, true> (v, first, last) : runSteps<true, false> (v, first, last);
    return watchSegments ? runSteps<false, true> (v, first, last) : runSteps<false, false> (v, first, last);
}

/** The most ramp samples any lane has left, as a step count. */
std::size_t rampStepsLeft (const DriftVector& v) noexcept
{
    double most = 0.0;
    for (std::size_t k = 0; k < laneCount; ++k)
        most = std::max (most, v.rampRemaining[k]);
    return (std::size_t) most;
}

/** Whether every walk stays inside its segment for `steps` more steps: the
    sum of the increments is bounded well clear of the end (their rounding is
    far below the margin). */
bool walksStayInside (const DriftVector& v, std::size_t steps) noexcept
{
    const double n = (double) steps;
    for (std::size_t k = 0; k < laneCount; ++k)
    {
        for (std::size_t w = 0; w + 1 < walkCount; ++w)
            if (! (v.phase[w][k] + n * v.phaseStep[k] < 1.0 - 1.0e-9))
                return false;
        if (! (v.phase[4][k] + n * v.copyPhaseStep[k] < 1.0 - 1.0e-9))
            return false;
    }
    return true;
}

/** Lane `to` takes over everything lane `from` holds. */
void copyLane (DriftVector& v, std::size_t from, std::size_t to) noexcept
{
    for (std::size_t w = 0; w < walkCount; ++w)
    {
        v.previous[w][to] = v.previous[w][from];
        v.span[w][to] = v.span[w][from];
        v.phase[w][to] = v.phase[w][from];
    }
    for (auto* field : { &v.phaseStep, &v.copyPhaseStep, &v.copyOn, &v.copyAmount, &v.peak, &v.depthCurrent,
                         &v.depthStep, &v.depthTarget, &v.rampRemaining })
        (*field)[to] = (*field)[from];
    v.out[to] = v.out[from];
}

OscillatorDriftStream& walkOf (OscillatorDriftStream* streams, OscillatorDriftStream& copyStream, std::size_t w) noexcept
{
    return w < 4 ? streams[w] : copyStream;
}
} // namespace

bool OscillatorDrift::canAdvanceInLanes() const noexcept
{
    // The lanes skip smootherstep's clamp, so every walk must start inside its
    // segment and a step must be shorter than a segment; only absurdly low
    // sample rates break that, and those copies run one by one.
    if (depth == 0.0 || ! streams[0].initialised || ! (phaseIncrement < 1.0))
        return false;
    const auto inside = [] (const OscillatorDriftStream& s) { return s.phase >= 0.0 && s.phase < 1.0; };
    for (const auto& s : streams)
        if (! inside (s))
            return false;
    return ! (copyDriftAmount > 0.0) || inside (copyStream);
}

void OscillatorDrift::loadLane (OscillatorDriftLanes& v, std::size_t k, double* out) const noexcept
{
    const bool copyOn = copyDriftAmount > 0.0;
    for (std::size_t w = 0; w < walkCount; ++w)
    {
        const auto& s = w < 4 ? streams[w] : copyStream;
        v.previous[w][k] = s.previous;
        v.span[w][k] = s.target - s.previous;
        v.phase[w][k] = s.phase;
    }
    v.phaseStep[k] = phaseIncrement;
    v.copyPhaseStep[k] = copyOn ? phaseIncrement : 0.0;
    v.copyOn[k] = copyOn ? 1.0 : 0.0;
    v.copyAmount[k] = copyDriftAmount;
    v.peak[k] = peakCents;
    v.depthCurrent[k] = depthCurrent;
    v.depthStep[k] = depthStep;
    v.depthTarget[k] = depthTarget;
    v.rampRemaining[k] = (double) depthRampRemaining;
    v.out[k] = out;
}

void OscillatorDrift::storeLane (const OscillatorDriftLanes& v, std::size_t k) noexcept
{
    for (std::size_t w = 0; w < walkCount; ++w)
        if (w < 4 || copyDriftAmount > 0.0)
            walkOf (streams, copyStream, w).phase = v.phase[w][k];
    depthCurrent = v.depthCurrent[k];
    depthRampRemaining = (std::uint64_t) v.rampRemaining[k];
    peakCents = v.peak[k];
}

void OscillatorDrift::endLaneSegments (OscillatorDriftLanes& v, std::size_t k) noexcept
{
    for (std::size_t w = 0; w < walkCount; ++w)
    {
        if (! (v.phase[w][k] >= 1.0))
            continue;
        auto& s = walkOf (streams, copyStream, w);
        s.phase = v.phase[w][k];
        endSegmentIfDue (s);
        v.previous[w][k] = s.previous;
        v.span[w][k] = s.target - s.previous;
        v.phase[w][k] = s.phase;
    }
}

void OscillatorDrift::advanceTogether (OscillatorDrift* const* drifts, std::size_t count, std::size_t steps,
                                       double* cents) noexcept
{
    if (drifts == nullptr || cents == nullptr || steps == 0)
        return;
    count = std::min (count, maximumTogether);

    OscillatorDrift* inLanes[maximumTogether];
    double* laneOut[maximumTogether];
    std::size_t used = 0;
    for (std::size_t k = 0; k < count; ++k)
    {
        auto& d = *drifts[k];
        double* out = cents + k * steps * 3;
        if (d.depth == 0.0)
        {
            std::fill (out, out + steps * 3, 0.0); // as advance() gives
            continue;
        }
        d.initializeIfNeeded(); // as the first advance() would
        if (d.canAdvanceInLanes())
        {
            laneOut[used] = out;
            inLanes[used++] = &d;
            continue;
        }
        for (std::size_t i = 0; i < steps; ++i)
        {
            const auto c = d.advance();
            std::copy (c.begin(), c.end(), out + 3 * i);
        }
    }

    for (std::size_t first = 0; first < used; first += laneCount)
    {
        // Spare lanes repeat the vector's last copy: they compute the same
        // numbers into the same place, and only real lanes are stored back.
        const std::size_t real = std::min (laneCount, used - first);
        DriftVector v;
        for (std::size_t k = 0; k < laneCount; ++k)
            if (k < real)
                inLanes[first + k]->loadLane (v, k, laneOut[first + k]);
            else
                copyLane (v, real - 1, k);
        for (std::size_t i = 0; i < steps;)
        {
            const std::size_t ramp = rampStepsLeft (v);
            const std::size_t stretch = ramp > 0 ? std::min (ramp, steps - i) : steps - i;
            const bool watch = ! walksStayInside (v, stretch);
            i += runDriftVector (v, ramp > 0, watch, i, i + stretch);
            if (! watch)
                continue;
            for (std::size_t k = 0; k < real; ++k)
                inLanes[first + k]->endLaneSegments (v, k);
            for (std::size_t k = real; k < laneCount; ++k)
                copyLane (v, real - 1, k);
        }
        for (std::size_t k = 0; k < real; ++k)
        {
            auto& d = *inLanes[first + k];
            d.storeLane (v, k);
            std::copy (v.out[k] + 3 * (steps - 1), v.out[k] + 3 * steps, d.lastCents);
            d.movementCount += steps;
        }
    }
}
} // namespace vornith::dsp::tembra_v2
