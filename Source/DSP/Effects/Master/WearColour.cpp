#include "WearColour.h"

#include "MagneticCurve.h"

#include "DSP/Common/VectorClones.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace vornith::dsp::fx
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double flushState (double value) noexcept
{
    return std::fabs (value) < 1.0e-12 ? 0.0 : value;
}

/** The magnetic curve's alias-reduced output for `y` after the stage's previous input,
    exactly as `ec::magneticSlope` gives it, with the antiderivative at the previous
    input kept from the sample before instead of worked out twice. Moves the stage's
    previous input on to `y`. */
[[gnu::always_inline]] inline double magneticStep (double y, WearColour::CurveStageState& s) noexcept
{
    const double previous = s.previousInput;
    const double here = ec::magneticAntiderivative (y);
    double slope;
    if (std::fabs (y - previous) > 0.001)
    {
        const double there = s.antiderivativeKnown ? s.previousAntiderivative : ec::magneticAntiderivative (previous);
        slope = (here - there) / (y - previous);
    }
    else
    {
        slope = ec::magneticValue ((y + previous) * 0.5);
    }
    s.previousInput = flushState (y);
    s.previousAntiderivative = s.previousInput == y ? here : ec::magneticAntiderivative (s.previousInput);
    s.antiderivativeKnown = true;
    return slope;
}
} // namespace

void WearColour::prepare (double rate) noexcept
{
    sampleRate = std::isfinite (rate) ? std::clamp (rate, 8000.0, 768000.0) : 48000.0;
    smoothing = 1.0 - std::exp (-1.0 / (0.06 * sampleRate));
    const auto pole = [this] (double f) { return std::exp (-twoPi * std::min (f, 0.45 * sampleRate) / sampleRate); };
    emphasisPole = pole (1400.0);
    dcPole = pole (6.0);
    ageDecimation = (std::uint32_t) std::ceil (sampleRate / 192000.0);
    age.setRate (sampleRate / ageDecimation);

    amount = targetAmount;
    wetShare = targetWetShare;
    coefficientCounter = ageCounter = 0;
    age.reset();
    drift = levelDb = asymmetry = 0.0;
    channels = {};
    lowpass = {};
    levelGain = 1.0;
    updateCoefficients();
}

void WearColour::updateCoefficients() noexcept
{
    const double a = amount;
    coefficientAmount = a;
    const double s1 = 3.0 * a * a - 2.0 * a * a * a;
    const double c = std::clamp ((a - 0.8) / 0.2, 0.0, 1.0);
    const double s2 = c * c * c * (c * (6.0 * c - 15.0) + 10.0);
    ageCurve = s1;
    heavyCurve = s2;
    drive = 0.35 + 0.2 * s1;
    emphasis = 0.8 * s2;
    curveScale = 30000.0 + 80000.0 * s2 * s2;

    const auto pole = [this] (double f) { return std::exp (-twoPi * std::min (f, 0.45 * sampleRate) / sampleRate); };
    airPole = pole (18500.0 - 2500.0 * s1);
    tonePole = pole (17500.0 - 13500.0 * s2);
    deEmphasisPole = pole (1400.0 / (emphasis + 1.0));

    lowpassCutoffHz = std::min ((1.0 - 0.2 * s2) * 0.4 * sampleRate / (7.0 * s2 * s2 + 1.0), 18000.0);
    const double w = twoPi * lowpassCutoffHz / sampleRate;
    const double cosW = std::cos (w), sinW = std::sin (w);
    const double divisors[3] = { 1.03527618041, 1.414213562374, 3.863703305156 };
    for (std::size_t k = 0; k < 3; ++k)
    {
        const double alpha = sinW / divisors[k];
        const double norm = 1.0 + alpha;
        auto& q = lowpass[k];
        q.b0 = (1.0 - cosW) / 2.0 / norm;
        q.b1 = (1.0 - cosW) / norm;
        q.b2 = q.b0;
        q.a1 = -2.0 * cosW / norm;
        q.a2 = (1.0 - alpha) / norm;
    }
}

double WearColour::processCurveStage (double u, CurveStageState& s) const noexcept
{
    const double reference = u;
    s.emphasis = flushState (emphasisPole * s.emphasis + (1.0 - emphasisPole) * u);
    const double v = u + emphasis * (u - s.emphasis);
    const double m = magneticStep (curveScale * v, s);
    const double v2 = v + heavyCurve * (m / curveScale - v);
    s.deEmphasis = flushState (deEmphasisPole * s.deEmphasis + (1.0 - deEmphasisPole) * v2);
    const double n = (v2 + emphasis * s.deEmphasis) / (1.0 + emphasis);
    s.tone = flushState (tonePole * s.tone + (1.0 - tonePole) * n);
    return reference + heavyCurve * (n + 0.65 * (s.tone - n) - reference);
}

double WearColour::processChannel (double sample, double gain, ChannelState& s) const noexcept
{
    const double x = std::isfinite (sample) ? std::clamp (sample, -16.0, 16.0) : 0.0;
    const double s1 = ageCurve;
    const double h = (x + 0.22 * s1 * (std::tanh (drive * x) / drive - x + asymmetry * x * x / (x * x + 1.0))) * gain;

    s.air = flushState (airPole * s.air + (1.0 - airPole) * h);
    const double u = h + 0.14 * s1 * (s.air - h);
    const double pA = processCurveStage (u, s.stages[0]);
    const double pB = processCurveStage (pA, s.stages[1]);

    double z = pB;
    for (std::size_t k = 0; k < 3; ++k)
    {
        const auto& q = lowpass[k];
        auto& st = s.sections[k];
        const double out = q.b0 * z + st[0];
        st[0] = flushState (q.b1 * z - q.a1 * out + st[1]);
        st[1] = flushState (q.b2 * z - q.a2 * out);
        z = out;
    }
    const double q = pB + heavyCurve * (z - pB);
    s.dcState = flushState (dcPole * s.dcState + (q - s.dcPrevious));
    s.dcPrevious = flushState (q);
    return x + wetShare * (q + 0.12 * s1 * (s.dcState - q) - x);
}

double WearColour::glidedWetShare (double share) const noexcept
{
    share += smoothing * (targetWetShare - share);
    return targetWetShare == 0.0 && share < 1.0e-9 ? 0.0 : share;
}

bool WearColour::advanceFrame() noexcept
{
    amount += smoothing * (targetAmount - amount);
    wetShare = glidedWetShare (wetShare);
    if (targetAmount == 0.0 && amount < 1.0e-9)
        amount = 0.0;
    if (amount == 0.0 || wetShare == 0.0)
        return false;

    if (ageCounter == 0)
    {
        const auto out = age.process (amount);
        drift = out.drift;
        if (out.levelDb != levelDb) // the gain follows the level only when it moves
            levelGain = std::pow (10.0, out.levelDb / 20.0);
        levelDb = out.levelDb;
        asymmetry = out.asymmetry;
    }
    ageCounter = (ageCounter + 1) % ageDecimation;
    if (coefficientCounter == 0 && amount != coefficientAmount)
        updateCoefficients();
    coefficientCounter = (coefficientCounter + 1) % 32;
    return true;
}

std::array<float, 2> WearColour::process (std::array<float, 2> frame) noexcept
{
    if (! advanceFrame())
        return frame;

    std::array<float, 2> out {};
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const auto value = (float) processChannel (frame[ch], levelGain, channels[ch]);
        out[ch] = std::fabs (value) < 1.0e-12f ? 0.0f : value;
    }
    return out;
}

// The block form runs the two channels as the lanes of SSE2 double pairs: each lane
// gets exactly the steps `processChannel` gives its channel, in the same order, so the
// output is the frame-by-frame output bit for bit. Only the hyperbolic tangent and the
// magnetic curve's table look-ups go lane by lane.
namespace
{
using Double2 = double __attribute__ ((vector_size (16)));
using Mask2 = std::int64_t __attribute__ ((vector_size (16)));

Double2 splat (double x) noexcept { return Double2 { x, x }; }

Double2 absOf (Double2 v) noexcept
{
    Mask2 bits;
    std::memcpy (&bits, &v, sizeof (v));
    bits &= Mask2 { 0x7fffffffffffffff, 0x7fffffffffffffff };
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

Double2 flushState (Double2 v) noexcept { return absOf (v) < splat (1.0e-12) ? splat (0.0) : v; }

/** One-pole smoothing `pole * state + (1 - pole) * input`, flushed. */
Double2 onePole (Double2 state, Double2 input, double pole) noexcept
{
    return flushState (splat (pole) * state + splat (1.0 - pole) * input);
}

/** The recursive state of both channels, one lane each. */
struct ChannelLanes
{
    Double2 air, dcPrevious, dcState;
    std::array<Double2, 2> emphasis, deEmphasis, tone;
    std::array<std::array<Double2, 2>, 3> sections;

    void load (const std::array<WearColour::ChannelState, 2>& c) noexcept
    {
        const auto& l = c[0];
        const auto& r = c[1];
        air = Double2 { l.air, r.air };
        dcPrevious = Double2 { l.dcPrevious, r.dcPrevious };
        dcState = Double2 { l.dcState, r.dcState };
        for (std::size_t k = 0; k < 2; ++k)
        {
            emphasis[k] = Double2 { l.stages[k].emphasis, r.stages[k].emphasis };
            deEmphasis[k] = Double2 { l.stages[k].deEmphasis, r.stages[k].deEmphasis };
            tone[k] = Double2 { l.stages[k].tone, r.stages[k].tone };
        }
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t j = 0; j < 2; ++j)
                sections[k][j] = Double2 { l.sections[k][j], r.sections[k][j] };
    }

    void store (std::array<WearColour::ChannelState, 2>& c) const noexcept
    {
        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            auto& s = c[ch];
            s.air = air[ch];
            s.dcPrevious = dcPrevious[ch];
            s.dcState = dcState[ch];
            for (std::size_t k = 0; k < 2; ++k)
            {
                s.stages[k].emphasis = emphasis[k][ch];
                s.stages[k].deEmphasis = deEmphasis[k][ch];
                s.stages[k].tone = tone[k][ch];
            }
            for (std::size_t k = 0; k < 3; ++k)
                for (std::size_t j = 0; j < 2; ++j)
                    s.sections[k][j] = sections[k][j][ch];
        }
    }
};
} // namespace

bool WearColour::skipUntouchedBlock (std::size_t n) noexcept
{
    // At age 0 with no glide towards an age, every frame passes untouched and
    // the glide steps leave the amount at 0: only the wet share moves, and
    // once a step leaves it where it is the later ones do too.
    if (! (amount == 0.0 && targetAmount == 0.0))
        return false;
    if (n == 0)
        return true;
    amount = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double next = glidedWetShare (wetShare);
        if (std::bit_cast<std::uint64_t> (next) == std::bit_cast<std::uint64_t> (wetShare))
            break;
        wetShare = next;
    }
    return true;
}

bool WearColour::glidesSettled() const noexcept
{
    // A frame's glide step moves neither the amount nor the wet share, neither snaps to 0,
    // and the coefficients belong to this amount: every frame of the block then sees the
    // same coefficients and runs the colour.
    return amount + smoothing * (targetAmount - amount) == amount
           && wetShare + smoothing * (targetWetShare - wetShare) == wetShare && amount == coefficientAmount
           && amount != 0.0 && wetShare != 0.0 && ! (targetAmount == 0.0 && amount < 1.0e-9)
           && ! (targetWetShare == 0.0 && wetShare < 1.0e-9);
}

// While the glides are settled the block runs in passes over short stretches (the drift
// and level first, then the saturation and air, each magnetic stage, the low-pass and
// output), so the long per-frame chain of divisions, curve look-ups and filters of one
// frame overlaps the next frame's instead of waiting on it. Each frame gets the same
// steps either way.
QUARMELO_VECTOR_CLONES
void WearColour::processBlock (float* left, float* right, std::size_t n) noexcept
{
    if (skipUntouchedBlock (n))
        return;

    ChannelLanes lanes;
    lanes.load (channels);

    const auto cleanInput = [] (float l, float r) noexcept
    {
        const Double2 x { (double) l, (double) r };
        const Double2 low = splat (-16.0), high = splat (16.0);
        return absOf (x) <= splat (std::numeric_limits<double>::max()) ? (x < low ? low : (high < x ? high : x)) : splat (0.0);
    };
    // processChannel up to the magnetic stages: the gentle saturation and the air.
    const auto saturateWithAir = [this, &lanes] (Double2 x, double gain, double asymmetryNow) noexcept
    {
        const double s1 = ageCurve;
        const Double2 driven = splat (drive) * x;
        const Double2 tanhDriven { std::tanh (driven[0]), std::tanh (driven[1]) };
        const Double2 h = (x + splat (0.22 * s1) * (tanhDriven / splat (drive) - x + splat (asymmetryNow) * x * x / (x * x + splat (1.0))))
                          * splat (gain);
        lanes.air = onePole (lanes.air, h, airPole);
        return h + splat (0.14 * s1) * (lanes.air - h);
    };
    // processCurveStage for stage k.
    const auto curveStage = [this, &lanes] (Double2 u, std::size_t k) noexcept
    {
        lanes.emphasis[k] = onePole (lanes.emphasis[k], u, emphasisPole);
        const Double2 v = u + splat (emphasis) * (u - lanes.emphasis[k]);
        const Double2 y = splat (curveScale) * v;
        const Double2 m { magneticStep (y[0], channels[0].stages[k]), magneticStep (y[1], channels[1].stages[k]) };
        const Double2 v2 = v + splat (heavyCurve) * (m / splat (curveScale) - v);
        lanes.deEmphasis[k] = onePole (lanes.deEmphasis[k], v2, deEmphasisPole);
        const Double2 shaped = (v2 + splat (emphasis) * lanes.deEmphasis[k]) / splat (1.0 + emphasis);
        lanes.tone[k] = onePole (lanes.tone[k], shaped, tonePole);
        return u + splat (heavyCurve) * (shaped + splat (0.65) * (lanes.tone[k] - shaped) - u);
    };
    // processChannel after the magnetic stages: the falling low-pass, DC block and mix.
    const auto lowpassAndMix = [this, &lanes] (Double2 p, Double2 x) noexcept
    {
        Double2 z = p;
        for (std::size_t k = 0; k < 3; ++k)
        {
            const auto& q = lowpass[k];
            auto& st = lanes.sections[k];
            const Double2 out = splat (q.b0) * z + st[0];
            st[0] = flushState (splat (q.b1) * z - splat (q.a1) * out + st[1]);
            st[1] = flushState (splat (q.b2) * z - splat (q.a2) * out);
            z = out;
        }
        const Double2 q = p + splat (heavyCurve) * (z - p);
        lanes.dcState = flushState (splat (dcPole) * lanes.dcState + (q - lanes.dcPrevious));
        lanes.dcPrevious = flushState (q);
        return x + splat (wetShare) * (q + splat (0.12 * ageCurve) * (lanes.dcState - q) - x);
    };
    const auto store = [] (Double2 result, float& l, float& r) noexcept
    {
        const float outLeft = (float) result[0], outRight = (float) result[1];
        l = std::fabs (outLeft) < 1.0e-12f ? 0.0f : outLeft;
        r = std::fabs (outRight) < 1.0e-12f ? 0.0f : outRight;
    };

    if (! glidesSettled())
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            if (! advanceFrame())
                continue;
            const Double2 x = cleanInput (left[i], right[i]);
            const Double2 p = curveStage (curveStage (saturateWithAir (x, levelGain, asymmetry), 0), 1);
            store (lowpassAndMix (p, x), left[i], right[i]);
        }
        lanes.store (channels);
        return;
    }

    constexpr std::size_t stretch = 64;
    double gains[stretch], asymmetries[stretch];
    Double2 inputs[stretch], stage[stretch];
    for (std::size_t start = 0; start < n; start += stretch)
    {
        const std::size_t m = std::min (stretch, n - start);
        float* l = left + start;
        float* r = right + start;
        for (std::size_t i = 0; i < m; ++i)
        {
            advanceFrame(); // settled: every frame runs the colour
            gains[i] = levelGain;
            asymmetries[i] = asymmetry;
        }
        for (std::size_t i = 0; i < m; ++i)
        {
            inputs[i] = cleanInput (l[i], r[i]);
            stage[i] = saturateWithAir (inputs[i], gains[i], asymmetries[i]);
        }
        for (std::size_t k = 0; k < 2; ++k)
            for (std::size_t i = 0; i < m; ++i)
                stage[i] = curveStage (stage[i], k);
        for (std::size_t i = 0; i < m; ++i)
            store (lowpassAndMix (stage[i], inputs[i]), l[i], r[i]);
    }
    lanes.store (channels);
}
} // namespace vornith::dsp::fx
