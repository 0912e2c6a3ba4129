#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace oskel::dsp::stability
{
/** One step of the transport's motion: per channel the read delay in samples and
    how it is split into the normal (forward) and overtaking (backward) read. */
struct MotionFrame
{
    double delayLeft = 0.0, delayRight = 0.0;
    double forwardLeft = 0.0, forwardRight = 0.0;
    double backwardLeft = -1.0e-9, backwardRight = -1.0e-9;
    double backMixLeft = 0.0, backMixRight = 0.0;
    double wowLeft = 0.0, wowRight = 0.0;
    double flutterLeft = 0.0, flutterRight = 0.0;
    bool backActiveLeft = false, backActiveRight = false;
    bool crossedLeft = false, crossedRight = false;
};

/** Wow (three slow sines) and flutter (three faster sines) that move the tape's read
    head, with a seeded phase offset for the right channel and an extreme mode in which
    the read head may overtake the write head. */
class StabilityMotion
{
public:
    enum class RateLaw
    {
        exponential = 0,
        percent = 1
    };

    static constexpr std::size_t numSines = 6;
    static constexpr std::array<double, numSines> frequencies { 0.3, 0.7, 1.2, 5.7, 9.3, 13.1 };
    static constexpr std::array<double, numSines> startPhases { 0.0, 2.094395, 4.18879, 0.0, 1.047197, 2.617993 };
    static constexpr std::array<double, numSines> preparedOffsets { 2.3340974955374367, 1.4260559935183523,
                                                                    1.2433832547027357, 0.9116554027148294,
                                                                    4.095738282012696, -0.18110617054528663 };

    bool prepare (double sampleRate) noexcept;
    void reset (std::uint64_t seed) noexcept;
    MotionFrame next (float drift, float rate, float spread) noexcept;

    /** What stays fixed over a block in which drift, rate and spread hold still. */
    struct SteadyDepths
    {
        double wowDepth = 0.0, flutterDepth = 0.0;
        bool moving = false;
    };

    /** True when, at these settings, the read head cannot overtake the write head and
        every gate of the overtaking read is closed, so a step of the motion is just the
        two read delays (`nextSteady`). */
    bool isSteadyAt (float drift, float rate) const noexcept;
    SteadyDepths beginSteady (float drift, float rate, float spread) noexcept;
    /** One step of `next` for a steady block: the same read delays and the same
        advance of the sines, without the overtaking read's bookkeeping. */
    void nextSteady (const SteadyDepths& depths, double& delayLeft, double& delayRight) noexcept;
    /** `n` steps of `nextSteady` in a row, each step's two read delays stored in turn. */
    void steadyDelays (const SteadyDepths& depths, double* delayLeft, double* delayRight, std::size_t n) noexcept;
    /** No read delay of a steady block at these depths reaches further back than this. */
    double steadyDelayBound (const SteadyDepths& depths) const noexcept;

    static double phaseOffsetFor (std::uint64_t seed, std::size_t index) noexcept;
    static double rateScaleForControl (float rate) noexcept;
    static double rateScaleForControl (float rate, RateLaw law) noexcept;
    static double depthScaleForRate (float rate) noexcept;

    void setRateLaw (RateLaw law) noexcept
    {
        rateLaw = law;
        cachedRate = -1.0f;
    }
    RateLaw getRateLaw() const noexcept { return rateLaw; }

private:
    friend struct StabilityMotionInspector;

    void advancePhases (bool moving) noexcept;
    void steadyRun (const SteadyDepths& depths, double* delayLeft, double* delayRight, std::size_t n) noexcept;
    void advancePhasesOnly (std::size_t n) noexcept;
    void moveGate (double& gate, bool towardsOne) const noexcept;
    void updateRateCache (float rate) noexcept;
    void updateSpreadCache (double spread) noexcept;
    void resynchroniseRotors() noexcept;

    // The sines are carried as rotating (cos, sin) pairs, stepped by the same angle
    // the phases advance by and re-derived from the phases every few thousand samples,
    // so twelve sines per sample cost a few multiplications instead of library calls.
    static constexpr std::uint32_t resyncInterval = 4096;
    std::array<double, numSines> increments {}, stepCos {}, stepSin {}, rotorCos {}, rotorSin {};
    std::array<double, numSines> offsetCos {}, offsetSin {};
    float cachedRate = -1.0f;
    double cachedSpread = -1.0;
    double speed = 0.0, depthScale = 1.0;
    std::uint32_t resyncCountdown = 0;
    bool rotorsStale = true;

    std::array<double, numSines> phases = startPhases;
    std::array<double, numSines> offsets = preparedOffsets;
    double sampleRate = 48000.0;
    RateLaw rateLaw = RateLaw::exponential;
    double gateStep = 1.0 / 480.0;
    double extremeGate = 0.0, backGateLeft = 0.0, backGateRight = 0.0;
    bool negativeLeft = false, negativeRight = false;
};
// Per-sample steps, kept here so they inline into the transport's loop. The six sines
// are stepped two at a time (SSE2 pairs of doubles); each one gets exactly the
// arithmetic it would get on its own.
namespace motionPairs
{
using Double2 = double __attribute__ ((vector_size (16)));
using Mask2 = std::int64_t __attribute__ ((vector_size (16)));

inline Double2 load (const double* p) noexcept
{
    Double2 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void store (double* p, Double2 v) noexcept { std::memcpy (p, &v, sizeof (v)); }
} // namespace motionPairs

inline void StabilityMotion::advancePhases (bool moving) noexcept
{
    using namespace motionPairs;
    static_assert (numSines % 2 == 0);
    constexpr double twoPi = 6.283185307179586;
    for (std::size_t i = 0; i < numSines; i += 2)
    {
        const Double2 phase = load (&phases[i]) + load (&increments[i]);
        // "phase - (wrapped ? 2 pi : 0)"; subtracting 0 leaves the phase as it is.
        const Mask2 wrapped = phase > Double2 { twoPi, twoPi };
        Double2 wrap;
        const Mask2 wrapBits = wrapped & Mask2 { std::bit_cast<std::int64_t> (twoPi), std::bit_cast<std::int64_t> (twoPi) };
        std::memcpy (&wrap, &wrapBits, sizeof (wrap));
        store (&phases[i], phase - wrap);
    }
    if (moving)
    {
        for (std::size_t i = 0; i < numSines; i += 2)
        {
            const Double2 c = load (&rotorCos[i]), s = load (&rotorSin[i]);
            const Double2 stepC = load (&stepCos[i]), stepS = load (&stepSin[i]);
            store (&rotorCos[i], c * stepC - s * stepS);
            store (&rotorSin[i], s * stepC + c * stepS);
        }
        --resyncCountdown;
    }
    else
    {
        rotorsStale = true;
    }
}

inline void StabilityMotion::nextSteady (const SteadyDepths& depths, double& delayLeft, double& delayRight) noexcept
{
    double wowLeft = 0.0, wowRight = 0.0, flutterLeft = 0.0, flutterRight = 0.0;
    if (depths.moving)
    {
        if (rotorsStale || resyncCountdown == 0)
            resynchroniseRotors();
        double right[numSines];
        for (std::size_t i = 0; i < numSines; i += 2)
            motionPairs::store (&right[i], motionPairs::load (&rotorSin[i]) * motionPairs::load (&offsetCos[i])
                                               + motionPairs::load (&rotorCos[i]) * motionPairs::load (&offsetSin[i]));
        wowLeft = depths.wowDepth * (rotorSin[0] + rotorSin[1] + rotorSin[2]);
        flutterLeft = depths.flutterDepth * (rotorSin[3] + rotorSin[4] + rotorSin[5]);
        wowRight = depths.wowDepth * (right[0] + right[1] + right[2]);
        flutterRight = depths.flutterDepth * (right[3] + right[4] + right[5]);
    }
    delayLeft = sampleRate * (0.001 + 0.03 * (wowLeft + flutterLeft));
    delayRight = sampleRate * (0.001 + 0.03 * (wowRight + flutterRight));
    advancePhases (depths.moving);
}
} // namespace oskel::dsp::stability
