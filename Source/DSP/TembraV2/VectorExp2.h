#pragma once

namespace vornith::dsp::tembra_v2
{
/** Signature of a platform's vectorised base-2 exponential
    (out[i] = 2^in[i] for *count values). */
using VectorExp2Function = void (*) (double* out, const double* in, const int* count);

/** The platform's vectorised exponential, looked up once per process
    (thread-safe); null where none is available, which means the scalar path. */
VectorExp2Function resolvedVectorExp2() noexcept;

/** out[i] = 2^in[i]; the vectorised function when one was found, else the
    scalar exp2, which is the reference result. */
void exp2Batch (double* out, const double* in, int count) noexcept;
} // namespace vornith::dsp::tembra_v2
