/*
 * Passes audio in place through a modulated delay line, a colour filter and a dry/wet mix. Setters
 * only store targets or raise a reset counter, and the next process call picks both up, so prepare
 * must have succeeded before any audio is handled. Each call first consumes pending resets, then
 * looks for a steady plan. With a plan the block runs in chunked stages; without one, a per-sample
 * loop advances every smoother.
 */
#include "StabilityDSP.h"
#include "DSP/Common/DspMath.h"
#include "DSP/Common/ParameterLimits.h"
#include "DSP/Common/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace oskel::dsp::stability
{
namespace
{
using vornith::dsp::clampOr;

bool inRange (float value, float low, float high) noexcept
{
    return std::isfinite (value) && value >= low && value <= high;
}
} // namespace

StabilityDSP::StabilityDSP() noexcept = default;

Parameters StabilityDSP::sanitizeParameters (const Parameters& raw) noexcept
{
    Parameters p;
    // The lo-fi effect's settings.
    using vornith::dsp::clampToParameter;
    using vornith::parameters::parameter;
    p.drift = clampToParameter (raw.drift, parameter ("lofi.drift"));
    p.rate = clampToParameter (raw.rate, parameter ("lofi.rate"));
    p.mix = clampToParameter (raw.mix, parameter ("lofi.mix"));
    p.spread = clampToParameter (raw.spread, parameter ("lofi.spread"));
    p.colour = clampToParameter (raw.colour, parameter ("lofi.color"));
    return p;
}

// The steady plan is dropped only when a cleaned value differs. While a plan stands,
// processInternal does not pass targets to the smoothers, so a change that left it in place would
// go unheard.
void StabilityDSP::setParameters (const Parameters& newParameters) noexcept
{
    const auto clean = sanitizeParameters (newParameters);
    if (clean.drift != parameters.drift || clean.rate != parameters.rate || clean.mix != parameters.mix
        || clean.spread != parameters.spread || clean.colour != parameters.colour)
        steadyPlanned = false;
    parameters = clean;
}

void StabilityDSP::setSeed (std::uint64_t newSeed) noexcept
{
    // The seed is stored before the counter rises, so the acquire load in consumePendingReset that
    // sees the new count also sees this seed.
    seed = newSeed;
    reset();
}

// Clears nothing itself. The next process call does the work, and several requests made before it
// lead to a single clearing.
void StabilityDSP::reset() noexcept
{
    resetRequests.fetch_add (1, std::memory_order_acq_rel);
}

// Takes the parameter targets and the seed, not the smoothed values or the contents of the delay
// line and filter.
State StabilityDSP::captureState() const noexcept
{
    State state;
    state.seed = seed;
    state.parameters = parameters;
    return state;
}

// Values are checked, not clamped, so one non-finite or out-of-range setting rejects the whole
// state. Note that rate starts at 15, not 0.
bool StabilityDSP::validState (const State& s) noexcept
{
    const auto& p = s.parameters;
    return s.version == 1 && s.revision >= 2 && s.revision <= 6 && inRange (p.drift, 0.0f, 100.0f)
           && inRange (p.rate, 15.0f, 100.0f) && inRange (p.mix, 0.0f, 100.0f) && inRange (p.spread, 0.0f, 100.0f)
           && inRange (p.colour, 0.0f, 100.0f);
}

// A rejected state changes nothing. An accepted one needs no change to steadyPlanned here, because
// the requested reset drops the plan and snaps the smoothers to the restored values.
bool StabilityDSP::restoreState (const State& state) noexcept
{
    if (! validState (state))
        return false;
    seed = state.seed;
    parameters = state.parameters;
    reset();
    return true;
}

void StabilityDSP::setSmootherLengths() noexcept
{
    const double rate = sampleRate;
    driftSmoother.reset (0.05, rate, driftSmoother.current);
    enableSmoother.reset (0.01, rate, enableSmoother.current);
    rateSmoother.reset (0.05, rate, rateSmoother.current);
    mixSmoother.reset (0.02, rate, mixSmoother.current);
    spreadSmoother.reset (0.05, rate, spreadSmoother.current);
    colourSmoother.reset (0.05, rate, colourSmoother.current);
}

// The prepared flag falls first and rises last, so after a failed call the process methods return
// without touching the audio. Rates from 1000 to 768000 are accepted, both ends included.
bool StabilityDSP::prepare (double rate, std::size_t blockSize)
{
    prepared = false;
    if (! std::isfinite (rate) || rate > 768000.0 || rate < 1000.0 || blockSize == 0)
        return false;
    if (! line.prepare (rate))
        return false;

    motion.prepare (rate);
    colour.prepare (rate);
    sampleRate = rate;
    maxBlockSize = blockSize;
    // Requests made up to here count as handled, since motion and colour are reset just below.
    resetRequestsSeen = resetRequests.load (std::memory_order_acquire);
    motion.reset (seed);
    colour.reset (seed);
    setSmootherLengths();
    // Snapping comes after the smoother lengths are set, so the first block starts at the stored
    // settings instead of gliding towards them.
    synchronizeTargets (true);
    steadyPlanned = false;
    prepared = true;
    return true;
}

void StabilityDSP::releaseResources() noexcept
{
    line.releaseResources();
    sampleRate = 0.0;
    maxBlockSize = 0;
    prepared = false;
}

// The two arrays are matched by index, so their order must stay the same. The enable target is 1
// for any drift above zero, and mix becomes a fraction: 35 turns into 0.35.
void StabilityDSP::synchronizeTargets (bool snap) noexcept
{
    const float targets[] = { parameters.drift, parameters.drift > 0.0f ? 1.0f : 0.0f, parameters.rate,
                              parameters.mix * 0.01f, parameters.spread, parameters.colour };
    LinearSmoother* smoothers[] = { &driftSmoother, &enableSmoother, &rateSmoother,
                                    &mixSmoother, &spreadSmoother, &colourSmoother };
    for (int i = 0; i < 6; ++i)
    {
        if (snap)
            smoothers[i]->snap (targets[i]);
        else
            smoothers[i]->setTarget (targets[i]);
    }
}

// Runs at the start of a process call, before any audio is read. The plan has to go because the
// motion restarts and the smoothers may jump to other values.
void StabilityDSP::consumePendingReset() noexcept
{
    const auto requests = resetRequests.load (std::memory_order_acquire);
    if (requests == resetRequestsSeen)
        return;
    resetRequestsSeen = requests;
    steadyPlanned = false;
    motion.reset (seed);
    line.reset();
    colour.reset (seed);
    synchronizeTargets (true);
}

void StabilityDSP::processStereo (float* left, float* right, std::size_t n) noexcept
{
    if (right == nullptr)
        return;
    processInternal (left, right, n, false);
}

void StabilityDSP::processMono (float* samples, std::size_t n) noexcept
{
    processInternal (samples, nullptr, n, true);
}

void StabilityDSP::processInternal (float* left, float* right, std::size_t n, bool mono) noexcept
{
    if (left == nullptr || ! prepared || n == 0 || (! mono && right == nullptr))
        return;

    consumePendingReset();
    if (! steadyPlanned)
    {
        // Targets go first: a changed one can start a glide, and planSteadyBlock must see that
        // before it decides.
        synchronizeTargets (false);
        planSteadyBlock();
    }
    if (steadyPlanned)
    {
        processSteady (left, right, n, mono);
        return;
    }

    for (std::size_t i = 0; i < n; ++i)
    {
        const float inLeft = left[i];
        const float inRight = mono ? inLeft : right[i];
        const StabilityDelayLine::Frame a { finiteOrZero (inLeft), finiteOrZero (inRight) };

        // All six smoothers step once per frame, even when the output will be the dry input, so
        // their glides keep time.
        const float d = driftSmoother.next();
        const float g = enableSmoother.next();
        const float r = rateSmoother.next();
        const float m = mixSmoother.next();
        const float s = spreadSmoother.next();
        const float c = colourSmoother.next();

        const MotionFrame f = motion.next (d, r, s);
        const auto b = line.pushAndRead (a, { f.forwardLeft, f.forwardRight }, { f.backwardLeft, f.backwardRight },
                                         { f.backMixLeft, f.backMixRight });
        // The enable value fades between dry and delayed: with g 0.25, a 0.4 and b 0.8, the result
        // is 0.5.
        const StabilityDelayLine::Frame x { a[0] + g * (b[0] - a[0]), a[1] + g * (b[1] - a[1]) };

        auto coloured = colour.processFrame (x, c, s);
        for (auto& value : coloured)
            value = suppressDenormal (finiteOrZero (value));

        // Starts as the dry frame, which is therefore what goes out when the mix is zero.
        StabilityDelayLine::Frame y = a;
        if ((c > 0.0f || d > 0.0f) && m > 0.0f)
            for (int ch = 0; ch < 2; ++ch)
                y[ch] = finiteOrZero (a[ch] * (1.0f - m) + coloured[ch] * m);

        // With no drift and no colour the cleaned input passes unmixed. The delay line, motion and
        // filter have already run for this frame, so their state is current when a control rises
        // again.
        if (d <= 0.0f && c <= 0.0f)
        {
            left[i] = a[0];
            if (! mono)
                right[i] = a[1];
            continue;
        }
        left[i] = suppressDenormal (y[0]);
        if (! mono)
            right[i] = suppressDenormal (y[1]);
    }
}

bool StabilityDSP::controlsAtRest() const noexcept
{
    return driftSmoother.remaining == 0 && enableSmoother.remaining == 0 && rateSmoother.remaining == 0
           && mixSmoother.remaining == 0 && spreadSmoother.remaining == 0 && colourSmoother.remaining == 0;
}

// The depths are worked out once, when the plan is made, and reused by later blocks until a
// parameter change or a reset drops it.
void StabilityDSP::planSteadyBlock() noexcept
{
    steadyPlanned = controlsAtRest() && motion.isSteadyAt (driftSmoother.current, rateSmoother.current);
    if (steadyPlanned)
        steadyDepths = motion.beginSteady (driftSmoother.current, rateSmoother.current, spreadSmoother.current);
}

// The general loop above for a block in which no control moves and the overtaking read
// stays shut (the usual case). Nothing feeds back inside the transport, so a block runs
// in stages over short chunks: the frames go into the ring first, then the motion gives
// every read delay, then the reads, the colour stage and the mix follow, each over the
// whole chunk. Every sample gets the same arithmetic as in the general loop.
void StabilityDSP::processSteady (float* left, float* right, std::size_t n, bool mono) noexcept
{
    // A chunk must not overwrite what its own reads reach back to.
    const auto reach = (std::size_t) std::ceil (motion.steadyDelayBound (steadyDepths)) + 2;
    // The chunk shrinks when the ring is short. With a capacity of 1000, a reach of 900 and a
    // steadyChunk of at least 100, the limit is 1000 - 900 - 1 = 99 frames; it never falls below
    // 1, so the loop always advances.
    const std::size_t capacity = line.getCapacity();
    const std::size_t chunkLimit = capacity > reach + steadyChunk ? steadyChunk
                                                                  : (capacity > reach + 1 ? capacity - reach - 1 : 1);
    for (std::size_t done = 0; done < n;)
    {
        const std::size_t m = std::min (chunkLimit, n - done);
        processSteadyChunk (left + done, mono ? nullptr : right + done, m, reach);
        done += m;
    }
}

// Replaces non-finite samples by zero, four at a time and then singly. The memcpy loads and stores
// let the caller's buffers start at any float, with no wider alignment.
QUARMELO_VECTOR_CLONES
void StabilityDSP::sanitise (const float* in, float* out, std::size_t n) noexcept
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        lanes::Float4 x;
        std::memcpy (&x, in + i, sizeof (x));
        x = lanes::finiteOrZero (x);
        std::memcpy (out + i, &x, sizeof (x));
    }
    for (; i < n; ++i)
        out[i] = finiteOrZero (in[i]);
}

// Handles at most steadyChunk frames, the size of its local arrays, which also must not exceed the
// colour stage's maxSteadyRun. A null right channel means mono. The smoothers are read without
// being advanced, which holds only because a plan requires them all to be at rest.
QUARMELO_VECTOR_CLONES
void StabilityDSP::processSteadyChunk (float* left, float* right, std::size_t n, std::size_t reach) noexcept
{
    const float d = driftSmoother.current;
    const float g = enableSmoother.current;
    const float m = mixSmoother.current;
    const float c = colourSmoother.current;
    const bool mono = right == nullptr;

    alignas (16) float inLeft[steadyChunk], inRight[steadyChunk], xLeft[steadyChunk], xRight[steadyChunk];
    alignas (16) double delayLeft[steadyChunk], delayRight[steadyChunk];
    sanitise (left, inLeft, n);
    if (mono)
        std::copy (inLeft, inLeft + n, inRight);
    else
        sanitise (right, inRight, n);

    // Taken before the push, so the count leaves out this chunk's own frames; the earliest reads
    // reach back to slots filled before them.
    const bool tagsCurrent = line.filledSlots() >= reach;
    const std::size_t first = line.pushBlock (inLeft, inRight, n);
    motion.steadyDelays (steadyDepths, delayLeft, delayRight, n);

    const std::size_t capacity = line.getCapacity();
    if (tagsCurrent)
    {
        line.readForwardRun (0, first, delayLeft, n, xLeft);
        line.readForwardRun (1, first, delayRight, n, xRight);
    }
    else
    {
        // Right after the ring was emptied: slots not written since read as silence.
        std::size_t slot = first;
        for (std::size_t i = 0; i < n; ++i)
        {
            xLeft[i] = line.readForwardAt<false> (0, slot, std::max (delayLeft[i], 0.0));
            xRight[i] = line.readForwardAt<false> (1, slot, std::max (delayRight[i], 0.0));
            // The slot wraps with the ring: from 6 in a capacity of 8 it goes 7, 0, 1.
            slot = slot + 1 == capacity ? 0 : slot + 1;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        xLeft[i] = inLeft[i] + g * (xLeft[i] - inLeft[i]);
        xRight[i] = inRight[i] + g * (xRight[i] - inRight[i]);
    }

    // The colour filter runs whether or not its output is heard, so its state stays current.
    const float colourAmount = colour.beginSteady (c);
    // Works in place. At colour 0 it updates the filter's history but leaves the samples as they
    // are, as processFrame does when it returns its input frame.
    colour.processSteadyBlock (xLeft, xRight, n, colourAmount);

    if (d <= 0.0f && c <= 0.0f)
    {
        // Copies the cleaned input instead of leaving the buffer alone, so non-finite samples
        // still come out as zero.
        std::copy (inLeft, inLeft + n, left);
        if (! mono)
            std::copy (inRight, inRight + n, right);
        return;
    }
    const bool blend = (c > 0.0f || d > 0.0f) && m > 0.0f;
    // Mixes one channel. The coloured sample is cleaned before the mix and the sum again after it,
    // in the general loop's order, so switching between the two paths does not alter the
    // arithmetic. With m 0.25, a dry 0.4 and a coloured 0.8 give 0.3 + 0.2 = 0.5.
    const auto finish = [&] (const float* in, const float* coloured, float* out)
    {
        // Four frames at a time, then the rest one by one, with the same steps.
        using lanes::Float4;
        const Float4 keep4 = lanes::splat (1.0f - m), mix4 = lanes::splat (m);
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4)
        {
            Float4 x, y;
            std::memcpy (&x, in + i, sizeof (x));
            std::memcpy (&y, coloured + i, sizeof (y));
            const Float4 result = blend ? lanes::finiteOrZero (x * keep4 + lanes::suppressDenormal (lanes::finiteOrZero (y)) * mix4)
                                        : x;
            const Float4 flushed = lanes::suppressDenormal (result);
            std::memcpy (out + i, &flushed, sizeof (flushed));
        }
        // Ten frames make two groups of four, and this loop takes the last two.
        for (; i < n; ++i)
            out[i] = suppressDenormal (blend ? finiteOrZero (in[i] * (1.0f - m) + suppressDenormal (finiteOrZero (coloured[i])) * m)
                                             : in[i]);
    };
    finish (inLeft, xLeft, left);
    if (! mono)
        finish (inRight, xRight, right);
}
} // namespace oskel::dsp::stability
