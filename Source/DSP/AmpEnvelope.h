#pragma once

#include <cmath>
#include <cstdint>

namespace vornith::dsp
{
/** Sample-exact ADSR with per-segment curvature.

    Every segment has a click-free minimum length (1 ms per full-scale step,
    longer for curved segments), parameter changes while a segment runs are
    taken without jumps, and a running release whose time alone changes is
    retimed along its own curve instead of being restarted.
*/
class AmpEnvelope
{
public:
    struct Parameters
    {
        float attack = 0.01f;
        float decay = 0.02f;
        float sustain = 0.7f;
        float release = 0.03f;
        float attackCurve = 0.0f;
        float decayCurve = 0.0f;
        float releaseCurve = 0.0f;
    };

    enum class Stage : std::int32_t
    {
        Idle = 0,
        Attack = 1,
        Decay = 2,
        Sustain = 3,
        Release = 4
    };

    struct Timing
    {
        double attackSeconds = 0.0;
        double decaySeconds = 0.0;
        double releaseSeconds = 0.0;
    };

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void setParameters (Parameters newParameters) noexcept;

    void noteOn() noexcept;
    void noteOff() noexcept;

    /** The next sample's value. Inline because every voice calls it for two
        to six envelopes per sample: a held level (sustain, idle) and the inner
        samples of a straight segment take the short way; segment ends, curves
        and retimed releases take the full step. */
    float getNextValue() noexcept
    {
        if (remaining > 1 && segmentCurve == 0.0f && ! releaseRetimed)
        {
            if (stage == Stage::Release)
                ++releaseElapsed;
            value += increment;
            --remaining;
        }
        else if (remaining != 0)
        {
            advanceSegment();
        }
        if (std::abs (value) < silenceThreshold)
            value = 0.0;
        return (float) value;
    }

    /** How many of the next steps take the short way (the inner samples of a
        straight segment): 0 on a held level, a curve or a retimed release. */
    std::uint32_t straightStepsLeft() const noexcept
    {
        return remaining > 1 && segmentCurve == 0.0f && ! releaseRetimed ? remaining - 1 : 0;
    }

    /** The next `steps` values when they all take the short way (at most
        straightStepsLeft()), each exactly as getNextValue gives it; writes
        them to `values` unless it is null and returns the last. */
    float nextStraightValues (std::uint32_t steps, float* values) noexcept
    {
        if (stage == Stage::Release)
            releaseElapsed += steps;
        remaining -= steps;
        double v = value;
        for (std::uint32_t i = 0; i < steps; ++i)
        {
            v += increment;
            if (std::abs (v) < silenceThreshold)
                v = 0.0;
            if (values != nullptr)
                values[i] = (float) v;
        }
        value = v;
        return (float) v;
    }

    void enterStage (Stage newStage) noexcept;
    void finishCurrentStage() noexcept;
    void retimeRelease() noexcept;
    void startRamp (float newTarget, std::uint32_t samples, float curve) noexcept;

    std::uint32_t samplesFor (float seconds, float fraction) const noexcept;
    std::uint32_t segmentSamples (double segmentTarget, float seconds, float fraction) const noexcept;

    static Parameters sanitize (Parameters p) noexcept;
    static Timing previewTiming (Parameters p, double sampleRate) noexcept;
    static std::uint32_t maximumReleaseSamples (Parameters p, double sampleRate) noexcept;

    /** The curvature law shared by every segment: x / ((1 - k) x + k). */
    static double shape (double x, double curve) noexcept;

    Stage getStage() const noexcept { return stage; }
    double getValue() const noexcept { return value; }
    double getSampleRate() const noexcept { return sampleRate; }
    const Parameters& getParameters() const noexcept { return parameters; }
    std::uint32_t getRemaining() const noexcept { return remaining; }

private:
    friend struct AmpEnvelopeInspector;

    // Values this close to zero are zero, so long tails end in true silence.
    static constexpr double silenceThreshold = (double) 1.0e-15f;

    void advanceSegment() noexcept;
    void clearRuntime() noexcept;
    void beginSegment (double newTarget, std::uint32_t length, float curve) noexcept;
    std::uint32_t minimumLength (double distance, float curve) const noexcept;
    void advanceToNextStage() noexcept;
    void moveSustainLevel() noexcept;

    Parameters parameters;
    Stage stage = Stage::Idle;
    double sampleRate = 48000.0;
    double value = 0.0;
    double target = 0.0;
    double increment = 0.0;
    std::uint32_t remaining = 0;
    double startValue = 0.0;
    double inverseLength = 0.0;
    std::uint32_t segmentLength = 0;
    float segmentCurve = 0.0f;
    bool releaseRetimed = false;
    std::uint32_t releaseElapsed = 0;
    double retimeProgress = 0.0;
    double retimeShape = 0.0;
};
} // namespace vornith::dsp
