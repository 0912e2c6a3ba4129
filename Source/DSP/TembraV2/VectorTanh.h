#pragma once

namespace vornith::dsp::tembra_v2
{
/** The ladder's many-lane tanh. A platform vector routine may take over, but only
    one that was found at a fixed, trusted place and gives exactly the results of
    ladderTanh on a set of probe values; otherwise ladderTanh runs lane by lane.
    Either way every element equals ladderTanh of its input. */
class VectorTanh
{
public:
    /** The shape of the platform routine: out[i] = tanh(in[i]) for i < *count. */
    using Routine = void (*) (double* out, const double* in, const int* count);

    /** Resolves the platform routine once for the whole process (thread-safe);
        later calls return the same answer. Empty when there is none. */
    static Routine resolve() noexcept;

    /** Whether a candidate gives bit-identical results to ladderTanh on the
        probe set. A routine that fails is never called again. */
    static bool verify (Routine candidate) noexcept;

    /** out[i] = tanh(in[i]) for 0 <= i < count, through the resolved routine when
        there is one. Call resolve() before the audio thread needs this. */
    static void apply (double* out, const double* in, int count) noexcept;

    /** The resolved routine without resolving it (empty before resolve()). */
    static Routine resolved() noexcept;
};
} // namespace vornith::dsp::tembra_v2
