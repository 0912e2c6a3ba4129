/*
 * Computes 2^x for whole batches, with driftExp2 as the reference for the results. exp2Batch hands
 * the batch to the platform routine if one is already resolved, and otherwise to exp2Lanes, which
 * chooses between the bare series and the full reduction. Resolving, verifying and batch calls
 * share one VerifiedVectorRoutine, so resolvedVectorExp2 has to run before the platform routine
 * can be used.
 */
#include "DSP/TembraV2/VectorExp2.h"

#include "DSP/Common/VectorClones.h"
#include "DSP/Common/VerifiedVectorRoutine.h"

#include <cmath>
#include <cstring>
#include <iterator>

#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace vornith::dsp::tembra_v2
{
namespace
{
double referenceExp2 (double x) noexcept
{
    return driftExp2 (x);
}

// Drift exponents live within +-1/16; the rest checks the reduction.
constexpr double probes[] = {
    0.0, -0.0, 1.0e-300, -1.0e-20, 1.0e-9, -0.001, 0.0625, -0.0625, 0.03125, -0.0417, 0.5, -0.5,
    0.49999999999999994, 1.0, -1.3, 2.5, -3.75, 10.0, -20.25, 100.0, -700.0, 1000.0, -1020.0
};

// The function-local static is built on the first call, so what one entry point resolves the
// others see.
VerifiedVectorRoutine& platformExp2() noexcept
{
    static VerifiedVectorRoutine routine { "vvexp2", &referenceExp2, probes, (int) std::size (probes) };
    return routine;
}

typedef double Lanes4 __attribute__ ((vector_size (32)));
typedef long long Mask4 __attribute__ ((vector_size (32)));

// memcpy lets the input start at an address that is not a multiple of 32.
[[gnu::always_inline]] inline Lanes4 loadLanes (const double* from) noexcept
{
    Lanes4 v;
    std::memcpy (&v, from, sizeof (v));
    return v;
}

/** Whether every value lies strictly inside +-1/2 (a NaN does not). */
[[gnu::always_inline]] inline bool allNearZero (const double* in, int count) noexcept
{
    Mask4 far {};
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const Lanes4 x = loadLanes (in + i);
        // Negating the pair of comparisons, rather than testing for x >= 0.5, also marks a NaN,
        // since both are false for it.
        far |= ~((x < 0.5) & (x > -0.5));
    }
    bool near = (far[0] | far[1] | far[2] | far[3]) == 0;
    for (; i < count; ++i)
        near = near && std::fabs (in[i]) < 0.5;
    return near;
}

QUARMELO_VECTOR_CLONES
void exp2Lanes (double* out, const double* in, int count) noexcept
{
    // The drift's exponents stay within +-1/16, where the series alone gives
    // driftExp2's bits; anything else (a NaN included) takes the full path.
    if (! allNearZero (in, count))
    {
        // One value outside the range, even 0.5 itself, sends the whole batch here.
        for (int i = 0; i < count; ++i)
            out[i] = driftExp2 (in[i]);
        return;
    }
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const Lanes4 y = exp2Series (loadLanes (in + i));
        std::memcpy (out + i, &y, sizeof (y));
    }
    // With a count of 10 the vectors cover 0 to 7 and this loop 8 and 9.
    for (; i < count; ++i)
        out[i] = driftExp2NearZero (in[i]);
}
} // namespace

VectorExp2Function resolvedVectorExp2() noexcept
{
    return platformExp2().resolve();
}

bool verifyVectorExp2 (VectorExp2Function candidate) noexcept
{
    return platformExp2().verify (candidate);
}

void exp2Batch (double* out, const double* in, int count) noexcept
{
    if (count <= 0)
        return;
    if (const auto routine = platformExp2().resolved())
    {
        routine (out, in, &count);
        return;
    }
    exp2Lanes (out, in, count);
}
} // namespace vornith::dsp::tembra_v2
