#pragma once

// The ladder's lane loops: vectors of ladders held in registers and stepped
// through both internal steps of a sample (or a whole stretch of samples),
// every lane with the same correctly rounded operations at any width.
// Included by the ladder's stereo code only.

#include "DSP/TembraV2/Ladder.h"
#include "DSP/TembraV2/LadderTanh.h"
#include "DSP/TembraV2/NoiseLaneStep.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace vornith::dsp::tembra_v2::ladderLanes
{
using lanes::loadLanes;
using lanes::storeLanes;

/** The lane vector types of one width: the doubles, their bits (the tanh
    builds its powers of two in them), and the signed words (the bound check
    compares magnitudes as them). */
template <typename Doubles>
struct LaneTypes;

template <>
struct LaneTypes<lanes::Doubles4>
{
    using Words = lanes::Words4;
    using Mask = lanes::Mask4;
};

template <>
struct LaneTypes<wideLanes::Doubles8>
{
    using Words = wideLanes::Words8;
    using Mask = wideLanes::Mask8;
};

template <typename Doubles>
[[gnu::always_inline]] inline Doubles magnitudeOf (Doubles v) noexcept
{
    using Words = typename LaneTypes<Doubles>::Words;
    return (Doubles) ((Words) v & 0x7FFFFFFFFFFFFFFFull);
}

/** |v| as signed words: they order as the magnitudes do, and any NaN lies
    above every number, so the largest of them says whether all the values
    lie within the runaway bound (NaN does not) with one compare. */
template <typename Doubles>
[[gnu::always_inline]] inline auto magnitudeWords (Doubles v) noexcept
{
    using Mask = typename LaneTypes<Doubles>::Mask;
    return (Mask) magnitudeOf (v);
}

template <typename Mask>
[[gnu::always_inline]] inline Mask largerOf (Mask a, Mask b) noexcept
{
    return a > b ? a : b;
}

/** Every lane's largest magnitude (as magnitudeWords) within the runaway bound. */
template <typename Mask>
[[gnu::always_inline]] inline bool everyLaneWithinBound (Mask largest) noexcept
{
    constexpr long long boundWords = std::bit_cast<long long> (Ladder::runawayBound);
    bool all = true;
    for (std::size_t i = 0; i < sizeof (Mask) / sizeof (long long); ++i)
        all = all & (largest[i] <= boundWords);
    return all;
}

/** A vector of ladders held in registers: the per-sample coefficients and
    the core state. */
template <typename Doubles>
struct LaneVector
{
    Doubles drive, feedback, gain, hold;
    Doubles s[4];
    Doubles previous; // the last output, flushed
    Doubles output;   // the same before its flush: the next input is chosen from it
};

template <typename Doubles>
constexpr int lanesIn = (int) (sizeof (Doubles) / sizeof (double));

/** A few vectors of ladders stepped together: their chains from stage to
    stage are independent, so they run side by side rather than one after
    the other. */
template <typename Doubles, int Count>
struct LaneGroup
{
    LaneVector<Doubles> v[Count];
};

/** One vector of values for each vector of a group. */
template <typename Doubles, int Count>
struct GroupValues
{
    Doubles v[Count];
};

template <typename Doubles, typename LaneSet>
[[gnu::always_inline]] inline LaneVector<Doubles> loadLaneVector (const LaneSet& lanes, int first) noexcept
{
    const int i = first;
    const Doubles last = loadLanes<Doubles> (lanes.last + i); // flushing it again changes nothing
    return { loadLanes<Doubles> (lanes.drive + i), loadLanes<Doubles> (lanes.feedback + i),
             loadLanes<Doubles> (lanes.gain + i), loadLanes<Doubles> (lanes.hold + i),
             { loadLanes<Doubles> (lanes.state[0] + i), loadLanes<Doubles> (lanes.state[1] + i),
               loadLanes<Doubles> (lanes.state[2] + i), loadLanes<Doubles> (lanes.state[3] + i) },
             last, last };
}

template <typename Doubles, typename LaneSet>
[[gnu::always_inline]] inline void storeLaneVector (const LaneVector<Doubles>& v, LaneSet& lanes, int first) noexcept
{
    for (int k = 0; k < 4; ++k)
        storeLanes (lanes.state[k] + first, v.s[k]);
    storeLanes (lanes.last + first, v.previous);
}

template <typename Doubles, int Count, typename LaneSet>
[[gnu::always_inline]] inline LaneGroup<Doubles, Count> loadLaneGroup (const LaneSet& lanes, int first) noexcept
{
    LaneGroup<Doubles, Count> group;
    for (int j = 0; j < Count; ++j)
        group.v[j] = loadLaneVector<Doubles> (lanes, first + j * lanesIn<Doubles>);
    return group;
}

template <typename Doubles, int Count, typename LaneSet>
[[gnu::always_inline]] inline void storeLaneGroup (const LaneGroup<Doubles, Count>& group, LaneSet& lanes,
                                                   int first) noexcept
{
    for (int j = 0; j < Count; ++j)
        storeLaneVector (group.v[j], lanes, first + j * lanesIn<Doubles>);
}

/** One value per lane of a group, from consecutive lanes of `values`. */
template <typename Doubles, int Count>
[[gnu::always_inline]] inline GroupValues<Doubles, Count> loadGroupValues (const double* values) noexcept
{
    GroupValues<Doubles, Count> group;
    for (int j = 0; j < Count; ++j)
        group.v[j] = loadLanes<Doubles> (values + j * lanesIn<Doubles>);
    return group;
}

/** flushSubnormal lane by lane: one compare of the magnitude (NaN fails it
    and passes through, as in the scalar form). */
template <typename Doubles>
[[gnu::always_inline]] inline Doubles flushLanes (Doubles v) noexcept
{
    const Doubles zero {};
    return magnitudeOf (v) < Ladder::flushThreshold ? zero : v;
}

/** The first stage's input after an output: in - feedback * output, or what
    a flushed output (zero) gives where |output| lies below the flush
    threshold. Both are worked out and one is taken by integer arithmetic on
    the output's bits, since this choice lies on the chain from one step's
    last stage to the next step's first: a compare into a mask register and a
    masked move would take about twice as long as the multiply-add, while the
    integer subtract and shift run beside it and the bitwise select adds one
    step. The same lanes are flushed as flushLanes flushes (a NaN's bits lie
    above the threshold's). */
template <typename MultiplyAdd, typename Doubles>
[[gnu::always_inline]] inline Doubles inputAfterOutput (Doubles output, Doubles negatedFeedback, Doubles in,
                                                        Doubles inAfterFlushedOutput) noexcept
{
    using Mask = typename LaneTypes<Doubles>::Mask;
    constexpr long long thresholdWords = std::bit_cast<long long> (Ladder::flushThreshold);
    const Mask flushed = (magnitudeWords (output) - thresholdWords) >> 63; // every bit set below the threshold
    const Mask fed = (Mask) MultiplyAdd::apply (negatedFeedback, output, in);
    return (Doubles) ((flushed & (Mask) inAfterFlushedOutput) | (~flushed & fed));
}

/** Tanh stages a sample's two internal steps run in series. */
inline constexpr int stagesPerSample = 8;

/** The two internal steps of one sample for a group of ladder vectors: lanes
    never meet, so each vector runs both steps and all four stages at once,
    the group's vectors stage by stage side by side. Gives each vector's sum
    of the two steps' outputs (twice the sample output). The feedback and each
    stage's output are one fused multiply-add apiece, so only the tanh and one
    rounding lie between one stage and the next. */
template <typename MultiplyAdd, typename Doubles, int Count, typename Alongside = noiseLanes::NothingAlongside>
[[gnu::always_inline]] inline GroupValues<Doubles, Count> stepLaneGroup (LaneGroup<Doubles, Count>& group,
                                                                        const GroupValues<Doubles, Count>& x,
                                                                        Alongside alongside = {}) noexcept
{
    using Types = LaneTypes<Doubles>;
    Doubles in[Count], negatedFeedback[Count], inAfterFlushedOutput[Count], argument[Count];
    GroupValues<Doubles, Count> total {};
    for (int j = 0; j < Count; ++j)
    {
        const auto& v = group.v[j];
        in[j] = x.v[j] * v.drive;
        negatedFeedback[j] = -v.feedback;
        // What the feedback gives when the last output was flushed to zero:
        // each step picks it or the feedback of the unflushed output, so the
        // flush test runs beside the multiply-add, not before it.
        inAfterFlushedOutput[j] = MultiplyAdd::apply (negatedFeedback[j], Doubles {}, in[j]);
        argument[j] = inputAfterOutput<MultiplyAdd> (v.output, negatedFeedback[j], in[j], inAfterFlushedOutput[j]);
    }
    for (int step = 0; step < 2; ++step)
    {
        for (int k = 0; k < 4; ++k)
        {
            for (int j = 0; j < Count; ++j)
            {
                auto& v = group.v[j];
                const Doubles shaped =
                    ladderTanhLanes<Doubles, typename Types::Words, MultiplyAdd> (argument[j]);
                const Doubles y = MultiplyAdd::apply (v.gain, shaped, v.hold * v.s[k]);
                v.s[k] = flushLanes (2.0 * y - v.s[k]);
                argument[j] = y;
            }
            // A share of the carried work after each stage, so it meets the
            // stage chain's idle slots all through the sample.
            alongside.stepPart (4 * step + k, stagesPerSample);
        }
        for (int j = 0; j < Count; ++j)
        {
            auto& v = group.v[j];
            v.output = argument[j];
            v.previous = flushLanes (v.output);
            total.v[j] = step == 0 ? v.previous : total.v[j] + v.previous;
            if (step == 0)
                argument[j] =
                    inputAfterOutput<MultiplyAdd> (v.output, negatedFeedback[j], in[j], inAfterFlushedOutput[j]);
        }
    }
    return total;
}

/** Each lane's largest magnitude (as magnitudeWords) among its states, last
    output and sample output after a step: kept as a running largest through
    a stretch, so the bound is checked once at its end. */
template <typename Doubles>
[[gnu::always_inline]] inline auto largestLaneMagnitude (const LaneVector<Doubles>& v, Doubles total) noexcept
{
    const auto states = largerOf (largerOf (magnitudeWords (v.s[0]), magnitudeWords (v.s[1])),
                                  largerOf (magnitudeWords (v.s[2]), magnitudeWords (v.s[3])));
    return largerOf (states, largerOf (magnitudeWords (v.previous), magnitudeWords (total * 0.5)));
}

/** One sample of a group of ladder vectors from lane `first` on, taken from
    the lane arrays and stored back. True when every lane stayed within the
    runaway bound. */
struct RunLaneGroup
{
    // One sample is too short a loop to carry other work beside it.
    template <typename MultiplyAdd, typename Doubles, int Count, typename LaneSet>
    [[gnu::always_inline]] static bool run (LaneSet& lanes, int first, noiseLanes::NothingAlongside) noexcept
    {
        auto group = loadLaneGroup<Doubles, Count> (lanes, first);
        const auto total = stepLaneGroup<MultiplyAdd> (group, loadGroupValues<Doubles, Count> (lanes.input + first));
        storeLaneGroup (group, lanes, first);
        bool bounded = true;
        for (int j = 0; j < Count; ++j)
        {
            storeLanes (lanes.sum + first + j * lanesIn<Doubles>, total.v[j]);
            bounded = bounded & everyLaneWithinBound (largestLaneMagnitude (group.v[j], total.v[j]));
        }
        return bounded;
    }
};

/** Sample `t` of each of the lanes whose inputs start at `inputs[0]`,
    `inputs[1]`...: scalar loads put together into a vector, work that runs
    beside the stage chain. */
template <typename Doubles>
[[gnu::always_inline]] inline Doubles sampleOfLanes (const double* const* inputs, int t) noexcept
{
    Doubles v;
    for (int l = 0; l < lanesIn<Doubles>; ++l)
        v[l] = inputs[l][t];
    return v;
}

/** Stores each lane of `v` as sample `t` of its own row of `rows`. */
template <typename Doubles, typename Rows>
[[gnu::always_inline]] inline void storeSampleOfLanes (Rows* rows, int t, Doubles v) noexcept
{
    for (int l = 0; l < lanesIn<Doubles>; ++l)
        rows[l][t] = v[l];
}

/** Inputs of the spare lanes that pad the last vector. */
inline constexpr double silentInput[Ladder::maximumStretchLength] {};

/** A stretch's group of ladder vectors from lane `first` on, kept in
    registers through every sample, the same step as RunLaneGroup's. True
    when every input, state and output stayed within the runaway bound.
    `alongside` takes one step of its own per sample, a share after each
    stage: the stage chain leaves most of the core idle while each tanh waits
    on the one before, and only work inside this loop, near the stages it
    waits beside, can fill it. */
struct RunStretchGroup
{
    template <typename MultiplyAdd, typename Doubles, int Count, typename Stretch, typename Alongside>
    [[gnu::always_inline]] static bool run (Stretch& stretch, int first, Alongside alongside) noexcept
    {
        using Mask = typename LaneTypes<Doubles>::Mask;
        auto group = loadLaneGroup<Doubles, Count> (stretch.core, first);
        Mask largest[Count] {}; // magnitude words are never below zero's
        for (int t = 0; t < stretch.length; ++t)
        {
            GroupValues<Doubles, Count> x;
            for (int j = 0; j < Count; ++j)
            {
                x.v[j] = sampleOfLanes<Doubles> (stretch.input + first + j * lanesIn<Doubles>, t);
                // An input beyond the bound (or not finite) refuses the whole
                // stretch as a lane leaving the bound does: checked here, in
                // the shadow of the stage chain, rather than in a pass of its
                // own before it.
                largest[j] = largerOf (largest[j], magnitudeWords (x.v[j]));
            }
            const auto total = stepLaneGroup<MultiplyAdd> (group, x, alongside);
            alongside.finishStep();
            for (int j = 0; j < Count; ++j)
            {
                largest[j] = largerOf (largest[j], largestLaneMagnitude (group.v[j], total.v[j]));
                storeSampleOfLanes (stretch.output + first + j * lanesIn<Doubles>, t, flushLanes (total.v[j] * 0.5));
            }
        }
        storeLaneGroup (group, stretch.core, first);
        bool bounded = true;
        for (int j = 0; j < Count; ++j)
            bounded = bounded & everyLaneWithinBound (largest[j]);
        return bounded;
    }
};

/** Runs `Runner` on the group of `Count` vectors from lane `first` on; the
    group at lane 0 carries `alongside`, the others run alone. */
template <typename MultiplyAdd, typename Runner, typename Doubles, int Count, typename Set, typename Alongside>
[[gnu::always_inline]] inline bool runGroupAt (Set& set, int first, Alongside alongside) noexcept
{
    using Nothing = noiseLanes::NothingAlongside;
    if (std::is_same_v<Alongside, Nothing> || first != 0)
        return Runner::template run<MultiplyAdd, Doubles, Count> (set, first, Nothing {});
    return Runner::template run<MultiplyAdd, Doubles, Count> (set, first, alongside);
}

/** Runs `Runner` over `padded` lanes: vectors of eight (when Width is 8) for
    the first `eights` of them, then vectors of four; two vectors at a time
    wherever two are left. The first group carries `alongside`. */
template <int Width, typename MultiplyAdd, typename Runner, typename Set,
          typename Alongside = noiseLanes::NothingAlongside>
[[gnu::always_inline]] inline bool runInGroups (Set& set, int eights, int padded, Alongside alongside = {}) noexcept
{
    using Eights = wideLanes::Doubles8;
    using Fours = lanes::Doubles4;
    bool bounded = true;
    int i = 0;
    if constexpr (Width == 8)
    {
        for (; i + 16 <= 8 * eights; i += 16)
            bounded = runGroupAt<MultiplyAdd, Runner, Eights, 2> (set, i, alongside) & bounded;
        if (i < 8 * eights)
        {
            bounded = runGroupAt<MultiplyAdd, Runner, Eights, 1> (set, i, alongside) & bounded;
            i += 8;
        }
    }
    for (; i + 8 <= padded; i += 8)
        bounded = runGroupAt<MultiplyAdd, Runner, Fours, 2> (set, i, alongside) & bounded;
    if (i < padded)
        bounded = runGroupAt<MultiplyAdd, Runner, Fours, 1> (set, i, alongside) & bounded;
    return bounded;
}

/** Every lane: vectors of eight (when Width is 8) while more than four lanes
    are left, then vectors of four. Spare lanes run a silent ladder, which stays
    within the bound, and are dropped. */
template <int Width, typename MultiplyAdd, typename LaneSet>
[[gnu::always_inline]] inline bool runEveryLane (LaneSet& lanes) noexcept
{
    const int n = lanes.count;
    const int eights = Width == 8 ? (n + 3) / 8 : 0;
    const int fours = (n - 8 * eights + 3) / 4;
    const int padded = 8 * eights + 4 * fours;
    for (int i = n; i < padded; ++i)
    {
        lanes.input[i] = lanes.drive[i] = lanes.feedback[i] = lanes.gain[i] = lanes.hold[i] = lanes.last[i] = 0.0;
        for (auto& stage : lanes.state)
            stage[i] = 0.0;
    }
    return runInGroups<Width, MultiplyAdd, RunLaneGroup> (lanes, eights, padded);
}

/** Every lane of a stretch, in vectors as runEveryLane takes them, the
    first group carrying `alongside`. */
template <int Width, typename MultiplyAdd, typename Stretch, typename Alongside>
[[gnu::always_inline]] inline bool runEveryStretchLane (Stretch& stretch, Alongside alongside) noexcept
{
    auto& core = stretch.core;
    const int n = core.count;
    const int eights = Width == 8 ? (n + 3) / 8 : 0;
    const int fours = (n - 8 * eights + 3) / 4;
    const int padded = 8 * eights + 4 * fours;
    for (int i = n; i < padded; ++i)
    {
        core.drive[i] = core.feedback[i] = core.gain[i] = core.hold[i] = core.last[i] = 0.0;
        for (auto& stage : core.state)
            stage[i] = 0.0;
        stretch.input[i] = silentInput;
    }
    return runInGroups<Width, MultiplyAdd, RunStretchGroup> (stretch, eights, padded, alongside);
}
} // namespace vornith::dsp::tembra_v2::ladderLanes
