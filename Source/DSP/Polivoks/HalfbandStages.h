#pragma once

#include "DSP/Common/LaneVectors.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vornith::dsp::polivoks
{
/** The halfband filters around the Polivoks core. Each 2x stage is a two-branch
    polyphase FIR: one branch holds the even taps below, the other is a pure
    delay with the centre tap 0.5. The stage next to the host rate uses the long
    127-tap design, the inner stages the 47-tap one. */
namespace halfband
{
template <std::size_t Half>
constexpr std::array<double, 2 * Half> mirrored (const std::array<double, Half>& firstHalf) noexcept
{
    std::array<double, 2 * Half> taps {};
    for (std::size_t k = 0; k < Half; ++k)
        taps[k] = taps[2 * Half - 1 - k] = firstHalf[k];
    return taps;
}

inline constexpr std::array<double, 64> boundaryHalfbandEven = mirrored<32> ({
    -1.794407072983597e-06, 6.095393005671933e-06, -1.421417816624627e-05, 2.8071837458195133e-05,
    -5.016800422444878e-05, 8.366790386807256e-05, -0.00013248745448340654, 0.00020137477250510295,
    -0.0002959873306475932, 0.0004229654497632031, -0.0005900049041723278, 0.0008059343800286016,
    -0.001080807652318681, 0.0014260261259065802, -0.001854515628178891, 0.0023809934192560614,
    -0.003022379687991971, 0.0037984365771889872, -0.004732764801156527, 0.0058543678609449075,
    -0.007200135516105569, 0.008818860554709713, -0.01077791343236254, 0.013174750382425363,
    -0.01615774330329909, 0.019966335705724994, -0.025015073001858328, 0.03208969034075029,
    -0.04287928456971044, 0.06178548302154785, -0.10496773581536858, 0.31792995596203405 });

inline constexpr std::array<double, 24> innerHalfbandEven = mirrored<12> ({
    -1.8441120562287823e-05, 0.00014997845844307904, -0.0005302962907074833, 0.001388808087442895,
    -0.003059670681736494, 0.006003717021569759, -0.010859638087203144, 0.01859762629260978,
    -0.03100836075388133, 0.0524788675771258, -0.09902379906009907, 0.3158812085569984 });

template <std::size_t N>
constexpr const std::array<double, N>& taps() noexcept
{
    static_assert (N == 64 || N == 24, "only the two halfband designs exist");
    if constexpr (N == 64)
        return boundaryHalfbandEven;
    else
        return innerHalfbandEven;
}

inline constexpr double flushThreshold = 1.0e-30;

/** Zero where |x| is below the threshold (-0 included), else x; a NaN passes.
    One test on the magnitude, which the compiler makes a branch-free choice. */
constexpr double flush (double x) noexcept
{
    return __builtin_fabs (x) < flushThreshold ? 0.0 : x;
}

/** Sum of taps[k] * window[k] over one window whose first four values are
    `head` and the rest a contiguous run, in eight independent partial sums
    (two vectors of four, one for each half of every run of eight taps): each
    sum's chain of additions is an eighth of the window long, and the two
    chains run side by side. The order is fixed here, not by the vector width,
    so every build gives the same bits. The sums start from their first
    products rather than from zero: that can only change the sign of a zero,
    and every caller flushes zeros to +0. */
template <std::size_t N, std::size_t... Later>
[[gnu::always_inline]] inline lanes::Doubles4 partialSums (lanes::Doubles4 head, const double* window,
                                                           std::index_sequence<Later...>) noexcept
{
    using namespace vornith::dsp::lanes;
    const double* t = taps<N>().data();
    // lower[j] sums the products of k + j with k a multiple of eight, upper[j]
    // those of k + 4 + j; written out so that every load is an offset from
    // the window.
    Doubles4 lower = load (t) * head;
    Doubles4 upper = load (t + 4) * load (window + 4);
    ((lower = lower + load (t + 8 * (Later + 1)) * load (window + 8 * (Later + 1)),
      upper = upper + load (t + 8 * (Later + 1) + 4) * load (window + 8 * (Later + 1) + 4)), ...);
    return lower + upper;
}

/** The convolution of a window whose four newest values are `head`; the
    window's memory is read from its fifth value on. */
template <std::size_t N>
inline double convolve (lanes::Doubles4 head, const double* window) noexcept
{
    static_assert (N % 8 == 0);
    const lanes::Doubles4 partial = partialSums<N> (head, window, std::make_index_sequence<N / 8 - 1> {});
    // (p0 + p1) + (p2 + p3), both inner sums in one vector addition with the
    // neighbours swapped (p1 + p0 is the same number as p0 + p1).
    const lanes::Doubles4 pairs = partial + __builtin_shufflevector (partial, partial, 1, 0, 3, 2);
    return pairs[0] + pairs[2];
}

/** The last N stored values, newest first, kept twice so that every window is
    one contiguous run. The four newest are also kept as one vector: the
    stages push a value and convolve at once, and a vector load over values
    stored a moment before would wait until those stores have reached the
    cache, a stall the size of the convolution itself. */
template <std::size_t N>
struct Ring
{
    std::array<double, 2 * N> values {};
    std::array<double, 4> newest {};
    std::uint32_t position = 0;

    void clear() noexcept { *this = {}; }

    void push (double value) noexcept
    {
        position = position == 0 ? (std::uint32_t) (N - 1) : position - 1;
        values[position] = values[position + N] = value;
        // Stored and read back as one whole vector, never value by value.
        lanes::store (newest.data(), __builtin_shufflevector (lanes::load (newest.data()), lanes::splat (value), 4, 0, 1, 2));
    }

    const double* window() const noexcept { return values.data() + position; }
    lanes::Doubles4 head() const noexcept { return lanes::load (newest.data()); }
    double convolution() const noexcept { return convolve<N> (head(), window()); }
};

/** One 2x interpolation stage: every input becomes the sample half-way before the
    delayed input, then the delayed input itself. */
template <std::size_t N>
struct Interpolator
{
    static constexpr std::size_t delay = N / 2 - 1;
    Ring<N> ring;

    void clear() noexcept { ring.clear(); }

    void process (double input, double* out) noexcept
    {
        ring.push (flush (input));
        out[0] = flush (2.0 * ring.convolution());
        out[1] = ring.window()[delay]; // flushed when it was stored
    }
};

/** One 2x decimation stage of one channel: the first sample of each incoming pair
    passes the delay branch, the second the FIR branch. */
template <std::size_t N>
struct Decimator
{
    static constexpr std::size_t delay = N / 2 - 1;
    std::array<double, 2 * N> first {};
    Ring<N> second;
    std::uint32_t position = 0;

    void clear() noexcept { *this = {}; }

    /** Takes one incoming pair without forming the output sample. */
    void push (double p0, double p1) noexcept
    {
        position = position == 0 ? (std::uint32_t) (N - 1) : position - 1;
        first[position] = first[position + N] = flush (p0);
        second.push (flush (p1));
    }

    /** The output sample of the last pair taken: it depends on the stored
        history alone, so it may be formed later or not at all. */
    double output() const noexcept
    {
        return flush (0.5 * first[position + delay] + second.convolution());
    }

    double process (double p0, double p1) noexcept
    {
        push (p0, p1);
        return output();
    }
};
} // namespace halfband
} // namespace vornith::dsp::polivoks
