#include "DSP/Polivoks/PolivoksCoreLanes.h"
#include "DSP/Polivoks/LanePack.h"

#include "DSP/Common/LaneVectors.h"
#include "DSP/Common/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

// The integrator step of the circuit, run stage by stage across all lanes of a
// batch: every loop below has independent iterations, so the lanes overlap in
// the processor instead of waiting on each other's long tanh chains. Per lane the
// arithmetic is exactly that of a filter rendered alone.
namespace vornith::dsp::polivoks
{

void Filter::loadCircuitConstants (CoreLanes& lanes, std::size_t first, std::size_t end) const noexcept
{
    for (std::size_t i = first; i < end; ++i)
    {
        lanes.positiveLevel[i] = calibration.positiveLevel;
        lanes.negativeLevel[i] = calibration.negativeLevel;
        lanes.stagePositive[i] = stagePositiveLimit;
        lanes.stageNegative[i] = stageNegativeLimit;
        lanes.positiveRail[i] = positiveRail;
        lanes.negativeRail[i] = negativeRail;
        lanes.leak[i] = calibration.integratorLeak;
        lanes.period[i] = internalPeriod;
        lanes.crossoverThreshold[i] = calibration.crossoverThreshold;
        lanes.crossoverCoefficient[i] = crossoverCoefficient;
    }
}

bool Filter::sameCircuitConstants (const Filter& other) const noexcept
{
    // One accepted calibration at one internal rate: every constant derived
    // from the two is the same.
    return calibrationStamp == other.calibrationStamp && internalPeriod == other.internalPeriod
        && crossoverCoefficient == other.crossoverCoefficient;
}

void Filter::loadCore (CoreLanes& lanes, std::size_t i) const noexcept
{
    lanes.omega1[i] = omega1;
    lanes.omega2[i] = omega2;
    lanes.slew1Up[i] = slew1Up;
    lanes.slew1Down[i] = slew1Down;
    lanes.slew2Up[i] = slew2Up;
    lanes.slew2Down[i] = slew2Down;
    lanes.residualAmount1[i] = residualAmount1;
    lanes.residualAmount2[i] = residualAmount2;
    lanes.dampingBase[i] = dampingBase;
    lanes.dampingLevel[i] = dampingLevel;
    lanes.nonlinear[i] = residualAmount1 != 0.0 || residualAmount2 != 0.0 ? 1.0 : 0.0;
    lanes.integrator1[i] = integrator1;
    lanes.integrator2[i] = integrator2;
    lanes.residual1[i] = residual1;
    lanes.residual2[i] = residual2;
    lanes.bandPassCache[i] = bandPassCache;
    lanes.lowPassCache[i] = lowPassCache;
}

void Filter::storeCore (const CoreLanes& lanes, std::size_t i) noexcept
{
    integrator1 = lanes.integrator1[i];
    integrator2 = lanes.integrator2[i];
    residual1 = lanes.residual1[i];
    residual2 = lanes.residual2[i];
    bandPassCache = lanes.bandPassCache[i];
    lowPassCache = lanes.lowPassCache[i];
}

void Filter::loadCores (Filter* const* filters, std::size_t count, CoreLanes& lanes) noexcept
{
    lanes.count = count;
    lanes.clearSpareLanes();
    // The voice's filters share their circuit: its constants then fill every
    // lane at once (spare lanes too, which stay silent with any positive
    // levels), and only what differs is copied lane by lane.
    bool shared = true;
    for (std::size_t i = 1; i < count; ++i)
        shared = shared && filters[i]->sameCircuitConstants (*filters[0]);
    if (shared)
        filters[0]->loadCircuitConstants (lanes, 0, CoreLanes::paddedCount (count));
    for (std::size_t i = 0; i < count; ++i)
    {
        if (! shared)
            filters[i]->loadCircuitConstants (lanes, i, i + 1);
        filters[i]->loadCore (lanes, i);
    }
}

void Filter::storeCores (Filter* const* filters, std::size_t count, const CoreLanes& lanes) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        filters[i]->storeCore (lanes, i);
}

namespace
{
using namespace lanes;

// The core's lanes as vector values: one register-wide vector, or a pack of
// them whose parts run side by side (see LanePack).

template <typename V>
[[gnu::always_inline]] inline V splatOf (double v) noexcept
{
    V r;
    if constexpr (Packed<V>)
    {
        for (auto& part : r.part)
            part = splatOf<std::remove_reference_t<decltype (part)>> (v);
    }
    else
    {
        for (std::size_t i = 0; i < widthOf<V>; ++i)
            r[i] = v;
    }
    return r;
}


template <typename M>
[[gnu::always_inline]] inline bool anyOf (M m) noexcept
{
    if constexpr (Packed<M>)
    {
        auto folded = m.part[0];
        for (const auto& part : m.part)
            folded |= part;
        return anyOf (folded);
    }
    else
    {
        auto folded = m[0];
        for (std::size_t i = 1; i < sizeof (M) / sizeof (folded); ++i)
            folded |= m[i];
        return folded != 0;
    }
}

template <typename V>
[[gnu::always_inline]] inline V magnitude (V x) noexcept
{
    if constexpr (Packed<V>)
    {
        for (auto& part : x.part)
            part = magnitude (part);
        return x;
    }
    else
    {
        return (V) ((MaskOf<V>) x & 0x7FFFFFFFFFFFFFFFll);
    }
}

// The lane tests below are written as choices between values rather than as
// masks combined with & and |: for eight-lane vectors the compiler keeps the
// former in mask registers but takes the latter apart lane by lane.

/** Zero where |x| is below the flush threshold (-0 included), else x; a NaN
    passes. */
template <typename V>
[[gnu::always_inline]] inline V flush (V x) noexcept
{
    return select (magnitude (x) < halfband::flushThreshold, splatOf<V> (0.0), x);
}

/** One integrator's move: slew-limited rate, then the supply rails. */
template <typename V>
[[gnu::always_inline]] inline V advanceIntegrator (V integrator, V rate, V period, V positiveRail,
                                                   V negativeRail) noexcept
{
    const V zero = splatOf<V> (0.0);
    const V move = rate * period;
    // No move further into a rail the integrator already sits on: the move's
    // part towards that rail is taken off (leaving +0), the test on the
    // integrator choosing between values so that no two lane masks combine.
    const V positivePart = select (move > 0.0, move, zero);
    const V upward = select (integrator >= positiveRail, move - positivePart, move);
    const V negativePart = select (upward < 0.0, upward, zero);
    const V step = select (integrator <= -negativeRail, upward - negativePart, upward);
    const V moved = integrator + step;
    const V low = -negativeRail;
    return flush (select (moved < low, low, select (positiveRail < moved, positiveRail, moved)));
}

/** Filter::tanhApprox's odd polynomial, for |x| <= 0.125. */
template <typename V>
[[gnu::always_inline]] inline V tanhPolynomial (V x) noexcept
{
    const V x2 = x * x;
    return x * (1.0 + x2 * (-0.3333333333332179 + x2 * (0.13333333324711774
        + x2 * (-0.05396823040347857 + x2 * (0.02186657473197361 + x2 * -0.008696834841470337)))));
}


/** a * b + c rounded once, lane by lane: the processor's fused instruction
    where the build has it, the library's fma elsewhere (same bits). */
template <typename V>
[[gnu::always_inline]] inline V fusedMultiplyAdd (V a, V b, V c) noexcept
{
    if constexpr (Packed<V>)
    {
        for (std::size_t i = 0; i < sizeof (a.part) / sizeof (a.part[0]); ++i)
            a.part[i] = fusedMultiplyAdd (a.part[i], b.part[i], c.part[i]);
        return a;
    }
    else
    {
        for (std::size_t i = 0; i < widthOf<V>; ++i)
            a[i] = __builtin_fma (a[i], b[i], c[i]);
        return a;
    }
}

/** clipPolynomial on every lane. */
template <typename V>
[[gnu::always_inline]] inline V clipPolynomial (V x, const V (&a)[5]) noexcept
{
    const V y = x * x;
    const V y2 = y * y;
    const V low = x * fusedMultiplyAdd (y, a[0], splatOf<V> (1.0));
    const V high = fusedMultiplyAdd (y2, fusedMultiplyAdd (y, a[4], a[3]), fusedMultiplyAdd (y, a[2], a[1]));
    return fusedMultiplyAdd (x * y2, high, low);
}

/** A soft clip's two levels with their reciprocals and scaled series. */
template <typename V>
struct ClipLevels
{
    V inversePositive, inverseNegative;
    V positiveSeries[5], negativeSeries[5];

    [[gnu::always_inline]] static ClipLevels load (const double* positiveRow, const double* negativeRow) noexcept
    {
        ClipLevels c;
        c.inversePositive = 1.0 / loadLanes<V> (positiveRow);
        c.inverseNegative = 1.0 / loadLanes<V> (negativeRow);
        scaledClipSeries (c.inversePositive, c.positiveSeries);
        scaledClipSeries (c.inverseNegative, c.negativeSeries);
        return c;
    }
};

/** Filter::asymmetricSoftClip through the polynomial, exactly as lane by lane
    wherever the argument lies within the polynomial's range (the common case:
    op-amp levels sit well above the signal). The levels' reciprocals are
    formed once per host sample, off the step's chain. `widest` keeps each
    lane's largest argument so far: a lane past the range needs the library
    tanh. */
template <typename V>
[[gnu::always_inline]] inline V softClip (V x, const ClipLevels<V>& levels, V& widest) noexcept
{
    // Every lane's levels are positive and finite (a checked calibration's,
    // or the spare lanes' ones), so the lane-by-lane clip's guard against
    // other levels has nothing to catch here.
    // The series runs on x itself (see Filter::asymmetricSoftClip): the
    // level's choice feeds the coefficients, and the range test on x / level
    // sits off the chain.
    const MaskOf<V> rising = x >= 0.0;
    V series[5];
    for (int k = 0; k < 5; ++k)
        series[k] = select (rising, levels.positiveSeries[k], levels.negativeSeries[k]);
    const V t = x * select (rising, levels.inversePositive, levels.inverseNegative);
    // A NaN argument is never the largest, as it is never past the range.
    const V size = magnitude (t);
    widest = select (size > widest, size, widest);
    return clipPolynomial (x, series);
}

/** One integrator's move of one lane, as advanceIntegrator. */
inline double advanceIntegratorAlone (double integrator, double rate, double period, double positiveRail,
                                      double negativeRail) noexcept
{
    double step = rate * period;
    if ((integrator >= positiveRail && step > 0.0) || (integrator <= -negativeRail && step < 0.0))
        step = 0.0;
    return Filter::flushSubnormal (std::clamp (integrator + step, -negativeRail, positiveRail));
}

/** Filter::crossoverStep on every lane; the residual moves only where `moves`. */
template <typename V>
[[gnu::always_inline]] inline V crossover (V x, V amount, V& state, V threshold, V coefficient, MaskOf<V> moves) noexcept
{
    const V sign = select (x < -threshold, splatOf<V> (-1.0), select (x > threshold, splatOf<V> (1.0), splatOf<V> (0.0)));
    const V stepped = state + (sign - state) * coefficient;
    const V moved = flush (select (stepped < -1.0, splatOf<V> (-1.0), select (1.0 < stepped, splatOf<V> (1.0), stepped)));
    state = select (moves, moved, state);
    return x + amount * moved;
}

/** The circuit state of a vector of lanes. */
template <typename V>
struct GroupState
{
    V integrator1, integrator2, residual1, residual2, bandPassCache, lowPassCache;
};

/** The constants of a vector of lanes that one step reads. */
template <typename V>
struct GroupConstants
{
    ClipLevels<V> output, stage, slew1, slew2;
    V positiveRail, negativeRail;
    V period, inverseLeak, amount1, amount2, threshold, coefficient;
    V omega1, omega2, dampingBase, dampingLevel;
    MaskOf<V> nonlinear;
};

/** The largest argument of the polynomial's range. */
constexpr double polynomialRange = 0.125;

/** Whether some lane's widest argument lies past the polynomial's range. */
template <typename V>
[[gnu::always_inline]] inline bool anyPastRange (V widest) noexcept
{
    if constexpr (Packed<V>)
    {
        auto most = widest.part[0];
        for (const auto& part : widest.part)
            most = part > most ? part : most;
        return anyPastRange (most);
    }
    else
    {
        // The element-wise fold keeps the test in vector registers.
        double most = widest[0];
        for (std::size_t i = 1; i < widthOf<V>; ++i)
            most = widest[i] > most ? widest[i] : most;
        return most > polynomialRange;
    }
}

/** The integrator step of a vector of lanes through the polynomial soft clips:
    the returned state is exact for every lane whose `widest` argument stays
    within the polynomial's range. */
template <typename V>
[[gnu::always_inline]] inline GroupState<V> stepGroup (const GroupConstants<V>& k, GroupState<V> s, V input,
                                                       V& widest) noexcept
{
    // Op-amp outputs at the start of the step; a lane without crossover
    // residual reuses those it cached at the end of the last step (and a
    // vector of such lanes skips the residual's step altogether).
    V e = s.bandPassCache;
    V d = s.lowPassCache;
    if (anyOf (k.nonlinear))
    {
        const V e1 = softClip (crossover (s.integrator1, k.amount1, s.residual1, k.threshold, k.coefficient, k.nonlinear), k.output, widest);
        const V d1 = softClip (crossover (s.integrator2, k.amount2, s.residual2, k.threshold, k.coefficient, k.nonlinear), k.output, widest);
        // A linear lane's clips above are never used, so they call for no tanh.
        widest = select (k.nonlinear, widest, splatOf<V> (0.0));
        e = select (k.nonlinear, e1, e);
        d = select (k.nonlinear, d1, d);
    }

    // High-pass node into integrator 1.
    const V level = magnitude (input);
    const V damping = k.dampingBase + k.dampingLevel * select (1.0 < level, splatOf<V> (1.0), level);
    const V highPass = softClip (input - d - damping * e, k.stage, widest);
    const V rate1 = softClip ((highPass - s.integrator1 * k.inverseLeak) * k.omega1, k.slew1, widest);
    s.integrator1 = advanceIntegrator (s.integrator1, rate1, k.period, k.positiveRail, k.negativeRail);

    // Band-pass output, fed on to integrator 2.
    const V band = softClip (s.integrator1 + k.amount1 * s.residual1, k.output, widest);
    s.bandPassCache = flush (band);
    const V fed = softClip (band, k.stage, widest);
    const V rate2 = softClip ((fed - s.integrator2 * k.inverseLeak) * k.omega2, k.slew2, widest);
    s.integrator2 = advanceIntegrator (s.integrator2, rate2, k.period, k.positiveRail, k.negativeRail);

    // Low-pass output.
    s.lowPassCache = flush (softClip (s.integrator2 + k.amount2 * s.residual2, k.output, widest));
    return s;
}

template <typename V>
[[gnu::always_inline]] inline GroupState<V> keepWhere (MaskOf<V> keep, const GroupState<V>& kept,
                                                       const GroupState<V>& next) noexcept
{
    return { select (keep, kept.integrator1, next.integrator1), select (keep, kept.integrator2, next.integrator2),
             select (keep, kept.residual1, next.residual1), select (keep, kept.residual2, next.residual2),
             select (keep, kept.bandPassCache, next.bandPassCache), select (keep, kept.lowPassCache, next.lowPassCache) };
}
} // namespace

/** Reads and writes the lane-by-lane layout a vector of lanes at a time, and
    runs the internal steps on it. */
struct Filter::CoreGroup
{
    template <typename V>
    [[gnu::always_inline]] static GroupConstants<V> constants (const CoreLanes& c) noexcept
    {
        return { ClipLevels<V>::load (c.positiveLevel, c.negativeLevel),
                 ClipLevels<V>::load (c.stagePositive, c.stageNegative),
                 ClipLevels<V>::load (c.slew1Up, c.slew1Down), ClipLevels<V>::load (c.slew2Up, c.slew2Down),
                 loadLanes<V> (c.positiveRail), loadLanes<V> (c.negativeRail), loadLanes<V> (c.period),
                 1.0 / loadLanes<V> (c.leak), loadLanes<V> (c.residualAmount1), loadLanes<V> (c.residualAmount2),
                 loadLanes<V> (c.crossoverThreshold), loadLanes<V> (c.crossoverCoefficient), loadLanes<V> (c.omega1),
                 loadLanes<V> (c.omega2), loadLanes<V> (c.dampingBase), loadLanes<V> (c.dampingLevel),
                 loadLanes<V> (c.nonlinear) != 0.0 };
    }

    template <typename V>
    [[gnu::always_inline]] static GroupState<V> state (const CoreLanes& c) noexcept
    {
        return { loadLanes<V> (c.integrator1), loadLanes<V> (c.integrator2), loadLanes<V> (c.residual1),
                 loadLanes<V> (c.residual2), loadLanes<V> (c.bandPassCache), loadLanes<V> (c.lowPassCache) };
    }

    template <typename V>
    [[gnu::always_inline]] static void store (CoreLanes& c, const GroupState<V>& s) noexcept
    {
        storeLanes (c.integrator1, s.integrator1);
        storeLanes (c.integrator2, s.integrator2);
        storeLanes (c.residual1, s.residual1);
        storeLanes (c.residual2, s.residual2);
        storeLanes (c.bandPassCache, s.bandPassCache);
        storeLanes (c.lowPassCache, s.lowPassCache);
    }

    /** Every internal step of the host sample on the first widthOf<V> lanes,
        all of them in one vector value; a lane's arithmetic is exactly that
        of a filter rendered alone. */
    template <typename V>
    [[gnu::always_inline]] static void run (CoreLanes& c, int factor, const double (*u)[maximumLanes],
                                            double (*lowPass)[maximumLanes], double (*bandPass)[maximumLanes]) noexcept
    {
        const GroupConstants<V> constants = CoreGroup::constants<V> (c);
        GroupState<V> state = CoreGroup::state<V> (c);
        for (int j = 0; j < factor; ++j)
        {
            V widest = splatOf<V> (0.0);
            const GroupState<V> next = stepGroup (constants, state, loadLanes<V> (u[j]), widest);
            storeLanes (bandPass[j], next.bandPassCache);
            storeLanes (lowPass[j], next.lowPassCache);
            if (! anyPastRange (widest))
            {
                state = next;
                continue;
            }
            // A lane that met a larger argument keeps the state it started
            // with and runs this step on its own with the library tanh; the
            // others' results are already exact.
            const MaskOf<V> wide = widest > polynomialRange;
            CoreGroup::store (c, keepWhere (wide, state, next));
            for (std::size_t k = 0; k < widthOf<V> && k < c.count; ++k)
                if (laneOf (wide, k) != 0)
                    stepLaneAlone (c, k, u[j][k], lowPass[j][k], bandPass[j][k]);
            state = CoreGroup::state<V> (c);
        }
        CoreGroup::store (c, state);
    }

    /** The batch in the fewest register-wide vectors of type R that hold it
        (spare lanes up to that width are silent and dropped); past four
        lanes the vectors run as one pack. */
    template <typename R>
    [[gnu::always_inline]] static void runEveryLane (CoreLanes& c, int factor, const double (*u)[maximumLanes],
                                                     double (*lowPass)[maximumLanes],
                                                     double (*bandPass)[maximumLanes]) noexcept
    {
        // A single vector runs as itself: the compiler keeps a one-part pack's
        // lane tests out of mask registers.
        constexpr int width = (int) widthOf<R>;
        if (c.count <= 4)
            run<Doubles4> (c, factor, u, lowPass, bandPass);
        else if (c.count <= 8 && width == 8)
            run<R> (c, factor, u, lowPass, bandPass);
        else if (c.count <= 8)
            run<LanePack<R, 8 / width>> (c, factor, u, lowPass, bandPass);
        else
            run<LanePack<R, 16 / width>> (c, factor, u, lowPass, bandPass);
    }
};

std::size_t Filter::CoreLanes::paddedCount (std::size_t count) noexcept
{
    return count <= 4 ? 4 : (count <= 8 ? 8 : size);
}

// Processors with AVX-512 take the lanes eight to a register; the others run
// them as four-wide pieces, built for AVX2 with fused multiply-adds and for the
// baseline (the loader picks one; the baseline's soft clips call the library's
// fma, which gives the same bits as the instruction). Each lane's arithmetic is
// the same at any width: same bits everywhere. Sanitizer builds keep the
// baseline only.
#if QUARMELO_WIDER_VECTORS
namespace
{
const bool eightWideCore = []
{
    __builtin_cpu_init();
    // The lane masks need AVX-512DQ to move between mask and vector
    // registers; without it the compiler tests them lane by lane.
    return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512dq") != 0
        && __builtin_cpu_supports ("avx512vl") != 0;
}();

const bool fusedFourWideCore = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("fma") != 0;
}();
} // namespace

[[gnu::target ("avx512f,avx512dq,avx512vl")]]
void Filter::runCoreStepsEightWide (CoreLanes& c, int factor, const double (*u)[maximumLanes],
                                    double (*lowPass)[maximumLanes], double (*bandPass)[maximumLanes]) noexcept
{
    CoreGroup::runEveryLane<Doubles8> (c, factor, u, lowPass, bandPass);
}

[[gnu::target ("avx2,fma")]]
void Filter::runCoreStepsFusedFourWide (CoreLanes& c, int factor, const double (*u)[maximumLanes],
                                        double (*lowPass)[maximumLanes], double (*bandPass)[maximumLanes]) noexcept
{
    CoreGroup::runEveryLane<Doubles4> (c, factor, u, lowPass, bandPass);
}
#else
namespace
{
constexpr bool eightWideCore = false;
constexpr bool fusedFourWideCore = false;
} // namespace

// Never chosen here (both flags are false); kept so the class is the same everywhere.
void Filter::runCoreStepsEightWide (CoreLanes& c, int factor, const double (*u)[maximumLanes],
                                    double (*lowPass)[maximumLanes], double (*bandPass)[maximumLanes]) noexcept
{
    CoreGroup::runEveryLane<Doubles4> (c, factor, u, lowPass, bandPass);
}

void Filter::runCoreStepsFusedFourWide (CoreLanes& c, int factor, const double (*u)[maximumLanes],
                                        double (*lowPass)[maximumLanes], double (*bandPass)[maximumLanes]) noexcept
{
    CoreGroup::runEveryLane<Doubles4> (c, factor, u, lowPass, bandPass);
}
#endif

QUARMELO_VECTOR_CLONES
void Filter::runCoreStepsFourWide (CoreLanes& c, int factor, const double (*u)[maximumLanes],
                                   double (*lowPass)[maximumLanes], double (*bandPass)[maximumLanes]) noexcept
{
    CoreGroup::runEveryLane<Doubles4> (c, factor, u, lowPass, bandPass);
}

void Filter::runCoreSteps (CoreLanes& c, int factor, const double (*u)[maximumLanes], double (*lowPass)[maximumLanes],
                           double (*bandPass)[maximumLanes]) noexcept
{
    if (eightWideCore)
        runCoreStepsEightWide (c, factor, u, lowPass, bandPass);
    else if (fusedFourWideCore)
        runCoreStepsFusedFourWide (c, factor, u, lowPass, bandPass);
    else
        runCoreStepsFourWide (c, factor, u, lowPass, bandPass);
}

void Filter::stepLaneAlone (CoreLanes& c, std::size_t i, double u, double& lowPass, double& bandPass) noexcept
{
    const double pos = c.positiveLevel[i], neg = c.negativeLevel[i];
    const double stagePos = c.stagePositive[i], stageNeg = c.stageNegative[i];
    double e = c.bandPassCache[i];
    double d = c.lowPassCache[i];
    if (c.nonlinear[i] != 0.0)
    {
        e = asymmetricSoftClip (crossoverStep (c.integrator1[i], c.residualAmount1[i], c.residual1[i],
                                               c.crossoverThreshold[i], c.crossoverCoefficient[i]), pos, neg);
        d = asymmetricSoftClip (crossoverStep (c.integrator2[i], c.residualAmount2[i], c.residual2[i],
                                               c.crossoverThreshold[i], c.crossoverCoefficient[i]), pos, neg);
    }
    const double damping = c.dampingBase[i] + c.dampingLevel[i] * std::min (std::abs (u), 1.0);
    const double highPass = asymmetricSoftClip (u - d - damping * e, stagePos, stageNeg);
    const double rate1 = smoothAsymmetricRateLimit ((highPass - c.integrator1[i] * (1.0 / c.leak[i])) * c.omega1[i],
                                                    c.slew1Up[i], c.slew1Down[i]);
    c.integrator1[i] = advanceIntegratorAlone (c.integrator1[i], rate1, c.period[i], c.positiveRail[i], c.negativeRail[i]);
    const double band = asymmetricSoftClip (c.integrator1[i] + c.residualAmount1[i] * c.residual1[i], pos, neg);
    c.bandPassCache[i] = bandPass = flushSubnormal (band);
    const double fed = asymmetricSoftClip (band, stagePos, stageNeg);
    const double rate2 = smoothAsymmetricRateLimit ((fed - c.integrator2[i] * (1.0 / c.leak[i])) * c.omega2[i],
                                                    c.slew2Up[i], c.slew2Down[i]);
    c.integrator2[i] = advanceIntegratorAlone (c.integrator2[i], rate2, c.period[i], c.positiveRail[i], c.negativeRail[i]);
    const double low = asymmetricSoftClip (c.integrator2[i] + c.residualAmount2[i] * c.residual2[i], pos, neg);
    c.lowPassCache[i] = lowPass = flushSubnormal (low);
}

// The driven input's soft limit, four lanes at a time; lanes with input noise
// draw from their own generators in order, so a batch with any of them runs
// lane by lane.
QUARMELO_VECTOR_CLONES
void Filter::shapeInternalInputs (Filter* const* filters, std::size_t count, int factor,
                                  double (*internal)[maximumLanes]) noexcept
{
    bool anyNoise = false;
    for (std::size_t i = 0; i < count; ++i)
        anyNoise = anyNoise || filters[i]->calibration.noiseLevel > 0.0;
    if (anyNoise)
    {
        for (int j = 0; j < factor; ++j)
            for (std::size_t i = 0; i < count; ++i)
                internal[j][i] = filters[i]->shapeInternalInput (internal[j][i]);
        return;
    }

    // Spare lanes shape zeros (and stay zero).
    alignas (32) double gain[maximumLanes] {}, drive[maximumLanes] {}, scale[maximumLanes];
    for (std::size_t i = 0; i < maximumLanes; ++i)
    {
        scale[i] = i < count ? filters[i]->inputScale : 1.0;
        if (i < count)
        {
            gain[i] = filters[i]->calibration.inputGain;
            drive[i] = filters[i]->driveGain;
        }
    }
    for (std::size_t i = 0; i < count; i += 4)
    {
        const Doubles4 g = load (gain + i), d = load (drive + i), limit = load (scale + i);
        for (int j = 0; j < factor; ++j)
        {
            const Doubles4 u = load (internal[j] + i);
            const Doubles4 t = u * g * d / limit;
            Doubles4 shaped = limit * tanhPolynomial (t);
            const Mask4 wide = (t > 0.125) | (t < -0.125);
            if (any (wide))
                for (int k = 0; k < 4; ++k)
                    if (wide[k] != 0)
                        shaped[k] = limit[k] * std::tanh (t[k]);
            store (internal[j] + i, shaped);
        }
    }
}
} // namespace vornith::dsp::polivoks
