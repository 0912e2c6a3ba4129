#pragma once

// One step of a vector of noise streams (copies' generators and pink
// low-passes side by side), operation for operation as one copy steps alone,
// and a set of such lanes that other lane loops can step one step per pass of
// their own loop: a stream's steps give the same numbers whenever they run, so
// streams that are owed steps can take them in the shadow of a slower chain.
// Inlined into each loop that runs them, so they build for that loop's target.

#include "DSP/Common/LaneVectors.h"

#include <cstddef>

namespace vornith::dsp::tembra_v2::noiseLanes
{
template <typename Vector>
[[gnu::always_inline]] inline Vector loadVector (const void* p) noexcept
{
    Vector v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

template <typename Vector>
[[gnu::always_inline]] inline void storeVector (void* p, Vector v) noexcept
{
    __builtin_memcpy (p, &v, sizeof v);
}

/** (double) (x >> 11) for every lane, exactly: eight lanes convert in one
    instruction (AVX-512 has the unsigned conversion), four lanes take the
    53-bit value in two parts that each convert exactly, joined by one exact
    sum. */
template <typename Doubles, typename Words>
[[gnu::always_inline]] inline Doubles topBitsAsDouble (Words x) noexcept
{
    if constexpr (sizeof (Doubles) == 64)
        return __builtin_convertvector (x >> 11, Doubles);
    constexpr unsigned long long exponentOf2To52 = 0x4330000000000000ull;
    const Words top = x >> 11;
    const Words high = (top >> 32) | exponentOf2To52;
    const Words low = (top & 0xFFFFFFFFull) | exponentOf2To52;
    const Doubles highValue = loadVector<Doubles> (&high);
    const Doubles lowValue = loadVector<Doubles> (&low);
    return (highValue - 0x1.0p52) * 0x1.0p32 + (lowValue - 0x1.0p52);
}

/** Oscillator::advanceNoise on a vector of streams: the generator, then the
    four pink low-passes, each waiting on the one before. */
template <typename Doubles, typename Words>
[[gnu::always_inline]] inline void stepNoise (Words& state, Doubles& white, Doubles (&lowpass)[4],
                                              const Doubles (&coefficient)[4]) noexcept
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // x 2^-53 x 2 is x 2^-52 exactly: the value is an integer below 2^53, so
    // neither scaling rounds.
    white = topBitsAsDouble<Doubles> (state * 0x2545F4914F6CDD1Dull) * 0x1.0p-52 - 1.0;
    for (int k = 0; k < 4; ++k)
        lowpass[k] += (white - lowpass[k]) * coefficient[k];
}

/** Noise streams handed to another lane loop to step beside its own work:
    lane k for stream k, `count` lanes in use (whole vectors of the loop's
    width, spare lanes padded with a copy of a used one), `steps` steps taken
    so far. */
struct CarriedNoiseLanes
{
    static constexpr std::size_t capacity = 64;

    std::size_t count = 0;
    std::size_t steps = 0;
    alignas (64) unsigned long long state[capacity];
    alignas (64) double white[capacity];
    alignas (64) double lowpass[4][capacity];
    alignas (64) double coefficient[4][capacity];
};

/** Steps of every stream of a CarriedNoiseLanes for a loop to carry: each
    of its passes takes one step, in `parts` shares (stepPart) spread through
    the pass, then finishStep. A vector is loaded, stepped and stored again:
    the carrying loop's own values keep the registers, and each stream's
    chain runs through the store and the next pass's load. */
template <typename Doubles, typename Words>
struct NoiseStepsAlongside
{
    CarriedNoiseLanes& lanes;

    /** Part `part` of `parts` of one step: the vectors of that share. */
    [[gnu::always_inline]] void stepPart (int part, int parts) noexcept
    {
        constexpr std::size_t width = sizeof (Doubles) / sizeof (double);
        const std::size_t vectors = lanes.count / width;
        const std::size_t begin = vectors * (std::size_t) part / (std::size_t) parts;
        const std::size_t end = vectors * (std::size_t) (part + 1) / (std::size_t) parts;
        for (std::size_t v = begin; v < end; ++v)
            stepVector (v * width);
    }

    [[gnu::always_inline]] void finishStep() noexcept { ++lanes.steps; }

    [[gnu::always_inline]] void stepVector (std::size_t first) noexcept
    {
        Words state = loadVector<Words> (lanes.state + first);
        Doubles white;
        Doubles lowpass[4];
        Doubles coefficient[4];
        for (int k = 0; k < 4; ++k)
        {
            lowpass[k] = loadVector<Doubles> (lanes.lowpass[k] + first);
            coefficient[k] = loadVector<Doubles> (lanes.coefficient[k] + first);
        }
        stepNoise (state, white, lowpass, coefficient);
        storeVector (lanes.state + first, state);
        storeVector (lanes.white + first, white);
        for (int k = 0; k < 4; ++k)
            storeVector (lanes.lowpass[k] + first, lowpass[k]);
    }
};

/** Work carried by nobody: the loop runs alone. */
struct NothingAlongside
{
    [[gnu::always_inline]] void stepPart (int, int) noexcept {}
    [[gnu::always_inline]] void finishStep() noexcept {}
};
} // namespace vornith::dsp::tembra_v2::noiseLanes
