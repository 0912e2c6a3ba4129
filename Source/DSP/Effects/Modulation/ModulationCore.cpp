/*
 * Splits stereo audio into runs that end on 16-sample control boundaries and works out, once per
 * boundary, the values the flux and phaser paths ramp towards. Settings, tempo and transport calls
 * only store targets and flags; `updateControls` picks them up at the next boundary, smooths them,
 * moves the LFO, steps the mode fade and refreshes the tail length. `prepare` has to succeed
 * before `process` does anything, since it sizes the buffers and derives the rate-dependent
 * constants, then calls `reset`. `reset` keeps the settings and puts every smoothed control
 * straight onto them.
 */
#include "ModulationCore.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/ParameterLimits.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
namespace
{
constexpr double twoPi = 6.283185307179586;

bool isPhaser (const ModulationParameters& p) noexcept { return p.type == 1; }
} // namespace

// The step is a sixteenth of the distance because a new target arrives once per 16-sample control
// block. A value going from 0.2 to 1.0 moves by 0.05 a sample. Differences below 1e-7 snap, which
// leaves no ramp running.
void ModulationCore::LinearRamp::setTarget (float t) noexcept
{
    if (std::fabs (t - value) < 1.0e-7f)
    {
        snap (t);
        return;
    }
    target = t;
    step = (t - value) / 16.0f;
    remaining = 16;
}

// Choices outside their range fall back to a valid one: an unknown type becomes flux, shape
// becomes 0 and division becomes 3, one beat. Range and division later index fixed arrays without
// another check, so they must pass through here first.
ModulationParameters ModulationCore::sanitizeParameters (const ModulationParameters& raw) noexcept
{
    ModulationParameters p;
    p.type = raw.type == 1 ? 1 : 0;
    using parameters::parameter;
    p.rateHz = clampToParameter (raw.rateHz, parameter ("mod.rate"));
    p.depth = clampToParameter (raw.depth, parameter ("mod.depth"));
    p.feedback = clampToParameter (raw.feedback, parameter ("mod.feedback"));
    p.mix = clampToParameter (raw.mix, parameter ("mod.mix"));
    p.fluxRange = raw.fluxRange != 0 ? 1 : 0;
    p.fluxTime = clampToParameter (raw.fluxTime, parameter ("mod.flux.time"));
    p.fluxShape = (raw.fluxShape >= 0 && raw.fluxShape <= 6) ? raw.fluxShape : 0;
    p.fluxDrive = clampToParameter (raw.fluxDrive, parameter ("mod.flux.drive"));
    p.fluxStereo = raw.fluxStereo == 1 ? 1 : 0;
    p.fluxSync = raw.fluxSync == 1 ? 1 : 0;
    p.fluxDivision = (raw.fluxDivision >= 0 && raw.fluxDivision <= 7) ? raw.fluxDivision : 3;
    return p;
}

void ModulationCore::setParameters (const ModulationParameters& raw) noexcept
{
    const auto clean = sanitizeParameters (raw);
    // A change of sync, division or type alters what the host position means for the LFO, so the
    // next position is taken over outright instead of being compared with the running phase.
    if (clean.fluxSync != parameters.fluxSync || clean.fluxDivision != parameters.fluxDivision || clean.type != parameters.type)
        phaseLocked = false;
    parameters = clean;
    modeTarget = isPhaser (parameters) ? 1.0f : 0.0f;
    controlsSettled = false;
}

void ModulationCore::observeHostBpm (double bpm) noexcept
{
    controlsSettled = false; // the synced rate may follow the new tempo
    // An unusable tempo leaves the last good one in place. Once `hostBpmKnown` is set, `hostBpm`
    // is therefore positive and finite, and the sync code can divide by it.
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return;
    if (std::fabs (bpm - hostBpm) > 1.0e-9)
        phaseLocked = false;
    hostBpm = bpm;
    hostBpmKnown = true;
}

void ModulationCore::setTransport (double bpm, double positionInBeats, bool isPlaying) noexcept
{
    observeHostBpm (bpm);
    if (isPlaying != playing)
        phaseLocked = false;
    playing = isPlaying;
    if (isPlaying && std::isfinite (positionInBeats))
    {
        // The position belongs to the next sample to be processed. It waits for the next control
        // block, and `samplesSinceTransport` counts what is rendered meanwhile so that
        // `advanceLfo` can make up the difference.
        hostPosition = positionInBeats;
        samplesSinceTransport = 0;
        positionPending = true;
    }
    else
    {
        phaseLocked = false;
        positionPending = false;
    }
}

// Returns false and leaves the core unprepared when the rate or block size is out of range or
// memory runs out; `process` then returns without touching the audio.
bool ModulationCore::prepare (double rate, std::uint64_t blockSize)
{
    prepared = false;
    if (! std::isfinite (rate) || rate < 8000.0 || rate > 768000.0 || blockSize == 0)
        return false;

    // 52 ms covers the longest delay in `fluxRanges`, 50 ms, and the 8 extra samples leave room
    // for the interpolated read. At 44100 Hz this gives 2294 + 8 = 2302 samples, with the window
    // below at 138 + 2 = 140 control blocks.
    const std::size_t length = std::max<std::size_t> (64, (std::size_t) std::ceil (0.052 * rate) + 8);
    const std::size_t window = (std::size_t) std::ceil (0.05 * rate / 16.0) + 2;
    try
    {
        // One buffer holds both channels end to end: left in the first `length` samples, right in
        // the second.
        std::vector<float> (2 * length, 0.0f).swap (delayBuffer);
        for (auto& channel : flux)
            std::vector<float> (window, 0.0f).swap (channel.boxcar);
    }
    catch (...)
    {
        delayBuffer.clear();
        for (auto& channel : flux)
            channel.boxcar.clear();
        delayLength = controlWindowLength = 0;
        return false;
    }

    sampleRate = rate;
    maxBlockSize = blockSize;
    delayLength = length;
    controlWindowLength = window;
    windowFor = {}; // the window depends on the rate and the longest window
    maxReadDelay = (float) (length - 8);
    // A 20 ms time constant applied once per 16 samples. At 48 kHz each control block covers about
    // 1.65% of the remaining distance.
    controlSmoothing = (float) (1.0 - std::exp (-16.0 / (0.02 * rate)));
    // At 48 kHz this is 16 / 480, so a full fade between the modes takes 30 control blocks.
    modeStep = (float) (16.0 / (0.01 * rate));
    fluxDcCoefficient = (float) std::exp (-twoPi * 30.0 / rate);
    phaserDcCoefficient = (float) std::exp (-twoPi * 20.0 / rate);
    // 7.5 s is the longest flux tail, 6 s, times the 1.25 margin in `refreshSilenceHold`.
    maxHoldSamples = std::max<std::uint64_t> (1, (std::uint64_t) std::ceil (7.5 * rate));
    prepared = true;
    // `reset` reads the sample rate, the hold limit and the buffers, so it comes after all of them
    // are set.
    reset();
    return true;
}

void ModulationCore::resetFlux() noexcept
{
    std::fill (delayBuffer.begin(), delayBuffer.end(), 0.0f);
    writeIndex = 0;
    for (auto& channel : flux)
    {
        channel.lowpass1 = channel.lowpass2 = 0.0f;
        channel.dcPreviousInput = channel.dcPreviousOutput = 0.0f;
        channel.lowpassCoefficient = 1.0f;
        channel.coefficientCutoffHz = -1.0f;
        std::fill (channel.boxcar.begin(), channel.boxcar.end(), 0.0f);
        channel.boxcarSum = 0.0;
        channel.boxcarIndex = 0;
    }
    // Restarting from a fixed seed makes the noise sequence the same after each reset.
    noiseState = 0x2545F491u;
}

void ModulationCore::resetPhaser() noexcept
{
    for (auto& channel : phaser)
    {
        channel.x1 = {};
        channel.y1 = {};
        channel.dcPreviousInput = channel.dcPreviousOutput = channel.feedbackSample = 0.0f;
    }
    phaserStateClear = true;
}

void ModulationCore::reset() noexcept
{
    resetFlux();
    resetPhaser();
    controlPosition = 0;
    lfoPhase = 0.0;
    lfoCycle = 0;
    samplesSinceTransport = 0;
    positionPending = false;
    phaseLocked = false;
    firstUpdate = true;
    controlsSettled = false;

    // Jump every control to where the settings put it; the first control block snaps
    // the per-channel delay and phaser ramps.
    smoothedRate = (float) effectiveRateTarget();
    smoothedDepth = parameters.depth / 100.0f;
    smoothedFeedback = parameters.feedback / 100.0f;
    smoothedMix = parameters.mix / 100.0f;
    smoothedTime = parameters.fluxTime / 100.0f;
    smoothedDrive = parameters.fluxDrive / 100.0f;
    smoothedRangeMin = fluxRanges[(std::size_t) parameters.fluxRange][0];
    smoothedRangeSpan = fluxRanges[(std::size_t) parameters.fluxRange][1];
    modeMix = modeTarget;
    modeRamp.snap (modeMix);
    // The squares of the dry and wet gains add up to 1, so a half mix gives about 0.707 for each.
    dryGain.snap (std::sqrt (std::max (0.0f, 1.0f - smoothedMix)));
    wetGain.snap (std::sqrt (smoothedMix));
    phaserFeedback.snap (smoothedFeedback);

    const float w = smoothedFeedback / 0.9f;
    const float c = std::min (1.0f, std::fabs (w));
    // Maps feedback of -0.9..0.9 to a signed loop gain that rises faster towards the ends. A
    // feedback of 0.45 gives c = 0.5 and a gain of 0.75 * 1.02 * 0.5 = 0.3825; full feedback gives
    // 1.02, slightly above unity.
    fluxFeedbackGain = (w < 0.0f ? -1.0f : 1.0f) * (0.5f * c + 0.5f) * 1.02f * c;
    nearUnityFeedback = std::fabs (fluxFeedbackGain) >= 0.999f;
    // Full drive is a gain of about 15.85 (24 dB). The make-up exponent of -0.6 takes back only
    // part of that, about 14.4 dB.
    const float drive = std::exp2 (3.9863137138648375f * smoothedDrive);
    fluxFeedbackRamp.snap (fluxFeedbackGain);
    driveGainRamp.snap (drive);
    makeupRamp.snap (std::pow (drive, -0.6f));

    // The range is in log2 milliseconds, so the time control moves in equal ratios. Halfway
    // through the chorus range of 5 to 50 ms is 2^3.98, about 15.8 ms.
    fluxDelaySeconds = std::exp2 (smoothedRangeMin + smoothedTime * smoothedRangeSpan) / 1000.0;
    fluxActive = modeMix < 1.0f;
    phaserActive = modeMix > 0.0f;
    fluxTail = currentFluxTail();
    storedTail = std::max ({ 0.1, fluxActive ? fluxTail : 0.0, phaserActive ? phaserTailSeconds() : 0.0 });
    refreshSilenceHold (storedTail);
    // The hold never exceeds `maxHoldSamples`, so starting the count there makes `isSilent` true
    // straight after a reset.
    samplesSinceSignal = maxHoldSamples;
}

double ModulationCore::effectiveRateTarget() const noexcept
{
    if (parameters.fluxSync == 1 && ! isPhaser (parameters) && hostBpmKnown)
    {
        // One beat at 120 BPM lasts 0.5 s, a rate of 2 Hz. Free-running flux, the phaser and a
        // tempo not yet known all use the rate setting instead.
        const double period = fluxSyncDivisionBeats[(std::size_t) parameters.fluxDivision] * 60.0 / hostBpm;
        if (period > 0.0 && std::isfinite (period) && std::isfinite (1.0 / period))
            return std::min (0.45 * sampleRate, 1.0 / period);
    }
    return parameters.rateHz;
}

double ModulationCore::fluxTailSeconds (double gain, double delaySeconds) noexcept
{
    return fluxTailSeconds (LoopDecay::of (gain), delaySeconds);
}

ModulationCore::LoopDecay ModulationCore::LoopDecay::of (double gain) noexcept
{
    const double magnitude = std::fabs (gain);
    // Gains below 0.001 skip the logarithm, which has no finite value at zero. The 0.999 cap keeps
    // it negative for loops at or above unity, so the tail formula still yields a positive length.
    return { gain, magnitude, magnitude < 0.001 ? 0.0 : std::log (std::min (0.999, magnitude)) };
}

double ModulationCore::fluxTailSeconds (const LoopDecay& decay, double delaySeconds) noexcept
{
    if (decay.magnitude < 0.001)
        return 0.1;
    // -6.9078 is ln(0.001), so this is the time the loop takes to fall by 60 dB. A gain of 0.5
    // needs about 10 passes, which at 20 ms each is 0.2 s.
    const double tail = std::max (0.0006, delaySeconds) * -6.907755278982137 / decay.logMagnitude;
    return std::isfinite (tail) ? std::clamp (tail, 0.1, 6.0) : 6.0;
}

double ModulationCore::currentFluxTail() noexcept
{
    // The loop gain mostly holds still while the delay moves, so its logarithm is kept.
    if ((double) fluxFeedbackGain != loopDecay.gain)
        loopDecay = LoopDecay::of (fluxFeedbackGain);
    return fluxTailSeconds (loopDecay, fluxDelaySeconds);
}

double ModulationCore::phaserTailSeconds() const noexcept
{
    return 0.1 + 0.3 * std::min (1.0, std::fabs ((double) smoothedFeedback) / 0.9);
}

void ModulationCore::refreshSilenceHold (double tail) noexcept
{
    const double hold = std::ceil (tail * 1.25 * sampleRate);
    silenceHoldSamples = std::max<std::uint64_t> (1, std::min<std::uint64_t> (maxHoldSamples, (std::uint64_t) hold));
}

void ModulationCore::smoothControls() noexcept
{
    // Once every control has landed on its target, a step leaves it exactly there, so
    // nothing is done until a setting or the tempo changes.
    if (controlsSettled)
        return;
    const float k = firstUpdate ? 1.0f : controlSmoothing;
    bool allLanded = true;
    const auto approach = [k, &allLanded] (float& value, float target)
    {
        value += (target - value) * k;
        // An exponential approach only nears its target, so a close value is put exactly on it.
        // `controlsSettled` needs all eight controls to land in the same pass.
        if (std::fabs (target - value) < 1.0e-7f)
            value = target;
        else
            allLanded = false;
    };
    approach (smoothedRate, (float) effectiveRateTarget());
    approach (smoothedDepth, parameters.depth / 100.0f);
    approach (smoothedFeedback, parameters.feedback / 100.0f);
    approach (smoothedMix, parameters.mix / 100.0f);
    approach (smoothedTime, parameters.fluxTime / 100.0f);
    approach (smoothedDrive, parameters.fluxDrive / 100.0f);
    // The range's minimum and span are smoothed like the other controls, so switching between
    // flanger and chorus glides the delay instead of jumping.
    approach (smoothedRangeMin, fluxRanges[(std::size_t) parameters.fluxRange][0]);
    approach (smoothedRangeSpan, fluxRanges[(std::size_t) parameters.fluxRange][1]);
    controlsSettled = allLanded;
}

void ModulationCore::advanceLfo() noexcept
{
    double increment = (double) smoothedRate * 16.0 / sampleRate;
    // With at most a quarter cycle per control block, the phase can wrap only once, so the single
    // subtraction at the end is enough.
    increment = (increment > 0.0 && std::isfinite (increment)) ? std::min (0.25, increment) : 0.0;

    if (positionPending)
    {
        positionPending = false;
        if (hostBpmKnown && parameters.fluxSync == 1 && playing && ! isPhaser (parameters))
        {
            const double beats = fluxSyncDivisionBeats[(std::size_t) parameters.fluxDivision];
            // The extra 16 samples aim at the end of this control block. At 120 BPM and 48 kHz,
            // position 6.5 with a four-beat division gives t = 6.50067 / 4 = 1.6252: cycle 1,
            // phase 0.6252.
            const double t = (((double) samplesSinceTransport + 16.0) * hostBpm / (sampleRate * 60.0) + hostPosition) / beats;
            if (std::isfinite (t) && std::fabs (t) < 9.0e15)
            {
                const double target = t - std::floor (t);
                double freeRun = lfoPhase + increment;
                freeRun -= std::floor (freeRun);
                double distance = std::fabs (target - freeRun);
                // Distance is measured around the cycle: phases 0.99 and 0.01 are 0.02 apart, not
                // 0.98.
                distance = std::min (distance, 1.0 - distance);
                // Once locked, errors of up to 0.002 of a cycle are left alone, so small jitter in
                // the reported position doesn't make the LFO jump. A larger one, such as a host
                // loop or seek, moves it to the host's phase.
                const bool keepRunning = phaseLocked && distance <= 0.002;
                phaseLocked = true;
                if (! keepRunning)
                {
                    lfoPhase = target;
                    lfoCycle = (std::int64_t) std::floor (t);
                    // The target already includes this block's advance, so adding the increment as
                    // well would run one block ahead.
                    return;
                }
            }
        }
    }

    lfoPhase += increment;
    if (lfoPhase >= 1.0)
    {
        lfoPhase -= 1.0;
        ++lfoCycle;
    }
}

void ModulationCore::updateControls() noexcept
{
    if (modeMix >= 1.0f)
    {
        // A path that has faded out is cleared once, on the first block after the fade, so it
        // starts from silence when it returns. The flag avoids refilling the whole delay buffer on
        // every block.
        if (! fluxCleared)
            resetFlux();
        fluxCleared = true;
    }
    else
    {
        fluxCleared = false;
    }
    if (modeMix <= 0.0f)
    {
        if (! phaserCleared)
            resetPhaser();
        phaserCleared = true;
    }
    else
    {
        phaserCleared = false;
    }

    // Smoothing comes first because the LFO step uses `smoothedRate`.
    smoothControls();
    advanceLfo();

    const float oldMode = modeMix;
    if (firstUpdate)
        modeMix = modeTarget;
    else
        modeMix = modeTarget > modeMix ? std::min (modeTarget, modeMix + modeStep) : std::max (modeTarget, modeMix - modeStep);
    if (firstUpdate)
        modeRamp.snap (modeMix);
    else
    {
        modeRamp.snap (oldMode);
        modeRamp.setTarget (modeMix);
    }

    const bool wasFluxActive = fluxActive, wasPhaserActive = phaserActive;
    // Both ends of the fade step count: a path that reaches zero in this block is still audible at
    // its start and has to run through it.
    fluxActive = oldMode < 1.0f || modeMix < 1.0f;
    phaserActive = oldMode > 0.0f || modeMix > 0.0f;

    const float dry = std::sqrt (std::max (0.0f, 1.0f - smoothedMix));
    const float wet = std::sqrt (smoothedMix);
    if (firstUpdate)
    {
        dryGain.snap (dry);
        wetGain.snap (wet);
        phaserFeedback.snap (smoothedFeedback);
    }
    else
    {
        dryGain.setTarget (dry);
        wetGain.setTarget (wet);
        phaserFeedback.setTarget (smoothedFeedback);
    }

    if (fluxActive)
    {
        // A path that was idle has outdated ramps, so they snap on its first block instead of
        // sweeping from old values.
        updateFluxControls (firstUpdate || ! wasFluxActive);
        fluxTail = currentFluxTail();
    }
    if (phaserActive)
        updatePhaserCoefficients (firstUpdate || ! wasPhaserActive);

    storedTail = std::max ({ 0.1, fluxActive ? fluxTail : 0.0, phaserActive ? phaserTailSeconds() : 0.0 });
    refreshSilenceHold (storedTail);
    flushStates();
    // Cleared last, since the smoothing and every snap decision above read it.
    firstUpdate = false;
}

void ModulationCore::flushStates() noexcept
{
    const auto flush = [] (float& v)
    {
        // Tiny values would decay into slow denormal arithmetic, and a NaN or infinity would keep
        // circulating in the recursive filters, so both become zero once per control block.
        if (! std::isfinite (v) || std::fabs (v) < 1.0e-25f)
            v = 0.0f;
    };
    for (auto& channel : flux)
    {
        flush (channel.lowpass1);
        flush (channel.lowpass2);
        flush (channel.dcPreviousInput);
        flush (channel.dcPreviousOutput);
    }
    if (phaserStateClear)
        return; // all zero since the phaser was last reset: nothing to flush
    for (auto& channel : phaser)
    {
        for (std::size_t i = 0; i < 6; ++i)
        {
            flush (channel.x1[i]);
            flush (channel.y1[i]);
        }
        flush (channel.dcPreviousInput);
        flush (channel.dcPreviousOutput);
        flush (channel.feedbackSample);
    }
}

void ModulationCore::process (float* left, float* right, std::uint64_t n) noexcept
{
    if (n == 0 || left == nullptr || right == nullptr || ! prepared)
        return;
    for (std::uint64_t offset = 0; offset < n;)
    {
        if (controlPosition == 0)
            updateControls();
        // No chunk crosses a control boundary, and the position carries over between calls, so the
        // host's block size doesn't shift the control grid. Starting at position 10, 40 samples
        // split into 6, 16, 16 and 2.
        const auto chunk = (std::size_t) std::min<std::uint64_t> (controlBlock - controlPosition, n - offset);
        processChunk (left + offset, right + offset, chunk);
        controlPosition = (controlPosition + (std::uint32_t) chunk) % controlBlock;
        samplesSinceTransport += chunk;
        offset += chunk;
    }
}
} // namespace vornith::dsp::fx
