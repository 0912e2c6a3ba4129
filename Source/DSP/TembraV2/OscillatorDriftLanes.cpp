// The drift of several copies at once: each copy is one lane, and its five
// random walks, its depth ramp and its cents advance side by side, four
// copies to a vector. A walk that reaches the end of its segment draws a new
// target from its own generator; that happens once in many seconds, so the
// lanes stop right after the step where it happens, the copy's generator
// draws the target exactly as advance() would, and the lanes carry on.
// Lanes without a drifting copy are inert: every number in them is 0, so
// they give 0 cents (a ratio of exactly 1) and never end a segment.

#include "DSP/TembraV2/OscillatorDrift.h"

#include "DSP/Common/VectorClones.h"
#include "DSP/TembraV2/VectorExp2.h"

#include <algorithm>
#include <cstring>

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
constexpr std::size_t chunkSteps = 64; // steps per pass over a vector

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
    Lanes4 lastCents[3];    // of the latest step, per row
    double* rows;           // the vector's cents row by row, per step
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
    made sure none does. The phases live in registers for the stretch. The
    cents go out row by row, whole vectors at a time. Without `mayClip` the
    caller has made sure no cents can reach the limit. */
template <bool ramping, bool watchSegments, bool mayClip>
[[gnu::always_inline]] inline std::size_t runSteps (DriftVector& v, std::size_t first, std::size_t last) noexcept
{
    const Lanes4 limit = splat (OscillatorDrift::maximumCents);
    const Mask4 copyOn = v.copyOn != 0.0;
    Lanes4 copyScale = v.copyAmount * v.peak; // changes only while the depth ramps
    Lanes4 phase[walkCount];
    for (std::size_t w = 0; w < walkCount; ++w)
        phase[w] = v.phase[w];
    Lanes4 lastCents[3] = { v.lastCents[0], v.lastCents[1], v.lastCents[2] };

    std::size_t i = first;
    while (i < last)
    {
        if constexpr (ramping)
        {
            stepDepthRamp (v);
            copyScale = v.copyAmount * v.peak;
        }
        Lanes4 value[walkCount];
        for (std::size_t w = 0; w < walkCount; ++w)
            value[w] = v.previous[w] + v.span[w] * smootherstepInside (phase[w]);
        const Lanes4 shared = 0.35 * value[0];
        const Lanes4 copy = copyOn ? copyScale * value[4] : splat (0.0);
        for (std::size_t r = 0; r < 3; ++r)
        {
            const Lanes4 c = v.peak * (shared + 0.65 * value[r + 1]) + copy;
            Lanes4 held = c;
            if constexpr (mayClip)
                held = c < -limit ? -limit : (limit < c ? limit : c);
            lastCents[r] = held;
            std::memcpy (v.rows + (3 * i + r) * OscillatorDrift::maximumTogether, &held, sizeof (held));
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
    for (std::size_t r = 0; r < 3; ++r)
        v.lastCents[r] = lastCents[r];
    return i - first;
}

/** How a stretch of steps runs (see runSteps). */
struct StretchKind
{
    bool ramping;
    bool watchSegments;
    bool mayClip; // always while ramping
};

template <bool watchSegments>
[[gnu::always_inline]] inline std::size_t runStepsOf (DriftVector& v, StretchKind kind, std::size_t first,
                                                      std::size_t last) noexcept
{
    if (kind.ramping)
        return runSteps<true, watchSegments, true> (v, first, last);
    return kind.mayClip ? runSteps<false, watchSegments, true> (v, first, last)
                        : runSteps<false, watchSegments, false> (v, first, last);
}

QUARMELO_VECTOR_CLONES
std::size_t runDriftVector (DriftVector& v, StretchKind kind, std::size_t first, std::size_t last) noexcept
{
    return kind.watchSegments ? runStepsOf<true> (v, kind, first, last) : runStepsOf<false> (v, kind, first, last);
}

/** Cents to ratios in place, driftExp2 (cents / 1200), for the vectors at
    rows + j * stride, j < count, from the series alone: the drift's cents
    never leave +-75, so the exponent stays inside +-1/16 where driftExp2 is
    its series. */
QUARMELO_VECTOR_CLONES
void centsToRatios (double* rows, std::size_t count, std::size_t stride) noexcept
{
    for (std::size_t j = 0; j < count; ++j)
    {
        Lanes4 x;
        std::memcpy (&x, rows + j * stride, sizeof (x));
        const Lanes4 y = exp2Series (x / 1200.0);
        std::memcpy (rows + j * stride, &y, sizeof (y));
    }
}

/** centsToRatios over `count` contiguous values, eight lanes to a vector
    value (one register with AVX-512, two halves with AVX2): every lane takes
    the same operations, so the width changes no bits. */
typedef double Lanes8 __attribute__ ((vector_size (64)));

[[gnu::always_inline]] inline void centsToRatiosInPlace (double* values, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; i += 8)
    {
        Lanes8 x;
        std::memcpy (&x, values + i, sizeof (x));
        const Lanes8 y = exp2Series (x / 1200.0);
        std::memcpy (values + i, &y, sizeof (y));
    }
}

#if QUARMELO_WIDER_VECTORS
const bool eightWideRatios = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") != 0;
}();

[[gnu::target ("avx512f")]] void centsToRatiosEightWide (double* values, std::size_t count) noexcept
{
    centsToRatiosInPlace (values, count);
}
#else
constexpr bool eightWideRatios = false;

void centsToRatiosEightWide (double* values, std::size_t count) noexcept
{
    centsToRatiosInPlace (values, count);
}
#endif

QUARMELO_VECTOR_CLONES
void centsToRatiosFourWide (double* values, std::size_t count) noexcept
{
    centsToRatiosInPlace (values, count);
}

/** Cents to ratios for every lane of `rowCount` whole rows of maximumTogether
    lanes (a multiple of eight values). */
void centsToRatiosOfWholeRows (double* rows, std::size_t rowCount) noexcept
{
    static_assert (OscillatorDrift::maximumTogether % 8 == 0);
    const std::size_t count = rowCount * OscillatorDrift::maximumTogether;
    if (eightWideRatios)
        centsToRatiosEightWide (rows, count);
    else
        centsToRatiosFourWide (rows, count);
}

void fillRows (double* rows, std::size_t count, std::size_t stride, double value) noexcept
{
    const Lanes4 v = splat (value);
    for (std::size_t j = 0; j < count; ++j)
        std::memcpy (rows + j * stride, &v, sizeof (v));
}

/** Whether some lane's cents could reach the +-75 limit at its present
    depth: each walk stays within +-1 (give or take rounding, far inside the
    margin), so a lane's cents stay within peak x (1 + copy amount). */
bool centsMayReachLimit (const DriftVector& v) noexcept
{
    for (std::size_t k = 0; k < laneCount; ++k)
        if (! (v.peak[k] * (1.0 + v.copyAmount[k]) * (1.0 + 1.0e-9) < OscillatorDrift::maximumCents))
            return true;
    return false;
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

void OscillatorDrift::loadLane (OscillatorDriftLanes& v, std::size_t k) const noexcept
{
    const bool copyOn = copyDriftAmount > 0.0;
    for (std::size_t w = 0; w < walkCount; ++w)
    {
        const auto& s = w < 4 ? streams[w] : copyStream;
        v.previous[w][k] = s.previous;
        v.span[w][k] = s.target - s.previous;
        v.phase[w][k] = w < 4 || copyOn ? s.phase : 0.0; // a copy stream that does not count stays inert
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
}

void OscillatorDrift::storeLane (const OscillatorDriftLanes& v, std::size_t k) noexcept
{
    for (std::size_t w = 0; w < walkCount; ++w)
        if (w < 4 || copyDriftAmount > 0.0)
            walkOf (streams, copyStream, w).phase = v.phase[w][k];
    depthCurrent = v.depthCurrent[k];
    depthRampRemaining = (std::uint64_t) v.rampRemaining[k];
    peakCents = v.peak[k];
    for (std::size_t r = 0; r < 3; ++r)
        lastCents[r] = v.lastCents[r][k];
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

void OscillatorDrift::advanceLaneVector (OscillatorDrift* const* laneDrifts, double* rows, std::size_t steps) noexcept
{
    DriftVector v {}; // inert lanes stay all 0
    for (std::size_t k = 0; k < laneCount; ++k)
        if (laneDrifts[k] != nullptr)
            laneDrifts[k]->loadLane (v, k);

    for (std::size_t done = 0; done < steps; done += chunkSteps)
    {
        const std::size_t n = std::min (chunkSteps, steps - done);
        v.rows = rows + 3 * maximumTogether * done;
        for (std::size_t i = 0; i < n;)
        {
            // The ramp runs while any lane still ramps, then the plain steps;
            // the end of a segment is watched for only where one is near.
            const std::size_t ramp = rampStepsLeft (v);
            const std::size_t stretch = ramp > 0 ? std::min (ramp, n - i) : n - i;
            const bool watch = ! walksStayInside (v, stretch);
            i += runDriftVector (v, { ramp > 0, watch, ramp > 0 || centsMayReachLimit (v) }, i, i + stretch);
            if (watch)
                for (std::size_t k = 0; k < laneCount; ++k)
                    if (laneDrifts[k] != nullptr)
                        laneDrifts[k]->endLaneSegments (v, k);
        }
    }
    for (std::size_t k = 0; k < laneCount; ++k)
        if (auto* d = laneDrifts[k])
        {
            d->storeLane (v, k);
            d->movementCount += steps;
        }
}

void OscillatorDrift::advanceRatiosTogether (OscillatorDrift* const* drifts, std::size_t count, std::size_t steps,
                                             double* ratios) noexcept
{
    if (drifts == nullptr || ratios == nullptr || steps == 0)
        return;
    count = std::min (count, maximumTogether);

    // Each copy keeps its own lane, so that a row's ratios are whole vectors.
    // The cents of the whole stretch come first, then their ratios in one
    // pass, whose independent vectors keep the processor busier than a
    // ratio's long chain of dependent steps right after its cents would.
    OscillatorDrift* inLanes[maximumTogether] {};
    OscillatorDrift* oneByOne[maximumTogether] {};
    for (std::size_t k = 0; k < count; ++k)
    {
        auto* d = drifts[k];
        if (d == nullptr || d->depth == 0.0)
            continue;
        d->initializeIfNeeded(); // as the first advance() would
        (d->canAdvanceInLanes() ? inLanes : oneByOne)[k] = d;
    }
    const auto anyIn = [] (OscillatorDrift* const* lanes) noexcept
    {
        return std::any_of (lanes, lanes + laneCount, [] (const OscillatorDrift* d) { return d != nullptr; });
    };
    const std::size_t rowSteps = 3 * steps;
    bool converted[maximumTogether / laneCount] {};
    for (std::size_t first = 0; first < maximumTogether; first += laneCount)
    {
        double* rows = ratios + first;
        if (! anyIn (inLanes + first) && ! anyIn (oneByOne + first))
        {
            fillRows (rows, rowSteps, maximumTogether, 1.0); // nothing drifts here
            continue;
        }
        if (anyIn (inLanes + first))
            advanceLaneVector (inLanes + first, rows, steps);
        else
            fillRows (rows, rowSteps, maximumTogether, 0.0);
        for (std::size_t k = first; k < first + laneCount; ++k)
            if (auto* d = oneByOne[k])
                for (std::size_t i = 0; i < steps; ++i)
                {
                    const auto c = d->advance();
                    for (std::size_t r = 0; r < 3; ++r)
                        ratios[(3 * i + r) * maximumTogether + k] = c[r];
                }
        converted[first / laneCount] = true;
    }

    // Cents to ratios once every vector's cents are in: whole rows at once
    // where every vector drifts (the common case), else vector by vector.
    static_assert (maximumTogether == 2 * laneCount);
    if (converted[0] && converted[1])
    {
        centsToRatiosOfWholeRows (ratios, rowSteps);
        return;
    }
    for (std::size_t first = 0; first < maximumTogether; first += laneCount)
        if (converted[first / laneCount])
            centsToRatios (ratios + first, rowSteps, maximumTogether);
}
} // namespace vornith::dsp::tembra_v2
