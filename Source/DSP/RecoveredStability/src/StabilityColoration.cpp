#include "StabilityColoration.h"

#include "StabilityTypes.h"

#include <algorithm>
#include <cmath>

namespace oskel::dsp::stability
{
void StabilityColoration::prepare (double rate) noexcept
{
    sampleRate = rate;
    reset (0);
}

void StabilityColoration::reset (std::uint64_t) noexcept
{
    states = {};
    b0 = 1.0f;
    b1 = b2 = a1 = a2 = 0.0f;
    lastColour = -1.0f;
}

void StabilityColoration::updateCoefficients (float colour) noexcept
{
    const double c = (double) colour / 100.0;
    double cutoff = std::min (20000.0 - 16000.0 * c, 0.49 * sampleRate);
    cutoff = std::max (cutoff, 20.0);
    const double w = 6.283185307179586 * cutoff / sampleRate;
    const double alpha = std::sin (w) / 1.414;
    const double cosW = std::cos (w);
    const double norm = 1.0 + alpha;
    b0 = (float) ((1.0 - cosW) / 2.0 / norm);
    b1 = (float) ((1.0 - cosW) / norm);
    b2 = b0;
    a1 = (float) (-2.0 * cosW / norm);
    a2 = (float) ((1.0 - alpha) / norm);
    lastColour = colour;
}

StabilityColoration::SteadyLanes StabilityColoration::beginSteady (float colour) noexcept
{
    colour = std::isfinite (colour) ? std::clamp (colour, 0.0f, 100.0f) : 0.0f;
    if (std::fabs (colour - lastColour) > 0.5f)
        updateCoefficients (colour);
    SteadyLanes steady;
    steady.x1 = lanes::frame (states[0].x1, states[1].x1);
    steady.x2 = lanes::frame (states[0].x2, states[1].x2);
    steady.y1 = lanes::frame (states[0].y1, states[1].y1);
    steady.y2 = lanes::frame (states[0].y2, states[1].y2);
    steady.amount = colour / 100.0f;
    return steady;
}

void StabilityColoration::endSteady (const SteadyLanes& steady) noexcept
{
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        states[ch].x1 = steady.x1[ch];
        states[ch].x2 = steady.x2[ch];
        states[ch].y1 = steady.y1[ch];
        states[ch].y2 = steady.y2[ch];
    }
}

float StabilityColoration::noiseGainForColorPercent (float) noexcept
{
    return 0.0f;
}
} // namespace oskel::dsp::stability
