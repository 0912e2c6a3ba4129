/*
 * Computes two saturation models one sample at a time for one channel. updateModelCoefficients
 * turns the clamped drive and the internal rate into one shared coefficient set, which tapeModel
 * and tubeModel read without changing. Each model keeps its filters, envelope and slew position in
 * the state passed in, so every channel needs its own state and must feed its samples in order.
 * The coefficients have to be computed before the first sample.
 */
#include "SaturationCore.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
// Slope 1 near zero, bending towards +-8 for large input. For z = 6, q is 0.75 and the root is
// 1.25, which gives 4.8.
float SaturationCore::s8 (float z) noexcept
{
    const float q = z / 8.0f;
    return z / std::sqrt (1.0f + q * q);
}

void SaturationCore::updateModelCoefficients() noexcept
{
    const float d = std::clamp (driveAmount.current, 0.0f, 1.0f);
    const float r = (float) internalRate;
    const float rc = std::max (1.0f, r);
    const auto onePole = [rc] (float hz)
    {
        // w / (1 + w) stays below 1 for the cutoffs used here, so a filter step cannot overshoot
        // its input even near the sample rate: 20000 Hz at 48000 gives w = 2.618 and a coefficient
        // of 0.724.
        const float w = 6.2831853f * std::max (0.0f, hz) / rc;
        return w / (1.0f + w);
    };
    // The exponent reaches 0 at full drive, so e2 is 1 there and the slew limits below take their
    // plain values, for tape 220000 / 48000 = 4.58 per sample. At zero drive the exponent is
    // e2Constant itself.
    const float e2 = std::exp2 (e2Constant * (1.0f - d) * (0.45f + 0.55f * (1.0f - d)));
    const float d4 = d * d * d * d;

    auto& c = coefficients;
    c.drive = d;
    c.tapePreEmphasis = onePole (20000.0f - 13000.0f * d);
    c.tapePreEmphasisMix = 0.75f * d;
    c.tapeBias = 0.09f * d;
    // What the bias alone becomes after the curve; tapeModel subtracts it so that silence settles
    // at zero.
    c.tapeBiasOffset = s8 (0.09f * d);
    c.tapeWidth0 = 0.05f + 0.25f * d;
    c.tapeWidth1 = 0.22f + d;
    c.tapeBlend = 0.85f * d;
    c.tapeRelax = 1.0f / (1.0f + 0.12f * r);
    c.tapeLowTracker = onePole (12.0f);
    c.tapeSlewStep = 220000.0f * e2 / r;
    // Must stay the reciprocal of tapeSlewStep: their product of 1 lets small moves through at
    // nearly full size.
    c.tapeSlewInverse = r / (220000.0f * e2);
    c.tapeCompression = 0.55f * d;
    // The factor on r is a time in seconds: at 48000 the attack covers 1/193 of the distance per
    // sample, the release 1/6721.
    c.tapeAttack = 1.0f / (1.0f + 0.004f * r);
    c.tapeRelease = 1.0f / (1.0f + 0.14f * r);
    c.tapeLowpass = onePole (20000.0f - 11000.0f * d);
    c.tapeLowpassMix = 0.65f * d;
    c.tapeBass = onePole (85.0f);
    c.tapeBassMix = 0.28f * d;
    c.tapeGain = 1.0f + 0.85f * d + 1.1f * d4;

    c.tubeDcTracker = onePole (12.0f);
    c.tubeLowpass = onePole (20000.0f - 8000.0f * d);
    c.tubeLowpassMix = 0.66f * d;
    c.tubeCoupling = onePole (8.0f + 24.0f * d);
    c.tubeBiasScale = 0.65f * d;
    c.tubeBiasOffset = 0.34f * d;
    c.tubeAttack = 1.0f / (1.0f + 0.006f * r);
    c.tubeRelease = 1.0f / (1.0f + 0.18f * r);
    c.tubeKneeDepth = 0.55f * d;
    // The ceiling falls from 16 at zero drive to 6.4 at full drive.
    c.tubeLimit = 8.0f * (2.0f - 1.2f * d);
    c.tubeLimitInverse = 1.0f / c.tubeLimit;
    c.tubeRise = 240000.0f * e2 / r;
    c.tubeRiseInverse = 1.0f / c.tubeRise;
    c.tubeFall = 175000.0f * e2 / r;
    c.tubeFallInverse = 1.0f / c.tubeFall;
    c.tubePresence = onePole (2500.0f);
    c.tubePresenceMix = 0.35f * d;
    c.tubeSub = onePole (45.0f);
    c.tubeSubMix = 0.25f * d;
    c.tubeGain = 1.0f + 0.45f * d4;
}

float SaturationCore::tapeModel (float u, TapeState& s) const noexcept
{
    const auto& c = coefficients;
    s.preEmphasis += (u - s.preEmphasis) * c.tapePreEmphasis;
    const float v = u + c.tapePreEmphasisMix * (s.preEmphasis - u) + c.tapeBias;

    // Two hysteresis states that lag the signal inside a window of their own width.
    float* states[] = { &s.hysteresis0, &s.hysteresis1 };
    const float widths[] = { c.tapeWidth0, c.tapeWidth1 };
    for (int k = 0; k < 2; ++k)
    {
        const float q = std::clamp (*states[k], v - widths[k], v + widths[k]);
        *states[k] = q + (v - q) * c.tapeRelax;
    }
    const float h = 0.62f * s.hysteresis0 + 0.38f * s.hysteresis1;
    const float m = v + c.tapeBlend * (h - v);
    const float target = s8 (m) - c.tapeBiasOffset;

    const float z = (target - s.slew) * c.tapeSlewInverse;
    s.slew += c.tapeSlewStep * z / std::sqrt (1.0f + z * z);

    s.lowTracker += (s.slew - s.lowTracker) * c.tapeLowTracker;
    const float e = s.slew - s.lowTracker;
    const float magnitude = std::fabs (e);
    s.envelope += (magnitude - s.envelope) * (magnitude > s.envelope ? c.tapeAttack : c.tapeRelease);
    const float compressed = e / (1.0f + c.tapeCompression * s.envelope);

    s.lowpass1 += (compressed - s.lowpass1) * c.tapeLowpass;
    s.lowpass2 += (s.lowpass1 - s.lowpass2) * c.tapeLowpass;
    const float b = compressed + c.tapeLowpassMix * (s.lowpass2 - compressed);
    s.bass += (b - s.bass) * c.tapeBass;
    return (b + c.tapeBassMix * s.bass) * c.tapeGain;
}

float SaturationCore::tubeModel (float u, TubeState& s) const noexcept
{
    const auto& c = coefficients;
    s.dcTracker += (u - s.dcTracker) * c.tubeDcTracker;
    const float x = u - s.dcTracker;
    s.lowpass += (x - s.lowpass) * c.tubeLowpass;
    const float y = x + c.tubeLowpassMix * (s.lowpass - x);

    const float magnitude = std::fabs (y);
    s.envelope += (magnitude - s.envelope) * (magnitude > s.envelope ? c.tubeAttack : c.tubeRelease);
    const float bias = c.tubeBiasScale * s.envelope + c.tubeBiasOffset;
    const float z = s8 (y + bias) - s8 (bias);

    const float z2 = z - 3.6f;
    const float z3 = z - c.tubeKneeDepth * 0.5f * (z2 + std::sqrt (z2 * z2 + 0.3f));

    s.coupling += (z3 - s.coupling) * c.tubeCoupling;
    const float t = (z3 - s.coupling) * c.tubeLimitInverse;
    const float z5 = c.tubeLimit * t / std::sqrt (1.0f + t * t);

    const float diff = z5 - s.slew;
    const bool rising = diff >= 0.0f;
    const float limit = rising ? c.tubeRise : c.tubeFall;
    const float ts = diff * (rising ? c.tubeRiseInverse : c.tubeFallInverse);
    s.slew += limit * ts / std::sqrt (1.0f + ts * ts);

    s.sub += (s.slew - s.sub) * c.tubeSub;
    const float v = s.slew - c.tubeSubMix * s.sub;
    s.presence += (v - s.presence) * c.tubePresence;
    return (v + c.tubePresenceMix * (v - s.presence)) * c.tubeGain;
}
} // namespace vornith::dsp::fx
