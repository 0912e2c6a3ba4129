// Noise streams of many copies at once: four or eight copies per vector step
// their generators and pink low-passes side by side, operation for operation
// as one copy steps alone. Used for the noise a copy owes while nobody hears it.

#include "DSP/TembraV2/Oscillator.h"
#include "DSP/Common/LaneVectors.h"
#include "DSP/Common/VectorClones.h"
#include "DSP/TembraV2/NoiseLaneStep.h"

#include <algorithm>

namespace vornith::dsp::tembra_v2
{
namespace
{
constexpr std::size_t copyLanes = 8;
// Copies stepped in one loop: four registers of eight lanes side by side keep
// the core busy while each waits on its own chain.
constexpr std::size_t groupLanes = 4 * copyLanes;

typedef double Doubles8 __attribute__ ((vector_size (64)));
typedef unsigned long long Words8 __attribute__ ((vector_size (64)));

/** Up to groupLanes copies' noise streams, lane k for copy k. */
using NoiseLanes = noiseLanes::CarriedNoiseLanes;
static_assert (NoiseLanes::capacity >= groupLanes);

using noiseLanes::loadVector;
using noiseLanes::storeVector;

/** Oscillator::advanceNoise on `Vectors` vectors of copies, operation for
    operation. Each step's chain (the generator, then the four pink low-passes)
    waits on the one before, so the vectors run side by side in one step loop
    and their chains overlap. */
template <typename Doubles, typename Words, std::size_t Vectors>
[[gnu::always_inline]] inline void stepNoiseVectors (NoiseLanes& lanes, std::size_t first, std::size_t steps) noexcept
{
    constexpr std::size_t width = sizeof (Doubles) / sizeof (double);
    Words s[Vectors];
    Doubles white[Vectors];
    Doubles lowpass[Vectors][4];
    Doubles coefficient[Vectors][4];
    for (std::size_t v = 0; v < Vectors; ++v)
    {
        s[v] = loadVector<Words> (lanes.state + first + width * v);
        white[v] = loadVector<Doubles> (lanes.white + first + width * v);
        for (int k = 0; k < 4; ++k)
        {
            lowpass[v][k] = loadVector<Doubles> (lanes.lowpass[k] + first + width * v);
            coefficient[v][k] = loadVector<Doubles> (lanes.coefficient[k] + first + width * v);
        }
    }
    for (std::size_t i = 0; i < steps; ++i)
        for (std::size_t v = 0; v < Vectors; ++v)
            noiseLanes::stepNoise (s[v], white[v], lowpass[v], coefficient[v]);
    for (std::size_t v = 0; v < Vectors; ++v)
    {
        storeVector (lanes.state + first + width * v, s[v]);
        storeVector (lanes.white + first + width * v, white[v]);
        for (int k = 0; k < 4; ++k)
            storeVector (lanes.lowpass[k] + first + width * v, lowpass[v][k]);
    }
}

// Four-wide registers are fewer: two vectors of copies side by side at most.
QUARMELO_VECTOR_CLONES
void runNoiseLanesFourWide (NoiseLanes& lanes, std::size_t laneCount, std::size_t steps) noexcept
{
    std::size_t first = 0;
    for (; first + 8 <= laneCount; first += 8)
        stepNoiseVectors<lanes::Doubles4, lanes::Words4, 2> (lanes, first, steps);
    if (first < laneCount)
        stepNoiseVectors<lanes::Doubles4, lanes::Words4, 1> (lanes, first, steps);
}

// Processors with AVX-512 (and its 64-bit lane multiply) step eight copies in
// one register; the others run the four-wide loop. Each lane's arithmetic is
// the same at either width.
#if QUARMELO_WIDER_VECTORS
const bool eightWideNoise = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512dq") != 0;
}();

[[gnu::target ("avx512f,avx512dq")]] void runNoiseLanesEightWide (NoiseLanes& lanes, std::size_t laneCount,
                                                                   std::size_t steps) noexcept
{
    switch (laneCount / copyLanes)
    {
        case 1:  stepNoiseVectors<Doubles8, Words8, 1> (lanes, 0, steps); break;
        case 2:  stepNoiseVectors<Doubles8, Words8, 2> (lanes, 0, steps); break;
        case 3:  stepNoiseVectors<Doubles8, Words8, 3> (lanes, 0, steps); break;
        default: stepNoiseVectors<Doubles8, Words8, 4> (lanes, 0, steps); break;
    }
}
#else
constexpr bool eightWideNoise = false;

void runNoiseLanesEightWide (NoiseLanes& lanes, std::size_t laneCount, std::size_t steps) noexcept
{
    runNoiseLanesFourWide (lanes, laneCount, steps);
}
#endif

/** Lanes to a vector on this processor. */
std::size_t noiseLaneWidth() noexcept
{
    return eightWideNoise ? 8 : 4;
}

/** `steps` noise steps of the first laneCount lanes (whole vectors). */
void runNoiseLanes (NoiseLanes& lanes, std::size_t laneCount, std::size_t steps) noexcept
{
    if (eightWideNoise)
        runNoiseLanesEightWide (lanes, laneCount, steps);
    else
        runNoiseLanesFourWide (lanes, laneCount, steps);
}
} // namespace

void Oscillator::runNoiseStepsTogether (const Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept
{
    if (copies == nullptr || steps == 0)
        return;
    // Up to a group at a time, spare lanes filling the last vector; a copy
    // alone runs on its own.
    if (count == 1)
    {
        copies[0]->runNoiseSteps (steps);
        return;
    }
    const std::size_t width = noiseLaneWidth();
    for (std::size_t first = 0; first < count; first += groupLanes)
    {
        const std::size_t lanesUsed = std::min (groupLanes, count - first);
        NoiseLanes lanes;
        // Spare lanes up to a whole vector step a copy of the group's first
        // copy and are dropped.
        const std::size_t laneCount = (lanesUsed + width - 1) / width * width;
        for (std::size_t j = 0; j < laneCount; ++j)
        {
            copies[first + (j < lanesUsed ? j : 0)]->loadNoiseLane (lanes, j);
        }
        runNoiseLanes (lanes, laneCount, steps);
        for (std::size_t j = 0; j < lanesUsed; ++j)
            copies[first + j]->takeNoiseLane (lanes, j, steps);
    }
}

void Oscillator::loadNoiseLane (noiseLanes::CarriedNoiseLanes& lanes, std::size_t lane) const noexcept
{
    lanes.state[lane] = noiseState;
    lanes.white[lane] = whiteSample;
    for (int k = 0; k < 4; ++k)
    {
        lanes.lowpass[k][lane] = noiseLowpass[k];
        lanes.coefficient[k][lane] = noiseCoefficient[k];
    }
}

void Oscillator::takeNoiseLane (const noiseLanes::CarriedNoiseLanes& lanes, std::size_t lane,
                                std::size_t steps) const noexcept
{
    noiseState = lanes.state[lane];
    for (int k = 0; k < 4; ++k)
        noiseLowpass[k] = lanes.lowpass[k][lane];
    const double white = lanes.white[lane];
    const double pink = 0.08 * white + 0.34 * noiseLowpass[0] + 0.27 * noiseLowpass[1] + 0.19 * noiseLowpass[2]
                      + 0.12 * noiseLowpass[3];
    whiteSample = white;
    pinkSample = std::clamp (pink, -1.0, 1.0);
    noiseAdvanceCount += steps;
}

void Oscillator::takeOwedNoiseLane (const noiseLanes::CarriedNoiseLanes& lanes, std::size_t lane) noexcept
{
    // The lane's steps were the oldest this copy owed: the stream stands where
    // settling them would have left it.
    takeNoiseLane (lanes, lane, lanes.steps);
    owedNoise -= std::min (owedNoise, lanes.steps);
}

void Oscillator::advanceNoiseStepsTogether (Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept
{
    if (copies == nullptr || steps == 0)
        return;

    // As with silent frames: past the limit only the excess runs, the oldest
    // steps first, copies owing alike side by side.
    const Oscillator* due[groupLanes];
    std::size_t dueCount = 0;
    const auto runDue = [&due, &dueCount] () noexcept
    {
        bool done[groupLanes] {};
        for (std::size_t first = 0; first < dueCount; ++first)
        {
            if (done[first])
                continue;
            const std::size_t owed = due[first]->owedNoise;
            const std::size_t keep = due[first]->owedLimit;
            const Oscillator* group[groupLanes];
            std::size_t grouped = 0;
            for (std::size_t c = first; c < dueCount; ++c)
            {
                if (! done[c] && due[c]->owedNoise == owed && due[c]->owedLimit == keep)
                {
                    done[c] = true;
                    group[grouped++] = due[c];
                }
            }
            runNoiseStepsTogether (group, grouped, owed - keep);
            for (std::size_t c = 0; c < grouped; ++c)
                group[c]->owedNoise = keep;
        }
        dueCount = 0;
    };
    for (std::size_t c = 0; c < count; ++c)
    {
        auto& copy = *copies[c];
        copy.owedNoise += steps;
        if (copy.owedNoise <= copy.owedLimit)
            continue;
        if (dueCount == groupLanes)
            runDue();
        due[dueCount++] = &copy;
    }
    runDue();
}
} // namespace vornith::dsp::tembra_v2
