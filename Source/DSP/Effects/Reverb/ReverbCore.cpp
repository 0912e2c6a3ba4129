/*
 * Sets up and steers a reverb made of a pre-delay, early lines and a recirculating tank. `prepare`
 * sizes the lines for the sample rate and ends in `reset`, which clears the sound and snaps the
 * controls. After that, `setParameters` stores clamped values and `updateBlockControls` turns them
 * into smoother targets, filter coefficients and decay gains. The decay gains depend on the
 * damping filter's loss, the tank scale and the drive target, so those are worked out first.
 */
#include "ReverbCore.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/ParameterLimits.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
namespace
{
constexpr double ln1000 = 6.907755278982137;

// Adds 1% and 32 samples of headroom, limited to the cap plus 16. A largest delay of 10000 samples
// asks for 10132, but a cap of 9600 allows only 9616.
std::size_t storageFor (std::size_t cap, double largestDelay) noexcept
{
    const double wanted = std::ceil (1.01 * largestDelay) + 32.0;
    return std::max<std::size_t> (4, std::min<std::size_t> (cap + 16, (std::size_t) wanted));
}
} // namespace

ReverbCore::ReverbCore()
{
    computeBaseLengths();
}

ReverbCore::~ReverbCore() = default;

ReverbParameters ReverbCore::sanitizeParameters (const ReverbParameters& raw) noexcept
{
    ReverbParameters p;
    p.mode = std::clamp<std::int32_t> (raw.mode, 0, numModes - 1);
    using parameters::parameter;
    // A mix or pre-delay that is not a number becomes none, not the default.
    p.mix = clampToParameter (raw.mix, parameter ("reverb.mix"), 0.0f);
    p.decaySeconds = clampToParameter (raw.decaySeconds, parameter ("reverb.decay"));
    p.preDelayMs = clampToParameter (raw.preDelayMs, parameter ("reverb.predelay"), 0.0f);
    p.size = clampToParameter (raw.size, parameter ("reverb.size"));
    p.toneHz = clampToParameter (raw.toneHz, parameter ("reverb.tone"));
    p.drift = clampToParameter (raw.drift, parameter ("reverb.drift"));
    p.dampingHz = clampToParameter (raw.dampingHz, parameter ("reverb.damp"));
    return p;
}

void ReverbCore::setParameters (const ReverbParameters& raw) noexcept
{
    parameters = sanitizeParameters (raw);
    // Before `prepare` the values are only stored, because the calibration needs sized lines.
    // Afterwards it is refreshed at once, so `tailSeconds` does not wait for the next block.
    if (prepared)
        refreshDecayCalibration();
}

void ReverbCore::computeBaseLengths() noexcept
{
    samplesPerMs = (float) (0.001 * sampleRate);
    for (std::size_t k = 0; k < numTankLines; ++k)
        tankBaseSamples[k] = tankBaseMs[k] * samplesPerMs;
    for (std::size_t k = 0; k < numEarlyUnits; ++k)
        earlyBaseSamples[k] = earlyBaseMs[k] * samplesPerMs;
}

void ReverbCore::sizeBuffers (double r)
{
    // Up to 192 kHz the tank may hold 1.5 s, which is 72000 samples at 48 kHz. Above that the time
    // shrinks so the sample count stays at 288000, until the 0.4 s floor takes over.
    const double u = std::min (1.0, 192000.0 / r);
    const auto tankCap = (std::size_t) (std::max (0.4, 1.5 * u) * r);
    const auto earlyCap = (std::size_t) (std::max (0.2, 0.6 * u) * r);
    const auto preCap = (std::size_t) (std::max (0.1, 0.35 * u) * r);

    // Every voicing at full size must fit, so a mode change never reallocates.
    double tankScale = 0.0, earlyScale = 0.0, feedDelay = 0.0;
    for (const auto& p : modeProfiles)
    {
        tankScale = std::max (tankScale, std::min (std::max (1.0, (double) tankCap + 10.0) / tankBaseSamples[11], 2.2 * p.scale));
        earlyScale = std::max (earlyScale, std::min (std::max (1.0, (double) earlyCap + 10.0) / earlyBaseSamples[7], 2.0 * p.scale));
        feedDelay = std::max (feedDelay, std::clamp (0.042 * p.feedDelay * r, 1.0, (double) earlyCap + 12.0));
    }

    for (std::size_t k = 0; k < numTankLines; ++k)
        tankLines[k].setMaxSize (storageFor (tankCap, tankBaseSamples[k] * tankScale), (std::int32_t) tankCap + 16);
    for (std::size_t k = 0; k < numEarlyUnits; ++k)
        earlyLines[k].setMaxSize (storageFor (earlyCap, earlyBaseSamples[k] * earlyScale), (std::int32_t) earlyCap + 16);
    feedDelayLine.setMaxSize (storageFor (earlyCap, feedDelay), (std::int32_t) earlyCap + 16);
    const double longestPreDelay = std::min (250.0 * (double) samplesPerMs, (double) preCap + 12.0);
    preDelayLine.setMaxSize (storageFor (preCap, longestPreDelay), (std::int32_t) preCap + 16);

    std::vector<float> (maxBlockSize, 0.0f).swap (wetLeft);
    std::vector<float> (maxBlockSize, 0.0f).swap (wetRight);
}

// Returns false for an unusable rate or block size, or if allocation fails, and `prepared` then
// stays false. The base lengths must be computed before the buffers, whose sizes derive from them.
bool ReverbCore::prepare (double rate, std::uint64_t blockSize)
{
    prepared = false;
    if (blockSize == 0 || ! std::isfinite (rate) || rate < 8000.0 || rate > 768000.0)
        return false;

    sampleRate = rate;
    maxBlockSize = blockSize;
    computeBaseLengths();
    try
    {
        sizeBuffers (rate);
    }
    catch (...)
    {
        return false;
    }

    for (auto& crossover : crossovers)
        crossover.setCutoff (700.0f, rate);
    dcLeft.setCutoff (10.0f, rate);
    dcRight.setCutoff (10.0f, rate);
    if (! stability.prepare (rate, (std::size_t) blockSize))
        return false;

    // These starting values only last until `reset` below snaps every smoother to its real target;
    // what matters here is the ramp length.
    for (auto* s : { &tankScaleSmoother, &earlyScaleSmoother, &feedDelaySmoother, &preDelaySmoother })
        s->reset (0.04, rate, 1.0f);
    modulationDepthSmoother.reset (0.04, rate, 0.0f);
    driveSmoother.reset (0.02, rate, 1.0f);
    for (auto* s : { &earlyLevelSmoother, &tankLevelSmoother, &makeupSmoother })
        s->reset (0.02, rate, 0.0f);
    toneSmoother.reset (0.02, rate, parameters.toneHz);
    mixSmoother.reset (0.02, rate, parameters.mix / 100.0f);

    wetPeakDecay = (float) std::exp (-1.0 / (0.05 * rate));
    tanAt1k = std::tan (3.141592653589793 * std::min (0.45 * rate, 1000.0) / rate);
    // Has to be set before `reset`, which skips the control update while the reverb is unprepared.
    prepared = true;
    reset();
    return true;
}

void ReverbCore::reset() noexcept
{
    for (auto* line : { &preDelayLine, &feedDelayLine })
        line->clear();
    for (auto& line : earlyLines)
        line.clear();
    for (auto& line : tankLines)
        line.clear();
    preDelayClock = earlyClock = tankClock = 0;
    for (auto& filter : loopFilters)
        filter = {};
    for (auto& crossover : crossovers)
        crossover.state = 0.0f;
    toneLeft.state = toneRight.state = dcLeft.state = dcRight.state = 0.0f;
    std::fill (wetLeft.begin(), wetLeft.end(), 0.0f);
    std::fill (wetRight.begin(), wetRight.end(), 0.0f);
    stability.reset();
    wetPeak = 0.0f;
    // Counts as if the input had stopped long ago, so with the peak at 0 the reverb reports
    // silence until it is fed.
    samplesSinceInput = std::uint64_t (1) << 30;
    stabilityHoldChunks = 0;
    // No real cutoff lies within 0.5 Hz of -1, so the next update has to recompute both filters.
    lastToneHz = lastDampingHz = -1.0f;
    gainCache.valid = false;
    if (prepared)
        updateBlockControls (0, true);
}

const ReverbCore::ModeProfile& ReverbCore::currentProfile() const noexcept
{
    return modeProfiles[(std::size_t) std::clamp<std::int32_t> (parameters.mode, 0, numModes - 1)];
}

float ReverbCore::effectiveDampHz() const noexcept
{
    return parameters.dampingHz * currentProfile().dampingScale;
}

// The gain per pass that loses 60 dB in `rt60` seconds. A delay of 0.1 s with a time of 2 s gives
// about 0.708, and 20 passes bring that to 0.001. The cap of 0.985 keeps short delays from
// recirculating almost without loss.
float ReverbCore::decayGainForRt60 (float delaySamples, float rt60) const noexcept
{
    return std::min (0.985f, (float) std::exp (-6.9077554 * delaySamples / sampleRate / std::max (rt60, 0.2f)));
}

float ReverbCore::tankScaleTargetFor (const ModeProfile& p, float) const noexcept
{
    // Size 0 to 100 maps to 0.15 to 1, so the profile's scale is multiplied by 0.6275 at the
    // smallest size and 2.2 at the largest, unless the line length limits it first.
    const float s = 0.15f + 0.85f * parameters.size / 100.0f;
    return std::min (std::max (1.0f, tankLines[0].maximumDelay() - 4.0f) / tankBaseSamples[11],
                     p.scale * (0.35f + 1.85f * s));
}

float ReverbCore::makeupTargetFor (int mode) noexcept
{
    mode = std::clamp (mode, 0, numModes - 1);
    const auto& p = modeProfiles[(std::size_t) mode];
    const float m = (std::pow (std::clamp (p.scale, 0.5f, 2.4f), 0.45f) / 1.1056292f)
                    * std::pow (1.0f / std::clamp (p.tankLevel, 0.55f, 1.15f), 0.22f)
                    * (1.0f + 0.55f * std::max (0.0f, 0.65f - p.earlyLevel))
                    * (1.0f + 0.18f * std::max (0.0f, p.feedDelay - 1.0f));
    // 1.513 is 1.78 times 0.85, so the two cases meet without a step: m is in effect held between
    // 0.85 and 2.1.
    float k = m < 0.85f ? 1.513f : 1.78f * std::min (2.1f, m);
    if (mode == 14)
        k *= 1.4000001f;
    return modeWetMakeup[(std::size_t) mode] * 0.70710677f * k;
}

// A second-order Butterworth lowpass. An unusable cutoff or rate leaves k at 1, which puts the
// cutoff at a quarter of the sample rate.
ReverbCore::LoopFilterCoefficients ReverbCore::loopFilterFor (float cutoffHz, double rate) noexcept
{
    double k = 1.0;
    if (std::isfinite (cutoffHz) && std::isfinite (rate) && rate > 0.0)
        k = std::tan (3.141592653589793 * std::clamp ((double) cutoffHz, 10.0, 0.45 * rate) / rate);
    constexpr double q = 0.7071067811865476;
    const double norm = 1.0 / (1.0 + k / q + k * k);
    LoopFilterCoefficients c;
    c.a1 = (float) (2.0 * (k * k - 1.0) * norm);
    c.a2 = (float) ((1.0 - k / q + k * k) * norm);
    // Taking the numerator from the rounded a1 and a2 fixes the gain at 0 Hz to this last factor,
    // 1 - 2^-14, just below unity. That matters because the filter is applied again on each trip
    // round the loop.
    c.b0 = (1.0f + c.a1 + c.a2) / 4.0f * 0.99993896484375f;
    c.b2 = c.b0;
    c.b1 = 2.0f * c.b0;
    return c;
}

void ReverbCore::updateLoopFilter (float cutoffHz) noexcept
{
    // Written as a negated comparison so that a NaN cutoff also returns here and the last good
    // coefficients stay.
    if (! (std::fabs (cutoffHz - lastDampingHz) > 0.5f))
        return;
    lastDampingHz = cutoffHz;
    loopCoefficients = loopFilterFor (cutoffHz, sampleRate);
    double k = 1.0;
    if (std::isfinite (cutoffHz) && sampleRate > 0.0)
        k = std::tan (3.141592653589793 * std::clamp ((double) cutoffHz, 10.0, 0.45 * sampleRate) / sampleRate);
    // The filter's loss at 1 kHz for one pass, as a natural logarithm. With the cutoff at 1 kHz
    // the ratio is 1 and the loss is half of ln 2, about 0.347 or 3 dB.
    loopLossAt1k = (float) (0.5 * std::log (1.0 + std::pow (tanAt1k / std::max (1.0e-9, k), 4.0)));
}

void ReverbCore::refreshDecayCalibration() noexcept
{
    updateLoopFilter (effectiveDampHz());
    const double longestLoop = (double) tankScaleTargetFor (currentProfile(), 0.0f) * tankBaseSamples[11] / sampleRate;
    // Lengthens the decay asked of the gains to make up for what the damping filter already takes
    // away. With a loss of 0.1 per pass, a 2 s decay and a 0.1 s loop, x is about 0.71 and the
    // gains aim for about 2.8 s. An x near or below zero means the filter alone decays faster than
    // asked, and the factor stops at 2.
    const double x = 1.0 + loopLossAt1k * parameters.decaySeconds / (std::max (1.0e-4, longestLoop) * -ln1000);
    const double factor = x <= 1.0e-6 ? 2.0 : std::clamp (1.0 / x, 1.0, 2.0);
    calibratedDecay = (float) (factor * parameters.decaySeconds);
}

void ReverbCore::updateDecayGains() noexcept
{
    const float upper = std::max (0.2f, calibratedDecay);
    const float lower = std::clamp (calibratedDecay, 0.2f, 70.0f);
    // Reads the drive smoother's target, so the targets must be set before this runs. The length
    // uses the current tank scale instead, so the gains are redone on each update in which the
    // scale has moved.
    const float compensation = 1.0f / (0.9f * driveSmoother.target);
    const float scale = tankScaleSmoother.current;
    if (gainCache.valid && gainCache.tankScale == scale && gainCache.upperRt60 == upper
        && gainCache.lowerRt60 == lower && gainCache.compensation == compensation)
        return;

    for (std::size_t k = 0; k < numTankLines; ++k)
    {
        const double length = (double) tankBaseSamples[k] * scale;
        const auto gainFor = [&] (float rt60)
        {
            // The 0.985 cap comes before the compensation: at a drive of 1 the result can reach
            // 0.985 / 0.9, about 1.094, just inside the 1.1 clamp.
            const double g = std::min (0.985, std::exp (-6.907755 * length / (sampleRate * rt60))) * compensation;
            return (float) std::clamp (g, 0.0, 1.1);
        };
        highBandGain[k] = gainFor (upper);
        lowBandGain[k] = gainFor (lower);
    }
    gainCache = { scale, upper, lower, compensation, true };
}

// Works out the targets first, then the filters and gains that read them. With `snap` the
// smoothers jump, as after a reset; otherwise they ramp from where they are.
void ReverbCore::updateBlockControls (std::size_t n, bool snap) noexcept
{
    const auto& p = currentProfile();
    const float s = 0.15f + 0.85f * parameters.size / 100.0f;
    const float rate = (float) sampleRate;

    const float tankScale = tankScaleTargetFor (p, 0.0f);
    const float earlyScale = std::min (std::max (1.0f, earlyLines[0].maximumDelay() - 4.0f) / earlyBaseSamples[7],
                                       p.scale * (0.55f + 1.45f * s));
    // Even a pre-delay of 0 reads one sample back, and the upper limit stays two samples inside
    // the line.
    const float preDelay = std::min (std::max (parameters.preDelayMs * samplesPerMs, 1.0f), preDelayLine.maximumDelay() - 2.0f);
    const float feedDelay = std::min (std::max (0.042f * p.feedDelay * rate, 1.0f), feedDelayLine.maximumDelay() - 2.0f);

    const std::pair<Smoother*, float> targets[] = {
        { &tankScaleSmoother, tankScale },
        { &earlyScaleSmoother, earlyScale },
        { &feedDelaySmoother, feedDelay },
        { &preDelaySmoother, preDelay },
        { &earlyLevelSmoother, 0.088f * p.earlyLevel },
        { &tankLevelSmoother, (0.85f * p.tankLevel + 0.15f) * 0.22f },
        { &makeupSmoother, makeupTargetFor (parameters.mode) },
        { &driveSmoother, 1.0f + 0.35f * p.drive },
        { &modulationDepthSmoother, 0.0f },
        { &toneSmoother, parameters.toneHz },
        { &mixSmoother, parameters.mix * 0.01f },
    };
    for (const auto& [smoother, target] : targets)
    {
        if (snap)
            smoother->snap (target);
        else
            smoother->setTarget (target);
    }
    if (! snap)
        toneSmoother.advance (n);

    if (std::fabs (toneSmoother.current - lastToneHz) > 0.5f)
    {
        toneLeft.setCutoff (toneSmoother.current, sampleRate);
        toneRight.coefficient = toneLeft.coefficient;
        lastToneHz = toneSmoother.current;
    }

    refreshDecayCalibration();
    updateDecayGains();
    stability.setParameters ({ parameters.drift, 50.0f, 100.0f, 40.0f, 0.0f });
    // Covers the pre-delay plus 0.4 s, about 20160 samples for 20 ms at 48 kHz. During that time a
    // quiet output may only mean the sound has not arrived yet.
    silenceHoldSamples = (std::uint64_t) std::floor (((double) parameters.preDelayMs * 0.001 + 0.4) * sampleRate) + 1;
}

double ReverbCore::tailSeconds() const noexcept
{
    // One and a half decay times is a fall of about 90 dB, in line with the level `isSilent`
    // tests.
    return 1.5 * (double) calibratedDecay + (double) parameters.preDelayMs / 1000.0;
}

bool ReverbCore::isSilent() const noexcept
{
    // Both conditions are needed: the peak alone would report silence while fresh input is still
    // inside the pre-delay.
    return wetPeak < 3.1623e-5f && samplesSinceInput >= silenceHoldSamples;
}
} // namespace vornith::dsp::fx
