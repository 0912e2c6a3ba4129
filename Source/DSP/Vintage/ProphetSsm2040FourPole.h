#pragma once

#include "DSP/Vintage/IFilterEngine.h"

namespace zarni::tembra_filters
{
/** The "vintage" engine: a linear four-pole low-pass of four trapezoidal
    one-pole stages whose resonance loop is solved without a delay, after the
    SSM2040 topology of the Prophet-5 Rev 1/2. It has no drive of its own (the
    ladder wrapper drives it), runs at the host rate, glides its cutoff in the
    log domain and latches a fault on any non-finite or runaway value. */
class ProphetSsm2040FourPole final : public IFilterEngine
{
public:
    static constexpr double faultBound = 1.0e6;
    static constexpr double flushThreshold = 1.0e-30;

    bool prepare (double sampleRate) noexcept override;
    bool setParameters (Parameters parameters) noexcept override;
    void reset() noexcept override;
    double processSample (double input) noexcept override;
    bool healthy() const noexcept override { return prepared && coefficientsValid && ! faultLatched; }
    EngineKind kind() const noexcept override { return EngineKind::auditionCandidate; }
    std::string_view engineId() const noexcept override;
    std::string_view publicLabel() const noexcept override;
    Capabilities capabilities() const noexcept override;
    int latencySamples() const noexcept override { return 0; }
    double declaredTailSeconds() const noexcept override { return 10.0; }

    Parameters targetParameters() const noexcept { return { cutoffHz, resonance, driveDb }; }
    double currentCutoffHz() const noexcept;
    double currentResonanceNormalized() const noexcept { return currentResonance; }

    static double cutoffCeiling (double sampleRate) noexcept;
    static double resonanceToFeedback (double resonance) noexcept;
    static double smoothingCoefficient (double sampleRate, double seconds) noexcept;
    static double flushSubnormal (double x) noexcept { return (x < flushThreshold && x > -flushThreshold) ? 0.0 : x; }

private:
    bool computeStageGains (double logCutoff) noexcept;
    void snapSmoothersToTargets() noexcept;
    double latchFault() noexcept;

    double cutoffHz = 1000.0;
    double resonance = 0.0;
    double driveDb = 0.0;
    double stage[4] {};
    double sampleRate = 0.0;
    double currentLogCutoff = 0.0;
    double targetLogCutoff = 0.0;
    double currentResonance = 0.0;
    double cutoffSmoothing = 1.0;
    double resonanceSmoothing = 1.0;
    double stageGain = 0.0;
    double stateGain = 0.0;
    double coefficientLogCutoff = 0.0;
    bool coefficientCached = false;
    bool prepared = false;
    bool coefficientsValid = false;
    bool faultLatched = false;
};
} // namespace zarni::tembra_filters
