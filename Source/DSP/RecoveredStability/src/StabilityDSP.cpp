#include "StabilityDSP.h"

#include <algorithm>
#include <cmath>

namespace oskel::dsp::stability
{
namespace
{
float clampOr (float value, float low, float high, float fallback) noexcept
{
    if (! std::isfinite (value))
        value = fallback;
    return std::clamp (value, low, high);
}

bool inRange (float value, float low, float high) noexcept
{
    return std::isfinite (value) && value >= low && value <= high;
}
} // namespace

StabilityDSP::StabilityDSP() noexcept = default;

Parameters StabilityDSP::sanitizeParameters (const Parameters& raw) noexcept
{
    Parameters p;
    p.drift = clampOr (raw.drift, 0.0f, 100.0f, 0.0f);
    p.rate = clampOr (raw.rate, 15.0f, 100.0f, 80.0f);
    p.mix = clampOr (raw.mix, 0.0f, 100.0f, 100.0f);
    p.spread = clampOr (raw.spread, 0.0f, 100.0f, 0.0f);
    p.colour = clampOr (raw.colour, 0.0f, 100.0f, 0.0f);
    return p;
}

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
    seed = newSeed;
    reset();
}

void StabilityDSP::reset() noexcept
{
    resetRequests.fetch_add (1, std::memory_order_acq_rel);
}

State StabilityDSP::captureState() const noexcept
{
    State state;
    state.seed = seed;
    state.parameters = parameters;
    return state;
}

bool StabilityDSP::validState (const State& s) noexcept
{
    const auto& p = s.parameters;
    return s.version == 1 && s.revision >= 2 && s.revision <= 6 && inRange (p.drift, 0.0f, 100.0f)
           && inRange (p.rate, 15.0f, 100.0f) && inRange (p.mix, 0.0f, 100.0f) && inRange (p.spread, 0.0f, 100.0f)
           && inRange (p.colour, 0.0f, 100.0f);
}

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
    resetRequestsSeen = resetRequests.load (std::memory_order_acquire);
    motion.reset (seed);
    colour.reset (seed);
    setSmootherLengths();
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

        const float d = driftSmoother.next();
        const float g = enableSmoother.next();
        const float r = rateSmoother.next();
        const float m = mixSmoother.next();
        const float s = spreadSmoother.next();
        const float c = colourSmoother.next();

        const MotionFrame f = motion.next (d, r, s);
        const auto b = line.pushAndRead (a, { f.forwardLeft, f.forwardRight }, { f.backwardLeft, f.backwardRight },
                                         { f.backMixLeft, f.backMixRight });
        const StabilityDelayLine::Frame x { a[0] + g * (b[0] - a[0]), a[1] + g * (b[1] - a[1]) };

        auto coloured = colour.processFrame (x, c, s);
        for (auto& value : coloured)
            value = suppressDenormal (finiteOrZero (value));

        StabilityDelayLine::Frame y = a;
        if ((c > 0.0f || d > 0.0f) && m > 0.0f)
            for (int ch = 0; ch < 2; ++ch)
                y[ch] = finiteOrZero (a[ch] * (1.0f - m) + coloured[ch] * m);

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

void StabilityDSP::planSteadyBlock() noexcept
{
    steadyPlanned = controlsAtRest() && motion.isSteadyAt (driftSmoother.current, rateSmoother.current);
    if (steadyPlanned)
        steadyDepths = motion.beginSteady (driftSmoother.current, rateSmoother.current, spreadSmoother.current);
}

// The general loop above for a block in which no control moves and the overtaking read
// stays shut (the usual case): the same arithmetic per sample with the settings, the
// motion depths and the mix decisions worked out once.
void StabilityDSP::processSteady (float* left, float* right, std::size_t n, bool mono) noexcept
{
    using lanes::splat;
    const float d = driftSmoother.current;
    const float g = enableSmoother.current;
    const float m = mixSmoother.current;
    const float c = colourSmoother.current;
    const auto& depths = steadyDepths;
    const bool passThrough = d <= 0.0f && c <= 0.0f;
    const bool blend = (c > 0.0f || d > 0.0f) && m > 0.0f;
    const float colourAmount = colour.beginSteady (c);

    for (std::size_t i = 0; i < n; ++i)
    {
        const float inLeft = left[i];
        const lanes::Float4 a = lanes::finiteOrZero (lanes::frame (inLeft, mono ? inLeft : right[i]));

        double delayLeft = 0.0, delayRight = 0.0;
        motion.nextSteady (depths, delayLeft, delayRight);
        const auto b = line.pushAndReadForward ({ a[0], a[1] }, std::max (delayLeft, 0.0), std::max (delayRight, 0.0));
        const lanes::Float4 x = a + splat (g) * (lanes::frame (b[0], b[1]) - a);

        const lanes::Float4 coloured = colour.processSteady (x, colourAmount);
        lanes::Float4 y = a;
        if (passThrough)
        {
            left[i] = y[0];
            if (! mono)
                right[i] = y[1];
            continue;
        }

        if (blend)
            y = lanes::finiteOrZero (a * splat (1.0f - m)
                                     + lanes::suppressDenormal (lanes::finiteOrZero (coloured)) * splat (m));
        y = lanes::suppressDenormal (y);
        left[i] = y[0];
        if (! mono)
            right[i] = y[1];
    }
}
} // namespace oskel::dsp::stability
