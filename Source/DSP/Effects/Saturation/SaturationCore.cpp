/*
 * Runs stereo audio in place through one of two nonlinear models, with settings that glide instead
 * of stepping. Incoming settings are clamped and turned into gain targets, and process moves the
 * live gains towards those targets sample by sample. Each channel keeps its own filter memory,
 * while the gains, fade position and dry write index are shared, so both channels see the same
 * control values. A successful prepare has to come before process, which otherwise leaves the
 * buffers untouched.
 */
#include "SaturationCore.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/ParameterLimits.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
namespace
{
// The steep pair serves the doubling next to the base rate, the light pair the second doubling
// above it.
constexpr float steepA[] = { 0.036681503f, 0.27463177f, 0.56109899f, 0.76974183f, 0.89226079f, 0.96209455f };
constexpr float steepB[] = { 0.13654763f, 0.42313862f, 0.67754006f, 0.83988965f, 0.93154198f, 0.98781639f };
constexpr float lightA[] = { 0.03174828f, 0.61683601f };
constexpr float lightB[] = { 0.19507831f };
constexpr double twoPi = 6.283185307179586;
} // namespace

// Chains first-order allpass sections, each feeding its output to the next. Every section keeps
// its last input and output, so samples must arrive in time order and each signal path needs its
// own Branch.
float SaturationCore::Branch::process (float x) noexcept
{
    for (std::size_t i = 0; i < sections; ++i)
    {
        const float y = coefficients[i] * (x - y1[i]) + x1[i];
        x1[i] = x;
        y1[i] = y;
        x = y;
    }
    return x;
}

// Loads both branches and clears their memory. Counts are capped at 6, the size of the coefficient
// arrays.
void SaturationCore::HalfbandFilter::configure (const float* aCoefficients, std::size_t aCount,
                                                const float* bCoefficients, std::size_t bCount) noexcept
{
    a.sections = std::min<std::size_t> (aCount, 6);
    b.sections = std::min<std::size_t> (bCount, 6);
    a.coefficients = {};
    b.coefficients = {};
    std::copy_n (aCoefficients, a.sections, a.coefficients.begin());
    std::copy_n (bCoefficients, b.sections, b.coefficients.begin());
    reset();
}

void SaturationCore::ChannelState::reset() noexcept
{
    upSteep.reset();
    upLight.reset();
    downSteep.reset();
    downLight.reset();
    tape.reset();
    tube.reset();
    toneLowpass = dcPreviousInput = dcPreviousOutput = 0.0f;
    dryRing = {};
}

SaturationCore::SaturationCore() noexcept
{
    updateDerivedTargets();
    jumpSmoothers();
}

// Brings settings into range before anything is derived from them. Any type other than 1 becomes
// 0, so model choices elsewhere only have to test for 1.
SaturationParameters SaturationCore::sanitizeParameters (const SaturationParameters& raw) noexcept
{
    SaturationParameters p;
    p.type = raw.type == 1 ? 1 : 0;
    using parameters::parameter;
    p.drive = clampToParameter (raw.drive, parameter ("sat.drive"));
    p.tone = clampToParameter (raw.tone, parameter ("sat.tone"));
    p.mix = clampToParameter (raw.mix, parameter ("sat.mix"));
    p.outputDb = clampToParameter (raw.outputDb, parameter ("sat.output"));
    return p;
}

// Turns settings into linear gains. Make-up falls as drive rises: drive 0 gives a gain of 1 and
// make-up near 1, while drive 100 gives a gain of about 63.1 and make-up of about 0.096. Tone
// tilts the two bands in opposite directions, so 100 gives about 0.5 for lows and 2 for highs, and
// 0 gives 1 for both.
SaturationCore::Targets SaturationCore::derivedTargetsFor (const SaturationParameters& p) noexcept
{
    const float dn = p.drive / 100.0f;
    const float g = std::pow (10.0f, 1.8f * dn);
    const float t = g / 32.0f;
    return { g,
             std::pow (std::max (1.0e-6f, 32.0f * t / std::sqrt (1.0f + t * t)), -0.7f),
             std::pow (10.0f, p.outputDb / 20.0f),
             p.mix / 100.0f,
             std::pow (10.0f, -0.003f * p.tone),
             std::pow (10.0f, 0.003f * p.tone),
             dn };
}

void SaturationCore::updateDerivedTargets() noexcept
{
    const auto t = derivedTargetsFor (parameters);
    driveGain.target = t.driveGain;
    makeup.target = t.makeup;
    outputGain.target = t.outputGain;
    mix.target = t.mix;
    toneLowGain.target = t.toneLowGain;
    toneHighGain.target = t.toneHighGain;
    driveAmount.target = t.driveAmount;
}

void SaturationCore::jumpSmoothers() noexcept
{
    for (auto* s : { &driveGain, &makeup, &outputGain, &mix, &toneLowGain, &toneHighGain, &driveAmount })
        s->current = s->target;
}

// Moves each gain a fixed fraction of its remaining distance, which gives an exponential approach
// without overshoot.
void SaturationCore::advanceSmoothers() noexcept
{
    for (auto* s : { &driveGain, &makeup, &outputGain, &mix, &toneLowGain, &toneHighGain, &driveAmount })
        s->current += (s->target - s->current) * smoothingCoefficient;
}

void SaturationCore::setParameters (const SaturationParameters& raw) noexcept
{
    const auto clean = sanitizeParameters (raw);
    if (prepared && clean.type == parameters.type && clean.drive == parameters.drive && clean.tone == parameters.tone
        && clean.mix == parameters.mix && clean.outputDb == parameters.outputDb)
        return;

    if (clean.type != currentModel)
    {
        previousModel = currentModel;
        currentModel = clean.type;
        if (crossfading)
        {
            // Only two models exist, so a change during a fade turns it round. Mirroring the
            // position keeps the blend continuous: at 0.25 the new model weighs 0.156, and after
            // the swap at 0.75 the old one weighs 0.844, the same mix. Both models are already
            // running, so neither state is cleared.
            crossfadePosition = 1.0f - crossfadePosition;
        }
        else if (prepared)
        {
            crossfadePosition = 0.0f;
            crossfading = true;
            for (auto* state : { &leftState, &rightState })
            {
                // Only the incoming model is cleared, as its state has been idle; the outgoing one
                // must keep its memory to fade out smoothly.
                if (currentModel == 1)
                    state->tube.reset();
                else
                    state->tape.reset();
            }
        }
        else
        {
            crossfadePosition = 1.0f;
            previousModel = currentModel;
        }
    }

    parameters = clean;
    updateDerivedTargets();
    if (! prepared)
        jumpSmoothers();
}

void SaturationCore::configureOversampler (Oversampling oversampling) noexcept
{
    oversamplingStages = 0;
    // Rates below 88 kHz get two doublings, rates from there to below 176 kHz get one, and higher
    // rates none. For example, 48 kHz runs at 192 kHz, and so does 96 kHz.
    if (oversampling == oversampled)
        oversamplingStages = 2.0 * sampleRate < 176000.0 ? 2 : (sampleRate < 176000.0 ? 1 : 0);
    oversamplingFactor = std::uint64_t (1) << oversamplingStages;
    internalRate = sampleRate * (double) oversamplingFactor;

    for (auto* state : { &leftState, &rightState })
    {
        state->upSteep.configure (steepA, 6, steepB, 6);
        state->downSteep.configure (steepA, 6, steepB, 6);
        state->upLight.configure (lightA, 2, lightB, 1);
        state->downLight.configure (lightA, 2, lightB, 1);
    }

    if (oversamplingStages == 0)
    {
        latencySamples = 0;
        return;
    }
    // The delay, in base-rate samples, that lines the dry signal up with the filtered one. One
    // stage gives 3.97, rounded to 4; two stages give 5.15, rounded to 5. The cap of 31 keeps it
    // inside the 32-slot dry ring.
    double series = 0.0, term = 0.5;
    for (std::uint64_t stage = 1; stage < oversamplingStages; ++stage, term *= 0.5)
        series += term;
    const double latency = std::round (3.9717006454519517 + 2.34897163729459 * series);
    latencySamples = (std::uint64_t) std::clamp (latency, 0.0, 31.0);
}

bool SaturationCore::prepare (double rate, std::uint64_t blockSize, Oversampling oversampling)
{
    // Rejected arguments return before any member changes, so an earlier setup stays in force.
    if (blockSize == 0 || ! std::isfinite (rate) || rate < 8000.0 || rate > 768000.0)
        return false;
    sampleRate = rate;
    maxBlockSize = blockSize;
    configureOversampler (oversampling);

    // Time constants: about 15 ms for gain smoothing, a 5 Hz corner for the DC blocker, 1 kHz for
    // the tone split and 50 ms for the peak decay. The fade step uses the internal rate because
    // the position advances once per subsample, giving 10 ms in total.
    smoothingCoefficient = (float) (1.0 / (1.0 + 0.015 * rate));
    dcCoefficient = (float) std::exp (-twoPi * 5.0 / rate);
    const double w = twoPi * 1000.0 / std::max (1.0, rate);
    toneCoefficient = (float) (w / (1.0 + w));
    crossfadeIncrement = (float) (100.0 / internalRate);
    peakDecay = (float) std::exp (-1.0 / (0.05 * rate));

    prepared = true;
    reset();
    return true;
}

void SaturationCore::reset() noexcept
{
    leftState.reset();
    rightState.reset();
    dryWriteIndex = 0;
    // A count of 1 makes the first processed sample refresh the model coefficients.
    coefficientCountdown = 1;
    peakEnvelope = 0.0f;
    currentModel = previousModel = parameters.type;
    crossfadePosition = 1.0f;
    crossfading = false;
    jumpSmoothers();
    updateModelCoefficients();
}

void SaturationCore::process (float* left, float* right, std::uint64_t n) noexcept
{
    if (n == 0 || left == nullptr || right == nullptr || ! prepared)
        return;
    if (canProcessChannelsTogether())
    {
        processChannelsTogether (left, right, n);
        return;
    }

    std::array<float, 4> weights {};
    for (std::uint64_t i = 0; i < n; ++i)
    {
        advanceSmoothers();
        if (--coefficientCountdown == 0)
        {
            updateModelCoefficients();
            coefficientCountdown = 16;
        }

        // Fade weights are worked out once per subsample, before either channel runs, so left and
        // right fade identically. The curve has zero slope at both ends; position 0.25 gives 0.156
        // and 0.5 gives 0.5.
        for (std::uint64_t sub = 0; sub < oversamplingFactor; ++sub)
        {
            if (crossfading)
                crossfadePosition = std::min (1.0f, crossfadePosition + crossfadeIncrement);
            const float p = crossfadePosition;
            weights[sub] = p * p * (3.0f - 2.0f * p);
        }

        // Adding 32 first keeps the unsigned subtraction from wrapping: write index 2 with latency
        // 5 reads slot 29.
        const std::size_t dryIndex = (std::size_t) ((dryWriteIndex + 32 - latencySamples) % 32);
        left[i] = processChannel (left[i], leftState, weights.data(), dryIndex);
        right[i] = processChannel (right[i], rightState, weights.data(), dryIndex);

        // The fade ends only after both channels have used this sample's weights. The old model's
        // weight is zero by then, so dropping it causes no jump.
        if (crossfading && crossfadePosition >= 1.0f)
        {
            crossfading = false;
            previousModel = currentModel;
        }
        dryWriteIndex = (dryWriteIndex + 1) % 32;
        peakEnvelope = std::max (peakEnvelope * peakDecay, std::max (std::fabs (left[i]), std::fabs (right[i])));
    }
}

// Runs just the selected model, or both during a fade, so that each one's state keeps following
// the signal.
float SaturationCore::modelOutput (float u, ChannelState& state, float weight) noexcept
{
    const bool runTape = currentModel == 0 || crossfading;
    const bool runTube = currentModel == 1 || crossfading;
    const float tape = runTape ? tapeModel (u, state.tape) : 0.0f;
    const float tube = runTube ? tubeModel (u, state.tube) : 0.0f;
    const float current = currentModel == 1 ? tube : tape;
    if (! crossfading)
        return current;
    const float previous = previousModel == 1 ? tube : tape;
    return previous + (current - previous) * weight;
}

float SaturationCore::processChannel (float x, ChannelState& state, const float* weights, std::size_t dryIndex) noexcept
{
    // A non-finite value would otherwise stay in the recursive filter states and spoil later
    // samples.
    if (! std::isfinite (x))
        x = 0.0f;
    x = std::clamp (x, -10000.0f, 10000.0f);
    // Written before the read below, so a latency of 0 returns the current sample.
    state.dryRing[(std::size_t) dryWriteIndex] = x;
    const float dry = state.dryRing[dryIndex];

    const float u = x * driveGain.current;
    std::array<float, 4> subSamples { u, 0.0f, 0.0f, 0.0f };
    if (oversamplingStages >= 1)
        state.upSteep.upsample (u, subSamples[0], subSamples[1]);
    if (oversamplingStages >= 2)
    {
        // Copied first because the next call overwrites both slots. The even half goes through
        // before the odd half to keep the shared filter in time order.
        const float e = subSamples[0], o = subSamples[1];
        state.upLight.upsample (e, subSamples[0], subSamples[1]);
        state.upLight.upsample (o, subSamples[2], subSamples[3]);
    }

    for (std::uint64_t sub = 0; sub < oversamplingFactor; ++sub)
        subSamples[sub] = modelOutput (subSamples[sub], state, weights[sub]);

    float y = subSamples[0];
    if (oversamplingStages >= 2)
    {
        // The first result may replace slot 0 at once, since the second call reads only slots 2
        // and 3.
        subSamples[0] = state.downLight.downsample (subSamples[0], subSamples[1]);
        subSamples[1] = state.downLight.downsample (subSamples[2], subSamples[3]);
    }
    if (oversamplingStages >= 1)
        y = state.downSteep.downsample (subSamples[0], subSamples[1]);

    y *= makeup.current;

    // The lowpass gives the low band and the remainder is the high band, so equal gains of 1
    // return the input unchanged.
    state.toneLowpass += (y - state.toneLowpass) * toneCoefficient;
    const float toned = state.toneLowpass * toneLowGain.current + (y - state.toneLowpass) * toneHighGain.current;

    const float out = toned - state.dcPreviousInput + dcCoefficient * state.dcPreviousOutput;
    state.dcPreviousInput = toned;
    state.dcPreviousOutput = out;

    const float wet = out * outputGain.current;
    // Output gain acts on the wet path only; at mix 0 the delayed dry signal passes at its own
    // level.
    const float result = dry * (1.0f - mix.current) + wet * mix.current;
    return std::isfinite (result) ? result : 0.0f;
}
} // namespace vornith::dsp::fx
