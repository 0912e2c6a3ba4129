#include "DSP/TembraV2/VectorExp2.h"

#include <cmath>

#if defined(__APPLE__)
 #include <dlfcn.h>
#endif

namespace vornith::dsp::tembra_v2
{
namespace
{
VectorExp2Function lookUpVectorExp2() noexcept
{
#if defined(__APPLE__)
    // Only the system framework opened by its fixed path is trusted: a symbol
    // of the same name exported by some other image in the host could have
    // any signature.
    if (void* handle = dlopen ("/System/Library/Frameworks/Accelerate.framework/Accelerate", RTLD_LAZY | RTLD_LOCAL))
        return reinterpret_cast<VectorExp2Function> (dlsym (handle, "vvexp2"));
#endif
    return nullptr;
}
} // namespace

VectorExp2Function resolvedVectorExp2() noexcept
{
    static const VectorExp2Function function = lookUpVectorExp2();
    return function;
}

void exp2Batch (double* out, const double* in, int count) noexcept
{
    if (count <= 0)
        return;
    if (const auto vectorised = resolvedVectorExp2())
    {
        vectorised (out, in, &count);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = std::exp2 (in[i]);
}
} // namespace vornith::dsp::tembra_v2
