#pragma once

#include <atomic>
#include <cstring>
#include <mutex>

#if defined(__APPLE__)
 #include <dlfcn.h>
#endif

namespace vornith::dsp
{
/** A platform's many-lane version of one of our scalar functions (Apple's
    vv* routines), taken only when it gives exactly the scalar function's
    bits on a set of probe values, so that a voice sounds the same whether the
    routine is there or not. Where there is none, or it differs, callers run
    the scalar function lane by lane. */
class VerifiedVectorRoutine
{
public:
    /** The shape of the platform routines: out[i] = f(in[i]) for i < *count. */
    using Routine = void (*) (double* out, const double* in, const int* count);
    using Reference = double (*) (double) noexcept;

    VerifiedVectorRoutine (const char* platformNameToUse, Reference referenceToUse, const double* probesToUse,
                           int probeCountToUse) noexcept
        : platformName (platformNameToUse), reference (referenceToUse), probes (probesToUse), probeCount (probeCountToUse)
    {
    }

    /** Looks the routine up once for the whole process (thread-safe); later
        calls return the same answer. Empty when there is none or it differs. */
    Routine resolve() noexcept
    {
        std::call_once (resolvedOnce, [this]
        {
            const Routine candidate = findPlatformRoutine (platformName);
            routine.store (verify (candidate) ? candidate : nullptr, std::memory_order_release);
        });
        return routine.load (std::memory_order_acquire);
    }

    /** The resolved routine without resolving it (empty before resolve()). */
    Routine resolved() const noexcept { return routine.load (std::memory_order_relaxed); }

    /** Whether a candidate gives bit-identical results to the reference on
        every probe value. */
    bool verify (Routine candidate) const noexcept
    {
        constexpr int maximumProbes = 64;
        if (candidate == nullptr || probeCount <= 0 || probeCount > maximumProbes)
            return false;
        double results[maximumProbes];
        for (int i = 0; i < probeCount; ++i)
            results[i] = __builtin_nan ("");
        const int count = probeCount;
        candidate (results, probes, &count);
        for (int i = 0; i < probeCount; ++i)
        {
            const double expected = reference (probes[i]);
            if (std::memcmp (&expected, &results[i], sizeof (double)) != 0)
                return false;
        }
        return true;
    }

    /** A routine of Apple's vector library by name, only from the system
        framework opened by its fixed path: a symbol of the same name exported
        by some other image in the host could have any signature. */
    static Routine findPlatformRoutine ([[maybe_unused]] const char* name) noexcept
    {
#if defined(__APPLE__)
        if (void* handle = dlopen ("/System/Library/Frameworks/Accelerate.framework/Accelerate", RTLD_LAZY | RTLD_LOCAL))
        {
            if (void* symbol = dlsym (handle, name))
            {
                Routine found = nullptr;
                static_assert (sizeof (found) == sizeof (symbol));
                std::memcpy (&found, &symbol, sizeof (found));
                return found;
            }
        }
#endif
        return nullptr;
    }

private:
    const char* platformName;
    Reference reference;
    const double* probes;
    int probeCount;
    std::once_flag resolvedOnce;
    std::atomic<Routine> routine { nullptr };
};
} // namespace vornith::dsp
