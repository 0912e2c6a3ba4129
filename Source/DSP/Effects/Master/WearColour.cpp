#include "WearColour.h"

#include "MagneticCurve.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double flushState (double value) noexcept
{
    return std::fabs (value) < 1.0e-12 ? 0.0 : value;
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
    updateCoefficients();
}

void WearColour::updateCoefficients() noexcept
{
    const double a = amount;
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
    const double y = curveScale * v;
    const double m = ec::magneticSlope (y, s.previousInput);
    s.previousInput = flushState (y);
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

std::array<float, 2> WearColour::process (std::array<float, 2> frame) noexcept
{
    amount += smoothing * (targetAmount - amount);
    wetShare += smoothing * (targetWetShare - wetShare);
    if (targetAmount == 0.0 && amount < 1.0e-9)
        amount = 0.0;
    if (targetWetShare == 0.0 && wetShare < 1.0e-9)
        wetShare = 0.0;
    if (amount == 0.0 || wetShare == 0.0)
        return frame;

    if (ageCounter == 0)
    {
        const auto out = age.process (amount);
        drift = out.drift;
        levelDb = out.levelDb;
        asymmetry = out.asymmetry;
    }
    ageCounter = (ageCounter + 1) % ageDecimation;
    if (coefficientCounter == 0)
        updateCoefficients();
    coefficientCounter = (coefficientCounter + 1) % 32;

    const double levelGain = std::pow (10.0, levelDb / 20.0);
    std::array<float, 2> out {};
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const auto value = (float) processChannel (frame[ch], levelGain, channels[ch]);
        out[ch] = std::fabs (value) < 1.0e-12f ? 0.0f : value;
    }
    return out;
}
} // namespace vornith::dsp::fx
