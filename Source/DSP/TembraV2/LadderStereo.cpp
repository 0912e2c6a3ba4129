#include "DSP/TembraV2/Ladder.h"
#include "DSP/Common/VectorClones.h"

#include "DSP/TembraV2/LadderTanh.h"
#include "DSP/TembraV2/VectorTanh.h"

#include <cstring>

namespace vornith::dsp::tembra_v2
{
void Ladder::loadLane (Lanes& lanes, int lane, double input) const noexcept
{
    lanes.input[lane] = input;
    lanes.drive[lane] = driveGain;
    lanes.feedback[lane] = feedback;
    lanes.gain[lane] = stageGain;
    lanes.hold[lane] = stateGain;
    for (int s = 0; s < 4; ++s)
        lanes.state[s][lane] = stage[s];
    lanes.last[lane] = lastOutput;
}

void Ladder::storeLane (const Lanes& lanes, int lane) noexcept
{
    ++revision.value;
    for (int s = 0; s < 4; ++s)
        stage[s] = lanes.state[s][lane];
    lastOutput = lanes.last[lane];
}

namespace
{
/** The lane loops' vector loads and stores, for four and for eight lanes. */
template <typename Doubles>
[[gnu::always_inline]] inline Doubles loadLanes (const double* p) noexcept
{
    Doubles v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

template <typename Doubles>
[[gnu::always_inline]] inline void storeLanes (double* p, Doubles v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

/** Lanes whose value lies within the runaway bound (NaN does not). */
template <typename Doubles, typename Words>
[[gnu::always_inline]] inline auto withinRunawayBound (Doubles v) noexcept
{
    const Doubles magnitude = (Doubles) ((Words) v & 0x7FFFFFFFFFFFFFFFull);
    return magnitude <= Ladder::runawayBound;
}

/** The two internal steps of a vector of ladders in registers: lanes never
    meet, so each vector runs both steps and all four stages before the next.
    True when every lane's states, last output and sample output stayed within
    the runaway bound. */
template <typename Doubles, typename Words>
[[gnu::always_inline]] inline bool runLaneVector (double* input, double* drive, double* feedback, double* gain,
                                                   double* hold, double* const* state, double* last,
                                                   double* sum) noexcept
{
    const Doubles x = loadLanes<Doubles> (input), g = loadLanes<Doubles> (gain), h = loadLanes<Doubles> (hold);
    const Doubles in = x * loadLanes<Doubles> (drive);
    const Doubles fb = loadLanes<Doubles> (feedback);
    Doubles s[4] = { loadLanes<Doubles> (state[0]), loadLanes<Doubles> (state[1]), loadLanes<Doubles> (state[2]),
                     loadLanes<Doubles> (state[3]) };
    Doubles previous = loadLanes<Doubles> (last);
    Doubles total {};
    const Doubles zero {};
    const auto flush = [zero] (Doubles v) noexcept
    {
        return (v < Ladder::flushThreshold) & (v > -Ladder::flushThreshold) ? zero : v;
    };
    for (int step = 0; step < 2; ++step)
    {
        Doubles argument = in - fb * previous;
        for (int k = 0; k < 4; ++k)
        {
            const Doubles y = g * ladderTanh (argument) + h * s[k];
            s[k] = flush (2.0 * y - s[k]);
            argument = y;
        }
        previous = flush (argument);
        total = step == 0 ? previous : total + previous;
    }
    for (int k = 0; k < 4; ++k)
        storeLanes (state[k], s[k]);
    storeLanes (last, previous);
    storeLanes (sum, total);
    const auto bounded = withinRunawayBound<Doubles, Words> (s[0]) & withinRunawayBound<Doubles, Words> (s[1])
                       & withinRunawayBound<Doubles, Words> (s[2]) & withinRunawayBound<Doubles, Words> (s[3])
                       & withinRunawayBound<Doubles, Words> (previous)
                       & withinRunawayBound<Doubles, Words> (total * 0.5);
    bool all = true;
    for (std::size_t i = 0; i < sizeof (Doubles) / sizeof (double); ++i)
        all = all & (bounded[i] != 0);
    return all;
}

/** Runs the lanes from `first` on as one vector of the given type. */
template <typename Doubles, typename Words, typename Lanes>
[[gnu::always_inline]] inline bool runLanesFrom (Lanes& lanes, int first) noexcept
{
    const int i = first;
    double* const state[4] = { lanes.state[0] + i, lanes.state[1] + i, lanes.state[2] + i, lanes.state[3] + i };
    return runLaneVector<Doubles, Words> (lanes.input + i, lanes.drive + i, lanes.feedback + i, lanes.gain + i,
                                          lanes.hold + i, state, lanes.last + i, lanes.sum + i);
}

/** Every state, last output and sample output of the lanes within the runaway
    bound (NaN fails it too), for the platform's tanh path. */
[[gnu::always_inline]] inline bool lanesWithinBound (const auto& lanes) noexcept
{
    bool bounded = true;
    for (int i = 0; i < lanes.count; ++i)
    {
        const bool lane = (std::abs (lanes.state[0][i]) <= Ladder::runawayBound)
                        & (std::abs (lanes.state[1][i]) <= Ladder::runawayBound)
                        & (std::abs (lanes.state[2][i]) <= Ladder::runawayBound)
                        & (std::abs (lanes.state[3][i]) <= Ladder::runawayBound)
                        & (std::abs (lanes.last[i]) <= Ladder::runawayBound)
                        & (std::abs (lanes.sum[i] * 0.5) <= Ladder::runawayBound);
        bounded = bounded & lane;
    }
    return bounded;
}

/** Every lane: vectors of eight (when Width is 8) while more than four lanes
    are left, then vectors of four. Spare lanes run a silent ladder, which stays
    within the bound, and are dropped. */
template <int Width, typename LaneSet>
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
    bool bounded = true;
    for (int i = 0; i < 8 * eights; i += 8)
        bounded = runLanesFrom<wideLanes::Doubles8, wideLanes::Words8> (lanes, i) & bounded;
    for (int i = 8 * eights; i < padded; i += 4)
        bounded = runLanesFrom<lanes::Doubles4, lanes::Words4> (lanes, i) & bounded;
    return bounded;
}

// Processors with AVX-512 run eight lanes in one register; the others get the
// four-wide lane loops, built for AVX2 and for the baseline (the loader picks
// one). Each lane's arithmetic is the same at any width: same bits everywhere.
// Sanitizer builds keep the baseline only, as the shared vector clones do.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) \
    && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define QUARMELO_LADDER_EIGHT_WIDE 1
const bool eightWideLanes = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") != 0;
}();
#else
 #define QUARMELO_LADDER_EIGHT_WIDE 0
constexpr bool eightWideLanes = false;
#endif
} // namespace

#if QUARMELO_LADDER_EIGHT_WIDE
[[gnu::target ("avx512f")]] bool Ladder::runLanesEightWide (Lanes& lanes) noexcept
{
    return runEveryLane<8> (lanes);
}
#else
// Never chosen here (eightWideLanes is false); kept so the class is the same everywhere.
bool Ladder::runLanesEightWide (Lanes& lanes) noexcept
{
    return runEveryLane<4> (lanes);
}
#endif

QUARMELO_VECTOR_CLONES
bool Ladder::runLanesFourWide (Lanes& lanes) noexcept
{
    return runEveryLane<4> (lanes);
}

bool Ladder::runInternalSteps (Lanes& lanes) noexcept
{
    const VectorTanh::Routine platformTanh = VectorTanh::resolved();
    if (platformTanh == nullptr)
        return eightWideLanes ? runLanesEightWide (lanes) : runLanesFourWide (lanes);
    return runWithPlatformTanh (lanes);
}

QUARMELO_VECTOR_CLONES
bool Ladder::runWithPlatformTanh (Lanes& lanes) noexcept
{
    const int n = lanes.count;
    for (int step = 0; step < 2; ++step)
    {
        for (int i = 0; i < n; ++i)
            lanes.argument[i] = lanes.input[i] * lanes.drive[i] - lanes.feedback[i] * lanes.last[i];

        for (int s = 0; s < 4; ++s)
        {
            VectorTanh::apply (lanes.shaped, lanes.argument, n);
            double* const state = lanes.state[s];
            for (int i = 0; i < n; ++i)
            {
                const double y = lanes.gain[i] * lanes.shaped[i] + lanes.hold[i] * state[i];
                state[i] = flushSubnormal (2.0 * y - state[i]);
                lanes.argument[i] = y;
            }
        }

        for (int i = 0; i < n; ++i)
        {
            const double y4 = flushSubnormal (lanes.argument[i]);
            lanes.last[i] = y4;
            lanes.sum[i] = step == 0 ? y4 : lanes.sum[i] + y4;
        }
    }
    return lanesWithinBound (lanes);
}

[[gnu::always_inline]] inline void Ladder::followStepOf (const Ladder& left) noexcept
{
    // The pair matched before the step, and a step changes only the core
    // state and the glides, so copying those makes this ladder equal to the
    // left one again.
    for (int s = 0; s < 4; ++s)
        stage[s] = left.stage[s];
    lastOutput = left.lastOutput;
    // Glides at rest on both sides have the same values and the step left them
    // as they were (rest depends on those values alone).
    if (! (smoothersAtRest && left.smoothersAtRest))
    {
        currentLogCutoff = left.currentLogCutoff;
        targetLogCutoff = left.targetLogCutoff;
        smoothedCutoffHz = left.smoothedCutoffHz;
        currentResonance = left.currentResonance;
        currentDriveDb = left.currentDriveDb;
        feedback = left.feedback;
        driveGain = left.driveGain;
        stageGain = left.stageGain;
        stateGain = left.stateGain;
        targetLogCutoffStale = left.targetLogCutoffStale;
        smoothersAtRest = left.smoothersAtRest;
    }

    // Counted as a copy: past both sides' counts, so no earlier record matches.
    revision.value = std::max (revision.value, left.revision.value) + 1;
    copiedFrom = &left;
    copiedAtRevision = revision.value;
    sourceRevisionAtCopy = left.revision.value;
}

bool Ladder::processStereoSample (Ladder& right, double inLeft, double inRight, double& outLeft, double& outRight) noexcept
{
    outLeft = outRight = 0.0;
    if (! healthy() || ! right.healthy())
        return false;

    const bool leftAccepted = acceptableInput (inLeft);
    const bool rightAccepted = acceptableInput (inRight);
    if (! leftAccepted)
        latchFault();
    if (! rightAccepted)
        right.latchFault();
    if (! leftAccepted || ! rightAccepted)
        return false;

    // A mono source reaching both sides: one computation, then the copy.
    if (inLeft == inRight && matchedBy (right))
    {
        const double output = processSample (inLeft);
        if (! healthy())
            return false;
        right.followStepOf (*this);
        outLeft = outRight = output;
        return true;
    }

    const bool leftSmoothed = advanceSmoothers();
    const bool rightSmoothed = right.advanceSmoothers();
    if (! leftSmoothed || ! rightSmoothed)
    {
        latchFault();
        right.latchFault();
        return false;
    }

    Lanes lanes;
    lanes.count = 2;
    loadLane (lanes, 0, inLeft);
    right.loadLane (lanes, 1, inRight);
    const bool bounded = runInternalSteps (lanes);
    storeLane (lanes, 0);
    right.storeLane (lanes, 1);

    const double left = lanes.sum[0] * 0.5;
    const double rightOutput = lanes.sum[1] * 0.5;
    if (! bounded && (! outputIsBounded (left) || ! right.outputIsBounded (rightOutput)))
    {
        latchFault();
        right.latchFault();
        return false;
    }
    outLeft = flushSubnormal (left);
    outRight = flushSubnormal (rightOutput);
    return true;
}

[[gnu::always_inline]] inline bool Ladder::glideIntoLane (Lanes& lanes, double input) noexcept
{
    if (! advanceSmoothers())
    {
        latchFault();
        return false;
    }
    loadLane (lanes, lanes.count++, input);
    return true;
}

[[gnu::always_inline]] inline bool Ladder::takeLaneOutput (const Lanes& lanes, int lane, bool lanesBounded,
                                                         double& output) noexcept
{
    storeLane (lanes, lane);
    const double value = lanes.sum[lane] * 0.5;
    // Only when some lane left the bound does each ladder check its own values.
    if (! lanesBounded && ! outputIsBounded (value))
    {
        latchFault();
        return false;
    }
    output = flushSubnormal (value);
    return true;
}

bool Ladder::processStereoBatch (Ladder* const* lefts, Ladder* const* rights, const double* inLeft,
                                 const double* inRight, double* outLeft, double* outRight, int count) noexcept
{
    if (lefts == nullptr || rights == nullptr || inLeft == nullptr || inRight == nullptr || outLeft == nullptr
        || outRight == nullptr || count < 1 || count > maximumBatchPairs)
        return false;

    bool acceptable = true;
    for (int i = 0; i < count; ++i)
    {
        outLeft[i] = outRight[i] = 0.0;
        acceptable = acceptable && lefts[i] != nullptr && rights[i] != nullptr && lefts[i]->healthy()
                  && rights[i]->healthy() && acceptableInput (inLeft[i]) && acceptableInput (inRight[i]);
    }
    if (! acceptable)
        return false;

    int leftLane[maximumBatchPairs];
    int rightLane[maximumBatchPairs]; // -1: the right side mirrors the left
    Lanes lanes;
    for (int i = 0; i < count; ++i)
    {
        Ladder& left = *lefts[i];
        Ladder& right = *rights[i];
        // Sharing is decided on the pair's states before this sample's glide step.
        const bool mirrored = inLeft[i] == inRight[i] && left.matchedBy (right);
        leftLane[i] = lanes.count;
        if (! left.glideIntoLane (lanes, inLeft[i]))
            return false;
        rightLane[i] = -1;
        if (! mirrored)
        {
            rightLane[i] = lanes.count;
            if (! right.glideIntoLane (lanes, inRight[i]))
                return false;
        }
    }

    const bool bounded = runInternalSteps (lanes);

    for (int i = 0; i < count; ++i)
    {
        Ladder& left = *lefts[i];
        if (! left.takeLaneOutput (lanes, leftLane[i], bounded, outLeft[i]))
            return false;

        Ladder& right = *rights[i];
        if (rightLane[i] < 0)
        {
            right.followStepOf (left);
            outRight[i] = outLeft[i];
        }
        else if (! right.takeLaneOutput (lanes, rightLane[i], bounded, outRight[i]))
        {
            return false;
        }
    }
    return true;
}
} // namespace vornith::dsp::tembra_v2
