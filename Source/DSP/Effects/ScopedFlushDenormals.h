#pragma once

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
    #include <xmmintrin.h>
    #define QUARMELO_HAS_MXCSR 1
#else
    #define QUARMELO_HAS_MXCSR 0
#endif

namespace vornith::dsp::fx
{
/** Sets flush-to-zero and denormals-are-zero for the lifetime of the object and puts
    the previous mode back afterwards. Recursive filters fed silence decay into the
    subnormal range, where x86 arithmetic is many times slower; this keeps a quiet
    rack as cheap as a busy one. A no-op where the mode register does not exist. */
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept
    {
#if QUARMELO_HAS_MXCSR
        previous = _mm_getcsr();
        _mm_setcsr (previous | flushToZero | denormalsAreZero);
#endif
    }

    ~ScopedFlushDenormals()
    {
#if QUARMELO_HAS_MXCSR
        _mm_setcsr (previous);
#endif
    }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
#if QUARMELO_HAS_MXCSR
    static constexpr unsigned int flushToZero = 0x8000;
    static constexpr unsigned int denormalsAreZero = 0x0040;
    unsigned int previous = 0;
#endif
};
} // namespace vornith::dsp::fx
