#pragma once

#include "CircuitAge.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp::fx
{
/** The master's ageing colour ("master.age"): soft asymmetric saturation with slow level
    drift and treble loss over the whole range, and over the top fifth two magnetic
    curve stages between emphasis filters and a falling six-pole low-pass. At age 0 a
    frame passes untouched. */
class WearColour
{
public:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    struct CurveStageState
    {
        double emphasis = 0.0, previousInput = 0.0, deEmphasis = 0.0, tone = 0.0;
        /** The curve's antiderivative at `previousInput`, once it has been worked out:
            each sample's value is the next sample's starting point. */
        double previousAntiderivative = 0.0;
        bool antiderivativeKnown = false;
    };

    struct ChannelState
    {
        double air = 0.0;
        std::array<CurveStageState, 2> stages {};
        std::array<std::array<double, 2>, 3> sections {};
        double dcPrevious = 0.0, dcState = 0.0;
    };

    void prepare (double sampleRate) noexcept;
    std::array<float, 2> process (std::array<float, 2> frame) noexcept;
    /** A block of frames in place, both channels side by side: the same numbers as
        `process` frame by frame. */
    void processBlock (float* left, float* right, std::size_t n) noexcept;
    void updateCoefficients() noexcept;

    /** The amount the stage glides to, 0..1 (the processor writes "master.age" / 100). */
    double targetAmount = 0.0;
    /** The share of the processed signal in the output; its target is always 1. */
    double targetWetShare = 1.0;

    void setAmountImmediately (double value) noexcept { amount = targetAmount = value; }

private:
    friend struct WearColourInspector;

    /** Steps the glides, the drift and the coefficients for one frame; false when the
        frame passes untouched. */
    bool advanceFrame() noexcept;
    /** The wet share after one frame's glide step from `share`. */
    double glidedWetShare (double share) const noexcept;
    /** Takes a block's glide steps when none of its frames can be touched
        (age 0, not gliding towards an age); false, with nothing done, when
        some may be. */
    bool skipUntouchedBlock (std::size_t n) noexcept;
    /** True when no frame of a block would move the amount, the wet share or the
        coefficients, and every frame runs the colour. */
    bool glidesSettled() const noexcept;
    double processChannel (double sample, double gain, ChannelState& state) const noexcept;
    double processCurveStage (double input, CurveStageState& state) const noexcept;

    double sampleRate = 48000.0;
    double smoothing = 0.0;
    double amount = 0.0, wetShare = 1.0;
    double ageCurve = 0.0, heavyCurve = 0.0, drive = 0.35, emphasis = 0.0, curveScale = 30000.0;
    double airPole = 0.0, tonePole = 0.0, deEmphasisPole = 0.0, emphasisPole = 0.0, dcPole = 0.0;
    double lowpassCutoffHz = 18000.0;
    std::array<Biquad, 3> lowpass {};
    std::array<ChannelState, 2> channels {};
    std::uint32_t coefficientCounter = 0, ageCounter = 0, ageDecimation = 1;
    /** The amount the coefficients were last worked out for (they depend on nothing else
        between preparations), so a settled amount costs no refresh. */
    double coefficientAmount = -1.0;
    double levelGain = 1.0;
    quarmelo::CircuitAge age;
    double drift = 0.0, levelDb = 0.0, asymmetry = 0.0;
};
} // namespace vornith::dsp::fx
