/*
 * Fills batches with tanh, through a platform routine once resolve() has accepted one and through
 * ladderTanh otherwise. The entry points share one VerifiedVectorRoutine, which holds the
 * reference function and the probe values a candidate is compared on.
 */
#include "DSP/TembraV2/VectorTanh.h"

#include "DSP/Common/VerifiedVectorRoutine.h"
#include "DSP/TembraV2/LadderTanh.h"

#include <iterator>

#include <limits>

namespace vornith::dsp::tembra_v2
{
namespace
{
double referenceTanh (double x) noexcept
{
    return ladderTanh (x);
}

// Both zeros, tiny values and both signs are here, up to the largest finite magnitude.
constexpr double probes[] = {
    0.0, -0.0, 1.0e-300, -1.0e-20, 1.0e-9, -0.001, 0.0625, -0.125, 0.2, -0.37, 0.5, -0.75,
    1.0, -1.3, 2.5, -3.75, 5.0, -9.0, 19.1, -22.0, 40.0, -700.0, 1.0e6, -std::numeric_limits<double>::max()
};

VerifiedVectorRoutine& platformTanh() noexcept
{
    static VerifiedVectorRoutine routine { "vvtanh", &referenceTanh, probes, (int) std::size (probes) };
    return routine;
}
} // namespace

bool VectorTanh::verify (Routine candidate) noexcept
{
    return platformTanh().verify (candidate);
}

VectorTanh::Routine VectorTanh::resolve() noexcept
{
    return platformTanh().resolve();
}

void VectorTanh::apply (double* out, const double* in, int count) noexcept
{
    if (const Routine routine = platformTanh().resolved())
    {
        routine (out, in, &count);
        return;
    }
    // Also the path before resolve() has run, because resolved() does not start the lookup.
    for (int i = 0; i < count; ++i)
        out[i] = ladderTanh (in[i]);
}

VectorTanh::Routine VectorTanh::resolved() noexcept
{
    return platformTanh().resolved();
}
} // namespace vornith::dsp::tembra_v2
