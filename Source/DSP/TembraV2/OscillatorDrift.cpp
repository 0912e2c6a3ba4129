/*
 * Produces slow random pitch drift in cents for three oscillator rows. Four walks, one shared and
 * one per row, plus an optional one for the whole copy, glide between random targets; each read
 * mixes them and scales the sum by a depth that ramps in. A reset seeds the walks and restarts the
 * ramp, and the first advance at nonzero depth draws the opening targets. The per-sample, unheard
 * and control-interval advances all move this same state.
 */
#include "DSP/TembraV2/OscillatorDrift.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/SplitMix64.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::tembra_v2
{
namespace
{
constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ull;

double unitFrom (std::uint64_t mixed) noexcept
{
    // Keeps the top 53 bits, which a double holds exactly, so the result lies in [0, 1) and never
    // rounds up to 1.
    return (double) (mixed >> 11) * 0x1.0p-53;
}

std::uint64_t rampSamples (double sampleRate) noexcept
{
    // 50 ms, e.g. 2400 samples at 48 kHz. The floor of 1 keeps the ramp step's divisor from being
    // zero.
    return (std::uint64_t) std::max (1.0, std::round (0.05 * sampleRate));
}
} // namespace

void OscillatorDrift::setSampleRate (double hz) noexcept
{
    if (! std::isfinite (hz) || hz <= 0.0)
        return;
    const double oldRate = sampleRate;
    sampleRate = hz;
    // A segment lasts 12 s at time scale 1, which is 576000 samples at 48 kHz.
    phaseIncrement = timeScale / (12.0 * hz);
    if (depthRampRemaining > 0 && oldRate > 0.0)
    {
        // A ramp under way keeps its remaining time, not its sample count: 1200 samples left at 48
        // kHz become 2400 at 96 kHz.
        depthRampRemaining = (std::uint64_t) std::max (1.0, std::round ((double) depthRampRemaining * hz / oldRate));
        depthStep = (depthTarget - depthCurrent) / (double) depthRampRemaining;
    }
}

void OscillatorDrift::reset (std::uint64_t seed, std::uint64_t mixedSeed, double copyAmount) noexcept
{
    const std::uint64_t s = seed != 0 ? SplitMix64::mix (seed + golden) : 0;
    for (int i = 0; i < 4; ++i)
    {
        const auto mixed = s ^ streamTags[i];
        // Quarter-phase offsets (0, 0.25, 0.5, 0.75) stagger the segment ends, so the four walks
        // don't all turn at once.
        streams[i] = OscillatorDriftStream { mixed != 0 ? mixed : streamTags[i], 0.0, 0.0, 0.25 * i, false };
    }

    const std::uint64_t x = (mixedSeed ^ copyStreamTag) + golden;
    copyStream = OscillatorDriftStream {};
    copyStream.state = (mixedSeed != 0 && x != 0) ? SplitMix64::mix (x) : copyStreamTag;
    // Mixes a copy of the state without moving it, so choosing the phase uses up no draw.
    copyStream.phase = unitFrom (SplitMix64::mix (copyStream.state + golden));

    copyDriftAmount = std::isfinite (copyAmount) ? std::clamp (copyAmount, 0.0, 0.1) : 0.0;
    restartDepthRamp();
    lastCents[0] = lastCents[1] = lastCents[2] = 0.0;
    randomCount = 0;
    movementCount = 0;
}

void OscillatorDrift::resetToReferenceStart() noexcept
{
    for (int i = 0; i < 4; ++i)
        streams[i] = OscillatorDriftStream { streamTags[i], 0.0, 0.0, 0.25 * i, false };
    copyStream = OscillatorDriftStream { copyStreamTag, 0.0, 0.0, 0.5623884679186826, false };
    copyDriftAmount = 0.0;
    restartDepthRamp();
    lastCents[0] = lastCents[1] = lastCents[2] = 0.0;
    randomCount = 0;
    movementCount = 0;
}

void OscillatorDrift::restartDepthRamp() noexcept
{
    // A reset copy fades its drift in rather than starting detuned.
    depthTarget = depth;
    depthCurrent = 0.0;
    peakCents = 0.0;
    if (depth != 0.0)
    {
        depthRampRemaining = rampSamples (sampleRate);
        depthStep = depth / (double) depthRampRemaining;
    }
    else
    {
        depthRampRemaining = 0;
        depthStep = 0.0;
    }
}

void OscillatorDrift::setDepth (double newDepth) noexcept
{
    if (! std::isfinite (newDepth))
        return;
    depth = std::clamp (newDepth, 0.0, 1.0);
    // Zero starts no ramp: the advances return zeros at once and leave ramp and walks where they
    // stand, so returning to the same depth resumes from there. A new nonzero depth ramps from the
    // current value.
    if (depth != 0.0 && depth != depthTarget)
    {
        depthTarget = depth;
        depthRampRemaining = rampSamples (sampleRate);
        depthStep = (depthTarget - depthCurrent) / (double) depthRampRemaining;
    }
}

void OscillatorDrift::setTimeScale (double scale) noexcept
{
    scale = std::isfinite (scale) ? std::clamp (scale, 0.25, 4.0) : 1.0;
    if (scale != timeScale)
    {
        timeScale = scale;
        phaseIncrement = scale / (12.0 * sampleRate);
    }
}

double OscillatorDrift::peakCentsFor (double d) noexcept
{
    if (! std::isfinite (d))
        return 0.0;
    const double c = std::clamp (d, 0.0, 1.0);
    const double c2 = c * c;
    // Gentle at low depth and steep near the top: 0.5 gives 6.25 + 0.78 = 7.03 cents, 1 gives 75.
    return 25.0 * c2 + 50.0 * c2 * c2 * c2;
}

std::uint64_t OscillatorDrift::nextSplitMix64 (std::uint64_t& state) noexcept
{
    state += golden;
    return SplitMix64::mix (state);
}

double OscillatorDrift::nextTarget (OscillatorDriftStream& stream) noexcept
{
    ++randomCount;
    return 2.0 * unitFrom (nextSplitMix64 (stream.state)) - 1.0;
}

double OscillatorDrift::smootherstep (double x) noexcept
{
    x = std::clamp (x, 0.0, 1.0);
    // Slope and curvature are zero at both ends, so consecutive segments join without a kink.
    return x * x * x * (x * (6.0 * x - 15.0) + 10.0);
}

double OscillatorDrift::valueAt (const OscillatorDriftStream& s) noexcept
{
    return s.previous + (s.target - s.previous) * smootherstep (s.phase);
}

void OscillatorDrift::moveStream (OscillatorDriftStream& stream, double amount) noexcept
{
    stream.phase += amount;
    endSegmentIfDue (stream);
}

void OscillatorDrift::endSegmentIfDue (OscillatorDriftStream& stream) noexcept
{
    if (stream.phase >= 1.0)
    {
        // Carries the overshoot into the next segment. Only one segment can end per move, so a
        // move must stay below a whole phase.
        stream.phase -= 1.0;
        stream.previous = stream.target;
        stream.target = nextTarget (stream);
    }
}

void OscillatorDrift::advanceStream (OscillatorDriftStream& stream) noexcept
{
    moveStream (stream, phaseIncrement);
}

void OscillatorDrift::drawInitialPair (OscillatorDriftStream& stream) noexcept
{
    stream.previous = nextTarget (stream);
    stream.target = nextTarget (stream);
    stream.initialised = true;
}

void OscillatorDrift::initializeIfNeeded() noexcept
{
    // The first stream's flag stands for all of them, since resets clear them together.
    if (streams[0].initialised)
        return;
    for (auto& stream : streams)
        drawInitialPair (stream);
    if (copyDriftAmount > 0.0)
        drawInitialPair (copyStream);
}

void OscillatorDrift::stepDepthRamp (std::uint64_t samples) noexcept
{
    if (depthRampRemaining == 0)
        return;
    const auto k = std::min (depthRampRemaining, samples);
    depthCurrent += (double) k * depthStep;
    const bool finished = samples >= depthRampRemaining;
    depthRampRemaining -= k;
    // Landing exactly on the target drops the rounding error summed over the steps.
    if (finished)
        depthCurrent = depthTarget;
    peakCents = peakCentsFor (depthCurrent);
}

OscillatorDrift::Cents OscillatorDrift::centsFromStreams() noexcept
{
    const double shared = 0.35 * valueAt (streams[0]);
    const double copy = copyDriftAmount > 0.0 ? copyDriftAmount * peakCents * valueAt (copyStream) : 0.0;
    Cents cents;
    for (int r = 0; r < 3; ++r)
    {
        // The weights 0.35 and 0.65 sum to 1, so a row's own part stays within peakCents; the copy
        // walk, at most a tenth of that, can exceed it before the clamp.
        cents[r] = std::clamp (peakCents * (shared + 0.65 * valueAt (streams[r + 1])) + copy, -maximumCents, maximumCents);
        lastCents[r] = cents[r];
    }
    return cents;
}

OscillatorDrift::Cents OscillatorDrift::advance() noexcept
{
    if (depth == 0.0)
        return { 0.0, 0.0, 0.0 };

    initializeIfNeeded();
    stepDepthRamp (1);
    // Read before the walks move, so the first sample hears the starting phase.
    const auto cents = centsFromStreams();
    moveWalks (phaseIncrement);
    ++movementCount;
    return cents;
}

void OscillatorDrift::advanceUnheard (std::uint64_t samples) noexcept
{
    if (samples == 0 || depth == 0.0)
        return;

    // Nobody listens to the cents before the last sample, so for those only
    // the ramp and the walks move, one sample at a time as advance() moves
    // them (their sums must round the same way).
    initializeIfNeeded();
    for (std::uint64_t i = 1; i < samples; ++i)
    {
        stepDepthRamp (1);
        moveWalks (phaseIncrement);
    }
    // The closing advance() counts the last sample itself and refreshes lastCents.
    movementCount += samples - 1;
    advance();
}

void OscillatorDrift::moveWalks (double amount) noexcept
{
    for (auto& stream : streams)
        moveStream (stream, amount);
    if (copyDriftAmount > 0.0)
        moveStream (copyStream, amount);
}

OscillatorDrift::Cents OscillatorDrift::advanceControl (std::uint32_t samples) noexcept
{
    if (samples == 0 || depth == 0.0)
        return { 0.0, 0.0, 0.0 };

    initializeIfNeeded();
    stepDepthRamp (samples);

    moveWalks ((double) samples * phaseIncrement);
    movementCount += samples;
    // Read after the move, unlike advance(): the cents belong to the end of the interval.
    return centsFromStreams();
}

double OscillatorDrift::lastCentsAt (std::size_t row) const noexcept
{
    // lastCents keeps its old values while depth is zero, so the depth is checked here too.
    if (row > 2 || depth == 0.0)
        return 0.0;
    return lastCents[row];
}
} // namespace vornith::dsp::tembra_v2
