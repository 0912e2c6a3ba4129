/*
 * Runs a stereo signal through a ring buffer block by block, feeding each delayed, tape-processed
 * sample back into the ring and mixing it with the input. setParameters and reset only store
 * values and raise counters; process acts on them at the start of a block, then hands finite
 * stretches to processRun and other samples to processSample. Each ring slot carries a generation
 * tag, so raising tagGeneration empties the line without clearing it. A non-finite value sets
 * faultLatched, which leaves the input as the output until a later block recovers. prepare must
 * succeed before process does anything.
 */
#include "StereoDelayDSP.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/ParameterLimits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornith::dsp
{
namespace
{
// Two delays, in samples, that differ by no more than this count as the same, so an unchanged
// setting starts no cross-fade. At 24000 samples neighbouring doubles already lie farther apart
// than this, so there the test comes down to equality.
constexpr double timeEpsilon = 1.0e-12;

constexpr const auto& delayTime = parameters::parameter ("delay.time");
constexpr const auto& delayFeedback = parameters::parameter ("delay.feedback");
constexpr const auto& delayMix = parameters::parameter ("delay.mix");
constexpr const auto& driftDepth = parameters::parameter ("stability.drift");
constexpr const auto& driftRate = parameters::parameter ("stability.rate");
constexpr const auto& driftColour = parameters::parameter ("stability.color");
} // namespace

StereoDelayDSP::StereoDelayDSP() noexcept = default;

StereoDelayParameters StereoDelayDSP::sanitizeParameters (const StereoDelayParameters& raw) noexcept
{
    StereoDelayParameters p;
    p.timeMs = clampToParameter (raw.timeMs, delayTime);
    p.feedbackPercent = clampToParameter (raw.feedbackPercent, delayFeedback);
    p.mixPercent = clampToParameter (raw.mixPercent, delayMix);
    p.enabled = raw.enabled;
    p.driftPercent = clampToParameter (raw.driftPercent, driftDepth);
    p.driftRatePercent = clampToParameter (raw.driftRatePercent, driftRate);
    p.driftColourPercent = clampToParameter (raw.driftColourPercent, driftColour);
    return p;
}

void StereoDelayDSP::setParameters (const StereoDelayParameters& raw) noexcept
{
    // A non-finite number raises one fault request however many of the six are bad. The fault
    // itself is latched in process, so the ring is not touched from here.
    const float numbers[] = { raw.timeMs, raw.feedbackPercent, raw.mixPercent,
                              raw.driftPercent, raw.driftRatePercent, raw.driftColourPercent };
    parameters = sanitizeParameters (raw);
    for (float value : numbers)
    {
        if (! std::isfinite (value))
        {
            faultRequests.fetch_add (1, std::memory_order_acq_rel);
            break;
        }
    }
}

bool StereoDelayDSP::prepare (double rate, std::size_t blockSize)
{
    if (blockSize == 0 || ! std::isfinite (rate) || rate > 768000.0 || rate < 1000.0)
        return false;

    // Two seconds of samples plus eight spare slots, which leave room for the six taps around the
    // oldest read: 96008 slots at 48000 Hz.
    const double wanted = std::ceil (2.0 * rate + 8.0);
    // The batched reads keep slot numbers as 32-bit integers, so the capacity has to fit one; at
    // the highest rate accepted above it is 1536008.
    if (! (wanted >= 8.0) || wanted > (double) std::numeric_limits<std::int32_t>::max())
        return false;
    try
    {
        // All three buffers are allocated before any is swapped in, so a failed allocation leaves
        // the current line as it was.
        std::vector<float> newLeft ((std::size_t) wanted, 0.0f), newRight ((std::size_t) wanted, 0.0f);
        std::vector<std::uint64_t> newTags ((std::size_t) wanted, 0);
        leftLine.swap (newLeft);
        rightLine.swap (newRight);
        sampleTags.swap (newTags);
    }
    catch (...)
    {
        return false;
    }

    capacity = (std::size_t) wanted;
    sampleRate = rate;
    maxBlockSize = blockSize;
    writeIndex = 0;
    // The new tags are all 0 and the generation starts at 1, so no slot counts as written yet and
    // the line reads as silence.
    tagGeneration = 1;
    filledSlots = 0;
    // Requests made before this point are treated as served, since the line is already empty.
    resetRequestsSeen = resetRequests.load (std::memory_order_acquire);
    faultRequestsSeen = faultRequests.load (std::memory_order_acquire);
    faultLatched = false;

    // Length of the delay-time cross-fade in samples: 960 at 48000 Hz, and never 0, because it is
    // used as a divisor.
    transitionLength = std::max<std::uint32_t> (1, (std::uint32_t) std::ceil (0.02 * rate));
    snapTimeTarget (targetDelaySamples());

    feedbackSmoother.reset (0.01, rate, parameters.feedbackPercent);
    mixSmoother.reset (0.01, rate, parameters.mixPercent);
    enableSmoother.reset (0.01, rate, parameters.enabled ? 1.0f : 0.0f);

    silenceRun = 0;
    silent = ! parameters.enabled;

    stability.setSeed (oskel::dsp::stability::StabilityDSP::defaultSeed);
    applyStabilityParameters();
    ready = stability.prepare (rate, blockSize);
    // A delay whose tape transport could not be prepared would play nothing but dry
    // signal; report it so the owner does not count the instrument as ready.
    return ready;
}

void StereoDelayDSP::releaseResources() noexcept
{
    // The vectors keep their storage; clearing ready below is what makes process return early
    // until the next successful prepare.
    raiseTagGeneration();
    stability.releaseResources();
    capacity = 0;
    maxBlockSize = 0;
    writeIndex = 0;
    settledDelay = transitionFrom = transitionTo = queuedDelay = 0.0;
    hasQueuedDelay = false;
    transitionRemaining = 0;
    sampleRate = 0.0;
    silent = false;
    faultLatched = false;
    ready = false;
}

void StereoDelayDSP::reset() noexcept
{
    // Only counts the request. Several calls between two blocks end in a single reset, carried out
    // by consumePendingReset.
    resetRequests.fetch_add (1, std::memory_order_acq_rel);
}

StereoDelayState StereoDelayDSP::captureState() const noexcept
{
    return { 4, parameters };
}

bool StereoDelayDSP::stateIsValid (const StereoDelayState& state) noexcept
{
    const auto& p = state.parameters;
    return state.version == 4 && insideParameter (p.timeMs, delayTime) && insideParameter (p.feedbackPercent, delayFeedback)
           && insideParameter (p.mixPercent, delayMix) && insideParameter (p.driftPercent, driftDepth)
           && insideParameter (p.driftRatePercent, driftRate) && insideParameter (p.driftColourPercent, driftColour);
}

bool StereoDelayDSP::restoreState (const StereoDelayState& state) noexcept
{
    // An invalid state is refused before anything changes. For a valid one the settings are stored
    // first, so that the reset then snaps the controls to them instead of gliding.
    if (! stateIsValid (state))
        return false;
    setParameters (state.parameters);
    reset();
    return true;
}

double StereoDelayDSP::diagnosticTailSeconds (double threshold) noexcept
{
    if (! std::isfinite (threshold) || threshold <= 0.0 || threshold >= 1.0)
        return 0.0;
    // Counts the repeats until 0.9 to the power of their number falls to the threshold, plus one
    // because the first repeat comes out before any feedback is applied. For a threshold of 0.001
    // that is 66 + 1 = 67 repeats of 2 s, or 134.02 s in all.
    return (std::ceil (std::log (threshold) / std::log (0.9)) + 1.0) * 2.0 + 0.02;
}

double StereoDelayDSP::tailSecondsFor (float timeMs, float feedbackPercent, double threshold) noexcept
{
    const double worst = diagnosticTailSeconds (threshold);
    if (worst <= 0.0)
        return 0.0;
    const double time = (double) clampToParameter (timeMs, delayTime) / 1000.0;
    const double feedback = (double) clampToParameter (feedbackPercent, delayFeedback) / 100.0;
    // Without feedback there is one repeat, and the logarithm of 0 is never taken. At 500 ms, 50
    // percent and a threshold of 0.001 the count is 10 + 1 = 11, giving 5.52 s.
    const double repeats = feedback <= 0.0 ? 1.0 : std::ceil (std::log (threshold) / std::log (feedback)) + 1.0;
    return std::min (worst, repeats * time + 0.02);
}

double StereoDelayDSP::targetDelaySamples() const noexcept
{
    return (double) parameters.timeMs * sampleRate / 1000.0;
}

void StereoDelayDSP::snapTimeTarget (double delaySamples) noexcept
{
    settledDelay = transitionFrom = transitionTo = queuedDelay = delaySamples;
    hasQueuedDelay = false;
    transitionRemaining = 0;
}

void StereoDelayDSP::queueTimeTarget (double delaySamples) noexcept
{
    // Turning back to the delay the running fade already heads for cancels whatever was waiting.
    // Otherwise only the newest target is kept, so a moving control never builds up a queue of
    // fades.
    if (std::fabs (delaySamples - transitionTo) <= timeEpsilon)
    {
        hasQueuedDelay = false;
        return;
    }
    queuedDelay = delaySamples;
    hasQueuedDelay = true;
}

void StereoDelayDSP::startTimeTransition (double delaySamples) noexcept
{
    transitionFrom = settledDelay;
    transitionTo = delaySamples;
    transitionRemaining = std::max<std::uint32_t> (transitionLength, 1);
}

double StereoDelayDSP::nextTimeReadPositions (double& from, double& to) noexcept
{
    from = to = settledDelay;
    if (transitionRemaining == 0)
        return 0.0;

    // Runs from 1/960 on the first sample of a 960-sample fade to exactly 1 on the last. A return
    // value of 0 therefore means that no fade is running.
    const double fraction = (double) (transitionLength - transitionRemaining + 1)
                            / (double) std::max<std::uint32_t> (transitionLength, 1);
    // Both positions are copied out before the countdown, since starting a queued fade below
    // overwrites the members while this sample still needs the old pair.
    from = transitionFrom;
    to = transitionTo;
    if (--transitionRemaining == 0)
    {
        // The fade ends on its target, which must be stored as the settled delay first because a
        // queued fade starts from there.
        settledDelay = transitionTo;
        if (hasQueuedDelay)
        {
            hasQueuedDelay = false;
            if (std::fabs (queuedDelay - transitionTo) > timeEpsilon)
                startTimeTransition (queuedDelay);
        }
    }
    return fraction;
}

void StereoDelayDSP::applyStabilityParameters() noexcept
{
    // The transport runs fully wet with no stereo offset; the balance with the dry signal is left
    // to mixOutput.
    stability.setParameters ({ parameters.driftPercent, parameters.driftRatePercent, 100.0f, 0.0f,
                               parameters.driftColourPercent });
}

void StereoDelayDSP::synchronizeTargets (bool snap) noexcept
{
    const double target = targetDelaySamples();
    const float enableTarget = parameters.enabled ? 1.0f : 0.0f;
    if (snap)
    {
        snapTimeTarget (target);
        feedbackSmoother.snap (parameters.feedbackPercent);
        mixSmoother.snap (parameters.mixPercent);
        enableSmoother.snap (enableTarget);
        applyStabilityParameters();
        return;
    }

    // A silent, switched-off delay has no repeats to protect, so its time jumps. A fade in
    // progress is never redirected, as that would make the read heads jump; the new time waits its
    // turn.
    if (silent && ! parameters.enabled)
        snapTimeTarget (target);
    else if (transitionRemaining > 0)
        queueTimeTarget (target);
    else if (std::fabs (target - settledDelay) > timeEpsilon)
        startTimeTransition (target);

    feedbackSmoother.setTarget (parameters.feedbackPercent);
    mixSmoother.setTarget (parameters.mixPercent);
    enableSmoother.setTarget (enableTarget);

    if (silent && parameters.enabled)
    {
        silent = false;
        silenceRun = 0;
    }
    applyStabilityParameters();
}

void StereoDelayDSP::raiseTagGeneration() noexcept
{
    // No slot carries the new generation, so none may be counted as current by reads that skip the
    // tag test.
    filledSlots = 0;
    if (tagGeneration == std::numeric_limits<std::uint64_t>::max())
    {
        // If the counter wrapped round, very old tags could match again, so the tags are cleared
        // once and counting restarts at 1.
        std::fill (sampleTags.begin(), sampleTags.end(), 0);
        tagGeneration = 1;
        return;
    }
    ++tagGeneration;
}

void StereoDelayDSP::consumePendingReset() noexcept
{
    const auto requests = resetRequests.load (std::memory_order_acquire);
    if (requests == resetRequestsSeen)
        return;
    // The counter is read once and that value remembered, so a request arriving during this reset
    // still triggers one in the next block.
    resetRequestsSeen = requests;
    raiseTagGeneration();
    writeIndex = 0;
    silenceRun = 0;
    stability.reset();
    silent = ! parameters.enabled;
    faultLatched = false;
    // Faults reported before the reset are dropped with the old contents, so they do not bypass
    // the fresh line.
    faultRequestsSeen = faultRequests.load (std::memory_order_acquire);
    synchronizeTargets (true);
}

void StereoDelayDSP::consumePendingFiniteFault() noexcept
{
    const auto requests = faultRequests.load (std::memory_order_acquire);
    if (requests == faultRequestsSeen)
        return;
    faultRequestsSeen = requests;
    latchFiniteFault();
}

void StereoDelayDSP::invalidateTailState() noexcept
{
    raiseTagGeneration();
    silenceRun = 0;
    silent = true;
    stability.reset();
}

void StereoDelayDSP::latchFiniteFault() noexcept
{
    // Later faults in the same block stop here, so the line is emptied once per latch.
    if (faultLatched)
        return;
    invalidateTailState();
    faultLatched = true;
}

void StereoDelayDSP::recoverFromFault() noexcept
{
    // The line was emptied when the fault latched and nothing was written since, so the
    // delay can simply start again; the wet path fades back in over the on/off ramp.
    faultLatched = false;
    silenceRun = 0;
    silent = ! parameters.enabled;
    snapTimeTarget (targetDelaySamples());
    feedbackSmoother.snap (parameters.feedbackPercent);
    mixSmoother.snap (parameters.mixPercent);
    // The ramp is held at 0 here; synchronizeTargets, which process calls next, sets its target to
    // 1 if the delay is on.
    enableSmoother.snap (0.0f);
}

float StereoDelayDSP::readTaggedSample (std::size_t channel, std::size_t index) const noexcept
{
    // A slot from an earlier generation still holds its old sample but has to read as silence.
    if (sampleTags[index] != tagGeneration)
        return 0.0f;
    return channel == 0 ? leftLine[index] : rightLine[index];
}

float StereoDelayDSP::readFractional (std::size_t channel, double delaySamples) noexcept
{
    float left = 0.0f, right = 0.0f;
    readFractionalPair (delaySamples, left, right);
    return channel == 0 ? left : right;
}

void StereoDelayDSP::readFractionalPair (double delaySamples, float& left, float& right) noexcept
{
    // Tags are tested for each tap, so this works on a partly filled line. A non-finite result
    // yields zeros and latches the fault, which callers must check afterwards.
    if (! readPairAt (delaySamples, writeIndex, false, left, right))
        latchFiniteFault();
}

bool StereoDelayDSP::readPairAt (double delaySamples, std::size_t writePosition, bool tagsCurrent, float& left,
                                 float& right) noexcept
{
    const auto [first, x] = placeRead (delaySamples, writePosition);

    // Six-point Lagrange weights at nodes 0..5. A settled delay reads at the same
    // fraction sample after sample, so the last weights are kept and reused while the
    // fraction is bit-for-bit the same.
    if (x != lagrangeX)
        updateLagrangeWeights (x);
    const auto& weights = lagrangeWeights;
    double sumLeft = 0.0, sumRight = 0.0;
    std::size_t index = first;
    if (tagsCurrent && index + 6 <= capacity)
    {
        // Every tap holds a current sample and none wraps: a plain six-tap sum.
        const float* tapsLeft = leftLine.data() + index;
        const float* tapsRight = rightLine.data() + index;
        for (std::size_t tap = 0; tap < 6; ++tap)
        {
            sumLeft += weights[tap] * (double) tapsLeft[tap];
            sumRight += weights[tap] * (double) tapsRight[tap];
        }
    }
    else
    {
        // Taps that wrap past the end or may be stale go one by one. A stale tap adds nothing, as
        // if it held 0, and the other weights stay unchanged.
        for (std::size_t tap = 0; tap < 6; ++tap)
        {
            if (tagsCurrent || sampleTags[index] == tagGeneration)
            {
                sumLeft += weights[tap] * (double) leftLine[index];
                sumRight += weights[tap] * (double) rightLine[index];
            }
            index = index + 1 == capacity ? 0 : index + 1;
        }
    }
    left = right = 0.0f;
    if (! std::isfinite (sumLeft) || ! std::isfinite (sumRight))
        return false;
    left = suppressDenormal ((float) sumLeft);
    right = suppressDenormal ((float) sumRight);
    return true;
}

StereoDelayDSP::ReadPlace StereoDelayDSP::placeRead (double delaySamples, std::size_t writePosition) const noexcept
{
    const double cap = (double) capacity;
    // The capacity must be above 0, or a negative position would never leave the loop. With 96008
    // slots, a write position of 10 and a delay of 24000.25, the position is -23990.25, wrapped to
    // 72017.75; the first tap is 72015 and x is 2.75.
    double position = (double) writePosition - delaySamples;
    while (position < 0.0)
        position += cap;
    // Adding the capacity to a tiny negative position can round up to the capacity itself, which
    // is one past the last slot.
    while (position >= cap)
        position -= cap;
    // The position is in [0, capacity) here, where truncation is the floor (and much
    // cheaper than floor() on a baseline x86-64 build).
    const double floorPosition = (double) (std::int64_t) position;
    const auto k = (std::size_t) floorPosition;
    // The first tap lies two slots before the floor, so the read falls between the third and
    // fourth taps. A floor of 1 wraps to the last slot.
    return { k >= 2 ? k - 2 : k + capacity - 2, position - floorPosition + 2.0 };
}

void StereoDelayDSP::updateLagrangeWeights (double x) noexcept
{
    // Each weight is the product of the distances to the other five nodes, divided by its value at
    // the weight's own node. At x = 2 the third weight is -12 / -12 = 1 and the rest are 0, so a
    // whole-sample delay returns the stored sample.
    const double d0 = x, d1 = x - 1.0, d2 = x - 2.0, d3 = x - 3.0, d4 = x - 4.0, d5 = x - 5.0;
    lagrangeWeights = { d1 * d2 * d3 * d4 * d5 / -120.0, d0 * d2 * d3 * d4 * d5 / 24.0,
                        d0 * d1 * d3 * d4 * d5 / -12.0, d0 * d1 * d2 * d4 * d5 / 12.0,
                        d0 * d1 * d2 * d3 * d5 / -24.0, d0 * d1 * d2 * d3 * d4 / 120.0 };
    lagrangeX = x;
}

void StereoDelayDSP::process (float* left, float* right, std::size_t n) noexcept
{
    if (n == 0 || left == nullptr || right == nullptr || ! ready)
        return;

    // A reset comes first and clears the latch, so recoverFromFault and its fade-in are skipped
    // after it.
    consumePendingReset();
    if (faultLatched)
        recoverFromFault();
    synchronizeTargets (false);
    // This has to follow the recovery above, which would otherwise clear a newly reported fault at
    // once instead of leaving it latched for this block.
    consumePendingFiniteFault();

    if (restsSilently (left, right, n))
        return;
    for (std::size_t i = 0; i < n;)
    {
        if (! faultLatched && ! silent)
        {
            // The run stops before the first non-finite input frame. If that frame is next, the
            // run is empty and processSample takes it and latches the fault; the rest of the block
            // then goes through sample by sample.
            const std::size_t run = finitePrefix (left + i, right + i, runLength (n - i));
            if (run > 0)
            {
                processRun (left + i, right + i, run);
                i += run;
                continue;
            }
        }
        processSample (left[i], right[i]);
        ++i;
    }
}

void StereoDelayDSP::processSample (float& left, float& right) noexcept
{
    float inL = left, inR = right;
    const bool badInput = ! std::isfinite (inL) || ! std::isfinite (inR);
    if (! std::isfinite (inL))
        inL = 0.0f;
    if (! std::isfinite (inR))
        inR = 0.0f;
    if (badInput)
        latchFiniteFault();

    // The input, with bad values replaced by 0, is stored as the output now, so each early return
    // below leaves the dry signal in place.
    left = inL;
    right = inR;
    if (faultLatched)
        return;

    // The smoothers step even when the delay turns out to be silent, so their ramps keep time with
    // the samples.
    const float feedback = feedbackSmoother.next() * 0.01f;
    const float mix = mixSmoother.next() * 0.01f;
    const float enable = enableSmoother.next();
    if (silent && enable <= 0.0f)
        return;

    double from = 0.0, to = 0.0;
    const double fraction = nextTimeReadPositions (from, to);
    float wetL = 0.0f, wetR = 0.0f;
    readFractionalPair (from, wetL, wetR);
    // During a fade both heads are read and blended linearly; outside one the second read is
    // skipped.
    if (fraction > 0.0)
    {
        float toL = 0.0f, toR = 0.0f;
        readFractionalPair (to, toL, toR);
        wetL = wetL + (float) fraction * (toL - wetL);
        wetR = wetR + (float) fraction * (toR - wetR);
    }
    if (faultLatched)
        return;

    // The transport sits inside the feedback loop, so each trip round the line passes through it
    // again.
    stability.processStereo (&wetL, &wetR, 1);
    if (! std::isfinite (wetL) || ! std::isfinite (wetR))
    {
        latchFiniteFault();
        return;
    }

    // The on/off ramp scales only the input, so a switched-off delay takes in nothing new while
    // its repeats ring out: with enable 0, feedback 0.5 and a repeat of 0.4, 0.2 is written.
    const float writeL = enable * inL + feedback * wetL;
    const float writeR = enable * inR + feedback * wetR;
    if (! std::isfinite (writeL) || ! std::isfinite (writeR))
    {
        latchFiniteFault();
        return;
    }
    // Writing comes after the finite checks, because a bad value stored here would return through
    // the feedback.
    writeFrame (writeL, writeR);
    mixOutput (inL, inR, wetL, wetR, mix, enable, left, right);
    // The longer of the two read delays is passed on, since during a fade either head may reach
    // further back. On true, the plain input replaces the mix.
    if (detectSilence (wetL, wetR, enable, std::max (from, to)))
    {
        left = inL;
        right = inR;
    }
}
} // namespace vornith::dsp
