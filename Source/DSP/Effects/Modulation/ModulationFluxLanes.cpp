// The flux path for the usual chunk in which the phaser is not running, done in
// stages over the chunk instead of sample by sample: the ramps and noise first, then
// the interpolated delay reads, then the recursive filters (both channels side by side,
// left in lane 0, right in lane 1), then the soft clips and the mix four samples at a
// time, and last the outputs and the line's writes. Each sample gets exactly the
// arithmetic `processChunk` gives it; only the order in which samples are worked on
// changes.
//
// Reading the whole chunk before writing any of it is only the same as reading and
// writing sample by sample while no read reaches a sample written earlier in the
// chunk. That holds while every delay is longer than the chunk plus the interpolator's
// reach; shorter delays (only at the flanger's shortest settings at low sample rates)
// take the stages one sample at a time.
#include "ModulationCore.h"
#include "DSP/Common/VectorClones.h"
#include "DSP/Effects/EffectLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vornith::dsp::fx
{
namespace
{
using lanes::Float4;
using lanes::splat;

Float4 pair (float left, float right) noexcept { return Float4 { left, right, 0.0f, 0.0f }; }

/** Eight samples of one channel: in the AVX2 build one register, in the baseline two.
    The helpers on them take and give them by reference, so no eight-lane value is
    passed the way the AVX2 and baseline builds would pass it differently. */
using Float8 = float __attribute__ ((vector_size (32)));
using Int8 = std::int32_t __attribute__ ((vector_size (32)));

void load8 (Float8& v, const float* p) noexcept { std::memcpy (&v, p, sizeof (v)); }
void store8 (float* p, const Float8& v) noexcept { std::memcpy (p, &v, sizeof (v)); }

/** The magnitude of each lane (the sign bit cleared), in place. */
void clearSign (Float8& v) noexcept
{
    Int8 bits;
    std::memcpy (&bits, &v, sizeof (v));
    bits &= 0x7fffffff;
    std::memcpy (&v, &bits, sizeof (v));
}

/** `cleanInput` lane by lane, in place: non-finite values and magnitudes below 1e-30 become 0. */
void cleanInPlace (Float8& x) noexcept
{
    Float8 magnitude = x;
    clearSign (magnitude);
    x = (magnitude <= FLT_MAX && ! (magnitude < 1.0e-30f)) ? x : Float8 {};
}

/** `ModulationCore::softClip` lane by lane, in place. */
void softClipInPlace (Float8& x) noexcept
{
    const Float8 u = 2.0f * x / 3.0f;
    Float8 y = 1.5f * (u - u * u * u / 3.0f);
    y = u <= -1.0f ? Float8 {} - 1.0f : y;
    y = u >= 1.0f ? Float8 {} + 1.0f : y;
    Float8 magnitude = x;
    clearSign (magnitude);
    x = magnitude <= FLT_MAX ? y : Float8 {};
}

/** The cubic of `ModulationCore::readDelayAt`, lane by lane. */
Float4 cubicLanes (Float4 xm1, Float4 x0, Float4 x1, Float4 x2, Float4 f) noexcept
{
    return x0 + f * (splat (0.5f) * (x1 - xm1)
                     + f * ((xm1 - splat (2.5f) * x0 + splat (2.0f) * x1 - splat (0.5f) * x2)
                            + f * (splat (0.5f) * (x2 - xm1) + splat (1.5f) * (x0 - x1))));
}

/** The four taps around `i0` on a line of `length` samples: one before, `i0` and two
    after, wrapping at the ends. */
inline Float4 tapsAroundOnLine (const float* line, std::size_t length, std::size_t i0) noexcept
{
    if (i0 >= 1 && i0 + 2 < length)
        return lanes::load (line + i0 - 1);
    const std::size_t im1 = i0 == 0 ? length - 1 : i0 - 1;
    const std::size_t i1 = i0 + 1 == length ? 0 : i0 + 1;
    const std::size_t i2 = i1 + 1 == length ? 0 : i1 + 1;
    return Float4 { line[im1], line[i0], line[i1], line[i2] };
}

/** The values a ramp gives sample by sample (`LinearRamp::next` n times): it moves by
    its step until its last step lands on the target, then repeats its value. A ramp at
    rest fills the whole padded chunk. */
void fillRamp (ModulationCore::LinearRamp& ramp, float* values, std::size_t n) noexcept
{
    if (ramp.remaining == 0)
    {
        for (std::size_t g = 0; g < ModulationCore::controlBlock; g += 4)
            lanes::store (values + g, splat (ramp.value));
        return;
    }
    const std::size_t moving = std::min<std::size_t> (n, ramp.remaining);
    float value = ramp.value;
    for (std::size_t i = 0; i < moving; ++i)
    {
        values[i] = value;
        value += ramp.step;
    }
    ramp.remaining -= (std::uint32_t) moving;
    ramp.value = ramp.remaining == 0 ? ramp.target : value;
    std::fill (values + moving, values + n, ramp.value);
}
} // namespace

void ModulationCore::processFluxChunk (float* left, float* right, std::size_t n) noexcept
{
    FluxRun& run = fluxRun;
    std::copy (left, left + n, run.input[0]);
    std::copy (right, right + n, run.input[1]);
    run.sign[0] = 1.0f;
    run.sign[1] = parameters.fluxStereo == 0 ? -1.0f : 1.0f;

    const auto render = [&] (std::size_t begin, std::size_t end) noexcept
    {
        readFluxRange (run, begin, end);
        filterFluxRange (run, begin, end);
        const float rangePeak = shapeFluxGroups (run, begin, end);
        commitFluxRange (run, left, right, begin, end);
        return rangePeak;
    };

    // The furthest a read reaches towards the newest sample is two samples past its
    // delay, so delays of at least n + 2 never touch this chunk's own writes.
    float peak = 0.0f;
    if (stepFluxRamps (run, n) >= (float) (n + 2))
        peak = render (0, n);
    else
        for (std::size_t i = 0; i < n; ++i)
            peak = std::max (peak, render (i, i + 1));

    if (peak >= 1.0e-6f)
        samplesSinceSignal = 0;
    else
        samplesSinceSignal = std::min (maxHoldSamples, samplesSinceSignal + n);
}

float ModulationCore::stepFluxRamps (FluxRun& run, std::size_t n) noexcept
{
    fillRamp (dryGain, run.dry, n);
    fillRamp (wetGain, run.wet, n);
    fillRamp (phaserFeedback, run.phaserFeedback, n);
    fillRamp (modeRamp, run.mode, n);
    fillRamp (fluxFeedbackRamp, run.feedback, n);
    fillRamp (driveGainRamp, run.drive, n);
    fillRamp (makeupRamp, run.makeup, n);
    if (nearUnityFeedback)
        for (std::size_t i = 0; i < n; ++i)
            run.noise[i] = nextNoise();

    return clampFluxDelays (run, n);
}

/** Keeps the chunk's delays within the line and returns the shortest of them. */
QUARMELO_VECTOR_CLONES
float ModulationCore::clampFluxDelays (FluxRun& run, std::size_t n) noexcept
{
    Float4 shortest = splat (maxReadDelay);
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        fillRamp (flux[ch].delay, run.delay[ch], n);
        for (std::size_t g = 0; g < n; g += 4)
        {
            const Float4 delay = lanes::clampOf (lanes::load (run.delay[ch] + g), splat (3.0f), splat (maxReadDelay));
            lanes::store (run.delay[ch] + g, delay);
            // Past the chunk's end the lanes hold padding, which must not count.
            const auto sample = lanes::splat ((std::int32_t) g) + lanes::Int4 { 0, 1, 2, 3 };
            shortest = lanes::minOf (shortest, sample < lanes::splat ((std::int32_t) n) ? delay : splat (maxReadDelay));
        }
    }
    return std::min (std::min (shortest[0], shortest[1]), std::min (shortest[2], shortest[3]));
}

/** Works on whole groups of four samples covering [begin, end) (see `shapeFluxGroups`).
    This is `readDelayAt` four samples at a time: with the write position a whole
    number, a read's fraction is the distance from its delay up to the next whole
    sample, `ceil (delay) - delay` (exact in float for delays of at least 1), and its
    newest tap sits `ceil (delay)` samples behind the write position, so the fraction
    and the arithmetic of the cubic run as lanes and only the tap loads stay per sample. */
QUARMELO_VECTOR_CLONES
void ModulationCore::readFluxRange (FluxRun& run, std::size_t begin, std::size_t end) const noexcept
{
    const auto length = (std::int32_t) delayLength;
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float* line = delayBuffer.data() + ch * delayLength;
        for (std::size_t g = begin / 4 * 4; g < end; g += 4)
        {
            const Float4 delay = lanes::load (run.delay[ch] + g);
            const Float4 whole = __builtin_convertvector (__builtin_convertvector (delay, lanes::Int4), Float4);
            const Float4 upper = whole < delay ? whole + splat (1.0f) : whole;
            const Float4 f = upper - delay;
            const lanes::Int4 behind = __builtin_convertvector (upper, lanes::Int4);

            // Each sample's write position, counted from the range's first sample.
            const lanes::Int4 at = lanes::splat ((std::int32_t) (writeIndex + g) - (std::int32_t) begin)
                                   + lanes::Int4 { 0, 1, 2, 3 };
            lanes::Int4 i0 = at - behind;
            i0 += i0 < 0 ? lanes::splat (length) : (i0 >= length ? lanes::splat (-length) : lanes::splat (0));
            Float4 taps[4];
            for (std::size_t k = 0; k < 4; ++k)
                taps[k] = tapsAroundOnLine (line, delayLength, (std::size_t) i0[k]);
            __m128 xm1 = (__m128) taps[0], x0 = (__m128) taps[1], x1 = (__m128) taps[2], x2 = (__m128) taps[3];
            _MM_TRANSPOSE4_PS (xm1, x0, x1, x2);
            lanes::store (run.read[ch] + g, cubicLanes ((Float4) xm1, (Float4) x0, (Float4) x1, (Float4) x2, f));
        }
    }
}

QUARMELO_VECTOR_CLONES
void ModulationCore::filterFluxRange (FluxRun& run, std::size_t begin, std::size_t end) noexcept
{
    auto& l = flux[0];
    auto& r = flux[1];
    Float4 lowpass1 = pair (l.lowpass1, r.lowpass1), lowpass2 = pair (l.lowpass2, r.lowpass2);
    Float4 dcInput = pair (l.dcPreviousInput, r.dcPreviousInput), dcOutput = pair (l.dcPreviousOutput, r.dcPreviousOutput);
    const Float4 coefficient = pair (l.lowpassCoefficient, r.lowpassCoefficient);
    const Float4 dcCoefficient = splat (fluxDcCoefficient);

    for (std::size_t i = begin; i < end; ++i)
    {
        const Float4 read = pair (run.read[0][i], run.read[1][i]);
        lowpass1 += (read - lowpass1) * coefficient;
        lowpass2 += (lowpass1 - lowpass2) * coefficient;
        const Float4 h = dcCoefficient * dcOutput + (lowpass2 - dcInput);
        dcInput = lowpass2;
        dcOutput = h;
        run.filtered[0][i] = h[0];
        run.filtered[1][i] = h[1];
    }

    l.lowpass1 = lowpass1[0];
    r.lowpass1 = lowpass1[1];
    l.lowpass2 = lowpass2[0];
    r.lowpass2 = lowpass2[1];
    l.dcPreviousInput = dcInput[0];
    r.dcPreviousInput = dcInput[1];
    l.dcPreviousOutput = dcOutput[0];
    r.dcPreviousOutput = dcOutput[1];
}

/** Works on whole groups of eight samples covering [begin, end); samples of a group
    outside the range are worked on too but never committed. Returns the range's peak
    over the cleaned input and the output. */
QUARMELO_VECTOR_CLONES
float ModulationCore::shapeFluxGroups (FluxRun& run, std::size_t begin, std::size_t end) const noexcept
{
    Float8 peak {};
    for (std::size_t g = begin / 8 * 8; g < end; g += 8)
    {
        Float8 dry, wet, mode, feedback, drive, makeup, noise;
        load8 (dry, run.dry + g);
        load8 (wet, run.wet + g);
        load8 (mode, run.mode + g);
        load8 (feedback, run.feedback + g);
        load8 (drive, run.drive + g);
        load8 (makeup, run.makeup + g);
        load8 (noise, run.noise + g);
        const Int8 sample = (std::int32_t) g + Int8 { 0, 1, 2, 3, 4, 5, 6, 7 };
        const auto inRange = sample >= (std::int32_t) begin && sample < (std::int32_t) end;
        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            Float8 input, h;
            load8 (input, run.input[ch] + g);
            load8 (h, run.filtered[ch] + g);
            cleanInPlace (input);
            Float8 feeds = feedback * h + drive * input + noise;
            softClipInPlace (feeds);
            Float8 fluxWet = h * makeup;
            softClipInPlace (fluxWet);
            // The inverted right channel: negating is exact, so a sign multiply does it.
            fluxWet *= run.sign[ch];
            Float8 out = dry * input + wet * ((1.0f - mode) * fluxWet + mode * 0.0f);
            cleanInPlace (out);
            cleanInPlace (feeds);
            store8 (run.written[ch] + g, feeds);
            store8 (run.out[ch] + g, out);
            Float8 inputLevel = input, outputLevel = out;
            clearSign (inputLevel);
            clearSign (outputLevel);
            const Float8 level = inputLevel < outputLevel ? outputLevel : inputLevel; // std::max
            peak = peak < level && inRange ? level : peak;
        }
    }
    float largest = 0.0f;
    for (std::size_t lane = 0; lane < 8; ++lane)
        largest = std::max (largest, peak[lane]);
    return largest;
}

/** Hands the range's outputs back and writes its samples to the line. */
void ModulationCore::commitFluxRange (const FluxRun& run, float* left, float* right, std::size_t begin,
                                      std::size_t end) noexcept
{
    std::copy (run.out[0] + begin, run.out[0] + end, left + begin);
    std::copy (run.out[1] + begin, run.out[1] + end, right + begin);
    for (std::size_t i = begin; i < end;)
    {
        const std::size_t count = std::min (end - i, delayLength - writeIndex);
        std::copy (run.written[0] + i, run.written[0] + i + count, delayBuffer.data() + writeIndex);
        std::copy (run.written[1] + i, run.written[1] + i + count, delayBuffer.data() + delayLength + writeIndex);
        writeIndex = writeIndex + count == delayLength ? 0 : writeIndex + count;
        i += count;
    }
}
} // namespace vornith::dsp::fx
