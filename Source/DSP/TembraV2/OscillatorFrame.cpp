// Per-frame rendering of the three rows: analog waveforms, the hand-over to
// lent wavetable and one-shot sources, and phase-only frames for silent copies.

#include "DSP/TembraV2/Oscillator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vornith::dsp::tembra_v2
{
namespace
{
constexpr double outputScale = 0.8;

/** Odd polynomial close to sin(pi t / 2) plus faint low harmonics; the upper
    two fade out as they approach 0.45 of the sample rate. */
double polynomialSine (double phase, double dt) noexcept
{
    // The row's phase becomes a triangle value first, so one odd polynomial in t covers the whole
    // cycle. Its coefficients sum to 1, so x comes out as 1 at t = 1 and -1 at t = -1.
    const double t = Oscillator::triangleForPhase (phase);
    const double t2 = t * t;
    const double x = t * (1.5707858048834822 + t2 * (-0.6458464114140582 + t2 * (0.07933540817767006 + t2 * -0.004274801647093959)));
    const double m = x * x;
    // The 5th harmonic keeps full strength while 5 dt is at most 0.40 and is gone at 0.45. At 48
    // kHz that means full up to 3840 Hz (dt = 0.08) and nothing from 4320 Hz (dt = 0.09).
    const double g5 = 0.001 * std::clamp ((0.45 - 5.0 * dt) * 20.000000000000004, 0.0, 1.0);
    const double g3 = -0.003981071706 * std::clamp ((0.45 - 3.0 * dt) * 20.000000000000004, 0.0, 1.0);
    // With x as sin a and m as its square, the brackets are multiple-angle identities: 1 - 2m is
    // cos 2a, x(16m^2 - 20m + 5) is sin 5a and x(3 - 4m) is sin 3a. The harmonics therefore need
    // no further sine evaluations.
    return 0.903602004 * (x + 0.001995262315 * (1.0 - 2.0 * m) + g5 * x * (16.0 * m * m - 20.0 * m + 5.0) + g3 * x * (3.0 - 4.0 * m));
}

// Checked in double before the narrowing cast, because converting a finite double beyond float's
// range is undefined behaviour. NaN and infinity fail too.
bool fitsInFloat (double v) noexcept
{
    return std::isfinite (v) && std::abs (v) <= (double) FLT_MAX;
}
} // namespace

// Inlined into the frame renderers: it runs for every row of every sounding copy.
[[gnu::always_inline]] inline double Oscillator::analogValue (RowState& row, double dt) const noexcept
{
    // Runs for every waveform, not just square and triangle, because it also updates the row's
    // state. The triangle case below reads triangleState after this update.
    const double s = advanceSquareAndTriangle (row, dt);
    const double p = row.phase;

    switch (row.waveform)
    {
        case triangle:   return row.triangleState;
        case saw:        return 1.0 - 2.0 * p + polyBlep (p, dt);
        case square:     return s;
        case wide:       return bandlimitedPulse (p, dt, 0.29, polyBlep (p, dt));
        case narrow:     return bandlimitedPulse (p, dt, 0.15, polyBlep (p, dt));
        case whiteNoise: return whiteSample;
        case pinkNoise:  return pinkSample;
        case sine:       return polynomialSine (p, dt);
        default:         return 0.0;
    }
}

// Moves a fade one sample towards 1 or 0 and returns the new mix, which the caller must store.
// Landing exactly on the ends matters, as callers test mix == 0.0 and mix >= 1.0. With a step of
// 0.1, ten additions give 0.9999999999999999, which the snap turns into 1.
double Oscillator::moveMix (double mix, bool active) const noexcept
{
    // Summing 1/N steps in floating point can land a hair short of the end;
    // the fade must still finish after exactly N samples.
    constexpr double snap = 1.0e-9;
    if (active)
    {
        const double next = mix + sourceFadeStep;
        return next >= 1.0 - snap ? 1.0 : next;
    }
    const double next = mix - sourceFadeStep;
    return next <= snap ? 0.0 : next;
}

bool Oscillator::renderFrameWithIncrements (const std::array<double, 3>& increments, float* out) noexcept
{
    // Must precede the mask tests, so that they and the rendering see the state after settling.
    settleOwedSilentFrames();
    // Captured before rendering, since a row that finishes its fade clears its mask bit during
    // this very frame.
    oneShotFrame = oneShotRowMask != 0;

    if (copySilent)
    {
        renderPhaseOnlyFrame (increments, out);
        return true;
    }
    // One-shots are tested first because this variant also handles wavetable rows, and both may be
    // fading on the same row.
    if (oneShotRowMask != 0)
        return renderFrameWithIncrementsImpl<true, true> (increments, out);
    if (wavetableRowMask != 0)
        return renderFrameWithIncrementsImpl<true, false> (increments, out);
    return renderFrameWithIncrementsImpl<false, false> (increments, out);
}

// The flags remove the lent-source branches from frames that need none. Without one-shot rows,
// left and right are equal and rightRowSample is not written.
template <bool withLentRows, bool withOneShotRows>
bool Oscillator::renderFrameWithIncrementsImpl (const std::array<double, 3>& increments, float* out) noexcept
{
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        auto& row = rows[r];
        const double dt = increments[r];
        const double analog = analogValue (row, dt);
        double left = analog;
        double right = analog;

        if constexpr (withLentRows)
        {
            const auto bit = (std::uint8_t) (1u << r);
            // dt is in cycles per sample, so 0.01 at 48 kHz gives 480 Hz.
            const double rowFrequency = sampleRate * dt;

            if ((wavetableRowMask & bit) != 0)
            {
                const double mix = wavetableMix[r] = moveMix (wavetableMix[r], wavetableActive[r]);
                if ((mix > 0.0 || wavetableActive[r]) && wavetableOscillator[r] != nullptr)
                {
                    wavetableOscillator[r]->setFrequencyHz (rowFrequency);
                    const double w = wavetableOscillator[r]->processSample();
                    left = right = mix >= 1.0 ? w : analog + mix * (w - analog);
                }
                // The bit outlives wavetableActive until the fade-out reaches 0. Once no bits are
                // left in either mask, later frames take the analog-only variant.
                if (! wavetableActive[r] && mix == 0.0)
                    wavetableRowMask &= (std::uint8_t) ~bit;
            }

            if constexpr (withOneShotRows)
            {
                if ((oneShotRowMask & bit) != 0)
                {
                    const double mix = oneShotMix[r] = moveMix (oneShotMix[r], oneShotActive[r]);
                    if ((mix > 0.0 || oneShotActive[r]) && player[r] != nullptr)
                    {
                        const auto frame = player[r]->renderFrame (rowFrequency);
                        const double blended = left;
                        // Adding the difference from analog, not from blended, makes opposite
                        // fades cancel the analog part. With the wavetable at 0.75 and the
                        // one-shot at 0.25, the result is 0.75 w + 0.25 frame. At full mix the
                        // one-shot replaces everything beneath it.
                        left = mix >= 1.0 ? frame[0] : blended + mix * (frame[0] - analog);
                        right = mix >= 1.0 ? frame[1] : blended + mix * (frame[1] - analog);
                    }
                    if (! oneShotActive[r] && mix == 0.0)
                    {
                        // The player is stopped only after its fade has reached 0, so the tail is
                        // still rendered.
                        oneShotRowMask &= (std::uint8_t) ~bit;
                        if (player[r] != nullptr)
                            player[r]->stop();
                    }
                }
            }
        }

        const double gain = row.level * outputScale;
        const double leftOut = left * gain;
        const double rightOut = right * gain;
        // A failure ends the frame at once: this row outputs 0 and does not advance its phase, and
        // the rows after it are neither rendered nor written to out. The caller learns of it from
        // the false result.
        if (! fitsInFloat (leftOut) || (withOneShotRows && ! fitsInFloat (rightOut)))
        {
            latchFault();
            out[r] = 0.0f;
            return false;
        }

        out[r] = (float) leftOut;
        if constexpr (withOneShotRows)
            rightRowSample[r] = (float) rightOut;

        // Comes last, so the sample above uses the phase from before this step.
        advancePhase (row, dt);
    }
    return true;
}

template bool Oscillator::renderFrameWithIncrementsImpl<true, true> (const std::array<double, 3>&, float*) noexcept;
template bool Oscillator::renderFrameWithIncrementsImpl<true, false> (const std::array<double, 3>&, float*) noexcept;
template bool Oscillator::renderFrameWithIncrementsImpl<false, false> (const std::array<double, 3>&, float*) noexcept;

// Mirrors the sounding path without producing audio: square and triangle state, source fades and
// phases all move on, while both outputs are zeroed.
void Oscillator::renderPhaseOnlyFrame (const std::array<double, 3>& increments, float* out) noexcept
{
    // A silent copy keeps its timing, so it rejoins in step when its gain comes back.
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        auto& row = rows[r];
        const double dt = increments[r];
        const auto bit = (std::uint8_t) (1u << r);
        const double rowFrequency = sampleRate * dt;
        advanceSquareAndTriangle (row, dt);

        if ((wavetableRowMask & bit) != 0)
        {
            // Fades progress during silence too, so a source switched off meanwhile still finishes
            // its fade and releases its mask bit.
            const double mix = wavetableMix[r] = moveMix (wavetableMix[r], wavetableActive[r]);
            if (auto* osc = wavetableOscillator[r])
            {
                osc->setFrequencyHz (rowFrequency);
                if (osc->hasBank())
                {
                    // A running table fade must keep counting down; otherwise
                    // the phase alone is enough to stay in step.
                    if ((! oneShotFrame || mix > 0.0 || wavetableActive[r]) && osc->isCrossfading())
                        osc->processSample();
                    else
                        osc->advancePhaseOnly();
                }
            }
            if (! wavetableActive[r] && mix == 0.0)
                wavetableRowMask &= (std::uint8_t) ~bit;
        }

        if ((oneShotRowMask & bit) != 0)
        {
            const double mix = oneShotMix[r] = moveMix (oneShotMix[r], oneShotActive[r]);
            if (auto* p = player[r])
            {
                if (! (mix > 0.0) && ! oneShotActive[r])
                    p->stop();
                else if (p->isPlaying() && rowFrequency > 0.0 && std::isfinite (rowFrequency))
                    p->renderFrame (rowFrequency);
            }
            if (! oneShotActive[r] && mix == 0.0)
                oneShotRowMask &= (std::uint8_t) ~bit;
        }

        // Cleared along with out, so no right sample from an earlier sounding frame lingers.
        rightRowSample[r] = 0.0f;
        out[r] = 0.0f;
        advancePhase (row, dt);
    }
}
} // namespace vornith::dsp::tembra_v2
