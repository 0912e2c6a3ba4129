#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zarni::dsp::utility_filter
{
/** Targets of the utility filter; setParameters clamps every field. */
struct Parameters
{
    double cutoffHz = 1000.0;
    double resonance = 0.0; // 0..1
    double driveDb = 0.0;   // 0..12
    std::int32_t mode = 0;  // 0..9, see Filter::modeNames
};

/** The voice's stereo multimode filter (filter 3, and the substitute for filters
    1 and 2 in light-CPU mode): ten modes from trapezoidal one-pole and
    state-variable sections, an optional tanh drive, 2 ms parameter smoothing,
    and mode changes that fade over 5 ms into a second, freshly cleared bank. */
class Filter
{
public:
    static constexpr int modeCount = 10;
    static constexpr std::array<std::string_view, modeCount> modeNames {
        "LP 6", "LP 12", "LP 24", "HP 6", "HP 12", "HP 24", "BP 2-pole", "BP 4-pole", "Notch 2-pole", "Notch 4-pole"
    };
    static constexpr double inputLimit = 16.0;
    static constexpr double flushThreshold = 1.0e-24;

    /** The dampings of a mode's two sections at one resonance. */
    struct Dampings
    {
        double first = 0.0;
        double second = 0.0;
    };

    /** The two integrator states of one section. */
    struct State
    {
        double s1 = 0.0;
        double s2 = 0.0;
    };

    /** One state-variable section's coefficients. */
    struct Coefficients
    {
        double a1 = 0.0;
        double a2 = 0.0;
        double a3 = 0.0;
        double k = 0.0;
    };

    /** Left section 1, left section 2, right section 1, right section 2, and the
        mode these sections compute. */
    struct Bank
    {
        std::array<State, 4> states {};
        std::int32_t mode = 0;

        // The sections' coefficients and the tuning, resonance and mode they
        // were formed for: held settings reuse them instead of dividing again.
        struct Tuning
        {
            std::uint64_t tanBits = ~0ull;
            std::uint64_t resonanceBits = ~0ull;
            std::int32_t mode = -1;
        };
        Tuning tuning;
        Dampings dampings;
        Coefficients first;
        Coefficients second;
    };

    /** Which response a section hands on. */
    enum class Output
    {
        low = 0,
        high = 1,
        band = 2,
        notch = 3
    };

    Filter() noexcept;

    bool prepare (double sampleRate) noexcept;
    void setParameters (const Parameters& parameters) noexcept;
    void reset() noexcept;
    void processFrame (double& left, double& right) noexcept;

    const Parameters& targetParameters() const noexcept { return parameters; }
    bool isPrepared() const noexcept { return prepared; }

    static double smooth (double current, double target, double coefficient) noexcept;
    static Coefficients coefficients (double g, double damping) noexcept;
    static double section (State& state, double x, const Coefficients& c, Output type) noexcept;
    static void render (Bank& bank, double& left, double& right, double g, double resonance) noexcept;
    /** The two sections' coefficients for a tuning g, resonance and mode. */
    static void sectionCoefficients (std::int32_t mode, double g, double resonance, Coefficients& first,
                                     Coefficients& second) noexcept;
    static Dampings sectionDampings (std::int32_t mode, double resonance) noexcept;
    static void sectionCoefficients (std::int32_t mode, double g, const Dampings& dampings, Coefficients& first,
                                     Coefficients& second) noexcept;
    static double driveAmount (double driveDb) noexcept;

    /** Starts the fade to a freshly cleared bank when the target mode differs
        from the active bank's and no fade is running. */
    void beginModeTransition() noexcept;

private:
    friend struct FilterInspector;

    void clampParameters (const Parameters& requested, bool forceDerived) noexcept;
    void snapSmoothers() noexcept;
    void clearBanks() noexcept;

    Parameters parameters;
    // The last request as given: the same request again changes nothing.
    Parameters lastRequest;
    bool lastRequestValid = false;
    std::array<Bank, 2> banks {};
    double sampleRate = 48000.0;
    double smoothing = 1.0;
    double currentTan = 0.0;
    double targetTan = 0.0;
    double currentResonance = 0.0;
    double currentDrive = 0.0;
    double targetDrive = 0.0;
    std::uint32_t activeBank = 0;
    std::uint32_t transitionCount = 0;
    std::uint32_t transitionSamples = 240;
    bool prepared = false;
    bool transitionActive = false;
};
} // namespace zarni::dsp::utility_filter
