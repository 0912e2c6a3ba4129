#include "DSP/TembraV2/VectorTanh.h"

#include "DSP/TembraV2/LadderTanh.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__APPLE__)
 #include <dlfcn.h>
#endif

namespace vornith::dsp::tembra_v2
{
namespace
{
std::atomic<VectorTanh::Routine> resolvedRoutine { nullptr };

VectorTanh::Routine findPlatformRoutine() noexcept
{
#if defined(__APPLE__)
    // Only the system framework opened by its fixed path is trusted; a symbol of
    // the same name exported by some other image in the host is never taken.
    static constexpr const char* frameworkPath = "/System/Library/Frameworks/Accelerate.framework/Accelerate";
    if (void* handle = dlopen (frameworkPath, RTLD_LAZY | RTLD_LOCAL))
    {
        if (void* symbol = dlsym (handle, "vvtanh"))
        {
            VectorTanh::Routine routine = nullptr;
            static_assert (sizeof (routine) == sizeof (symbol));
            std::memcpy (&routine, &symbol, sizeof (routine));
            return routine;
        }
    }
    return nullptr;
#else
    // No vendor vector library is trusted here; the scalar loop is the reference.
    return nullptr;
#endif
}
} // namespace

bool VectorTanh::verify (Routine candidate) noexcept
{
    if (candidate == nullptr)
        return false;

    constexpr int probeCount = 24;
    const double probes[probeCount] = {
        0.0, -0.0, 1.0e-300, -1.0e-20, 1.0e-9, -0.001, 0.0625, -0.125, 0.2, -0.37, 0.5, -0.75,
        1.0, -1.3, 2.5, -3.75, 5.0, -9.0, 19.1, -22.0, 40.0, -700.0, 1.0e6, -std::numeric_limits<double>::max()
    };
    double results[probeCount];
    for (double& r : results)
        r = std::numeric_limits<double>::quiet_NaN();

    const int count = probeCount;
    candidate (results, probes, &count);
    for (int i = 0; i < probeCount; ++i)
    {
        const double expected = ladderTanh (probes[i]);
        if (std::memcmp (&expected, &results[i], sizeof (double)) != 0)
            return false;
    }
    return true;
}

VectorTanh::Routine VectorTanh::resolve() noexcept
{
    static const bool resolvedOnce = []
    {
        const Routine candidate = findPlatformRoutine();
        resolvedRoutine.store (verify (candidate) ? candidate : nullptr, std::memory_order_release);
        return true;
    }();
    (void) resolvedOnce;
    return resolvedRoutine.load (std::memory_order_acquire);
}

void VectorTanh::apply (double* out, const double* in, int count) noexcept
{
    if (const Routine routine = resolvedRoutine.load (std::memory_order_relaxed))
    {
        routine (out, in, &count);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = ladderTanh (in[i]);
}

VectorTanh::Routine VectorTanh::resolved() noexcept
{
    return resolvedRoutine.load (std::memory_order_relaxed);
}
} // namespace vornith::dsp::tembra_v2
