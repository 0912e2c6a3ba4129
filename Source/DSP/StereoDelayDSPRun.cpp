// The delay's sample loop over a stretch of samples, and the per-sample steps both
// loops share.
#include "StereoDelayDSP.h"
#include "DSP/Common/VectorClones.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace vornith::dsp
{
namespace
{
bool finitePair (float left, float right) noexcept { return std::isfinite (left) && std::isfinite (right); }
} // namespace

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
    using Double2 = double __attribute__ ((vector_size (16)));
    using Float2 = float __attribute__ ((vector_size (8)));
    // Without a transition every sample reads at the settled delay (stepping the time
    // state changes nothing). Two neighbouring samples that read at the same fraction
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

    const double delay = settledDelay, cap = (double) capacity;
    const auto locate = [&] (std::size_t writePosition, std::size_t& first, double& x) noexcept
    {
        double position = (double) writePosition - delay;
        while (position < 0.0)
            position += cap;
        while (position >= cap)
            position -= cap;
        const double floorPosition = (double) (std::int64_t) position;
        const auto k = (std::size_t) floorPosition;
        x = position - floorPosition + 2.0;
        first = k >= 2 ? k - 2 : k + capacity - 2;
    };
    const auto finish = [] (double sum) noexcept { return suppressDenormal ((float) sum); };

    std::size_t writePosition = writeIndex;
    for (std::size_t i = 0; i < n;)
    {
        std::size_t first = 0, firstNext = 0;
        double x = 0.0, xNext = -1.0;
        locate (writePosition, first, x);
        const std::size_t nextWrite = writePosition + 1 == capacity ? 0 : writePosition + 1;
        if (i + 1 < n)
            locate (nextWrite, firstNext, xNext);
        if (x != lagrangeX)
            updateLagrangeWeights (x);

        if (i + 1 < n && xNext == x && firstNext == first + 1 && first + 7 <= capacity)
        {
            Double2 sumLeft { 0.0, 0.0 }, sumRight { 0.0, 0.0 };
            for (std::size_t tap = 0; tap < 6; ++tap)
            {
                const Double2 w { lagrangeWeights[tap], lagrangeWeights[tap] };
                Float2 l, r;
                std::memcpy (&l, leftLine.data() + first + tap, sizeof (l));
                std::memcpy (&r, rightLine.data() + first + tap, sizeof (r));
                sumLeft += w * __builtin_convertvector (l, Double2);
                sumRight += w * __builtin_convertvector (r, Double2);
            }
            for (std::size_t lane = 0; lane < 2; ++lane)
            {
                if (! std::isfinite (sumLeft[lane]) || ! std::isfinite (sumRight[lane]))
                    return i + lane;
                wetL[i + lane] = finish (sumLeft[lane]);
                wetR[i + lane] = finish (sumRight[lane]);
            }
            i += 2;
            writePosition = nextWrite + 1 == capacity ? 0 : nextWrite + 1;
            continue;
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
        writePosition = nextWrite;
    }
    return n;
}

QUARMELO_VECTOR_CLONES
void StereoDelayDSP::processRun (float* left, float* right, std::size_t n) noexcept
{
    float feedback[longestRun], mix[longestRun], enable[longestRun], wetL[longestRun], wetR[longestRun];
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

    for (std::size_t i = 0; i < readable; ++i)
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
