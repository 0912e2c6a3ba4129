// Noise streams of many copies at once: four copies per vector step their
// generators and pink low-passes side by side, operation for operation as one
// copy steps alone. Used for the noise a copy owes while nobody hears it.

#include "DSP/TembraV2/Oscillator.h"
#include "DSP/Common/LaneVectors.h"
#include "DSP/Common/VectorClones.h"

#include <algorithm>

namespace vornith::dsp::tembra_v2
{
namespace
{
using Lanes4 = lanes::Doubles4;
using lanes::Words4;

constexpr std::size_t copyLanes = 8;

struct NoiseLanes
{
    Words4 state[2];
    Lanes4 lowpass[4][2];
    Lanes4 coefficient[4][2];
    Lanes4 white[2];
};

/** (double) (x >> 11) for four lanes, exactly: the 53-bit value in two parts
    that each convert exactly, joined by one exact sum. */
[[gnu::always_inline]] inline Lanes4 topBitsAsDouble (Words4 x) noexcept
{
    constexpr unsigned long long exponentOf2To52 = 0x4330000000000000ull;
    const Words4 top = x >> 11;
    const Words4 high = (top >> 32) | exponentOf2To52;
    const Words4 low = (top & 0xFFFFFFFFull) | exponentOf2To52;
    Lanes4 highValue;
    Lanes4 lowValue;
    __builtin_memcpy (&highValue, &high, sizeof highValue);
    __builtin_memcpy (&lowValue, &low, sizeof lowValue);
    return (highValue - 0x1.0p52) * 0x1.0p32 + (lowValue - 0x1.0p52);
}

// Oscillator::advanceNoise on four copies per vector, operation for operation,
// each vector through its whole stretch in registers.
QUARMELO_VECTOR_CLONES
void runNoiseLanes (NoiseLanes& lanes, std::size_t vectors, std::size_t steps) noexcept
{
    for (std::size_t v = 0; v < vectors; ++v)
    {
        Words4 s = lanes.state[v];
        Lanes4 white = lanes.white[v];
        Lanes4 lowpass[4];
        Lanes4 coefficient[4];
        for (int k = 0; k < 4; ++k)
        {
            lowpass[k] = lanes.lowpass[k][v];
            coefficient[k] = lanes.coefficient[k][v];
        }
        for (std::size_t i = 0; i < steps; ++i)
        {
            s ^= s >> 12;
            s ^= s << 25;
            s ^= s >> 27;
            white = topBitsAsDouble (s * 0x2545F4914F6CDD1Dull) * 0x1.0p-53 * 2.0 - 1.0;
            for (int k = 0; k < 4; ++k)
                lowpass[k] += (white - lowpass[k]) * coefficient[k];
        }
        lanes.state[v] = s;
        lanes.white[v] = white;
        for (int k = 0; k < 4; ++k)
            lanes.lowpass[k][v] = lowpass[k];
    }
}
} // namespace

void Oscillator::runNoiseStepsTogether (const Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept
{
    if (copies == nullptr || steps == 0)
        return;
    // Four copies per vector; a remainder runs on its own.
    const std::size_t grouped = count - count % 4;
    for (std::size_t first = 0; first < grouped; first += 8)
    {
        const std::size_t lanesUsed = std::min<std::size_t> (8, grouped - first);
        NoiseLanes lanes;
        for (std::size_t j = 0; j < lanesUsed; ++j)
        {
            const auto& copy = *copies[first + j];
            lanes.state[j / 4][j % 4] = copy.noiseState;
            lanes.white[j / 4][j % 4] = copy.whiteSample;
            for (int k = 0; k < 4; ++k)
            {
                lanes.lowpass[k][j / 4][j % 4] = copy.noiseLowpass[k];
                lanes.coefficient[k][j / 4][j % 4] = copy.noiseCoefficient[k];
            }
        }
        runNoiseLanes (lanes, lanesUsed / 4, steps);
        for (std::size_t j = 0; j < lanesUsed; ++j)
        {
            const auto& copy = *copies[first + j];
            copy.noiseState = lanes.state[j / 4][j % 4];
            for (int k = 0; k < 4; ++k)
                copy.noiseLowpass[k] = lanes.lowpass[k][j / 4][j % 4];
            const double white = lanes.white[j / 4][j % 4];
            const double pink = 0.08 * white + 0.34 * copy.noiseLowpass[0] + 0.27 * copy.noiseLowpass[1]
                              + 0.19 * copy.noiseLowpass[2] + 0.12 * copy.noiseLowpass[3];
            copy.whiteSample = white;
            copy.pinkSample = std::clamp (pink, -1.0, 1.0);
            copy.noiseAdvanceCount += steps;
        }
    }
    for (std::size_t j = grouped; j < count; ++j)
        copies[j]->runNoiseSteps (steps);
}

void Oscillator::advanceNoiseStepsTogether (Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept
{
    if (copies == nullptr || steps == 0)
        return;

    // As with silent frames: past the limit only the excess runs, the oldest
    // steps first, copies owing alike side by side.
    const Oscillator* due[copyLanes];
    std::size_t dueCount = 0;
    const auto runDue = [&due, &dueCount] () noexcept
    {
        bool done[copyLanes] {};
        for (std::size_t first = 0; first < dueCount; ++first)
        {
            if (done[first])
                continue;
            const std::size_t owed = due[first]->owedNoise;
            const std::size_t keep = due[first]->owedLimit;
            const Oscillator* group[copyLanes];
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
        if (dueCount == copyLanes)
            runDue();
        due[dueCount++] = &copy;
    }
    runDue();
}
} // namespace vornith::dsp::tembra_v2
