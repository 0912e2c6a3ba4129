/*
 * Renders a modulated delay with feedback and a six-stage allpass phaser, crossfaded with each
 * other and mixed with the dry input. The two update functions turn LFO phase and smoothed
 * controls into targets; `processChunk` then steps towards them sample by sample, so fresh targets
 * must be set before the chunk they apply to. Both delay channels share one buffer and one write
 * index, which moves only after both channels have been read. When the phaser is off, the work
 * goes to `processFluxChunk`, whose arithmetic has to match the loop here.
 */
#include "ModulationCore.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
namespace
{
constexpr double pi = 3.141592653589793;

// Non-finite values become 0 because one NaN in a recursive filter or the feedback line would
// never leave it. Magnitudes below 1e-30 are dropped before they can decay into slow denormals.
float cleanInput (float x) noexcept
{
    return (! std::isfinite (x) || std::fabs (x) < 1.0e-30f) ? 0.0f : x;
}
} // namespace

// Hashes the cycle number instead of keeping a running generator, so a cycle gives the same value
// whenever it is asked for. Shape 6 relies on this to look one cycle ahead.
float ModulationCore::sampleHoldValue (std::int64_t cycle, std::uint32_t seed) noexcept
{
    const std::uint64_t h = (std::uint64_t) cycle * 0x9E3779B97F4A7C15ull;
    const auto x = (std::uint32_t) (h ^ (h >> 32));
    // The shifts below map zero to zero, which would come out as -1. When x equals the seed the
    // XOR would give that zero, so the seed itself is used, and it must be nonzero.
    std::uint32_t s = x == seed ? seed : x ^ seed;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The top 24 bits m become m / 2^23 - 1: 0 gives -1, 2^23 gives 0, and the largest m lands
    // just below 1.
    return (float) ((double) (s >> 8) * 0x1.0p-23 - 1.0);
}

// Takes phases from 0 up to but not including 2, because a channel offset can push the phase past
// one cycle. With phase 1.15, f is 0.15 and the random shapes use the next cycle's value.
float ModulationCore::shapeValue (int shape, double phase, std::int64_t cycleBase, std::uint32_t seed) noexcept
{
    const double f = phase - std::floor (phase);
    const std::int64_t cycle = phase >= 1.0 ? cycleBase + 1 : cycleBase;
    switch (shape)
    {
        case 1: return (float) (f < 0.25 ? 4.0 * f : (f < 0.75 ? 2.0 - 4.0 * f : 4.0 * f - 4.0));
        case 2: return (float) (1.0 - 2.0 * f);
        case 3: return (float) (2.0 * f - 1.0);
        case 4: return f < 0.5 ? 1.0f : -1.0f;
        case 5: return sampleHoldValue (cycle, seed);
        case 6:
        {
            const float a = sampleHoldValue (cycle, seed);
            const float b = sampleHoldValue (cycle + 1, seed);
            // Glides from this cycle's value to the next one's. The following cycle starts from
            // that same hashed value, so there is no jump at the wrap.
            return a + (float) f * (b - a);
        }
        default:
        {
            // An odd polynomial in b that approximates sin (2 pi f). At f = 0.25, b is -0.5 and
            // the result is very nearly 1.
            const double b = 2.0 * f - 1.0;
            const double b2 = b * b;
            return (float) (-b * (3.1415210199273202 + b2 * (-5.166293373436993 + b2 * (2.542262307122333
                                                          + b2 * (-0.5811789196494146 + b2 * 0.06368896603675449)))));
        }
    }
}

// Keeps a running sum of the newest `window` values in a ring whose newest entry is at
// `boxcarIndex`. The window must lie between 1 and `controlWindowLength`. A snap fills the whole
// ring, so a later, wider window finds no stale values, and the step at the end then adds and
// removes the same amount.
void ModulationCore::updateBoxcar (FluxChannel& channel, float value, std::size_t window, bool snap) noexcept
{
    const std::size_t w = controlWindowLength;
    if (snap)
    {
        std::fill (channel.boxcar.begin(), channel.boxcar.end(), value);
        channel.boxcarSum = (double) value * (double) window;
        channel.windowLength = window;
    }
    else if (window != channel.windowLength)
    {
        double sum = 0.0;
        for (std::size_t j = 0; j < window; ++j)
            sum += channel.boxcar[(channel.boxcarIndex + w - j) % w];
        channel.boxcarSum = sum;
        channel.windowLength = window;
    }
    channel.boxcarIndex = (channel.boxcarIndex + 1) % w;
    // The leaving value must be read before the new one is stored: with a full-length window both
    // use the same slot. For a ring of 8, window 3 and new index 6, slot 3 leaves and slots 4, 5
    // and 6 remain.
    channel.boxcarSum += (double) value - (double) channel.boxcar[(channel.boxcarIndex + w - window) % w];
    channel.boxcar[channel.boxcarIndex] = value;
}

void ModulationCore::updateFluxControls (bool snap) noexcept
{
    const float depth = smoothedDepth, time = smoothedTime, minimum = smoothedRangeMin, span = smoothedRangeSpan;
    // The averaging window follows the resting delay, which only moves with the time
    // and range controls, so it is only worked out again when they move.
    if (minimum != windowFor.minimum || time != windowFor.time || span != windowFor.span)
    {
        // The range is in octaves of milliseconds. The window counts steps of 16 samples: at 48
        // kHz a step lasts a third of a millisecond, so a 5 ms resting delay averages 15 values,
        // if the ring is that long. The floor of 1 keeps the later division valid.
        const double baseMs = std::exp2 ((double) minimum + (double) time * span);
        const double blockSeconds = 16.0 / sampleRate;
        windowFor = { minimum, time, span,
                      (std::size_t) std::min<double> ((double) controlWindowLength,
                                                      std::max (1.0, std::round (std::max (0.001, baseMs / 1000.0) / blockSeconds))) };
    }
    const std::size_t window = windowFor.window;

    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const double phase = lfoPhase + ((ch == 1 && parameters.fluxStereo == 1) ? 0.25 : 0.0);
        const float v = shapeValue (parameters.fluxShape, phase, lfoCycle, fluxSampleHoldSeeds[ch]);
        // Modulation moves the exponent, so sweeps are even in octaves, and the clamp holds the
        // delay inside the range. With span 4, time 0.5 and v = 1, depth 1 reaches 4, the top,
        // while depth 0.5 reaches only 2.5.
        const float exponent = std::clamp (time * span + v * 0.5f * span * depth * depth, 0.0f, span);
        const float delaySamples = (float) (std::exp2 ((double) minimum + exponent) * sampleRate / 1000.0);

        auto& channel = flux[ch];
        updateBoxcar (channel, delaySamples, window, snap);
        const float averaged = std::clamp ((float) (channel.boxcarSum / (double) window), 3.0f, maxReadDelay);
        if (snap)
            channel.delay.snap (averaged);
        else
            channel.delay.setTarget (averaged);

        const double seconds = averaged / sampleRate;
        // The cutoff falls as the delay grows: 10 ms would give 15360 Hz and is held at 12000, 20
        // ms gives 7680, and from 38.4 ms on it rests at 4000. The sample rate limit is applied
        // last, so it wins at low rates.
        channel.cutoffHz = (float) std::min (0.45 * sampleRate, std::clamp (614.4 / (4.0 * seconds), 4000.0, 12000.0));
        // The cutoff mostly rests at a clamp limit, so the exponential is only redone
        // when it moves.
        if (channel.cutoffHz != channel.coefficientCutoffHz)
        {
            channel.lowpassCoefficient = (float) std::min (1.0, 1.0 - std::exp (-2.0 * pi * channel.cutoffHz / sampleRate));
            channel.coefficientCutoffHz = channel.cutoffHz;
        }
        if (ch == 0)
            fluxDelaySeconds = seconds;
    }

    const float w = smoothedFeedback / 0.9f;
    const float c = std::min (1.0f, std::fabs (w));
    // A feedback of 0.45 gives c = 0.5 and a gain of 0.3825; 0.9 gives 1.02. Above unity only the
    // soft clip on the line's input bounds the loop.
    fluxFeedbackGain = (w < 0.0f ? -1.0f : 1.0f) * (0.5f * c + 0.5f) * 1.02f * c;
    // Without the added noise, an empty line with no input would stay at zero however high the
    // gain.
    nearUnityFeedback = std::fabs (fluxFeedbackGain) >= 0.999f;
    if (smoothedDrive != gainsFor.drive)
    {
        // Full drive gives a gain of about 15.85 (24 dB) and a makeup of about 0.19, so the makeup
        // only partly undoes the drive.
        const float driveGain = std::exp2 (3.9863137138648375f * smoothedDrive);
        gainsFor = { smoothedDrive, driveGain, std::pow (driveGain, -0.6f) };
    }
    const float drive = gainsFor.driveGain, makeup = gainsFor.makeup;
    if (snap)
    {
        fluxFeedbackRamp.snap (fluxFeedbackGain);
        driveGainRamp.snap (drive);
        makeupRamp.snap (makeup);
    }
    else
    {
        fluxFeedbackRamp.setTarget (fluxFeedbackGain);
        driveGainRamp.setTarget (drive);
        makeupRamp.setTarget (makeup);
    }
}

void ModulationCore::updatePhaserCoefficients (bool snap) noexcept
{
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const double p = lfoPhase + (ch == 1 ? 0.25 : 0.0);
        const double f = p - std::floor (p);
        // A triangle from -1 at f = 0 to 1 at f = 0.5; the cubic after it flattens the turning
        // points.
        const double q = 1.0 - 4.0 * std::fabs (f - 0.5);
        const auto y = (float) ((1.5 - 0.5 * q * q) * q);
        const double centre = phaserCentreHz * std::exp2 ((double) y * smoothedDepth * phaserHalfSweepOctaves);
        for (std::size_t i = 0; i < 6; ++i)
        {
            const double fi = std::clamp (centre * phaserStageRatios[i], 20.0, 0.45 * sampleRate);
            const double k = std::tan (pi * fi / sampleRate);
            // Zero when the stage sits at a quarter of the sample rate. The limit keeps the
            // magnitude below 1, which the recursive allpass needs to stay stable.
            const float a = std::clamp ((float) ((k - 1.0) / (k + 1.0)), -0.9995f, 0.9995f);
            if (snap)
                phaser[ch].coefficients[i].snap (a);
            else
                phaser[ch].coefficients[i].setTarget (a);
        }
    }
}

float ModulationCore::nextNoise() noexcept
{
    std::uint32_t s = noiseState;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    noiseState = s;
    return (float) (((double) (s >> 8) * 0x1.0p-23 - 1.0) * 1.0e-5);
}

void ModulationCore::writeDelay (float left, float right) noexcept
{
    delayBuffer[writeIndex] = cleanInput (left);
    delayBuffer[delayLength + writeIndex] = cleanInput (right);
    writeIndex = writeIndex + 1 == delayLength ? 0 : writeIndex + 1;
}

void ModulationCore::processChunk (float* left, float* right, std::size_t n) noexcept
{
    if (fluxActive && ! phaserActive)
    {
        processFluxChunk (left, right, n);
        return;
    }
    float peak = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float dry = dryGain.next();
        const float wet = wetGain.next();
        const float phaserFb = phaserFeedback.next();
        const float mode = modeRamp.next();
        const float input[2] = { cleanInput (left[i]), cleanInput (right[i]) };

        float fluxWet[2] = { 0.0f, 0.0f };
        if (fluxActive)
        {
            const float feedbackGain = fluxFeedbackRamp.next();
            const float drive = driveGainRamp.next();
            const float makeup = makeupRamp.next();
            const float noise = nearUnityFeedback ? nextNoise() : 0.0f;
            float feeds[2] {};
            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                auto& c = flux[ch];
                const float delay = std::clamp (c.delay.next(), 3.0f, maxReadDelay);
                // Both channels must be read before `writeDelay` moves the shared index. At the
                // shortest delay of 3, the cubic's newest tap is the sample written last.
                const float read = readDelay (ch, delay);
                c.lowpass1 += (read - c.lowpass1) * c.lowpassCoefficient;
                c.lowpass2 += (c.lowpass1 - c.lowpass2) * c.lowpassCoefficient;
                const float h = fluxDcCoefficient * c.dcPreviousOutput + (c.lowpass2 - c.dcPreviousInput);
                c.dcPreviousInput = c.lowpass2;
                c.dcPreviousOutput = h;
                feeds[ch] = softClip (feedbackGain * h + drive * input[ch] + noise);
                fluxWet[ch] = softClip (h * makeup);
            }
            writeDelay (feeds[0], feeds[1]);
            if (parameters.fluxStereo == 0)
                fluxWet[1] = -fluxWet[1];
        }

        float phaserWet[2] = { 0.0f, 0.0f };
        if (phaserActive)
        {
            phaserStateClear = false;
            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                auto& c = phaser[ch];
                float x = input[ch] + phaserFb * c.feedbackSample;
                for (std::size_t s = 0; s < 6; ++s)
                {
                    const float a = c.coefficients[s].next();
                    const float y = a * x + c.x1[s] - a * c.y1[s];
                    c.x1[s] = x;
                    c.y1[s] = y;
                    x = y;
                }
                // The DC blocker shapes only the feedback, which returns one sample later; the wet
                // output is taken before it.
                const float h = phaserDcCoefficient * c.dcPreviousOutput + (x - c.dcPreviousInput);
                c.dcPreviousInput = x;
                c.dcPreviousOutput = h;
                c.feedbackSample = softClip (h);
                phaserWet[ch] = x;
            }
        }

        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            const float out = cleanInput (dry * input[ch] + wet * ((1.0f - mode) * fluxWet[ch] + mode * phaserWet[ch]));
            peak = std::max (peak, std::max (std::fabs (input[ch]), std::fabs (out)));
            (ch == 0 ? left : right)[i] = out;
        }
    }

    if (peak >= 1.0e-6f)
        samplesSinceSignal = 0;
    else
        samplesSinceSignal = std::min (maxHoldSamples, samplesSinceSignal + n);
}
} // namespace vornith::dsp::fx
