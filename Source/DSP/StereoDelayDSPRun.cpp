// The delay's sample loop over a stretch of samples, and the per-sample steps both
// loops share.
#include "StereoDelayDSP.h"
#include "DSP/Common/VectorClones.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

namespace vornith::dsp
{
namespace
{
using Double4 = double __attribute__ ((vector_size (32)));
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));

bool finitePair (float left, float right) noexcept { return std::isfinite (left) && std::isfinite (right); }

/** The magnitude of each lane: the sign bit cleared (one AND). */
Float4 absOf (Float4 v) noexcept
{
    Int4 bits;
    std::memcpy (&bits, &v, sizeof (v));
    bits &= 0x7fffffff;
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

/** Each lane's magnitude (its sign bit cleared), in place: one AND. Taken by reference,
    so no four-double value crosses a call, where the AVX2 and baseline builds would
    pass it differently. */
void clearSignInPlace (Double4& v) noexcept
{
    using Bits = std::int64_t __attribute__ ((vector_size (32)));
    Bits bits;
    std::memcpy (&bits, &v, sizeof (v));
    bits &= 0x7fffffffffffffff;
    std::memcpy (&v, &bits, sizeof (v));
}

/** True when every lane of both sums is finite. */
bool allFinite (const Double4& left, const Double4& right) noexcept
{
    Double4 magnitudeLeft = left, magnitudeRight = right;
    clearSignInPlace (magnitudeLeft);
    clearSignInPlace (magnitudeRight);
    const auto finite = magnitudeLeft <= DBL_MAX && magnitudeRight <= DBL_MAX;
    return finite[0] && finite[1] && finite[2] && finite[3];
}
} // namespace

// The read positions of `readSettledRun`, four samples at a time: each lane takes the
// steps the one-sample read takes. A group whose positions need more than one turn of
// the ring to land in it (a delay past the capacity) is placed one sample at a time.
QUARMELO_VECTOR_CLONES
void StereoDelayDSP::locateSettledReads (std::size_t n, double* fractions, std::int32_t* firsts) const noexcept
{
    const double delay = settledDelay, cap = (double) capacity;
    const auto size = (std::int32_t) capacity;
    const auto locateOne = [&] (std::size_t writePosition, std::size_t i) noexcept
    {
        const auto place = placeRead (delay, writePosition);
        fractions[i] = place.x;
        firsts[i] = (std::int32_t) place.firstTap;
    };
    for (std::size_t i = 0; i < n; i += 4)
    {
        Int4 writes = Int4 { 0, 1, 2, 3 } + (std::int32_t) ((writeIndex + i) % capacity);
        writes = writes >= size ? writes - size : writes;
        Double4 position = __builtin_convertvector (writes, Double4) - delay;
        position = position < 0.0 ? position + cap : position;
        const auto outside = position < 0.0 || position >= cap;
        if (outside[0] || outside[1] || outside[2] || outside[3])
        {
            for (std::size_t lane = 0; lane < 4; ++lane)
                locateOne ((std::size_t) writes[lane], i + lane);
            continue;
        }
        const Int4 k = __builtin_convertvector (position, Int4);
        const Double4 fraction = position - __builtin_convertvector (k, Double4) + 2.0;
        const Int4 first = k >= 2 ? k - 2 : k + size - 2;
        std::memcpy (fractions + i, &fraction, sizeof (fraction));
        std::memcpy (firsts + i, &first, sizeof (first));
    }
}

bool StereoDelayDSP::detectSilence (float wetL, float wetR, float enable, double longestDelay) noexcept
{
    if (parameters.enabled || enable > 0.0f)
    {
        silenceRun = 0;
        return false;
    }
    const bool quiet = std::fabs (wetL) < 1.0e-5f && std::fabs (wetR) < 1.0e-5f;
    silenceRun = quiet ? silenceRun + 1 : 0;
    if ((double) silenceRun < std::ceil (longestDelay) + 6.0)
        return false;
    raiseTagGeneration();
    silenceRun = 0;
    silent = true;
    stability.reset();
    return true;
}

bool StereoDelayDSP::restsSilently (const float* left, const float* right, std::size_t n) const noexcept
{
    // A silent delay whose controls rest with the delay off passes finite input through
    // untouched and changes nothing, sample after sample.
    if (! silent || faultLatched || enableSmoother.remaining != 0 || enableSmoother.current > 0.0f
        || feedbackSmoother.remaining != 0 || mixSmoother.remaining != 0)
        return false;
    // Written without an early exit so the compiler checks several samples at a time.
    int finite = 1;
    for (std::size_t i = 0; i < n; ++i)
        finite &= (int) (std::fabs (left[i]) <= FLT_MAX) & (int) (std::fabs (right[i]) <= FLT_MAX);
    return finite != 0;
}

QUARMELO_VECTOR_CLONES
std::size_t StereoDelayDSP::finitePrefix (const float* left, const float* right, std::size_t n) noexcept
{
    std::size_t i = 0;
    while (i < n && finitePair (left[i], right[i]))
        ++i;
    return i;
}

std::size_t StereoDelayDSP::runLength (std::size_t available) const noexcept
{
    // Every delay a stretch can read at (the settled one, both ends of a transition and
    // a queued one) is at least 20 ms; the newest tap of a read lies three samples
    // nearer than the delay, so a stretch a few samples shorter reads nothing it writes.
    double shortest = std::min (std::min (settledDelay, transitionFrom), transitionTo);
    if (hasQueuedDelay)
        shortest = std::min (shortest, queuedDelay);
    const double limit = std::floor (shortest) - 4.0;
    const std::size_t bound = limit >= 1.0 ? (std::size_t) std::min (limit, (double) longestRun) : 1;
    return std::min (available, bound);
}

StereoDelayDSP::ControlState StereoDelayDSP::captureControls() const noexcept
{
    return { feedbackSmoother, mixSmoother, enableSmoother, settledDelay, transitionFrom,
             transitionTo, queuedDelay, hasQueuedDelay, transitionRemaining };
}

void StereoDelayDSP::replayControls (const ControlState& start, std::size_t withReads, std::size_t smoothersOnly) noexcept
{
    feedbackSmoother = start.feedback;
    mixSmoother = start.mix;
    enableSmoother = start.enable;
    settledDelay = start.settledDelay;
    transitionFrom = start.transitionFrom;
    transitionTo = start.transitionTo;
    queuedDelay = start.queuedDelay;
    hasQueuedDelay = start.hasQueuedDelay;
    transitionRemaining = start.transitionRemaining;
    for (std::size_t i = 0; i < withReads + smoothersOnly; ++i)
    {
        feedbackSmoother.next();
        mixSmoother.next();
        enableSmoother.next();
        if (i < withReads)
        {
            double from = 0.0, to = 0.0;
            nextTimeReadPositions (from, to);
        }
    }
}

// `processSample` for n samples with finite input, the delay neither latched nor silent
// at the start and n from `runLength`. A fault or the delay falling silent part way
// through ends the stretch there exactly as the per-sample loop would: the controls are
// stepped again from the start up to that sample, and the tape transport, which went on
// further, is reset at its next call either way.
QUARMELO_VECTOR_CLONES
std::size_t StereoDelayDSP::readSettledRun (std::size_t n, float* feedback, float* mix, float* enable, float* wetL,
                                            float* wetR) noexcept
{
    // Without a transition every sample reads at the settled delay (stepping the time
    // state changes nothing). Four neighbouring samples that read at the same fraction
    // use the same weights on taps one cell apart, so they are summed side by side, each
    // still taking the six taps in order.
    if (feedbackSmoother.remaining == 0 && mixSmoother.remaining == 0 && enableSmoother.remaining == 0)
    {
        std::fill (feedback, feedback + n, feedbackSmoother.current * 0.01f);
        std::fill (mix, mix + n, mixSmoother.current * 0.01f);
        std::fill (enable, enable + n, enableSmoother.current);
    }
    else
        for (std::size_t i = 0; i < n; ++i)
        {
            feedback[i] = feedbackSmoother.next() * 0.01f;
            mix[i] = mixSmoother.next() * 0.01f;
            enable[i] = enableSmoother.next();
        }

    // Where each sample reads: its first tap and the fraction its weights belong to. The
    // fraction is the same for every sample unless subtracting the delay from the write
    // position rounds differently at some positions, so it is found for each.
    alignas (32) double fractions[longestRun];
    alignas (16) std::int32_t firsts[longestRun];
    locateSettledReads (n, fractions, firsts);

    const auto finish = [] (double sum) noexcept { return suppressDenormal ((float) sum); };
    const Int4 steps { 0, 1, 2, 3 };
    const auto fourInStep = [&] (std::size_t i) noexcept
    {
        if (i + 4 > n || (std::size_t) firsts[i] + 9 > capacity)
            return false;
        Double4 x;
        Int4 first;
        std::memcpy (&x, fractions + i, sizeof (x));
        std::memcpy (&first, firsts + i, sizeof (first));
        const Int4 sameFraction = __builtin_convertvector (x == fractions[i], Int4);
        const Int4 inStep = sameFraction & (first == firsts[i] + steps);
        return _mm_movemask_ps ((__m128) inStep) == 15;
    };

    for (std::size_t i = 0; i < n;)
    {
        const auto first = (std::size_t) firsts[i];
        if (fractions[i] != lagrangeX)
            updateLagrangeWeights (fractions[i]);

        if (fourInStep (i))
        {
            Double4 sumLeft {}, sumRight {};
            for (std::size_t tap = 0; tap < 6; ++tap)
            {
                const double weight = lagrangeWeights[tap];
                const Double4 w { weight, weight, weight, weight };
                Float4 l, r;
                std::memcpy (&l, leftLine.data() + first + tap, sizeof (l));
                std::memcpy (&r, rightLine.data() + first + tap, sizeof (r));
                sumLeft += w * __builtin_convertvector (l, Double4);
                sumRight += w * __builtin_convertvector (r, Double4);
            }
            if (allFinite (sumLeft, sumRight))
            {
                // `finish` four lanes at a time: the same rounding to float, then the same flush.
                const auto flush = [] (Float4 v) noexcept { return absOf (v) < 1.0e-20f ? Float4 {} : v; };
                const Float4 outLeft = flush (__builtin_convertvector (sumLeft, Float4));
                const Float4 outRight = flush (__builtin_convertvector (sumRight, Float4));
                std::memcpy (wetL + i, &outLeft, sizeof (outLeft));
                std::memcpy (wetR + i, &outRight, sizeof (outRight));
                i += 4;
                continue;
            }
            for (std::size_t lane = 0; lane < 4; ++lane)
            {
                if (! std::isfinite (sumLeft[lane]) || ! std::isfinite (sumRight[lane]))
                    return i + lane;
                wetL[i + lane] = finish (sumLeft[lane]);
                wetR[i + lane] = finish (sumRight[lane]);
            }
        }

        double sumLeft = 0.0, sumRight = 0.0;
        std::size_t index = first;
        for (std::size_t tap = 0; tap < 6; ++tap)
        {
            sumLeft += lagrangeWeights[tap] * (double) leftLine[index];
            sumRight += lagrangeWeights[tap] * (double) rightLine[index];
            index = index + 1 == capacity ? 0 : index + 1;
        }
        if (! std::isfinite (sumLeft) || ! std::isfinite (sumRight))
            return i;
        wetL[i] = finish (sumLeft);
        wetR[i] = finish (sumRight);
        ++i;
    }
    return n;
}

namespace
{
Float4 finiteOrZero (Float4 v) noexcept { return absOf (v) <= FLT_MAX ? v : Float4 {}; }
/** std::sqrt lane by lane (correctly rounded, like the scalar square root). */
Float4 squareRoot (Float4 v) noexcept { return (Float4) _mm_sqrt_ps ((__m128) v); }
Float4 load (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}
void store (float* p, Float4 v) noexcept { std::memcpy (p, &v, sizeof (v)); }

/** `StereoDelayDSP::mixOutput` for one channel, lane by lane: every branch is worked
    out and each lane takes the one its mix chooses. */
Float4 mixLanes (Float4 in, Float4 wet, Float4 mix, Float4 enable) noexcept
{
    const Float4 full = (1.0f - enable) * in + wet;
    const Float4 dryShare = 1.0f - mix;
    const Float4 dryGain = 1.0f - (1.0f - squareRoot (dryShare < 0.0f ? Float4 {} : dryShare)) * enable;
    const Float4 blended = dryGain * in + squareRoot (mix) * wet;
    return finiteOrZero (mix >= 1.0f ? full : (mix > 0.0f ? blended : in));
}
} // namespace

QUARMELO_VECTOR_CLONES
std::size_t StereoDelayDSP::finishInFours (float* left, float* right, std::size_t n, const float* feedback,
                                           const float* mix, const float* enable, const float* wetL,
                                           const float* wetR) noexcept
{
    float writesL[longestRun], writesR[longestRun];
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Float4 inL = load (left + i), inR = load (right + i);
        const Float4 repeatL = load (wetL + i), repeatR = load (wetR + i);
        const Float4 gate = load (enable + i), loop = load (feedback + i), share = load (mix + i);
        const Float4 writeL = gate * inL + loop * repeatL;
        const Float4 writeR = gate * inR + loop * repeatR;
        const auto finite = absOf (repeatL) <= FLT_MAX && absOf (repeatR) <= FLT_MAX && absOf (writeL) <= FLT_MAX
                            && absOf (writeR) <= FLT_MAX;
        if (! (finite[0] && finite[1] && finite[2] && finite[3]))
            break;
        store (writesL + i, writeL);
        store (writesR + i, writeR);
        store (left + i, mixLanes (inL, repeatL, share, gate));
        store (right + i, mixLanes (inR, repeatR, share, gate));
    }
    writeFrames (writesL, writesR, i);
    return i;
}

QUARMELO_VECTOR_CLONES
void StereoDelayDSP::writeFrames (const float* writesL, const float* writesR, std::size_t n) noexcept
{
    for (std::size_t done = 0; done < n;)
    {
        const std::size_t count = std::min (n - done, capacity - writeIndex);
        for (std::size_t j = 0; j < count; ++j)
        {
            leftLine[writeIndex + j] = suppressDenormal (writesL[done + j]);
            rightLine[writeIndex + j] = suppressDenormal (writesR[done + j]);
        }
        std::fill (sampleTags.begin() + (std::ptrdiff_t) writeIndex,
                   sampleTags.begin() + (std::ptrdiff_t) (writeIndex + count), tagGeneration);
        writeIndex = writeIndex + count == capacity ? 0 : writeIndex + count;
        done += count;
    }
    filledSlots = std::min (capacity, filledSlots + n);
}

QUARMELO_VECTOR_CLONES
void StereoDelayDSP::processRun (float* left, float* right, std::size_t n) noexcept
{
    // Filled up to the samples read; cleared so the compiler need not prove it.
    float feedback[longestRun] {}, mix[longestRun] {}, enable[longestRun] {}, wetL[longestRun] {}, wetR[longestRun] {};
    double reach[longestRun];
    const ControlState start = captureControls();

    double longest = std::max (std::max (settledDelay, transitionFrom), transitionTo);
    if (hasQueuedDelay)
        longest = std::max (longest, queuedDelay);
    const bool tagsCurrent = (double) filledSlots >= std::ceil (longest) + 4.0;

    std::size_t readable = 0;
    if (transitionRemaining == 0 && tagsCurrent)
    {
        readable = readSettledRun (n, feedback, mix, enable, wetL, wetR);
        std::fill (reach, reach + n, settledDelay);
    }
    else
        for (std::size_t writePosition = writeIndex; readable < n; ++readable)
    {
        const std::size_t i = readable;
        feedback[i] = feedbackSmoother.next() * 0.01f;
        mix[i] = mixSmoother.next() * 0.01f;
        enable[i] = enableSmoother.next();

        double from = 0.0, to = 0.0;
        const double fraction = nextTimeReadPositions (from, to);
        reach[i] = std::max (from, to);
        float fromL = 0.0f, fromR = 0.0f;
        if (! readPairAt (from, writePosition, tagsCurrent, fromL, fromR))
            break;
        if (fraction > 0.0)
        {
            float toL = 0.0f, toR = 0.0f;
            if (! readPairAt (to, writePosition, tagsCurrent, toL, toR))
                break;
            fromL = fromL + (float) fraction * (toL - fromL);
            fromR = fromR + (float) fraction * (toR - fromR);
        }
        wetL[i] = fromL;
        wetR[i] = fromR;
        writePosition = writePosition + 1 == capacity ? 0 : writePosition + 1;
    }

    if (readable > 0)
        stability.processStereo (wetL, wetR, readable);

    // While the delay is on, the usual stretch (every repeat and every write finite)
    // is finished four samples at a time; from a group holding a fault on, the loop
    // below takes over sample by sample and finds it.
    std::size_t i = parameters.enabled ? finishInFours (left, right, readable, feedback, mix, enable, wetL, wetR) : 0;
    if (i > 0)
        silenceRun = 0;
    for (; i < readable; ++i)
    {
        const float inL = left[i], inR = right[i];
        const float writeL = enable[i] * inL + feedback[i] * wetL[i];
        const float writeR = enable[i] * inR + feedback[i] * wetR[i];
        if (! finitePair (wetL[i], wetR[i]) || ! finitePair (writeL, writeR))
        {
            replayControls (start, i + 1, 0);
            latchFiniteFault();
            return;
        }
        writeFrame (writeL, writeR);
        mixOutput (inL, inR, wetL[i], wetR[i], mix[i], enable[i], left[i], right[i]);
        // `detectSilence` while the delay is on or fading: only the count of quiet samples restarts.
        if (parameters.enabled || enable[i] > 0.0f)
            silenceRun = 0;
        else if (detectSilence (wetL[i], wetR[i], enable[i], reach[i]))
        {
            left[i] = inL;
            right[i] = inR;
            replayControls (start, i + 1, n - i - 1);
            return;
        }
    }
    if (readable < n)
    {
        // A repeat that could not be read latches the fault at that sample.
        replayControls (start, readable + 1, 0);
        latchFiniteFault();
    }
}
} // namespace vornith::dsp
