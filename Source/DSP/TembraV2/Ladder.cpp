/*
 * Filters one channel through four saturating one-pole stages in series, with the last stage's
 * output fed back to the input. `prepare` has to succeed before `setParameters` accepts anything;
 * the parameters are only targets, and smoothed copies glide towards them once per sample.
 * `processSample` advances those glides, runs the core twice at double rate and averages the two
 * results. Input, smoother or bound failures latch a fault that clears the core and gives silence
 * until `reset` or `prepare`. The health flags and the noted health must stay in step, so
 * `noteHealth` follows each change to them.
 */
#include "DSP/TembraV2/Ladder.h"

#include "DSP/Common/FilterCutoff.h"
#include "DSP/TembraV2/LadderTanh.h"
#include "DSP/TembraV2/VectorTanh.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vornith::dsp::tembra_v2
{
namespace
{
constexpr double pi = 3.141592653589793;

// A ladder stepped on its own takes the processor's fused multiply-add where
// it has one (chosen at load time); the library's fma gives the same bits
// elsewhere.
#if QUARMELO_WIDER_VECTORS
const bool fusedMultiplyAdd = []
{
    // This lambda runs during static initialisation, so the processor data that the next query
    // reads is set up explicitly first.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("fma") != 0;
}();
#else
constexpr bool fusedMultiplyAdd = false;
#endif
} // namespace

//==============================================================================
double Ladder::cutoffCeiling (double rate) noexcept
{
    return vornith::dsp::filterCutoffCeiling (rate);
}

// Square law, giving finer control at low settings: 0.5 gives 4.5 * 0.25 = 1.125 and 1 gives 4.5.
// The finite check comes first because a clamp would let NaN through; infinity also gives no
// feedback rather than the maximum.
double Ladder::resonanceToFeedback (double r) noexcept
{
    if (! std::isfinite (r))
        return 0.0;
    r = std::clamp (r, 0.0, 1.0);
    return 4.5 * r * r;
}

// Plain decibels to amplitude, so 6 dB gives about 1.995. The two literals are 10^(36/20) and
// 10^(-12/20), the gains at +36 dB and -12 dB; they do not follow the limit constants, so a
// changed limit needs a new literal too.
double Ladder::driveDbToGain (double db) noexcept
{
    if (! std::isfinite (db))
        return 1.0;
    if (db > maximumInputDriveDb)
        return 63.09573444801933;
    if (db < minimumInputDriveDb)
        return 0.251188643150958;
    return std::pow (10.0, db / 20.0);
}

// The share of the remaining distance a one-pole glide covers per step. At 48000 Hz and 0.005 s
// that is 1 - exp(-1/240), about 0.00416, so after 240 steps some 63% of the way is done.
double Ladder::smoothingCoefficient (double rate, double seconds) noexcept
{
    return 1.0 - std::exp (-1.0 / (rate * seconds));
}

//==============================================================================
bool Ladder::prepare (double rate) noexcept
{
    ++revision.value;
    // State is cleared before the rate is checked, so a rejected rate leaves the filter unprepared
    // and zeroed instead of running on with old coefficients.
    std::fill (std::begin (stage), std::end (stage), 0.0);
    sampleRate = internalRate = 0.0;
    stageGain = stateGain = lastOutput = 0.0;
    prepared = coefficientsValid = faultLatched = false;
    noteHealth();

    if (! std::isfinite (rate) || rate < 8000.0 || rate > 768000.0)
        return false;

    const double ceiling = cutoffCeiling (rate);
    // Parameters survive a new `prepare` where they still fit. A cutoff above the new ceiling is
    // not clamped to it but falls back to 1000 Hz, or to the ceiling if that is lower; the negated
    // test sends NaN the same way.
    if (! (cutoffHz >= minimumCutoffHz && cutoffHz <= ceiling))
        cutoffHz = std::min (ceiling, 1000.0);
    resonance = std::clamp (resonance, 0.0, 1.0);
    driveDb = std::clamp (driveDb, minimumInputDriveDb, maximumInputDriveDb);

    VectorTanh::resolve();

    sampleRate = rate;
    cutoffCeilingHz = ceiling;
    internalRate = 2.0 * rate;
    // Glides are timed against the outer rate, not the doubled one, because they advance once per
    // sample rather than once per substep.
    cutoffSmoothing = smoothingCoefficient (rate, 0.005);
    resonanceSmoothing = driveSmoothing = smoothingCoefficient (rate, 0.01);
    if (! (std::isfinite (internalRate) && std::isfinite (cutoffSmoothing) && std::isfinite (resonanceSmoothing)))
        return false;

    prepared = true;
    snapSmoothersToTargets();
    coefficientsValid = updateCoreCoefficient();
    noteHealth();
    return coefficientsValid;
}

// All or nothing: one value out of range rejects the whole set and leaves the old targets in
// place. Setting equal values returns early, so resting smoothers are not woken.
bool Ladder::setParameters (LadderParameters p) noexcept
{
    // Each range is written so that NaN fails it as well as infinities.
    if (! prepared || ! (p.cutoffHz >= minimumCutoffHz && p.cutoffHz <= cutoffCeilingHz))
        return false;
    if (! (p.resonance >= 0.0 && p.resonance <= 1.0 && p.driveDb >= minimumInputDriveDb
           && p.driveDb <= maximumInputDriveDb))
        return false;
    if (p.cutoffHz == cutoffHz && p.resonance == resonance && p.driveDb == driveDb)
        return true;

    ++revision.value;
    cutoffHz = p.cutoffHz;
    resonance = p.resonance;
    driveDb = p.driveDb;
    // The logarithm is left until the next glide step, so several changes between two samples cost
    // only one.
    targetLogCutoffStale = true;
    smoothersAtRest = false;
    coefficientsValid = true;
    noteHealth();
    return true;
}

// Keeps the parameters but drops the signal history and any fault, and jumps the glides straight
// to their targets.
void Ladder::reset() noexcept
{
    ++revision.value;
    clearCore();
    stageGain = stateGain = 0.0;
    faultLatched = false;
    if (prepared)
    {
        // The snap must come first: the coefficient is worked out from the smoothed cutoff it
        // sets.
        snapSmoothersToTargets();
        coefficientsValid = updateCoreCoefficient();
    }
    noteHealth();
}

void Ladder::clearCore() noexcept
{
    ++revision.value;
    std::fill (std::begin (stage), std::end (stage), 0.0);
    lastOutput = 0.0;
}

void Ladder::latchFault() noexcept
{
    ++revision.value;
    clearCore();
    // With the gains zeroed too, new parameters alone cannot revive the core; `reset` or `prepare`
    // has to rebuild them.
    stageGain = stateGain = 0.0;
    faultLatched = true;
    noteHealth();
}

void Ladder::snapSmoothersToTargets() noexcept
{
    ++revision.value;
    currentLogCutoff = targetLogCutoff = std::log (cutoffHz);
    targetLogCutoffStale = false;
    smoothersAtRest = false; // the next step finds out, with the same checks as any step
    // Taken back through exp, not copied from `cutoffHz`, so a snap gives the same bits as a glide
    // that lands on the target.
    smoothedCutoffHz = std::exp (currentLogCutoff);
    currentResonance = resonance;
    currentDriveDb = driveDb;
    feedback = resonanceToFeedback (currentResonance);
    driveGain = driveDbToGain (currentDriveDb);
}

// Turns the smoothed cutoff into the two stage gains g / (1 + g) and 1 / (1 + g), which sum to one
// up to rounding. For 1000 Hz at an internal 96000 Hz, g is about 0.03274 and the gains about
// 0.0317 and 0.9683. Both are stored only after every check, so a failure keeps the previous pair.
bool Ladder::updateCoreCoefficient() noexcept
{
    ++revision.value;
    const double g = std::tan (pi * smoothedCutoffHz / internalRate);
    const double onePlusG = 1.0 + g;
    if (! std::isfinite (g) || ! std::isfinite (onePlusG) || onePlusG <= 0.0)
        return false;
    const double gain = g / onePlusG;
    const double state = 1.0 / onePlusG;
    if (! std::isfinite (gain) || ! std::isfinite (state))
        return false;
    stageGain = gain;
    stateGain = state;
    return true;
}

void Ladder::refreshTargetLogCutoff() noexcept
{
    if (! targetLogCutoffStale)
        return;
    targetLogCutoff = std::log (cutoffHz);
    targetLogCutoffStale = false;
}

bool Ladder::glideSmoothers() noexcept
{
    refreshTargetLogCutoff();
    // A one-pole glide stops a few ulps short of its target; the coefficient
    // work is skipped once a step no longer changes the value, which gives the
    // same numbers as recomputing them. A glide that changed nothing (or landed
    // on its target) changes nothing at its next step either.
    bool moving = false;
    if (currentLogCutoff != targetLogCutoff)
    {
        // Gliding the logarithm makes the cutoff move by equal ratios: halfway from 100 Hz to
        // 10000 Hz is 1000 Hz.
        const double next = currentLogCutoff + (targetLogCutoff - currentLogCutoff) * cutoffSmoothing;
        if (next != currentLogCutoff || ! std::isfinite (next))
        {
            currentLogCutoff = next;
            smoothedCutoffHz = std::exp (currentLogCutoff);
            if (! std::isfinite (smoothedCutoffHz) || ! updateCoreCoefficient())
                return false;
            moving = currentLogCutoff != targetLogCutoff;
        }
    }
    if (currentResonance != resonance)
    {
        const double next = currentResonance + (resonance - currentResonance) * resonanceSmoothing;
        if (next != currentResonance || ! std::isfinite (next))
        {
            currentResonance = next;
            feedback = resonanceToFeedback (currentResonance);
            moving = moving || currentResonance != resonance;
        }
    }
    if (currentDriveDb != driveDb)
    {
        const double next = currentDriveDb + (driveDb - currentDriveDb) * driveSmoothing;
        if (next != currentDriveDb || ! std::isfinite (next))
        {
            currentDriveDb = next;
            driveGain = driveDbToGain (currentDriveDb);
            moving = moving || currentDriveDb != driveDb;
        }
    }
    const bool finite = std::isfinite (currentResonance) && std::isfinite (currentDriveDb)
                     && std::isfinite (feedback) && std::isfinite (driveGain);
    // Rest is declared only when none of the three glides can still move; a later `setParameters`
    // with new values ends it.
    smoothersAtRest = finite && ! moving;
    return finite;
}

// The stage states and the last output are checked as well, since two substeps of opposite sign
// can average to a small output while the core runs away.
bool Ladder::outputIsBounded (double output) const noexcept
{
    return withinBound (output) && withinBound (lastOutput) && withinBound (stage[0]) && withinBound (stage[1])
        && withinBound (stage[2]) && withinBound (stage[3]);
}

// Feedback uses the previous substep's output, so no equation has to be solved for the loop. Each
// stage mixes its saturated input with its state, then sets the state to twice the output minus
// the old state. With G = 0.25, H = 0.75, a zero state and a saturated input held at 0.4, the
// output is 0.1 and the state 0.2, then the output is 0.25 and the state 0.3, closing in on 0.4.
template <typename MultiplyAdd>
[[gnu::always_inline]] inline double Ladder::processInternalSubstep (double x) noexcept
{
    ++revision.value;
    using M = MultiplyAdd;
    const double G = stageGain;
    const double H = stateGain;
    // The same fused multiply-adds as the lane loops, so both give the same bits.
    const double y1 = M::apply (G, ladderTanhWith<M> (M::apply (-feedback, lastOutput, x * driveGain)), H * stage[0]);
    stage[0] = flushSubnormal (2.0 * y1 - stage[0]);
    const double y2 = M::apply (G, ladderTanhWith<M> (y1), H * stage[1]);
    stage[1] = flushSubnormal (2.0 * y2 - stage[1]);
    const double y3 = M::apply (G, ladderTanhWith<M> (y2), H * stage[2]);
    stage[2] = flushSubnormal (2.0 * y3 - stage[2]);
    const double y4 = M::apply (G, ladderTanhWith<M> (y3), H * stage[3]);
    stage[3] = flushSubnormal (2.0 * y4 - stage[3]);
    lastOutput = flushSubnormal (y4);
    return lastOutput;
}

// The input is held for both substeps, and the second carries on from the state the first left.
// The sum is returned unhalved; `processSample` does the averaging.
double Ladder::runInternalSubsteps (double x) noexcept
{
    const double first = processInternalSubstep<PortableMultiplyAdd> (x);
    return first + processInternalSubstep<PortableMultiplyAdd> (x);
}

#if QUARMELO_WIDER_VECTORS
// Compiled with fused multiply-add instructions whatever the rest of the build targets, so it may
// be called only when `fusedMultiplyAdd` is true.
[[gnu::target ("fma")]] double Ladder::runInternalSubstepsFused (double x) noexcept
{
    const double first = processInternalSubstep<HardwareMultiplyAdd> (x);
    return first + processInternalSubstep<HardwareMultiplyAdd> (x);
}
#else
// Never chosen here (fusedMultiplyAdd is false); kept so the class is the same everywhere.
double Ladder::runInternalSubstepsFused (double x) noexcept
{
    return runInternalSubsteps (x);
}
#endif

double Ladder::processSample (double x) noexcept
{
    if (! healthy())
        return 0.0;
    // The input is tested first, so a rejected sample never advances the glides.
    if (! acceptableInput (x) || ! advanceSmoothers())
    {
        latchFault();
        return 0.0;
    }

    const double output = (fusedMultiplyAdd ? runInternalSubstepsFused (x) : runInternalSubsteps (x)) * 0.5;
    if (! outputIsBounded (output))
    {
        latchFault();
        return 0.0;
    }
    return flushSubnormal (output);
}

// Compares by value, so +0 matches -0 and a NaN anywhere fails the match, even against itself. The
// revision count and the resting flag are left out.
bool Ladder::runtimeExactlyMatches (const Ladder& o) const noexcept
{
    // The cutoff target's logarithm is not compared: it is log (cutoffHz)
    // whether it was taken yet or not, and cutoffHz is compared.
    const double* const mine[] = { &cutoffHz, &resonance, &driveDb, &stage[0], &stage[1], &stage[2], &stage[3],
                                   &sampleRate, &internalRate, &currentLogCutoff, &smoothedCutoffHz,
                                   &currentResonance, &currentDriveDb, &feedback, &driveGain, &cutoffSmoothing,
                                   &resonanceSmoothing, &driveSmoothing, &stageGain, &stateGain, &lastOutput };
    // Entries are compared by position, so a member added to one table must go at the same place
    // in the other.
    const double* const theirs[] = { &o.cutoffHz, &o.resonance, &o.driveDb, &o.stage[0], &o.stage[1], &o.stage[2],
                                     &o.stage[3], &o.sampleRate, &o.internalRate, &o.currentLogCutoff,
                                     &o.smoothedCutoffHz, &o.currentResonance, &o.currentDriveDb,
                                     &o.feedback, &o.driveGain, &o.cutoffSmoothing, &o.resonanceSmoothing,
                                     &o.driveSmoothing, &o.stageGain, &o.stateGain, &o.lastOutput };
    static_assert (std::size (mine) == 21);
    for (std::size_t i = 0; i < std::size (mine); ++i)
        if (! (*mine[i] == *theirs[i]))
            return false;
    return prepared == o.prepared && coefficientsValid == o.coefficientsValid && faultLatched == o.faultLatched;
}

} // namespace vornith::dsp::tembra_v2
