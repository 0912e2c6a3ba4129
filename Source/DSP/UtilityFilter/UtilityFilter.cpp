/*
 * Filters a stereo signal one frame at a time in one of ten modes, with optional tanh drive in
 * front. setParameters only moves the targets; processFrame glides the working values towards them
 * and runs the active one of two banks. When the target mode differs from that bank's, the other
 * bank is cleared and fed the same input, the two outputs are crossfaded, and the banks then swap
 * roles. Until prepare has succeeded, processFrame does no more than limit its input. Each bank
 * keeps the coefficients of its last tuning, so settled settings cost no divisions in the
 * state-variable modes.
 */
#include "DSP/UtilityFilter/UtilityFilter.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/ParameterLimits.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zarni::dsp::utility_filter
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double butterworthFirstDamping = 1.8477590650225735;
// The two four-pole numbers add up to 4, so the second section's damping ends at 1/4 at full
// resonance, the same end point as the other state-variable modes.
constexpr double fourPoleResonanceSpan = 2.6934370351236234;
constexpr double fourPoleSecondDamping = 1.3065629648763766;

double flush (double x) noexcept
{
    // A NaN fails both comparisons and passes through unchanged, so the finite checks after the
    // filter still see it.
    return (x < Filter::flushThreshold && x > -Filter::flushThreshold) ? 0.0 : x;
}

/** Damping of a section at zero resonance, for the modes built from sections. */
double sectionShape (std::int32_t mode) noexcept
{
    return (mode == 8 || mode == 9) ? 0.5 : 0.7071067811865476;
}

Filter::Output outputKind (std::int32_t mode) noexcept
{
    switch (mode)
    {
        case 3: case 4: case 5: return Filter::Output::high;
        case 6: case 7: return Filter::Output::band;
        case 8: case 9: return Filter::Output::notch;
        default: return Filter::Output::low;
    }
}

bool isOnePole (std::int32_t mode) noexcept { return mode == 0 || mode == 3; }
bool isFourPole (std::int32_t mode) noexcept { return mode == 2 || mode == 5 || mode == 7 || mode == 9; }
bool isButterworthPair (std::int32_t mode) noexcept { return mode == 2 || mode == 5; }

bool sameBits (double a, double b) noexcept
{
    return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b);
}
} // namespace

Filter::Filter() noexcept
{
    targetTan = currentTan = std::tan (pi * parameters.cutoffHz / sampleRate);
}

double Filter::driveAmount (double driveDb) noexcept
{
    // The factor is ln(10)/20, so the exponential is the decibel value as a linear gain. 0 dB
    // gives 0, and 12 dB gives 0.5 * (3.981 - 1), about 1.49.
    return 0.5 * (std::exp (0.11512925464970229 * driveDb) - 1.0);
}

double Filter::smooth (double current, double target, double coefficient) noexcept
{
    // A glide that has arrived stays there (the step below would give the
    // target back too).
    if (current == target)
        return target;
    current += (target - current) * coefficient;
    // The tolerance is relative for targets above 1 and absolute below. Landing exactly on the
    // target matters to the callers: render reuses its coefficients only for identical bits, and
    // processFrame skips the tanh only at a drive of exactly 0.
    if (std::abs (current - target) < std::max (std::abs (target), 1.0) * 1.0e-10)
        current = target;
    return current;
}

void Filter::clampParameters (const Parameters& requested, bool forceDerived) noexcept
{
    using vornith::dsp::sanitise;

    // The voice hands the same targets over sample after sample, often with
    // only the cutoff moved; a field given as it was last time would clamp to
    // the same value and derive nothing new, so only the fields that differ
    // are taken again.
    const bool fresh = forceDerived || ! lastRequestValid;
    if (! fresh && sameBits (requested.cutoffHz, lastRequest.cutoffHz)
        && sameBits (requested.resonance, lastRequest.resonance) && sameBits (requested.driveDb, lastRequest.driveDb)
        && requested.mode == lastRequest.mode)
        return;
    const bool cutoffGiven = fresh || ! sameBits (requested.cutoffHz, lastRequest.cutoffHz);
    const bool driveGiven = fresh || ! sameBits (requested.driveDb, lastRequest.driveDb);
    const bool resonanceGiven = fresh || ! sameBits (requested.resonance, lastRequest.resonance);
    const bool modeGiven = fresh || requested.mode != lastRequest.mode;
    // The request is stored as given, before clamping. A repeated out-of-range value is therefore
    // recognised, although the stored parameter differs from it.
    lastRequest = requested;
    lastRequestValid = true;

    if (cutoffGiven)
    {
        // Up to the highest cutoff this rate can hold rather than the parameter's top.
        const double cutoff = sanitise (requested.cutoffHz, (double) vornith::parameters::audibleHz.minimum, 0.45 * sampleRate,
                                        (double) vornith::parameters::defaultOf ("filter3.frequency"));
        // Different requests can clamp to the same cutoff, and then the tangent is still right.
        // The 0.45 ceiling keeps its argument below the pole at half the sample rate: at 48 kHz
        // the limit is 21600 Hz, where the tangent is about 6.3.
        if (forceDerived || cutoff != parameters.cutoffHz)
            targetTan = std::tan (pi * cutoff / sampleRate);
        parameters.cutoffHz = cutoff;
    }
    if (driveGiven)
    {
        const double drive = vornith::dsp::sanitiseTo (requested.driveDb, vornith::parameters::parameter ("filter3.drive").bounds, 0.0);
        if (forceDerived || drive != parameters.driveDb)
            targetDrive = drive == 0.0 ? 0.0 : driveAmount (drive);
        parameters.driveDb = drive;
    }
    if (resonanceGiven)
        parameters.resonance = sanitise (requested.resonance, 0.0, 1.0, 0.0);
    // The banks keep their old mode here; the next processFrame notices the difference and starts
    // the fade.
    if (modeGiven)
        parameters.mode = std::clamp (requested.mode, (std::int32_t) 0, (std::int32_t) (modeCount - 1));
}

bool Filter::prepare (double rate) noexcept
{
    // Cleared first, so a rejected rate leaves even a previously prepared filter unprepared.
    prepared = false;
    if (! std::isfinite (rate) || rate < 8000.0 || rate > 384000.0)
        return false;

    sampleRate = rate;
    // One-pole step for a 2 ms time constant. At 48 kHz it is 1 - exp(-1/96), about 0.0104, so a
    // glide covers some 63% of its distance in 96 frames.
    smoothing = 1.0 - std::exp (-1.0 / (0.002 * rate));
    transitionSamples = (std::uint32_t) vornith::dsp::samplesForSeconds (0.005, rate);
    // Forced, because the tangent and the cutoff ceiling depend on the new rate even when no
    // parameter changed. It has to come before reset, which copies the derived targets and the
    // mode.
    clampParameters (parameters, true);
    reset();
    prepared = true;
    return true;
}

void Filter::setParameters (const Parameters& requested) noexcept
{
    clampParameters (requested, false);
}

void Filter::clearBanks() noexcept
{
    // Both banks take the target mode, so no fade starts on the next frame. Their cached
    // coefficients may stay, since they depend on tuning, resonance and mode but not on the
    // states.
    for (Bank& bank : banks)
    {
        bank.states = {};
        bank.mode = parameters.mode;
    }
}

void Filter::snapSmoothers() noexcept
{
    currentTan = targetTan;
    currentResonance = parameters.resonance;
    currentDrive = targetDrive;
}

void Filter::reset() noexcept
{
    clearBanks();
    activeBank = 0;
    transitionCount = 0;
    transitionActive = false;
    snapSmoothers();
}

void Filter::beginModeTransition() noexcept
{
    // A mode requested during a fade waits until the fade ends. Going from mode 1 to 4 and back to
    // 1 midway first completes the fade to 4, then starts another one to 1.
    if (transitionActive || parameters.mode == banks[activeBank].mode)
        return;
    Bank& incoming = banks[activeBank ^ 1u];
    incoming.states = {};
    incoming.mode = parameters.mode;
    transitionActive = true;
    transitionCount = 0;
}

Filter::Coefficients Filter::coefficients (double g, double damping) noexcept
{
    Coefficients c;
    c.k = damping;
    // Solves the section's feedback loop within the sample, for g = tan(pi * cutoff / rate) and k
    // the damping. With g = 1 and k = 2, a1, a2 and a3 are all 0.25. For g >= 0 and positive
    // damping the divisor is at least 1.
    c.a1 = 1.0 / (1.0 + g * (g + damping));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    return c;
}

namespace
{
/** Both channels side by side: every operation on them is the same IEEE
    arithmetic as on one channel alone. */
typedef double Channels __attribute__ ((vector_size (16)));

Channels flush (Channels x) noexcept
{
    // Vector comparisons give a mask per lane, hence & rather than &&. The choice is also made per
    // lane, so flushing one channel leaves the other alone.
    return (x < Filter::flushThreshold) & (x > -Filter::flushThreshold) ? Channels {} : x;
}

/** Filter::section with the response fixed, so the frame loop builds without
    a call or a choice per sample; on one channel (double) or both (Channels). */
template <Filter::Output type, typename Value>
[[gnu::always_inline]] inline Value sectionStep (Value& s1, Value& s2, Value x, const Filter::Coefficients& c) noexcept
{
    // Band and low both need the old states, so the states are overwritten only afterwards. From
    // silence with g = 1, k = 2 and x = 1, band and low are 0.25, both states become 0.5, and the
    // high output is 1 - 0.5 - 0.25 = 0.25. Scaling the band output by k holds its peak at unity
    // whatever the resonance.
    const Value band = c.a1 * s1 + c.a2 * (x - s2);
    const Value low = s2 + c.a2 * s1 + c.a3 * (x - s2);
    s1 = flush (2.0 * band - s1);
    s2 = flush (2.0 * low - s2);
    if constexpr (type == Filter::Output::high)
        return x - c.k * band - low;
    else if constexpr (type == Filter::Output::band)
        return c.k * band;
    else if constexpr (type == Filter::Output::notch)
        return x - c.k * band;
    else
        return low;
}

template <Filter::Output type>
double sectionOf (Filter::State& state, double x, const Filter::Coefficients& c) noexcept
{
    return sectionStep<type> (state.s1, state.s2, x, c);
}

/** Both channels through one or two sections of one response, together. */
template <Filter::Output type, bool twoSections>
void renderSections (Filter::Bank& bank, double& left, double& right) noexcept
{
    auto& st = bank.states; // left one, left two, right one, right two
    Channels s1 { st[0].s1, st[2].s1 }, s2 { st[0].s2, st[2].s2 };
    Channels result = sectionStep<type> (s1, s2, Channels { left, right }, bank.first);
    st[0] = { s1[0], s2[0] };
    st[2] = { s1[1], s2[1] };
    if constexpr (twoSections)
    {
        // The second section filters the first one's output, with its own states and coefficients.
        Channels t1 { st[1].s1, st[3].s1 }, t2 { st[1].s2, st[3].s2 };
        result = sectionStep<type> (t1, t2, result, bank.second);
        st[1] = { t1[0], t2[0] };
        st[3] = { t1[1], t2[1] };
    }

    // A channel that went non-finite starts again from silence.
    for (int c = 0; c < 2; ++c)
        if (! std::isfinite (result[c]))
        {
            // Both sections of the failed channel are cleared, because a non-finite state would
            // feed itself back in every later frame. The other channel keeps its states.
            st[(std::size_t) (2 * c)] = {};
            st[(std::size_t) (2 * c + 1)] = {};
            result[c] = 0.0;
        }
    result = flush (result);
    left = result[0];
    right = result[1];
}

template <bool twoSections>
void renderSectionsOf (Filter::Output type, Filter::Bank& bank, double& left, double& right) noexcept
{
    // Turns the runtime response into a template argument once per frame, so that the section
    // arithmetic itself has no branch on it.
    switch (type)
    {
        case Filter::Output::high: return renderSections<Filter::Output::high, twoSections> (bank, left, right);
        case Filter::Output::band: return renderSections<Filter::Output::band, twoSections> (bank, left, right);
        case Filter::Output::notch: return renderSections<Filter::Output::notch, twoSections> (bank, left, right);
        case Filter::Output::low: break;
    }
    renderSections<Filter::Output::low, twoSections> (bank, left, right);
}
} // namespace

double Filter::section (State& state, double x, const Coefficients& c, Output type) noexcept
{
    switch (type)
    {
        case Output::high: return sectionOf<Output::high> (state, x, c);
        case Output::band: return sectionOf<Output::band> (state, x, c);
        case Output::notch: return sectionOf<Output::notch> (state, x, c);
        case Output::low: break;
    }
    return sectionOf<Output::low> (state, x, c);
}

Filter::Dampings Filter::sectionDampings (std::int32_t mode, double r) noexcept
{
    const double f = sectionShape (mode);
    // Only the second section of the Butterworth pair follows the resonance: its damping falls
    // from about 0.765 at r = 0 to 0.25 at r = 1, while the first stays fixed.
    if (isButterworthPair (mode))
        return { butterworthFirstDamping, 1.0 / (fourPoleResonanceSpan * r * r + fourPoleSecondDamping) };
    // f is the reciprocal of the damping at zero resonance: 0.7071 gives 1.414 and the notches'
    // 0.5 gives 2. At r = 1 both reach 0.25. The zero is a placeholder, since four-pole band and
    // notch modes reuse the first section's coefficients.
    return { 1.0 / ((4.0 - f) * r * r + f), 0.0 };
}

void Filter::sectionCoefficients (std::int32_t mode, double g, const Dampings& dampings, Coefficients& first,
                                  Coefficients& second) noexcept
{
    first = coefficients (g, dampings.first);
    second = ! isFourPole (mode)       ? Coefficients {}
           : isButterworthPair (mode) ? coefficients (g, dampings.second)
                                      : first;
}

void Filter::sectionCoefficients (std::int32_t mode, double g, double r, Coefficients& first,
                                  Coefficients& second) noexcept
{
    sectionCoefficients (mode, g, sectionDampings (mode, r), first, second);
}

void Filter::render (Bank& bank, double& left, double& right, double g, double r) noexcept
{
    const std::int32_t mode = bank.mode;
    double* const channels[2] = { &left, &right };

    if (isOnePole (mode))
    {
        // The one-pole modes ignore resonance and use only s1 of each channel's first section.
        // With g = 1, G is 0.5: an input of 1 from silence gives y = 0.5 and leaves s = 1, so a
        // second 1 gives y = 1.
        const double G = g / (1.0 + g);
        for (int c = 0; c < 2; ++c)
        {
            double& s = bank.states[(std::size_t) (2 * c)].s1;
            const double x = *channels[c];
            const double v = (x - s) * G;
            const double y = s + v;
            s = flush (y + v);
            const double result = mode == 0 ? y : x - y;
            if (! std::isfinite (result))
            {
                bank.states[(std::size_t) (2 * c)] = {};
                bank.states[(std::size_t) (2 * c + 1)] = {};
                *channels[c] = 0.0;
                continue;
            }
            *channels[c] = flush (result);
        }
        return;
    }

    // A moving cutoff alone leaves the dampings as they were: only the
    // tuning's part of the coefficients is formed again.
    auto& tuning = bank.tuning;
    const std::uint64_t gBits = std::bit_cast<std::uint64_t> (g);
    const std::uint64_t rBits = std::bit_cast<std::uint64_t> (r);
    if (tuning.mode != mode || tuning.resonanceBits != rBits)
    {
        bank.dampings = sectionDampings (mode, r);
        // Storing the inverted bits makes the tuning test below fail for certain, so new dampings
        // always lead to new coefficients even when g has not moved.
        tuning = { ~gBits, rBits, mode };
    }
    if (tuning.tanBits != gBits)
    {
        sectionCoefficients (mode, g, bank.dampings, bank.first, bank.second);
        tuning.tanBits = gBits;
    }
    if (isFourPole (mode))
        renderSectionsOf<true> (outputKind (mode), bank, left, right);
    else
        renderSectionsOf<false> (outputKind (mode), bank, left, right);
}

void Filter::processFrame (double& left, double& right) noexcept
{
    left = vornith::dsp::sanitise (left, -inputLimit, inputLimit, 0.0);
    right = vornith::dsp::sanitise (right, -inputLimit, inputLimit, 0.0);
    if (! prepared)
        return;

    // The glide runs on the tangent rather than the cutoff, so a moving cutoff needs no tan per
    // frame.
    currentTan = smooth (currentTan, targetTan, smoothing);
    currentResonance = smooth (currentResonance, parameters.resonance, smoothing);
    currentDrive = smooth (currentDrive, targetDrive, smoothing);

    if (currentDrive > 0.0)
    {
        // Dividing by the drive keeps the gain of quiet signals at 1 and caps loud ones at 1 /
        // drive, about 0.67 at 12 dB. The check above also avoids 0 / 0.
        left = std::tanh (currentDrive * left) / currentDrive;
        right = std::tanh (currentDrive * right) / currentDrive;
    }

    beginModeTransition();

    double activeLeft = left;
    double activeRight = right;
    render (banks[activeBank], activeLeft, activeRight, currentTan, currentResonance);

    if (transitionActive)
    {
        double incomingLeft = left;
        double incomingRight = right;
        render (banks[activeBank ^ 1u], incomingLeft, incomingRight, currentTan, currentResonance);
        const double c = (double) transitionCount / (double) transitionSamples;
        // Smoothstep weight with level ends: c = 0.25 gives about 0.156 and c = 0.5 gives 0.5. The
        // first frame of a fade has weight 0, so the cleared bank enters unheard.
        const double w = c * c * (3.0 - 2.0 * c);
        activeLeft += (incomingLeft - activeLeft) * w;
        activeRight += (incomingRight - activeRight) * w;
        if (++transitionCount >= transitionSamples)
        {
            // The old bank's states go stale from here on, which is harmless because
            // beginModeTransition clears them before that bank is used again.
            activeBank ^= 1u;
            transitionActive = false;
        }
    }

    left = activeLeft;
    right = activeRight;
}
} // namespace zarni::dsp::utility_filter
