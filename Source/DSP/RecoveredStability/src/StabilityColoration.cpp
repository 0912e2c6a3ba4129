/*
 * Turns a colour percentage into low-pass coefficients and resets the filter's state. The
 * coefficients are recomputed only when the colour has moved by more than 0.5 since the last
 * computation.
 */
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
    history = {};
    b0 = 1.0f;
    b1 = b2 = a1 = a2 = 0.0f;
    // Minus one lies more than 0.5 from any clamped colour, so even colour 0 triggers a
    // computation after a reset.
    lastColour = -1.0f;
}

void StabilityColoration::updateCoefficients (float colour) noexcept
{
    const double c = (double) colour / 100.0;
    // Colour 50 gives 12000 Hz; at a rate of 16000 the 0.49 limit lowers that to 7840, below half
    // the rate.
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

float StabilityColoration::beginSteady (float colour) noexcept
{
    colour = std::isfinite (colour) ? std::clamp (colour, 0.0f, 100.0f) : 0.0f;
    if (std::fabs (colour - lastColour) > 0.5f)
        updateCoefficients (colour);
    return colour / 100.0f;
}

float StabilityColoration::noiseGainForColorPercent (float) noexcept
{
    return 0.0f;
}
} // namespace oskel::dsp::stability
