#pragma once

#include <array>
#include <cstdint>

namespace vornith::dsp::polivoks
{
/** Targets of the Polivoks filter. */
struct Parameters
{
    double cutoffHz = 1000.0;
    double resonance = 0.0; // 0..1
    double driveDb = 0.0;   // -24..12
    std::uint8_t mode = 0;  // 0 low-pass, 1 band-pass
};

/** How many times faster than the host the filter core runs. */
enum class InternalRateFactor : std::uint8_t
{
    x2 = 2,
    x4 = 4,
    x8 = 8
};

/** One host-rate sample of both responses of the circuit. */
struct Outputs
{
    double lowPass = 0.0;
    double bandPass = 0.0;
};

/** A measured cutoff/current pair of the programme-current law. */
struct CalibrationPoint
{
    double cutoffHz = 0.0;
    double programMicroamps = 0.0;
};

/** Every circuit constant of the model in one place; Filter::validCalibration
    checks it before the filter uses it. The defaults are the voice's circuit. */
struct Calibration
{
    static constexpr std::size_t maximumPoints = 33;

    std::array<CalibrationPoint, maximumPoints> points {};
    std::uint64_t pointCount = 0; // 0: the built-in logarithmic law
    double minimumProgramMicroamps = 1.5;
    double maximumProgramMicroamps = 15.0;
    double integrator1CurrentScale = 1.018;
    double integrator2CurrentScale = 0.982;
    double minimumSlewPerSecond = 2200.0;
    double maximumSlewPerSecond = 22000.0;
    double negativeSlewScale = 1.0;
    double integratorLeak = 2000.0;
    double inputGain = 0.4;
    double positiveLevel = 1.3;
    double negativeLevel = 1.18;
    double railLevel = 4.0;
    double crossoverResidual = 0.0;
    double crossoverThreshold = 0.0008;
    double crossoverSeconds = 0.0002;
    double levelDamping = 0.35;
    double noiseLevel = 0.0;
};
} // namespace vornith::dsp::polivoks
