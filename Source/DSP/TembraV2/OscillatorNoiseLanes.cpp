// Noise streams of many copies at once: four or eight copies per vector step
// their generators and pink low-passes side by side, operation for operation
// as one copy steps alone. Used for the noise a copy owes while nobody hears it.

#include "DSP/TembraV2/Oscillator.h"
#include "DSP/Common/LaneVectors.h"
#include "DSP/Common/VectorClones.h"

#include <algorithm>

namespace vornith::dsp::tembra_v2
{
namespace
{
constexpr std::size_t copyLanes = 8;

typedef double Doubles8 __attribute__ ((vector_size (64)));
typedef unsigned long long Words8 __attribute__ ((vector_size (64)));

/** Up to eight copies' noise streams, lane k for copy k. */
struct NoiseLanes
{
    alignas (64) unsigned long long state[copyLanes];
    alignas (64) double white[copyLanes];
    alignas (64) double lowpass[4][copyLanes];
    alignas (64) double coefficient[4][copyLanes];
};

template <typename Vector>
[[gnu::always_inline]] inline Vector loadLanes (const void* p) noexcept
{
    Vector v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

template <typename Vector>
[[gnu::always_inline]] inline void storeLanes (void* p, Vector v) noexcept
{
    __builtin_memcpy (p, &v, sizeof v);
}

/** (double) (x >> 11) for every lane, exactly: the 53-bit value in two parts
    that each convert exactly, joined by one exact sum. */
template <typename Doubles, typename Words>
[[gnu::always_inline]] inline Doubles topBitsAsDouble (Words x) noexcept
{
    constexpr unsigned long long exponentOf2To52 = 0x4330000000000000ull;
    const Words top = x >> 11;
    const Words high = (top >> 32) | exponentOf2To52;
    const Words low = (top & 0xFFFFFFFFull) | exponentOf2To52;
    const Doubles highValue = loadLanes<Doubles> (&high);
    const Doubles lowValue = loadLanes<Doubles> (&low);
    return (highValue - 0x1.0p52) * 0x1.0p32 + (lowValue - 0x1.0p52);
}

/** Oscillator::advanceNoise on `Vectors` vectors of copies, operation for
    operation. Each step's chain (the generator, then the four pink low-passes)
    waits on the one before, so the vectors run side by side in one step loop
    and their chains overlap. */
template <typename Doubles, typename Words, std::size_t Vectors>
[[gnu::always_inline]] inline void stepNoiseVectors (NoiseLanes& lanes, std::size_t steps) noexcept
{
    constexpr std::size_t width = sizeof (Doubles) / sizeof (double);
    Words s[Vectors];
    Doubles white[Vectors];
    Doubles lowpass[4][Vectors];
    Doubles coefficient[4][Vectors];
    for (std::size_t v = 0; v < Vectors; ++v)
    {
        s[v] = loadLanes<Words> (lanes.state + width * v);
        white[v] = loadLanes<Doubles> (lanes.white + width * v);
        for (int k = 0; k < 4; ++k)
        {
            lowpass[k][v] = loadLanes<Doubles> (lanes.lowpass[k] + width * v);
            coefficient[k][v] = loadLanes<Doubles> (lanes.coefficient[k] + width * v);
        }
    }
    for (std::size_t i = 0; i < steps; ++i)
    {
        for (std::size_t v = 0; v < Vectors; ++v)
        {
            s[v] ^= s[v] >> 12;
            s[v] ^= s[v] << 25;
            s[v] ^= s[v] >> 27;
            white[v] = topBitsAsDouble<Doubles> (s[v] * 0x2545F4914F6CDD1Dull) * 0x1.0p-53 * 2.0 - 1.0;
            for (int k = 0; k < 4; ++k)
                lowpass[k][v] += (white[v] - lowpass[k][v]) * coefficient[k][v];
        }
    }
    for (std::size_t v = 0; v < Vectors; ++v)
    {
        storeLanes (lanes.state + width * v, s[v]);
        storeLanes (lanes.white + width * v, white[v]);
        for (int k = 0; k < 4; ++k)
            storeLanes (lanes.lowpass[k] + width * v, lowpass[k][v]);
    }
}

QUARMELO_VECTOR_CLONES
void runNoiseLanesFourWide (NoiseLanes& lanes, std::size_t vectors, std::size_t steps) noexcept
{
    if (vectors == 2)
        stepNoiseVectors<lanes::Doubles4, lanes::Words4, 2> (lanes, steps);
    else
        stepNoiseVectors<lanes::Doubles4, lanes::Words4, 1> (lanes, steps);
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

[[gnu::target ("avx512f,avx512dq")]] void runNoiseLanesEightWide (NoiseLanes& lanes, std::size_t steps) noexcept
{
    stepNoiseVectors<Doubles8, Words8, 1> (lanes, steps);
}
#else
constexpr bool eightWideNoise = false;

void runNoiseLanesEightWide (NoiseLanes& lanes, std::size_t steps) noexcept
{
    runNoiseLanesFourWide (lanes, 2, steps);
}
#endif

/** `steps` noise steps of `vectors` vectors of four copies. */
void runNoiseLanes (NoiseLanes& lanes, std::size_t vectors, std::size_t steps) noexcept
{
    if (vectors == 2 && eightWideNoise)
        runNoiseLanesEightWide (lanes, steps);
    else
        runNoiseLanesFourWide (lanes, vectors, steps);
}
} // namespace

void Oscillator::runNoiseStepsTogether (const Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept
{
    if (copies == nullptr || steps == 0)
        return;
    // Four copies per vector; a remainder runs on its own.
    const std::size_t grouped = count - count % 4;
    for (std::size_t first = 0; first < grouped; first += copyLanes)
    {
        const std::size_t lanesUsed = std::min (copyLanes, grouped - first);
        NoiseLanes lanes;
        for (std::size_t j = 0; j < lanesUsed; ++j)
        {
            const auto& copy = *copies[first + j];
            lanes.state[j] = copy.noiseState;
            lanes.white[j] = copy.whiteSample;
            for (int k = 0; k < 4; ++k)
            {
                lanes.lowpass[k][j] = copy.noiseLowpass[k];
                lanes.coefficient[k][j] = copy.noiseCoefficient[k];
            }
        }
        runNoiseLanes (lanes, lanesUsed / 4, steps);
        for (std::size_t j = 0; j < lanesUsed; ++j)
        {
            const auto& copy = *copies[first + j];
            copy.noiseState = lanes.state[j];
            for (int k = 0; k < 4; ++k)
                copy.noiseLowpass[k] = lanes.lowpass[k][j];
            const double white = lanes.white[j];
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
