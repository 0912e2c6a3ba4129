// The reverb's wet render for the usual block: every line has filled and neither line
// scale moves, so each line reads at one delay for the whole block. Each line is read
// only at delays longer than the run being rendered, so what a run reads was written
// before it started: a run reads every line for all its samples first, four samples at
// a time, then runs the tank's feedback sample by sample, then writes the lines. Every
// value gets exactly the arithmetic of the sample-by-sample render.
#include "ReverbCore.h"
#include "ReverbSteps.h"
#include "DSP/Common/VectorClones.h"
#include "DSP/Effects/EffectLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <type_traits>

namespace vornith::dsp::fx
{
namespace
{
using lanes::Float4;
using lanes::Int4;
using lanes::splat;

using reverbSteps::finiteOrZero;
using reverbSteps::silenceLevel;
using reverbSteps::softClip;

constexpr std::size_t longestRun = 128;

using Float8 = float __attribute__ ((vector_size (32)));

/** Each lane's magnitude, in place: the sign bit cleared, one AND where a compare and a
    negation would take three steps. Any NaN stays a NaN, and -0 becomes +0, which every
    caller compares the same way. (Taken by reference: no eight-lane value crosses a
    call, where the AVX2 and baseline builds would pass it differently.) */
template <typename Lanes>
void clearSignInPlace (Lanes& v) noexcept
{
    using Bits = decltype (v < v);
    Bits bits;
    std::memcpy (&bits, &v, sizeof (v));
    bits &= 0x7fffffff;
    std::memcpy (&v, &bits, sizeof (v));
}

/** `lanes::flushTiny` for lanes of any width, in place. */
template <typename Lanes>
void flushTinyInPlace (Lanes& v) noexcept
{
    Lanes magnitude = v;
    clearSignInPlace (magnitude);
    v = magnitude < 1.0e-25f ? Lanes {} : v;
}

/** `lanes::softClip` for lanes of any width, in place. */
template <typename Lanes>
void softClipInPlace (Lanes& v) noexcept
{
    Lanes c = v < -3.0f ? Lanes {} - 3.0f : v; // std::max (v, -3)
    c = 3.0f < c ? Lanes {} + 3.0f : c;        // std::min (.., 3)
    const Lanes c2 = c * c;
    v = c * (c2 + 27.0f) / (9.0f * c2 + 27.0f);
}

/** `std::min (std::max (delay, 1), readLimit)`, as `DelayLine::read` limits a delay. */
float servedDelay (const ReverbCore::DelayLine& line, float delay) noexcept
{
    return std::min (delay >= 1.0f ? delay : 1.0f, line.readLimit);
}

/** One line read at a fixed delay over a run, four consecutive samples at a time. The
    lanes are samples here; each gets the steps of `DelayLine::read` with the clock and
    write position it has at that sample. */
class RunReader
{
public:
    RunReader (const ReverbCore::DelayLine& line, float delay, std::int32_t clock) noexcept
        : RunReader (line, delay, clock, line.writeIndex)
    {
    }

    /** A reader whose first sample sees the given clock and write position (both below
        their lengths). */
    RunReader (const ReverbCore::DelayLine& line, float delay, std::int32_t clock, std::int32_t write) noexcept
        : data (line.buffer.data()), storage (line.storageSize), nominal (line.nominalLength),
          delay (_mm_set1_ps (delay)), nominal4 (_mm_set1_epi32 (line.nominalLength)),
          storage4 (_mm_set1_epi32 (line.storageSize)), nominalFloat (_mm_set1_ps ((float) line.nominalLength)),
          clocks (wrapped (_mm_add_epi32 (_mm_set1_epi32 (clock), _mm_setr_epi32 (0, 1, 2, 3)), nominal4)),
          writes (wrapped (_mm_add_epi32 (_mm_set1_epi32 (write), _mm_setr_epi32 (0, 1, 2, 3)), storage4))
    {
    }

    /** Samples i..i+3 of the run, read in order (i advances by 4 from 0). */
    Float4 readFour() noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        __m128 p = _mm_sub_ps (_mm_cvtepi32_ps (clocks), delay);
        p = _mm_add_ps (p, _mm_and_ps (_mm_cmplt_ps (p, _mm_setzero_ps()), nominalFloat));
        const __m128i whole = _mm_cvttps_epi32 (p);
        const __m128 fraction = _mm_sub_ps (p, _mm_cvtepi32_ps (whole));

        // Into -nominal..-1 behind the clock, then onto the storage behind the write position.
        __m128i offset = _mm_sub_epi32 (whole, clocks);
        offset = _mm_sub_epi32 (offset, _mm_andnot_si128 (_mm_cmplt_epi32 (whole, nominal4), nominal4));
        offset = _mm_sub_epi32 (offset, _mm_andnot_si128 (_mm_cmplt_epi32 (offset, zero), nominal4));
        __m128i older = _mm_add_epi32 (offset, writes);
        older = _mm_add_epi32 (older, _mm_and_si128 (_mm_cmplt_epi32 (older, zero), storage4));
        older = _mm_add_epi32 (older, _mm_and_si128 (_mm_cmplt_epi32 (older, zero), storage4));

        const __m128i first = _mm_shuffle_epi32 (older, 0);
        const __m128i inOrder = _mm_cmpeq_epi32 (older, _mm_add_epi32 (first, _mm_setr_epi32 (0, 1, 2, 3)));
        const std::int32_t cell = _mm_cvtsi128_si32 (older);
        __m128 a, b;
        if (_mm_movemask_ps (_mm_castsi128_ps (inOrder)) == 15 && cell + 4 < storage)
        {
            // Four neighbouring cells and their successors: two plain loads.
            a = _mm_loadu_ps (data + cell);
            b = _mm_loadu_ps (data + cell + 1);
        }
        else
        {
            alignas (16) std::int32_t cells[4];
            alignas (16) float olderValues[4], newerValues[4];
            _mm_store_si128 ((__m128i*) cells, older);
            for (int lane = 0; lane < 4; ++lane)
            {
                olderValues[lane] = data[cells[lane]];
                newerValues[lane] = data[cells[lane] + 1 >= storage ? 0 : cells[lane] + 1];
            }
            a = _mm_load_ps (olderValues);
            b = _mm_load_ps (newerValues);
        }
        clocks = wrapped (_mm_add_epi32 (clocks, _mm_set1_epi32 (4)), nominal4);
        writes = wrapped (_mm_add_epi32 (writes, _mm_set1_epi32 (4)), storage4);
        return (Float4) _mm_add_ps (a, _mm_mul_ps (fraction, _mm_sub_ps (b, a)));
    }

private:
    /** Brings lanes at or past `limit` back by one `limit` (every lane is below twice it). */
    static __m128i wrapped (__m128i values, __m128i limit) noexcept
    {
        return _mm_sub_epi32 (values, _mm_andnot_si128 (_mm_cmplt_epi32 (values, limit), limit));
    }

    const float* data;
    std::int32_t storage, nominal;
    __m128 delay;
    __m128i nominal4, storage4;
    __m128 nominalFloat;
    __m128i clocks, writes;
};

/** `RunReader` eight consecutive samples at a time, written with vector extensions so
    the AVX2 build takes the eight lanes in one instruction where the baseline build
    takes two of four; each lane gets exactly `RunReader`'s steps. Lines shorter than
    eight cells (nominal or stored) use `RunReader`. */
class RunReader8
{
public:
    using Float8 = float __attribute__ ((vector_size (32)));
    using Int8 = std::int32_t __attribute__ ((vector_size (32)));

    static bool suits (const ReverbCore::DelayLine& line) noexcept
    {
        return line.nominalLength >= 8 && line.storageSize >= 8;
    }

    RunReader8 (const ReverbCore::DelayLine& line, float delay, std::int32_t clock) noexcept
        : RunReader8 (line, delay, clock, line.writeIndex)
    {
    }

    /** A reader whose first sample sees the given clock and write position (both below
        their lengths). */
    // GCC 12 takes the eight-lane member stores below, inlined into an AVX2 clone, for
    // reads of members not yet set (every member is set here before any read).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    RunReader8 (const ReverbCore::DelayLine& line, float delay, std::int32_t clock, std::int32_t write) noexcept
        : data (line.buffer.data()), storage (line.storageSize)
    {
        const std::int32_t nominal = line.nominalLength;
        delay8 = Float8 { delay, delay, delay, delay, delay, delay, delay, delay };
        nominal8 = Int8 { nominal, nominal, nominal, nominal, nominal, nominal, nominal, nominal };
        storage8 = Int8 { storage, storage, storage, storage, storage, storage, storage, storage };
        nominalFloat = __builtin_convertvector (nominal8, Float8);
        clocks = Int8 { clock, clock, clock, clock, clock, clock, clock, clock } + iota;
        writes = Int8 { write, write, write, write, write, write, write, write } + iota;
        wrap (clocks, nominal8);
        wrap (writes, storage8);
    }
#pragma GCC diagnostic pop

    /** Samples i..i+7 of the run, read in order (i advances by 8 from 0). The eight
        values are stored rather than returned, so no eight-lane value crosses a call. */
    void readEight (float* out) noexcept
    {
        const Float8 zero {};
        Float8 p = __builtin_convertvector (clocks, Float8) - delay8;
        p = p + (p < zero ? nominalFloat : zero);
        const Int8 whole = __builtin_convertvector (p, Int8);
        const Float8 fraction = p - __builtin_convertvector (whole, Float8);

        // Into -nominal..-1 behind the clock, then onto the storage behind the write position.
        Int8 offset = whole - clocks;
        offset -= whole < nominal8 ? Int8 {} : nominal8;
        offset -= offset < 0 ? Int8 {} : nominal8;
        Int8 older = offset + writes;
        older += older < 0 ? storage8 : Int8 {};
        older += older < 0 ? storage8 : Int8 {};

        const std::int32_t cell = older[0];
        Float8 a, b;
        if (inOrder (older - (cell + iota)) && cell + 8 < storage)
        {
            // Eight neighbouring cells and their successors: two plain loads.
            std::memcpy (&a, data + cell, sizeof (a));
            std::memcpy (&b, data + cell + 1, sizeof (b));
        }
        else
        {
            for (int lane = 0; lane < 8; ++lane)
            {
                a[lane] = data[older[lane]];
                b[lane] = data[older[lane] + 1 >= storage ? 0 : older[lane] + 1];
            }
        }
        clocks += 8;
        writes += 8;
        wrap (clocks, nominal8);
        wrap (writes, storage8);
        const Float8 value = a + fraction * (b - a);
        std::memcpy (out, &value, sizeof (value));
    }

private:
    static constexpr Int8 iota { 0, 1, 2, 3, 4, 5, 6, 7 };

    /** True when every lane of `difference` is 0. */
    static bool inOrder (const Int8& difference) noexcept
    {
        // The halves are taken in registers, not through memory.
        const Int4 either = __builtin_shufflevector (difference, difference, 0, 1, 2, 3)
                            | __builtin_shufflevector (difference, difference, 4, 5, 6, 7);
        return _mm_movemask_epi8 (_mm_cmpeq_epi32 ((__m128i) either, _mm_setzero_si128())) == 0xffff;
    }

    /** Brings lanes at or past `limit` back by one `limit` (every lane is below twice it). */
    static void wrap (Int8& values, const Int8& limit) noexcept { values -= values < limit ? Int8 {} : limit; }

    const float* data;
    std::int32_t storage;
    Float8 delay8;
    Int8 nominal8, storage8;
    Float8 nominalFloat;
    Int8 clocks, writes;
};

/** Stores a run of values into a line from its write position on, as that many pushes
    would, and moves the write position past them. */
void writeRun (ReverbCore::DelayLine& line, const float* values, std::size_t n) noexcept
{
    float* data = line.buffer.data();
    std::int32_t write = line.writeIndex;
    for (std::size_t done = 0; done < n;)
    {
        const auto run = std::min<std::size_t> (n - done, (std::size_t) (line.storageSize - write));
        std::memcpy (data + write, values + done, run * sizeof (float));
        done += run;
        write += (std::int32_t) run;
        if (write >= line.storageSize)
            write = 0;
    }
    line.writeIndex = write;
}

void transpose (Float4& r0, Float4& r1, Float4& r2, Float4& r3) noexcept
{
    __m128 a = (__m128) r0, b = (__m128) r1, c = (__m128) r2, d = (__m128) r3;
    _MM_TRANSPOSE4_PS (a, b, c, d);
    r0 = (Float4) a;
    r1 = (Float4) b;
    r2 = (Float4) c;
    r3 = (Float4) d;
}
} // namespace

/** Per-sample values of one run, handed from stage to stage. Samples are padded to a
    multiple of eight so the four- and eight-at-a-time stages never need a tail. */
struct ReverbCore::RunScratch
{
    static constexpr std::size_t size = longestRun + 8;
    alignas (16) float drive[size], feed[size], injected[size], earlyLevel[size], tankLevel[size], makeup[size];
    alignas (16) float earlyLeft[size], earlyRight[size];
    alignas (16) float mean[size], tankLeft[size], tankRight[size]; ///< the tank's line sums
    alignas (16) float early[size];
    alignas (16) float tankIn[size * numTankLines];  ///< per sample, the twelve lines' reads
    alignas (16) float tankOut[size * numTankLines]; ///< per sample, what the twelve lines are given
    alignas (16) float lineValues[size];
};

void ReverbCore::renderWetRuns (const float* left, const float* right, std::size_t n) noexcept
{
    std::array<float, numEarlyUnits> earlyDelay {};
    std::array<float, numTankLines> tankDelay {};
    float shortest = 1.0e30f;
    for (std::size_t k = 0; k < numEarlyUnits; ++k)
    {
        earlyDelay[k] = servedDelay (earlyLines[k], earlyBaseSamples[k] * earlyScaleSmoother.current);
        shortest = std::min (shortest, earlyDelay[k]);
    }
    for (std::size_t k = 0; k < numTankLines; ++k)
    {
        tankDelay[k] = servedDelay (tankLines[k], tankBaseSamples[k] * tankScaleSmoother.current);
        shortest = std::min (shortest, tankDelay[k]);
    }
    // The newest cell a read at delay d touches was written ceil(d) - 1 samples before;
    // a run three samples shorter than the shortest delay only reads what came before it.
    const float limit = std::floor (shortest) - 3.0f;
    const std::size_t runLength = limit >= 1.0f ? std::min<std::size_t> (longestRun, (std::size_t) limit) : 1;

    RunScratch scratch;
    float inputPeak = 0.0f;
    for (std::size_t offset = 0; offset < n;)
    {
        const std::size_t m = std::min (runLength, n - offset);
        renderRun (left + offset, right + offset, offset, m, earlyDelay, tankDelay, scratch, inputPeak);
        offset += m;
    }
    if (inputPeak > silenceLevel)
        samplesSinceInput = 0;
    else
        samplesSinceInput += n;
}

void ReverbCore::renderRun (const float* left, const float* right, std::size_t offset, std::size_t n,
                            const std::array<float, numEarlyUnits>& earlyDelay,
                            const std::array<float, numTankLines>& tankDelay, RunScratch& scratch,
                            float& inputPeak) noexcept
{
    // The early units and the tank read at the clocks the run starts with.
    const std::int32_t earlyStart = earlyClock;
    runFrontEnd (left, right, n, scratch, inputPeak);
    const std::int32_t earlyEnd = earlyClock;
    earlyClock = earlyStart;
    runEarlyUnits (n, earlyDelay, scratch);
    earlyClock = earlyEnd;
    runTankReads (n, tankDelay, scratch);
    runTankLoop (offset, n, scratch);
    runTankWrites (n, scratch);
    const auto tankLength = tankLines[0].nominalLength;
    tankClock = (std::int32_t) (((std::int64_t) tankClock + (std::int64_t) n) % tankLength);
}

namespace
{
/** One more than `value`, wrapped at `length`. */
std::int32_t nextOf (std::int32_t value, std::int32_t length) noexcept { return value + 1 >= length ? 0 : value + 1; }

/** The largest stretch a line can take in at once and still be read at `delay` behind
    each of its samples: nothing it writes may land on a cell a read still needs. */
std::size_t roomFor (const ReverbCore::DelayLine& line, float delay) noexcept
{
    const auto room = (std::int64_t) line.storageSize - (std::int64_t) std::ceil (delay) - 4;
    return room > 0 ? (std::size_t) room : 0;
}

/** The cleaned input's mono sum for the pre-delay, four samples at a time, and the
    piece's input peak (the largest magnitude: every value is finite by then, so the
    order the maximum is taken in does not matter). */
float monoOfPiece (const float* left, const float* right, float* mono, std::size_t n) noexcept
{
    Float4 peak4 = splat (0.0f);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Float4 dryL = lanes::finiteOrZero (lanes::load (left + i));
        const Float4 dryR = lanes::finiteOrZero (lanes::load (right + i));
        lanes::store (mono + i, (dryL + dryR) * splat (0.5f));
        peak4 = lanes::maxOf (peak4, lanes::maxOf (lanes::absOf (dryL), lanes::absOf (dryR)));
    }
    float peak = std::max (std::max (peak4[0], peak4[1]), std::max (peak4[2], peak4[3]));
    for (; i < n; ++i)
    {
        const float dryL = finiteOrZero (left[i]);
        const float dryR = finiteOrZero (right[i]);
        mono[i] = (dryL + dryR) * 0.5f;
        peak = std::max (peak, std::max (std::fabs (dryL), std::fabs (dryR)));
    }
    return peak;
}
} // namespace

bool ReverbCore::frontEndAtRest() const noexcept
{
    return driveSmoother.remaining == 0 && preDelaySmoother.remaining == 0 && earlyLevelSmoother.remaining == 0
           && feedDelaySmoother.remaining == 0 && modulationDepthSmoother.remaining == 0
           && tankLevelSmoother.remaining == 0 && makeupSmoother.remaining == 0 && preDelayLine.wrapped
           && feedDelayLine.wrapped && preDelayLine.storageSize >= 4 && feedDelayLine.storageSize >= 4
           && preDelayLine.nominalLength >= 4 && feedDelayLine.nominalLength >= 4;
}

// The front end with every control at rest: each sample pushes into a line and then reads
// it (a delay of one reads the sample just pushed), and nothing feeds back, so a stretch
// is pushed first and then read four samples at a time, each read seeing the clock and
// write position it has sample by sample.
QUARMELO_VECTOR_CLONES
void ReverbCore::runFrontEndAtRest (const float* left, const float* right, std::size_t n, RunScratch& s,
                                    float& inputPeak) noexcept
{
    const float preDelay = std::min (preDelaySmoother.current >= 1.0f ? preDelaySmoother.current : 1.0f,
                                     preDelayLine.readLimit);
    const float feedDelay = std::min (feedDelaySmoother.current >= 1.0f ? feedDelaySmoother.current : 1.0f,
                                      feedDelayLine.readLimit);
    const std::size_t piece = std::min ({ roomFor (preDelayLine, preDelay), roomFor (feedDelayLine, feedDelay),
                                          longestRun });
    const bool wide = RunReader8::suits (preDelayLine) && RunReader8::suits (feedDelayLine);
    const float drive = driveSmoother.current;
    float mono[RunScratch::size];
    for (std::size_t start = 0; start < n;)
    {
        const std::size_t m = std::min (n - start, std::max<std::size_t> (piece, 1));
        inputPeak = std::max (inputPeak, monoOfPiece (left + start, right + start, mono, m));
        const std::int32_t preWrite = nextOf (preDelayLine.writeIndex, preDelayLine.storageSize);
        const std::int32_t preClock = nextOf (preDelayClock, preDelayLine.nominalLength);
        writeRun (preDelayLine, mono, m);
        if (wide)
        {
            RunReader8 preReader (preDelayLine, preDelay, preClock, preWrite);
            for (std::size_t i = 0; i < m; i += 8)
            {
                preReader.readEight (s.feed + start + i);
                Float8 x;
                std::memcpy (&x, s.feed + start + i, sizeof (x));
                x = drive * x;
                softClipInPlace (x);
                std::memcpy (s.feed + start + i, &x, sizeof (x));
            }
        }
        else
        {
            RunReader preReader (preDelayLine, preDelay, preClock, preWrite);
            for (std::size_t i = 0; i < m; i += 4)
                lanes::store (s.feed + start + i, lanes::softClip (splat (drive) * preReader.readFour()));
        }
        preDelayClock = (std::int32_t) (((std::int64_t) preDelayClock + (std::int64_t) m) % preDelayLine.nominalLength);

        const std::int32_t feedWrite = nextOf (feedDelayLine.writeIndex, feedDelayLine.storageSize);
        const std::int32_t feedClock = nextOf (earlyClock, earlyLines[0].nominalLength);
        writeRun (feedDelayLine, s.feed + start, m);
        if (wide)
        {
            RunReader8 feedReader (feedDelayLine, feedDelay, feedClock, feedWrite);
            for (std::size_t i = 0; i < m; i += 8)
                feedReader.readEight (s.injected + start + i);
        }
        else
        {
            RunReader feedReader (feedDelayLine, feedDelay, feedClock, feedWrite);
            for (std::size_t i = 0; i < m; i += 4)
                lanes::store (s.injected + start + i, feedReader.readFour());
        }
        earlyClock = (std::int32_t) (((std::int64_t) earlyClock + (std::int64_t) m) % earlyLines[0].nominalLength);
        start += m;
    }
    std::fill (s.drive, s.drive + n, driveSmoother.current);
    std::fill (s.earlyLevel, s.earlyLevel + n, earlyLevelSmoother.current);
    std::fill (s.tankLevel, s.tankLevel + n, tankLevelSmoother.current);
    std::fill (s.makeup, s.makeup + n, makeupSmoother.current);
    for (std::size_t i = n; i < RunScratch::size; ++i)
        s.feed[i] = 0.0f;
}

// The mono feed: pre-delay, drive and soft clip, and the feed line's delayed copy; the
// per-sample controls are stepped here for the later stages.
void ReverbCore::runFrontEnd (const float* left, const float* right, std::size_t n, RunScratch& s,
                              float& inputPeak) noexcept
{
    if (frontEndAtRest())
    {
        runFrontEndAtRest (left, right, n, s, inputPeak);
        return;
    }
    const auto preLength = preDelayLine.nominalLength;
    const auto earlyLength = earlyLines[0].nominalLength;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float dryL = finiteOrZero (left[i]);
        const float dryR = finiteOrZero (right[i]);
        preDelayLine.push ((dryL + dryR) * 0.5f);
        preDelayClock = preDelayClock + 1 >= preLength ? 0 : preDelayClock + 1;

        const float drive = driveSmoother.next();
        const float delayed = preDelayLine.read (preDelaySmoother.next(), preDelayClock);
        const float feed = softClip (drive * delayed);
        inputPeak = std::max (inputPeak, std::max (std::fabs (dryL), std::fabs (dryR)));
        earlyClock = earlyClock + 1 >= earlyLength ? 0 : earlyClock + 1;

        s.drive[i] = drive;
        s.feed[i] = feed;
        s.earlyLevel[i] = earlyLevelSmoother.next();
        feedDelayLine.push (feed);
        s.injected[i] = feedDelayLine.read (feedDelaySmoother.next(), earlyClock);
        modulationDepthSmoother.next();
        s.tankLevel[i] = tankLevelSmoother.next();
        s.makeup[i] = makeupSmoother.next();
    }
    for (std::size_t i = n; i < RunScratch::size; ++i)
        s.feed[i] = 0.0f;
}

// Eight allpass units, each on its own line: read, write back the feed plus the scaled
// read, pass on the difference; even units go left, odd ones right.
QUARMELO_VECTOR_CLONES
void ReverbCore::runEarlyUnits (std::size_t n, const std::array<float, numEarlyUnits>& earlyDelay,
                                RunScratch& s) noexcept
{
    bool wide = true;
    for (const auto& line : earlyLines)
        wide = wide && RunReader8::suits (line);
    const std::size_t padded = wide ? (n + 7) & ~(std::size_t) 7 : (n + 3) & ~(std::size_t) 3;
    std::fill (s.earlyLeft, s.earlyLeft + padded, 0.0f);
    std::fill (s.earlyRight, s.earlyRight + padded, 0.0f);
    for (std::size_t k = 0; k < numEarlyUnits; ++k)
    {
        const float gain = k < 4 ? 0.3315f : 0.2448f;
        float* sum = k % 2 == 0 ? s.earlyLeft : s.earlyRight;
        if (wide)
        {
            using Float8 = RunReader8::Float8;
            const Float8 gain8 = Float8 {} + gain, tiny = Float8 {} + 1.0e-25f;
            RunReader8 reader (earlyLines[k], earlyDelay[k], earlyClock);
            for (std::size_t i = 0; i < padded; i += 8)
            {
                float reads[8];
                reader.readEight (reads);
                Float8 d, feed, total;
                std::memcpy (&d, reads, sizeof (d));
                std::memcpy (&feed, s.feed + i, sizeof (feed));
                std::memcpy (&total, sum + i, sizeof (total));
                const Float8 value = gain8 * d + feed;
                Float8 magnitude = value;
                clearSignInPlace (magnitude);
                const Float8 flushed = magnitude < tiny ? Float8 {} : value; // lanes::flushTiny
                std::memcpy (s.lineValues + i, &flushed, sizeof (flushed));
                total = total + (d - gain8 * feed);
                std::memcpy (sum + i, &total, sizeof (total));
            }
        }
        else
        {
            const Float4 gain4 = splat (gain);
            RunReader reader (earlyLines[k], earlyDelay[k], earlyClock);
            for (std::size_t i = 0; i < padded; i += 4)
            {
                const Float4 d = reader.readFour();
                const Float4 feed = lanes::load (s.feed + i);
                lanes::store (s.lineValues + i, lanes::flushTiny (gain4 * d + feed));
                lanes::store (sum + i, lanes::load (sum + i) + (d - gain4 * feed));
            }
        }
        writeRun (earlyLines[k], s.lineValues, n);
    }
}

// Every tank line's reads for the run, turned into one row of twelve per sample.
QUARMELO_VECTOR_CLONES
void ReverbCore::runTankReads (std::size_t n, const std::array<float, numTankLines>& tankDelay, RunScratch& s) noexcept
{
    const auto storeRows = [&s] (std::size_t i, std::size_t g, Float4 a, Float4 b, Float4 c, Float4 d) noexcept
    {
        transpose (a, b, c, d);
        float* row = s.tankIn + i * numTankLines + 4 * g;
        lanes::store (row, a);
        lanes::store (row + numTankLines, b);
        lanes::store (row + 2 * numTankLines, c);
        lanes::store (row + 3 * numTankLines, d);
    };
    bool wide = true;
    for (const auto& line : tankLines)
        wide = wide && RunReader8::suits (line);
    if (wide)
    {
        const std::size_t padded = (n + 7) & ~(std::size_t) 7;
        for (std::size_t g = 0; g < numTankLines / 4; ++g)
        {
            RunReader8 r0 (tankLines[4 * g], tankDelay[4 * g], tankClock);
            RunReader8 r1 (tankLines[4 * g + 1], tankDelay[4 * g + 1], tankClock);
            RunReader8 r2 (tankLines[4 * g + 2], tankDelay[4 * g + 2], tankClock);
            RunReader8 r3 (tankLines[4 * g + 3], tankDelay[4 * g + 3], tankClock);
            for (std::size_t i = 0; i < padded; i += 8)
            {
                alignas (32) float a[8], b[8], c[8], d[8];
                r0.readEight (a);
                r1.readEight (b);
                r2.readEight (c);
                r3.readEight (d);
                using lanes::load;
                storeRows (i, g, load (a), load (b), load (c), load (d));
                storeRows (i + 4, g, load (a + 4), load (b + 4), load (c + 4), load (d + 4));
            }
        }
        return;
    }
    const std::size_t padded = (n + 3) & ~(std::size_t) 3;
    for (std::size_t g = 0; g < numTankLines / 4; ++g)
    {
        RunReader r0 (tankLines[4 * g], tankDelay[4 * g], tankClock);
        RunReader r1 (tankLines[4 * g + 1], tankDelay[4 * g + 1], tankClock);
        RunReader r2 (tankLines[4 * g + 2], tankDelay[4 * g + 2], tankClock);
        RunReader r3 (tankLines[4 * g + 3], tankDelay[4 * g + 3], tankClock);
        for (std::size_t i = 0; i < padded; i += 4)
            storeRows (i, g, r0.readFour(), r1.readFour(), r2.readFour(), r3.readFour());
    }
}

// The tank's feedback in three passes over the run. The loop low-pass, drive and soft
// clip recur per line, so they go sample by sample with the twelve lines four at a time;
// the sums over the lines need nothing from earlier samples, so they go four samples at
// a time, each still adding the lines in order; then the Householder mix, the two-band
// decay (the crossover recurs again) and the input, sample by sample.
QUARMELO_VECTOR_CLONES
void ReverbCore::runTankLoop (std::size_t offset, std::size_t n, RunScratch& s) noexcept
{
    constexpr std::size_t groups = numTankLines / 4;
    // The twelve lines as eight lanes (lines 0..7) and four (lines 8..11): in the AVX2
    // build each stage takes two instructions where three groups of four took three.
    struct Lines
    {
        Float8 wide;
        Float4 narrow;
    };
    Lines z1, z2, crossState, crossCoefficient, high, low, injection;
    const auto gather = [] (Lines& lines, auto valueOf) noexcept
    {
        for (std::size_t k = 0; k < 8; ++k)
            lines.wide[k] = valueOf (k);
        for (std::size_t k = 0; k < 4; ++k)
            lines.narrow[k] = valueOf (k + 8);
    };
    gather (z1, [this] (std::size_t k) { return loopFilters[k].z1; });
    gather (z2, [this] (std::size_t k) { return loopFilters[k].z2; });
    gather (crossState, [this] (std::size_t k) { return crossovers[k].state; });
    gather (crossCoefficient, [this] (std::size_t k) { return crossovers[k].coefficient; });
    gather (high, [this] (std::size_t k) { return highBandGain[k]; });
    gather (low, [this] (std::size_t k) { return lowBandGain[k]; });
    gather (injection, [] (std::size_t k) { return injectionGain[k]; });
    const float b0 = loopCoefficients.b0, b1 = loopCoefficients.b1, b2 = loopCoefficients.b2;
    const float a1 = loopCoefficients.a1, a2 = loopCoefficients.a2;

    // Pass 1: each line's clipped output, as rows of twelve (reusing the rows of reads).
    // The loop low-pass, drive and soft clip of the lines in `cells`, with their state.
    const auto loopStage = [&] (auto& filterZ1, auto& filterZ2, float* cells, float drive) noexcept
    {
        using Lanes = std::remove_reference_t<decltype (filterZ1)>;
        Lanes x;
        std::memcpy (&x, cells, sizeof (x));
        const Lanes y = b0 * x + filterZ1;
        filterZ1 = b1 * x - a1 * y + filterZ2;
        flushTinyInPlace (filterZ1);
        filterZ2 = b2 * x - a2 * y;
        flushTinyInPlace (filterZ2);
        Lanes clipped = drive * y;
        softClipInPlace (clipped);
        std::memcpy (cells, &clipped, sizeof (clipped));
    };
    for (std::size_t i = 0; i < n; ++i)
    {
        float* row = s.tankIn + i * numTankLines;
        loopStage (z1.wide, z2.wide, row, s.drive[i]);
        loopStage (z1.narrow, z2.narrow, row + 8, s.drive[i]);
    }

    // Pass 2: the line sums of four samples at once; each sum starts at 0 and takes the
    // lines in order, as the one-line-at-a-time tank adds them.
    const std::size_t padded = (n + 3) & ~(std::size_t) 3;
    for (std::size_t i = n; i < padded; ++i)
        std::fill (s.tankIn + i * numTankLines, s.tankIn + (i + 1) * numTankLines, 0.0f);
    for (std::size_t i = 0; i < padded; i += 4)
    {
        std::array<Float4, numTankLines> line;
        for (std::size_t g = 0; g < groups; ++g)
        {
            Float4 r0 = lanes::load (s.tankIn + i * numTankLines + 4 * g);
            Float4 r1 = lanes::load (s.tankIn + (i + 1) * numTankLines + 4 * g);
            Float4 r2 = lanes::load (s.tankIn + (i + 2) * numTankLines + 4 * g);
            Float4 r3 = lanes::load (s.tankIn + (i + 3) * numTankLines + 4 * g);
            transpose (r0, r1, r2, r3);
            line[4 * g] = r0;
            line[4 * g + 1] = r1;
            line[4 * g + 2] = r2;
            line[4 * g + 3] = r3;
        }
        Float4 sum = splat (0.0f), sumLeft = splat (0.0f), sumRight = splat (0.0f);
        for (std::size_t k = 0; k < numTankLines; ++k)
        {
            sum += line[k];
            if (k % 2 == 0)
                sumLeft += line[k];
            else
                sumRight += line[k];
        }
        lanes::store (s.mean + i, sum / splat (6.0f));
        lanes::store (s.tankLeft + i, sumLeft);
        lanes::store (s.tankRight + i, sumRight);
    }

    // Pass 3: what each line is given, and the wet pair.
    // The Householder feed, the two-band decay and the input of the lines in `in`.
    const auto decayStage = [] (auto& state, const auto& coefficient, const auto& highGain, const auto& lowGain,
                                const auto& injectionGains, const float* in, float mean, float injected, float* out) noexcept
    {
        using Lanes = std::remove_reference_t<decltype (state)>;
        Lanes v;
        std::memcpy (&v, in, sizeof (v));
        const Lanes f = (mean - v) * 0.9f;
        state = (1.0f - coefficient) * f + coefficient * state;
        flushTinyInPlace (state);
        const Lanes lo = state;
        const Lanes w = (f - lo) * highGain + lo * lowGain + injectionGains * injected;
        Lanes walled = w < -4.0f ? Lanes {} - 4.0f : w; // std::max (w, -4)
        walled = 4.0f < walled ? Lanes {} + 4.0f : walled; // std::min (.., 4)
        flushTinyInPlace (walled);
        std::memcpy (out, &walled, sizeof (walled));
    };
    for (std::size_t i = 0; i < n; ++i)
    {
        const float* v = s.tankIn + i * numTankLines;
        float* out = s.tankOut + i * numTankLines;
        decayStage (crossState.wide, crossCoefficient.wide, high.wide, low.wide, injection.wide, v, s.mean[i],
                    s.injected[i], out);
        decayStage (crossState.narrow, crossCoefficient.narrow, high.narrow, low.narrow, injection.narrow, v + 8,
                    s.mean[i], s.injected[i], out + 8);
    }

    // The wet pair has no memory, so it is worked out for the whole run at once; only
    // the peak follower is a chain from one sample to the next.
    float* wetL = wetLeft.data() + offset;
    float* wetR = wetRight.data() + offset;
    for (std::size_t i = 0; i < n; ++i)
    {
        wetL[i] = s.makeup[i] * (s.earlyLevel[i] * s.earlyLeft[i] + s.tankLevel[i] * s.tankLeft[i]);
        wetR[i] = s.makeup[i] * (s.earlyLevel[i] * s.earlyRight[i] + s.tankLevel[i] * s.tankRight[i]);
    }
    for (std::size_t i = 0; i < n; ++i)
        wetPeak = std::max (wetPeak * wetPeakDecay, std::max (std::fabs (wetL[i]), std::fabs (wetR[i])));

    for (std::size_t k = 0; k < numTankLines; ++k)
    {
        const auto lineOf = [k] (const Lines& lines) noexcept { return k < 8 ? lines.wide[k] : lines.narrow[k - 8]; };
        loopFilters[k].z1 = lineOf (z1);
        loopFilters[k].z2 = lineOf (z2);
        crossovers[k].state = lineOf (crossState);
    }
}

// The rows of twelve written back line by line, turned back four rows by four lines at
// a time.
QUARMELO_VECTOR_CLONES
void ReverbCore::runTankWrites (std::size_t n, const RunScratch& s) noexcept
{
    alignas (16) float values[numTankLines][RunScratch::size];
    const std::size_t whole = n & ~(std::size_t) 3;
    for (std::size_t i = 0; i < whole; i += 4)
        for (std::size_t g = 0; g < numTankLines / 4; ++g)
        {
            const float* row = s.tankOut + i * numTankLines + 4 * g;
            Float4 r0 = lanes::load (row), r1 = lanes::load (row + numTankLines);
            Float4 r2 = lanes::load (row + 2 * numTankLines), r3 = lanes::load (row + 3 * numTankLines);
            transpose (r0, r1, r2, r3);
            lanes::store (values[4 * g] + i, r0);
            lanes::store (values[4 * g + 1] + i, r1);
            lanes::store (values[4 * g + 2] + i, r2);
            lanes::store (values[4 * g + 3] + i, r3);
        }
    for (std::size_t i = whole; i < n; ++i)
        for (std::size_t k = 0; k < numTankLines; ++k)
            values[k][i] = s.tankOut[i * numTankLines + k];
    for (std::size_t k = 0; k < numTankLines; ++k)
        writeRun (tankLines[k], values[k], n);
}
} // namespace vornith::dsp::fx
