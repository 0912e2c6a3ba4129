// Frames of many copies at once: every row of every copy is one lane, and the
// lanes advance side by side, sample after sample. Used by the batch renderer
// for stretches in which nothing changes a copy's pitch or sources: phase-only
// frames of silent copies, and the analog rows of sounding ones.

#include "DSP/TembraV2/Oscillator.h"
#include "DSP/Common/VectorClones.h"

#include "DSP/TembraV2/VectorExp2.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <type_traits>

// The four-lane helpers below are internal and always inlined, so the note
// about passing 32-byte vectors without AVX concerns no real call.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace vornith::dsp::tembra_v2
{
namespace
{
// Four lanes as one value; GCC's vector types keep every operation element by
// element IEEE arithmetic, at whatever width the processor runs them.
typedef double Lanes4 __attribute__ ((vector_size (32)));
typedef long long Mask4 __attribute__ ((vector_size (32)));
typedef float Floats4 __attribute__ ((vector_size (16)));

constexpr std::size_t laneCapacity = Oscillator::rowCount * 8;
constexpr std::size_t vectorsOfLanes = laneCapacity / 4;
constexpr std::size_t copyLanes = 8;

[[gnu::always_inline]] inline Lanes4 splat (double v) noexcept
{
    return Lanes4 { v, v, v, v };
}

/** Oscillator::polyBlep on four lanes: the same operations on the same values,
    the unused side computed and dropped. */
[[gnu::always_inline]] inline Lanes4 selectedPolyBlep (Lanes4 t, Lanes4 dt) noexcept
{
    const Lanes4 zero = splat (0.0);
    const Mask4 rising = t < dt;
    const Lanes4 x = (rising ? t : t - 1.0) / dt;
    const Lanes4 value = rising ? 2.0 * x - x * x - 1.0 : x * x + 2.0 * x + 1.0;
    const Mask4 inside = rising | (t > 1.0 - dt);
    return ((dt <= 0.0) | ~inside) ? zero : value;
}

struct SquareStep
{
    Lanes4 square;
    Lanes4 blep;
};

/** Oscillator::advanceSquareAndTriangle on four lanes. */
[[gnu::always_inline]] inline SquareStep squareAndTriangle (Lanes4 p, Lanes4 dt, Lanes4& triangle) noexcept
{
    const Lanes4 shifted = p - 0.5;
    const Lanes4 half = shifted < 0.0 ? shifted + 1.0 : shifted;
    const Lanes4 blep = selectedPolyBlep (p, dt);
    const Lanes4 s = (p < 0.5 ? splat (1.0) : splat (-1.0)) + blep - selectedPolyBlep (half, dt);
    const Lanes4 t = triangle + 4.0 * dt * s;
    triangle = t < -1.0 ? splat (-1.0) : (1.0 < t ? splat (1.0) : t);
    return { s, blep };
}

/** True when some lane sits where a PolyBLEP edge correction can be non-zero:
    within one increment of the rising edge (phase 0) or of the falling one
    (phase 0.5). Elsewhere both corrections are exactly zero. */
[[gnu::always_inline]] inline bool nearAnEdge (Lanes4 p, Lanes4 dt) noexcept
{
    const Lanes4 shifted = p - 0.5;
    const Lanes4 half = shifted < 0.0 ? shifted + 1.0 : shifted;
    const Lanes4 upper = 1.0 - dt;
    const Mask4 near = (p < dt) | (p > upper) | (half < dt) | (half > upper);
    return (near[0] | near[1] | near[2] | near[3]) != 0;
}

/** squareAndTriangle for lanes that are all away from the edges: the same
    sums with both corrections zero, without forming them. */
[[gnu::always_inline]] inline SquareStep squareAndTriangleAwayFromEdges (Lanes4 p, Lanes4 dt, Lanes4& triangle) noexcept
{
    // +-1 plus and minus a zero correction is +-1 itself.
    const Lanes4 s = p < 0.5 ? splat (1.0) : splat (-1.0);
    const Lanes4 t = triangle + 4.0 * dt * s;
    triangle = t < -1.0 ? splat (-1.0) : (1.0 < t ? splat (1.0) : t);
    return { s, splat (0.0) };
}

/** squareAndTriangle, skipping the edge corrections where none applies. */
[[gnu::always_inline]] inline SquareStep squareAndTriangleFast (Lanes4 p, Lanes4 dt, Lanes4& triangle) noexcept
{
    if (nearAnEdge (p, dt))
        return squareAndTriangle (p, dt, triangle);
    return squareAndTriangleAwayFromEdges (p, dt, triangle);
}

/** Oscillator::advancePhase on four lanes. */
[[gnu::always_inline]] inline Lanes4 nextPhase (Lanes4 p, Lanes4 dt) noexcept
{
    const Lanes4 next = p + dt;
    return next >= 1.0 ? next - 1.0 : next;
}

struct SilentLanes
{
    Lanes4 phase[vectorsOfLanes];
    Lanes4 triangle[vectorsOfLanes];
    Lanes4 increment[vectorsOfLanes];
};

/** How many steps from now (this one included) every lane's phase, moving by
    its constant increment, stays clear of the edges: less two, so that the
    rounding of the running sum can never matter. At least 1 when the lanes are
    clear now. */
[[gnu::always_inline]] inline std::size_t clearStepsAhead (Lanes4 p, Lanes4 dt, std::size_t most) noexcept
{
    const Lanes4 boundary = p < 0.5 ? 0.5 - dt : 1.0 - dt;
    const Lanes4 steps = (boundary - p) / dt;
    // Tiny, negative or non-finite increments take one step at a time.
    const Mask4 usable = (dt > 1.0e-9) & (steps >= 2.0);
    if ((usable[0] & usable[1] & usable[2] & usable[3]) == 0)
        return 1;
    const double least = std::min (std::min (steps[0], steps[1]), std::min (steps[2], steps[3]));
    return std::min ((std::size_t) std::min (least, (double) most + 1.0) - 1, most);
}

/** `run` phase-only steps of four lanes clear of the edges, where the square
    is a constant +-1: the triangle moves by a constant slope and is clamped
    to +-1, the phase moves by the increment and wraps at 1. The triangle's
    rounded sums move one way only, as the phase's do, so when neither end of
    the run lies past a limit no step in between reached one either: then
    the plain sums are exactly the clamped and wrapped ones, for two
    additions a step. Otherwise the run is taken again step by step. */
[[gnu::always_inline]] inline void stepClearOfEdges (Lanes4& phase, Lanes4& triangle, Lanes4 increment,
                                                     std::size_t run) noexcept
{
    const Lanes4 slope = 4.0 * increment * (phase < 0.5 ? splat (1.0) : splat (-1.0));
    Lanes4 p = phase;
    Lanes4 t = triangle;
    for (std::size_t j = 0; j < run; ++j)
    {
        t = t + slope;
        p = p + increment;
    }
    const Mask4 unclamped = (triangle >= -1.0) & (triangle <= 1.0) & (t >= -1.0) & (t <= 1.0) & (p < 1.0);
    if ((unclamped[0] & unclamped[1] & unclamped[2] & unclamped[3]) != 0)
    {
        phase = p;
        triangle = t;
        return;
    }
    for (std::size_t j = 0; j < run; ++j)
    {
        const Lanes4 next = triangle + slope;
        triangle = next < -1.0 ? splat (-1.0) : (1.0 < next ? splat (1.0) : next);
        phase = nextPhase (phase, increment);
    }
}

/** One triangle step by a constant slope, clamped to +-1. */
[[gnu::always_inline]] inline Lanes4 clampedTriangleStep (Lanes4 triangle, Lanes4 slope) noexcept
{
    const Lanes4 t = triangle + slope;
    return t < -1.0 ? splat (-1.0) : (1.0 < t ? splat (1.0) : t);
}

/** After a run of plain sums: true when neither end of the run lies past a
    clamp of the triangle or the wrap of the phase, so (the sums moving one
    way only) no step in between met one and the plain sums are exact. */
[[gnu::always_inline]] inline bool plainSumsHeld (Lanes4 triangleBefore, Lanes4 triangleAfter, Lanes4 phaseAfter) noexcept
{
    const Mask4 unclamped = (triangleBefore >= -1.0) & (triangleBefore <= 1.0) & (triangleAfter >= -1.0)
                          & (triangleAfter <= 1.0) & (phaseAfter < 1.0);
    return (unclamped[0] & unclamped[1] & unclamped[2] & unclamped[3]) != 0;
}

/** A guess only, to spare a run taken twice: whether the triangle stays
    inside +-1 through `run` steps. Either answer gives the same samples. */
[[gnu::always_inline]] inline bool plainSumsLikelyHold (Lanes4 triangle, Lanes4 slope, std::size_t run) noexcept
{
    const Lanes4 end = triangle + (double) run * slope;
    const Mask4 inside = (end > -1.0) & (end < 1.0);
    return (inside[0] & inside[1] & inside[2] & inside[3]) != 0;
}

/** `steps` phase-only frames of four lanes at constant increments. Away from
    the edges a lane's square is a constant +-1, so a run of steps that stays
    clear of them only adds to the phase and the clamped triangle. */
[[gnu::always_inline]] inline void stepSilentVector (Lanes4& phaseInOut, Lanes4& triangleInOut, Lanes4 increment,
                                                     std::size_t steps) noexcept
{
    Lanes4 phase = phaseInOut;
    Lanes4 triangle = triangleInOut;
    for (std::size_t i = 0; i < steps;)
    {
        if (nearAnEdge (phase, increment))
        {
            squareAndTriangle (phase, increment, triangle);
            phase = nextPhase (phase, increment);
            ++i;
            continue;
        }
        const std::size_t run = clearStepsAhead (phase, increment, steps - i);
        stepClearOfEdges (phase, triangle, increment, run);
        i += run;
    }
    phaseInOut = phase;
    triangleInOut = triangle;
}

// Lanes never meet, so each vector runs its whole stretch in registers.
QUARMELO_VECTOR_CLONES
void runSilentLanes (SilentLanes& lanes, std::size_t vectors, std::size_t steps) noexcept
{
    for (std::size_t v = 0; v < vectors; ++v)
        stepSilentVector (lanes.phase[v], lanes.triangle[v], lanes.increment[v], steps);
}

//==============================================================================
struct AnalogLanes
{
    // [row][copies 0..3, copies 4..7]
    Lanes4 phase[Oscillator::rowCount][2];
    Lanes4 triangle[Oscillator::rowCount][2];
    Lanes4 increment[Oscillator::rowCount][2];
    Lanes4 gain[Oscillator::rowCount][2];
    std::int32_t waveform[Oscillator::rowCount];
};

[[gnu::always_inline]] inline Lanes4 unitClamp (Lanes4 v) noexcept
{
    return v < 0.0 ? splat (0.0) : (1.0 < v ? splat (1.0) : v);
}

/** The frame renderer's polynomial sine, operation for operation. */
[[gnu::always_inline]] inline Lanes4 laneSine (Lanes4 phase, Lanes4 dt) noexcept
{
    const Lanes4 t = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    const Lanes4 t2 = t * t;
    const Lanes4 x = t * (1.5707858048834822 + t2 * (-0.6458464114140582 + t2 * (0.07933540817767006 + t2 * -0.004274801647093959)));
    const Lanes4 m = x * x;
    const Lanes4 g5 = 0.001 * unitClamp ((0.45 - 5.0 * dt) * 20.000000000000004);
    const Lanes4 g3 = -0.003981071706 * unitClamp ((0.45 - 3.0 * dt) * 20.000000000000004);
    return 0.903602004 * (x + 0.001995262315 * (1.0 - 2.0 * m) + g5 * x * (16.0 * m * m - 20.0 * m + 5.0) + g3 * x * (3.0 - 4.0 * m));
}

/** Oscillator::bandlimitedPulse on four lanes. */
[[gnu::always_inline]] inline Lanes4 lanePulse (Lanes4 phase, Lanes4 dt, double width, Lanes4 blepAtZero) noexcept
{
    const Lanes4 q = phase < width ? splat (1.0) : splat (-1.0);
    const Lanes4 shifted = phase - width;
    const Lanes4 pw = shifted < 0.0 ? shifted + 1.0 : shifted;
    return blepAtZero + q - selectedPolyBlep (pw, dt);
}

/** Copies 4 h .. 4 h + 3's increments of row r at sample i, from the
    drifted increments laid out as [(rowCount * i + r) * 8 + copy]. */
[[gnu::always_inline]] inline Lanes4 driftedLanes (const double* drifted, std::size_t i, std::size_t r, std::size_t h) noexcept
{
    Lanes4 v;
    std::memcpy (&v, drifted + (Oscillator::rowCount * i + r) * copyLanes + 4 * h, sizeof (v));
    return v;
}

/** A row whose level is 0 in every copy: its samples are zeros (a finite
    value times 0), so only its timing moves. */
constexpr int mutedRow = -1;

/** One sample of one row on four copy lanes, as renderFrameWithIncrementsImpl
    computes an analog row: square and triangle, the waveform, the level, the
    phase step. Lanes whose output does not fit in a float are marked in bad.
    Away from the edges the saw's correction is +0, and 1 - 2 p is never -0,
    so adding it changes no bit and is left out. */
template <int waveform, bool awayFromEdges = false>
[[gnu::always_inline]] inline Floats4 rowValue (Lanes4 p, Lanes4 dt, Lanes4 triangle, SquareStep step, Lanes4 gain,
                                               Mask4& bad) noexcept
{
    Lanes4 value;
    if constexpr (waveform == Oscillator::triangle)
        value = triangle;
    else if constexpr (waveform == Oscillator::saw && awayFromEdges)
        value = 1.0 - 2.0 * p;
    else if constexpr (waveform == Oscillator::saw)
        value = 1.0 - 2.0 * p + step.blep;
    else if constexpr (waveform == Oscillator::square)
        value = step.square;
    else if constexpr (waveform == Oscillator::wide)
        value = lanePulse (p, dt, 0.29, step.blep);
    else if constexpr (waveform == Oscillator::narrow)
        value = lanePulse (p, dt, 0.15, step.blep);
    else
        value = laneSine (p, dt);

    const Lanes4 v = value * gain;
    const Lanes4 magnitude = v < 0.0 ? -v : v;
    bad |= ~(magnitude <= (double) FLT_MAX);
    return __builtin_convertvector (v, Floats4);
}

/** True when every sample of a stretch at these constant increments surely
    fits in a float. With the increment inside (0, 1) a phase that starts in
    [0, 1) stays there (a wrap takes off 1 from less than 2) and the clamp
    keeps a triangle that starts inside +-1 there; then every waveform's
    value is at most 3 in size (a +-1 step and two edge corrections each
    within +-1, the sine's polynomial below 2), so a level of at most a
    quarter of the float range keeps every product inside it. */
[[gnu::always_inline]] inline bool steadyStretchFitsFloats (Lanes4 phase, Lanes4 triangle, Lanes4 increment,
                                                           Lanes4 gain) noexcept
{
    const Lanes4 level = gain < 0.0 ? -gain : gain;
    const Mask4 fits = (phase >= 0.0) & (phase < 1.0) & (triangle >= -1.0) & (triangle <= 1.0)
                     & (increment > 0.0) & (increment < 1.0) & (level <= 0.25 * (double) FLT_MAX);
    return (fits[0] & fits[1] & fits[2] & fits[3]) != 0;
}

template <int waveform>
[[gnu::always_inline]] inline Floats4 runAnalogRow (Lanes4& phase, Lanes4& triangle, Lanes4 dt, Lanes4 gain,
                                                   Mask4& bad) noexcept
{
    const Lanes4 p = phase;
    const auto step = squareAndTriangleFast (p, dt, triangle);
    phase = nextPhase (p, dt);
    return rowValue<waveform> (p, dt, triangle, step, gain, bad);
}

/** One row of four copy lanes (copies 4 h .. 4 h + 3) over the whole
    stretch, in registers: lanes never meet, so the order in which rows and
    halves run does not change a value. */
/** runAnalogHalf for a muted row: the rows' samples are zeros and their
    timing runs as a silent copy's does. */
[[gnu::always_inline]] inline void runMutedHalf (AnalogLanes& lanes, std::size_t r, std::size_t h, std::size_t used,
                                                std::size_t steps, float* out, std::size_t rowStride,
                                                const double* drifted) noexcept
{
    float* first = out + (Oscillator::rowCount * 4 * h + r) * rowStride;
    for (std::size_t k = 0; k < used; ++k)
        std::fill_n (first + k * Oscillator::rowCount * rowStride, steps, 0.0f);
    if (drifted == nullptr)
    {
        stepSilentVector (lanes.phase[r][h], lanes.triangle[r][h], lanes.increment[r][h], steps);
        return;
    }
    Lanes4 phase = lanes.phase[r][h];
    Lanes4 triangle = lanes.triangle[r][h];
    for (std::size_t i = 0; i < steps; ++i)
    {
        const Lanes4 dt = driftedLanes (drifted, i, r, h);
        squareAndTriangleFast (phase, dt, triangle);
        phase = nextPhase (phase, dt);
    }
    lanes.phase[r][h] = phase;
    lanes.triangle[r][h] = triangle;
}

/** Four steps of four copies, turned from one vector per step into one per
    copy. */
[[gnu::always_inline]] inline void transpose (Floats4& a, Floats4& b, Floats4& c, Floats4& d) noexcept
{
    typedef int Picks4 __attribute__ ((vector_size (16)));
    const Floats4 ab0 = __builtin_shuffle (a, b, Picks4 { 0, 4, 1, 5 });
    const Floats4 ab1 = __builtin_shuffle (a, b, Picks4 { 2, 6, 3, 7 });
    const Floats4 cd0 = __builtin_shuffle (c, d, Picks4 { 0, 4, 1, 5 });
    const Floats4 cd1 = __builtin_shuffle (c, d, Picks4 { 2, 6, 3, 7 });
    a = __builtin_shuffle (ab0, cd0, Picks4 { 0, 1, 4, 5 });
    b = __builtin_shuffle (ab0, cd0, Picks4 { 2, 3, 6, 7 });
    c = __builtin_shuffle (ab1, cd1, Picks4 { 0, 1, 4, 5 });
    d = __builtin_shuffle (ab1, cd1, Picks4 { 2, 3, 6, 7 });
}

/** The first `used` copies' samples, kept by step, written to each copy's
    row (copy k's row starts at first + k copyStride): four steps at a time
    as whole vectors, the last few one by one. */
[[gnu::always_inline]] inline void writeCopyRows (const Floats4* bySteps, std::size_t steps, float* first,
                                                 std::size_t copyStride, std::size_t used) noexcept
{
    std::size_t i = 0;
    for (; i + 4 <= steps; i += 4)
    {
        Floats4 byCopy[4] { bySteps[i], bySteps[i + 1], bySteps[i + 2], bySteps[i + 3] };
        transpose (byCopy[0], byCopy[1], byCopy[2], byCopy[3]);
        for (std::size_t k = 0; k < used; ++k)
            std::memcpy (first + k * copyStride + i, &byCopy[k], sizeof (Floats4));
    }
    for (; i < steps; ++i)
        for (std::size_t k = 0; k < used; ++k)
            first[k * copyStride + i] = bySteps[i][k];
}

template <int waveform>
[[gnu::always_inline]] inline void runAnalogHalf (AnalogLanes& lanes, std::size_t r, std::size_t h, std::size_t used,
                                                 std::size_t steps, float* out, std::size_t rowStride,
                                                 const double* drifted, Mask4& bad) noexcept
{
    Lanes4 phase = lanes.phase[r][h];
    Lanes4 triangle = lanes.triangle[r][h];
    const Lanes4 increment = lanes.increment[r][h];
    const Lanes4 gain = lanes.gain[r][h];
    float* first = out + (Oscillator::rowCount * 4 * h + r) * rowStride;
    const std::size_t copyStride = Oscillator::rowCount * rowStride;
    // Samples are kept by step (all four copies together) and turned into
    // each copy's row once the stretch is done: whole vectors to store, four
    // steps at a time, instead of one value per copy and step.
    Floats4 bySteps[Oscillator::maximumAheadSteps];
    const auto put = [&bySteps] (std::size_t i, Floats4 row) noexcept { bySteps[i] = row; };
    // At a steady pitch, a stretch whose samples surely fit in a float runs
    // without marking them: the marks would never be set, so the loop is
    // built once with the marks read and once with them dropped.
    const auto renderSteady = [&] (Mask4& marks) noexcept __attribute__ ((always_inline))
    {
        // No pulse edge of its own: runs of steps clear of the edges take a
        // constant square (as the silent lanes do).
        if constexpr (waveform != Oscillator::wide && waveform != Oscillator::narrow)
        {
            for (std::size_t i = 0; i < steps;)
            {
                if (nearAnEdge (phase, increment))
                {
                    put (i, runAnalogRow<waveform> (phase, triangle, increment, gain, marks));
                    ++i;
                    continue;
                }
                const std::size_t run = clearStepsAhead (phase, increment, steps - i);
                const Lanes4 square = phase < 0.5 ? splat (1.0) : splat (-1.0);
                const Lanes4 slope = 4.0 * increment * square;
                const auto stepClear = [&] (auto plainSums) noexcept __attribute__ ((always_inline))
                {
                    for (std::size_t j = 0; j < run; ++j)
                    {
                        const Lanes4 p = phase;
                        triangle = decltype (plainSums)::value ? triangle + slope : clampedTriangleStep (triangle, slope);
                        phase = decltype (plainSums)::value ? p + increment : nextPhase (p, increment);
                        put (i + j, rowValue<waveform, true> (p, increment, triangle, { square, splat (0.0) }, gain, marks));
                    }
                };
                if (run >= 4 && plainSumsLikelyHold (triangle, slope, run))
                {
                    // Plain sums first, kept when no step can have met a clamp
                    // or the wrap; otherwise the run is taken again with both.
                    const Lanes4 phaseBefore = phase;
                    const Lanes4 triangleBefore = triangle;
                    const Mask4 marksBefore = marks;
                    stepClear (std::true_type {});
                    if (! plainSumsHeld (triangleBefore, triangle, phase))
                    {
                        phase = phaseBefore;
                        triangle = triangleBefore;
                        marks = marksBefore;
                        stepClear (std::false_type {});
                    }
                }
                else
                {
                    stepClear (std::false_type {});
                }
                i += run;
            }
        }
        else
        {
            for (std::size_t i = 0; i < steps; ++i)
                put (i, runAnalogRow<waveform> (phase, triangle, increment, gain, marks));
        }
    };
    if (drifted != nullptr)
    {
        for (std::size_t i = 0; i < steps; ++i)
            put (i, runAnalogRow<waveform> (phase, triangle, driftedLanes (drifted, i, r, h), gain, bad));
    }
    else if (steadyStretchFitsFloats (phase, triangle, increment, gain))
    {
        Mask4 neverRead {};
        renderSteady (neverRead);
    }
    else
    {
        renderSteady (bad);
    }
    writeCopyRows (bySteps, steps, first, copyStride, used);
    lanes.phase[r][h] = phase;
    lanes.triangle[r][h] = triangle;
}

QUARMELO_VECTOR_CLONES
bool runAnalogLanes (AnalogLanes& lanes, std::size_t copies, std::size_t steps, float* out, std::size_t rowStride,
                     const double* drifted) noexcept
{
    Mask4 bad {};
    // A half keeps its samples by step for at most maximumAheadSteps steps, so
    // longer stretches run in parts (drifted ones are never longer).
    for (std::size_t done = 0; done < steps; done += Oscillator::maximumAheadSteps)
    {
        const std::size_t part = std::min (steps - done, Oscillator::maximumAheadSteps);
        const double* partDrifted = drifted != nullptr ? drifted + done * Oscillator::rowCount * copyLanes : nullptr;
        for (std::size_t r = 0; r < Oscillator::rowCount; ++r)
        {
            // The upper four lanes run only when they hold copies.
            for (std::size_t h = 0; 4 * h < copies; ++h)
            {
                const std::size_t used = std::min<std::size_t> (4, copies - 4 * h);
                switch (lanes.waveform[r])
                {
                    case mutedRow:             runMutedHalf (lanes, r, h, used, part, out + done, rowStride, partDrifted); break;
                    case Oscillator::triangle: runAnalogHalf<Oscillator::triangle> (lanes, r, h, used, part, out + done, rowStride, partDrifted, bad); break;
                    case Oscillator::saw:      runAnalogHalf<Oscillator::saw> (lanes, r, h, used, part, out + done, rowStride, partDrifted, bad); break;
                    case Oscillator::square:   runAnalogHalf<Oscillator::square> (lanes, r, h, used, part, out + done, rowStride, partDrifted, bad); break;
                    case Oscillator::wide:     runAnalogHalf<Oscillator::wide> (lanes, r, h, used, part, out + done, rowStride, partDrifted, bad); break;
                    case Oscillator::narrow:   runAnalogHalf<Oscillator::narrow> (lanes, r, h, used, part, out + done, rowStride, partDrifted, bad); break;
                    default:                   runAnalogHalf<Oscillator::sine> (lanes, r, h, used, part, out + done, rowStride, partDrifted, bad); break;
                }
            }
        }
    }
    return (bad[0] | bad[1] | bad[2] | bad[3]) == 0;
}

} // namespace

bool Oscillator::analogFramesCanRunAhead() const noexcept
{
    if (! isReady() || ! noteActive || copySilent || wavetableRowMask != 0 || oneShotRowMask != 0 || ! noiseHeldBack)
        return false;
    for (const auto& row : rows)
        if (row.waveform < triangle || row.waveform > sine || row.waveform == whiteNoise || row.waveform == pinkNoise)
            return false;
    return true;
}

void Oscillator::fillDriftedIncrements (Oscillator* const* copies, std::size_t count, std::size_t steps,
                                        double* drifted) noexcept
{
    // Full drift: every copy keeps its lane, so the ratios of a row and
    // sample arrive as whole vectors, right where the increments go; copies
    // that do not drift (or drift reduced) and spare lanes read exactly 1,
    // so base x ratio leaves their base increment as it is.
    OscillatorDrift* laneDrifts[copyLanes] {};
    double base[rowCount][copyLanes];
    bool anyFull = false;
    for (std::size_t k = 0; k < copyLanes; ++k)
    {
        auto* copy = k < count ? copies[k] : nullptr;
        for (std::size_t r = 0; r < rowCount; ++r)
            base[r][k] = copy != nullptr ? copy->baseIncrement[r] : 0.01; // spare lanes run a harmless row
        if (copy != nullptr && ! copy->reducedDriftProcessing && copy->drift.getDepth() != 0.0)
        {
            laneDrifts[k] = &copy->drift;
            anyFull = true;
        }
    }
    if (anyFull)
    {
        OscillatorDrift::advanceRatiosTogether (laneDrifts, copyLanes, steps, drifted);
        for (std::size_t i = 0; i < steps; ++i)
            for (std::size_t r = 0; r < rowCount; ++r)
                for (std::size_t k = 0; k < copyLanes; ++k)
                    drifted[(rowCount * i + r) * copyLanes + k] *= base[r][k];
    }
    else
    {
        for (std::size_t i = 0; i < steps; ++i)
            std::memcpy (drifted + rowCount * copyLanes * i, base, sizeof (base));
    }

    // Reduced drift: each copy's interpolated ratios, sample by sample.
    for (std::size_t k = 0; k < count; ++k)
    {
        auto& copy = *copies[k];
        if (! copy.reducedDriftProcessing || copy.drift.getDepth() == 0.0)
            continue;
        for (std::size_t i = 0; i < steps; ++i)
        {
            const auto increments = copy.driftedIncrements (copy.advanceReducedDriftRatios());
            for (std::size_t r = 0; r < rowCount; ++r)
                drifted[(rowCount * i + r) * copyLanes + k] = increments[r];
        }
    }
}

bool Oscillator::renderAnalogFramesTogether (Oscillator* const* copies, std::size_t count, std::size_t steps,
                                             float* out, std::size_t rowStride) noexcept
{
    if (copies == nullptr || out == nullptr || count == 0 || count > copyLanes || steps > rowStride)
        return false;

    AnalogLanes lanes;
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        lanes.waveform[r] = copies[0]->rows[r].waveform;
        bool muted = true;
        for (std::size_t k = 0; k < count; ++k)
        {
            if (copies[k]->rows[r].waveform != lanes.waveform[r])
                return false;
            muted = muted && copies[k]->rows[r].level == 0.0;
        }
        if (muted)
            lanes.waveform[r] = mutedRow;
    }

    // Drifting copies: the increments of every sample, formed as the batch
    // forms them (full drift: its ratio 2^(cents / 1200); reduced drift: its
    // interpolated ratio; then base increment times ratio). Nothing else moves
    // the drift meanwhile.
    bool anyDrift = false;
    for (std::size_t k = 0; k < count; ++k)
        anyDrift = anyDrift || copies[k]->drift.getDepth() != 0.0;
    // [(rowCount * sample + row) * copyLanes + copy]: a row's increments are whole vectors.
    alignas (32) double drifted[maximumAheadSteps * rowCount * copyLanes];
    OscillatorDrift driftBefore[copyLanes];
    ReducedDriftState reducedBefore[copyLanes];
    if (anyDrift)
    {
        if (steps > maximumAheadSteps)
            return false;
        for (std::size_t k = 0; k < count; ++k)
        {
            driftBefore[k] = copies[k]->drift;
            reducedBefore[k] = copies[k]->reducedDriftState();
            copies[k]->updateBaseIncrements();
        }
        fillDriftedIncrements (copies, count, steps, drifted);
    }
    for (std::size_t k = 0; k < count; ++k)
    {
        copies[k]->settleOwedSilentFrames();
        copies[k]->updateBaseIncrements();
    }
    for (std::size_t k = 0; k < copyLanes; ++k)
    {
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            if (k < count)
            {
                const auto& copy = *copies[k];
                lanes.phase[r][k / 4][k % 4] = copy.rows[r].phase;
                lanes.triangle[r][k / 4][k % 4] = copy.rows[r].triangleState;
                lanes.increment[r][k / 4][k % 4] = copy.baseIncrement[r];
                lanes.gain[r][k / 4][k % 4] = copy.rows[r].level * 0.8;
            }
            else
            {
                // Spare lanes run a copy of the first copy's row and are
                // dropped: they add no edge of their own to cut the runs short.
                const auto& copy = *copies[0];
                lanes.phase[r][k / 4][k % 4] = copy.rows[r].phase;
                lanes.triangle[r][k / 4][k % 4] = copy.rows[r].triangleState;
                lanes.increment[r][k / 4][k % 4] = copy.baseIncrement[r];
                lanes.gain[r][k / 4][k % 4] = copy.rows[r].level * 0.8;
            }
        }
    }

    // A frame that would not fit in a float leaves the copies untouched; the
    // caller then renders sample by sample, where the fault is latched.
    if (! runAnalogLanes (lanes, count, steps, out, rowStride, anyDrift ? drifted : nullptr))
    {
        if (anyDrift)
            for (std::size_t k = 0; k < count; ++k)
            {
                copies[k]->drift = driftBefore[k];
                copies[k]->restoreReducedDriftState (reducedBefore[k]);
            }
        return false;
    }

    for (std::size_t k = 0; k < count; ++k)
    {
        auto& copy = *copies[k];
        copy.oneShotFrame = false;
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            copy.rows[r].phase = lanes.phase[r][k / 4][k % 4];
            copy.rows[r].triangleState = lanes.triangle[r][k / 4][k % 4];
        }
    }
    return true;
}

void Oscillator::runSilentFramesTogether (const Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept
{
    if (copies == nullptr || steps == 0)
        return;

    SilentLanes lanes;
    std::size_t used = 0;
    for (std::size_t c = 0; c < count && used + rowCount <= laneCapacity; ++c)
    {
        const auto& copy = *copies[c];
        for (std::size_t r = 0; r < rowCount; ++r, ++used)
        {
            lanes.phase[used / 4][used % 4] = copy.rows[r].phase;
            lanes.triangle[used / 4][used % 4] = copy.rows[r].triangleState;
            lanes.increment[used / 4][used % 4] = copy.baseIncrement[r];
        }
    }
    // Whole vectors only: spare lanes run a copy of the vector's first lane
    // and are dropped (a copy adds no edge of its own to cut the runs short).
    std::size_t laneCount = used;
    for (; laneCount % 4 != 0; ++laneCount)
    {
        const std::size_t model = laneCount - laneCount % 4;
        lanes.phase[laneCount / 4][laneCount % 4] = lanes.phase[model / 4][0];
        lanes.triangle[laneCount / 4][laneCount % 4] = lanes.triangle[model / 4][0];
        lanes.increment[laneCount / 4][laneCount % 4] = lanes.increment[model / 4][0];
    }

    runSilentLanes (lanes, laneCount / 4, steps);

    std::size_t lane = 0;
    for (std::size_t c = 0; c < count && lane + rowCount <= used; ++c)
    {
        const auto& copy = *copies[c];
        for (std::size_t r = 0; r < rowCount; ++r, ++lane)
        {
            copy.rows[r].phase = lanes.phase[lane / 4][lane % 4];
            copy.rows[r].triangleState = lanes.triangle[lane / 4][lane % 4];
        }
    }
}

void Oscillator::runOwedSilentFrames() const noexcept
{
    // The base increments still hold the pitch the frames were owed at: every
    // change of pitch settles first.
    const Oscillator* self = this;
    runSilentFramesTogether (&self, 1, owedFrames);
    owedFrames = 0;
}

void Oscillator::settleOwedFramesTogether (const Oscillator* const* copies, std::size_t count, std::size_t keep) noexcept
{
    // Copies owed together owe the same number of frames; each such group
    // runs side by side. The oldest frames run first, so what is kept owed
    // is the latest stretch, still at the same pitch.
    const Oscillator* group[laneCapacity / rowCount];
    bool settled[laneCapacity / rowCount] {};
    count = std::min (count, laneCapacity / rowCount);
    for (std::size_t first = 0; first < count; ++first)
    {
        if (settled[first])
            continue;
        const std::size_t owed = copies[first]->owedFrames;
        std::size_t grouped = 0;
        for (std::size_t c = first; c < count; ++c)
        {
            if (! settled[c] && copies[c]->owedFrames == owed)
            {
                settled[c] = true;
                group[grouped++] = copies[c];
            }
        }
        if (owed <= keep)
            continue;
        runSilentFramesTogether (group, grouped, owed - keep);
        for (std::size_t c = 0; c < grouped; ++c)
            group[c]->owedFrames = keep;
    }
}

void Oscillator::advanceSilentFramesTogether (Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept
{
    if (copies == nullptr || steps == 0)
        return;

    // Past the limit a copy runs only what goes beyond it, block by block: the
    // same work per block as running every frame, never a pile-up in one block.
    const Oscillator* due[laneCapacity / rowCount];
    std::size_t dueCount = 0;
    std::size_t limit = 0;
    for (std::size_t c = 0; c < count; ++c)
    {
        auto& copy = *copies[c];
        copy.oweSilentFrames (steps);
        if (copy.owedFrames <= copy.owedLimit)
            continue;
        if (dueCount == laneCapacity / rowCount || (dueCount > 0 && copy.owedLimit != limit))
        {
            settleOwedFramesTogether (due, dueCount, limit);
            dueCount = 0;
        }
        limit = copy.owedLimit;
        due[dueCount++] = &copy;
    }
    settleOwedFramesTogether (due, dueCount, limit);
}
} // namespace vornith::dsp::tembra_v2
