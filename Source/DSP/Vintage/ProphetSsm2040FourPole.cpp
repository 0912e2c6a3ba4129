/*
 * Runs a mono signal through four equal one-pole low-pass stages inside a resonance loop that is
 * solved algebraically for each sample. prepare must succeed before setParameters accepts targets,
 * which processSample then approaches gradually. Unlike a clamping setter, setParameters refuses a
 * bad request and keeps the earlier targets. A fault clears the stages and silences the engine
 * until reset or a successful prepare.
 */
#include "DSP/Vintage/ProphetSsm2040FourPole.h"

#include "DSP/Common/FilterCutoff.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zarni::tembra_filters
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double minimumCutoffHz = 20.0;
} // namespace

std::string_view ProphetSsm2040FourPole::engineId() const noexcept
{
    return "zarni.tembra.filter.audition.prophet5_rev12_ssm2040_four_pole_lp.v1";
}

std::string_view ProphetSsm2040FourPole::publicLabel() const noexcept
{
    return "Prophet-5 Rev 1/2 SSM2040 topology-informed candidate \xE2\x80\x94 uncalibrated";
}

Capabilities ProphetSsm2040FourPole::capabilities() const noexcept
{
    Capabilities caps;
    caps.zeroDelayFeedback = true;
    return caps;
}

double ProphetSsm2040FourPole::currentCutoffHz() const noexcept
{
    return std::exp (currentLogCutoff);
}

double ProphetSsm2040FourPole::cutoffCeiling (double rate) noexcept
{
    return vornith::dsp::filterCutoffCeiling (rate);
}

double ProphetSsm2040FourPole::resonanceToFeedback (double r) noexcept
{
    if (! std::isfinite (r))
        return 0.0;
    r = std::clamp (r, 0.0, 1.0);
    // Squaring gives finer control at low settings: r = 0.5 gives 0.9 and r = 1 gives 3.6. That
    // stays below 4, the feedback at which a loop of four equal one-poles sustains its own
    // oscillation.
    return 3.6 * r * r;
}

double ProphetSsm2040FourPole::smoothingCoefficient (double rate, double seconds) noexcept
{
    return 1.0 - std::exp (-1.0 / (rate * seconds));
}

bool ProphetSsm2040FourPole::computeStageGains (double logCutoff) noexcept
{
    const double g = std::tan (pi * std::exp (logCutoff) / sampleRate);
    const double onePlusG = 1.0 + g;
    if (! std::isfinite (g) || ! std::isfinite (onePlusG) || onePlusG <= 0.0)
        return false;
    // The two gains add up to 1: a stage's output is G times its input plus H times its state.
    // They are stored only once both are finite, so a failure leaves the previous pair in place.
    const double gain = g / onePlusG;
    const double state = 1.0 / onePlusG;
    if (! std::isfinite (gain) || ! std::isfinite (state))
        return false;
    stageGain = gain;
    stateGain = state;
    coefficientLogCutoff = logCutoff;
    return true;
}

void ProphetSsm2040FourPole::snapSmoothersToTargets() noexcept
{
    currentLogCutoff = targetLogCutoff = std::log (cutoffHz);
    currentResonance = resonance;
    coefficientsValid = computeStageGains (currentLogCutoff);
}

bool ProphetSsm2040FourPole::prepare (double rate) noexcept
{
    stageGain = stateGain = 0.0;
    std::fill (std::begin (stage), std::end (stage), 0.0);
    sampleRate = 0.0;
    // Everything is cleared before the rate is checked, so a refused rate leaves the engine
    // unhealthy and processSample returning 0.
    prepared = coefficientsValid = faultLatched = coefficientCached = false;

    if (! std::isfinite (rate) || rate < 8000.0 || rate > 768000.0)
        return false;

    sampleRate = rate;
    const double ceiling = cutoffCeiling (rate);
    // A cutoff set earlier survives a rate change if it still fits. Written as a negation, the
    // test also catches NaN.
    if (! (cutoffHz >= minimumCutoffHz && cutoffHz <= ceiling))
        cutoffHz = std::min (ceiling, 1000.0);
    driveDb = 0.0;
    cutoffSmoothing = smoothingCoefficient (rate, 0.005);
    resonanceSmoothing = smoothingCoefficient (rate, 0.01);
    prepared = std::isfinite (cutoffSmoothing) && std::isfinite (resonanceSmoothing);
    if (! prepared)
        return false;

    snapSmoothersToTargets();
    return coefficientsValid;
}

bool ProphetSsm2040FourPole::setParameters (Parameters p) noexcept
{
    if (! prepared || ! std::isfinite (p.cutoffHz) || ! std::isfinite (p.resonance) || ! std::isfinite (p.driveDb))
        return false;
    if (p.cutoffHz < minimumCutoffHz || p.cutoffHz > cutoffCeiling (sampleRate))
        return false;
    // A drive other than 0 is refused, not ignored.
    if (p.resonance < 0.0 || p.resonance > 1.0 || p.driveDb != 0.0)
        return false;

    if (p.cutoffHz != cutoffHz)
        targetLogCutoff = std::log (p.cutoffHz);
    cutoffHz = p.cutoffHz;
    resonance = p.resonance;
    driveDb = p.driveDb;
    coefficientsValid = true;
    return true;
}

void ProphetSsm2040FourPole::reset() noexcept
{
    coefficientCached = false;
    faultLatched = false;
    std::fill (std::begin (stage), std::end (stage), 0.0);
    // Without a prepared rate there is nothing valid to compute gains from, so only the stages and
    // flags are cleared.
    if (prepared)
        snapSmoothersToTargets();
}

double ProphetSsm2040FourPole::latchFault() noexcept
{
    std::fill (std::begin (stage), std::end (stage), 0.0);
    faultLatched = true;
    return 0.0;
}

double ProphetSsm2040FourPole::processSample (double x) noexcept
{
    if (! healthy())
        return 0.0;
    if (! std::isfinite (x))
        return latchFault();

    // Gliding the logarithm makes equal steps equal frequency ratios: halfway from 1000 to 4000 Hz
    // is 2000 Hz.
    currentLogCutoff += (targetLogCutoff - currentLogCutoff) * cutoffSmoothing;
    currentResonance += (resonance - currentResonance) * resonanceSmoothing;

    // One tan per sample only while the glide is still moving the log cutoff.
    if (! (coefficientCached && coefficientLogCutoff == currentLogCutoff))
    {
        if (! computeStageGains (currentLogCutoff))
            return latchFault();
        coefficientCached = true;
    }

    const double G = stageGain;
    const double H = stateGain;
    const double G2 = G * G;
    const double G3 = G2 * G;
    const double G4 = G3 * G;
    // S is the part of this sample's output that comes from the stored states alone, so that y4 =
    // G4 * u + S.
    const double S = H * (G3 * stage[0] + G2 * stage[1] + G * stage[2] + stage[3]);
    const double k = resonanceToFeedback (currentResonance);
    const double denominator = 1.0 + k * G4;
    if (! std::isfinite (S) || ! std::isfinite (denominator) || denominator <= 0.0)
        return latchFault();

    // Putting that into u = x - k * y4 and solving for u removes the need for a delayed feedback
    // sample. With G = 0.5, k = 3.6, x = 1 and empty stages, the divisor is 1.225, u is about
    // 0.816 and y4 about 0.051, which satisfies the loop.
    const double u = (x - k * S) / denominator;
    const double y1 = G * u + H * stage[0];
    const double y2 = G * y1 + H * stage[1];
    const double y3 = G * y2 + H * stage[2];
    const double y4 = G * y3 + H * stage[3];
    // The trapezoidal state update needs the old state, so it follows after all four outputs are
    // known.
    stage[0] = flushSubnormal (2.0 * y1 - stage[0]);
    stage[1] = flushSubnormal (2.0 * y2 - stage[1]);
    stage[2] = flushSubnormal (2.0 * y3 - stage[2]);
    stage[3] = flushSubnormal (2.0 * y4 - stage[3]);

    const auto bounded = [] (double v) { return std::isfinite (v) && std::abs (v) <= faultBound; };
    // The states are checked as well as the output, because a runaway in an early stage can show
    // there before it reaches y4.
    if (! (bounded (y4) && bounded (stage[0]) && bounded (stage[1]) && bounded (stage[2]) && bounded (stage[3])))
        return latchFault();
    return flushSubnormal (y4);
}
} // namespace zarni::tembra_filters
