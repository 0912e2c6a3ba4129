#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vornith::dsp::tembra_v2
{
namespace noiseLanes
{
struct CarriedNoiseLanes;
}

/** Targets of the ladder. */
struct LadderParameters
{
    double cutoffHz = 1000.0;
    double resonance = 0.0; // 0..1
    double driveDb = 0.0;   // -12..36
};

/** The default model of filters 1 and 2: four trapezoidal one-pole stages with a
    tanh in front of each, resonance fed back from the fourth stage one internal
    step late, and two internal steps per sample with the input held. Cutoff,
    resonance and drive glide per sample (the cutoff in the log domain). Any
    non-finite or runaway value latches a fault that keeps the filter silent
    until it is reset. */
class Ladder
{
public:
    static constexpr double minimumInputDriveDb = -12.0;
    static constexpr double maximumInputDriveDb = 36.0;
    static constexpr double minimumCutoffHz = 20.0;
    /** Largest magnitude an input, output or state may reach; beyond it the
        filter is taken to have run away. */
    static constexpr double runawayBound = 16.0;
    static constexpr double flushThreshold = 1.0e-30;
    /** Stereo pairs one batch call takes, and lanes it may run (pairs not shared). */
    static constexpr int maximumBatchPairs = 8;
    static constexpr int maximumBatchLanes = 2 * maximumBatchPairs;
    /** Longest run of samples one processStereoStretch call takes. */
    static constexpr int maximumStretchLength = 128;

    bool prepare (double sampleRate) noexcept;
    bool setParameters (LadderParameters parameters) noexcept;
    void reset() noexcept;
    double processSample (double input) noexcept;

    /** Called on the left ladder of a pair. When both sides hold the same state
        and get the same input only the left one computes and the right one
        becomes its copy. */
    bool processStereoSample (Ladder& right, double inLeft, double inRight, double& outLeft, double& outRight) noexcept;

    /** Up to 8 stereo pairs side by side, each stage's tanh taken for all lanes
        in one call. Gives the same results as processStereoSample per pair. */
    static bool processStereoBatch (Ladder* const* lefts, Ladder* const* rights,
                                    const double* inLeft, const double* inRight,
                                    double* outLeft, double* outRight, int count) noexcept;

    /** Up to 8 stereo pairs through `length` samples in one call, each pair's
        inputs and outputs given as `length` samples in order. Meant for steady
        stretches, where every glide of every ladder has arrived: the lanes then
        stay in registers from sample to sample. Gives the same results as one
        processStereoBatch call per sample. Returns false and changes nothing
        when the stretch cannot be taken whole (a glide still moving, an unusable
        ladder, an input beyond the runaway bound, a lane leaving the bound on
        the way, or the platform's tanh in use): stepping the same samples one
        at a time then meets any fault on the sample where it happens.
        `carried` (if given) is independent work that takes one step per
        sample inside the stretch's loop, where the ladder's chain leaves the
        core idle: its `steps` count says how many it took (all `length` when
        the loop ran, none when the stretch was refused before it), whether
        or not the ladders' stretch is taken. */
    static bool processStereoStretch (Ladder* const* lefts, Ladder* const* rights, const double* const* inLeft,
                                      const double* const* inRight, double* const* outLeft, double* const* outRight,
                                      int count, int length,
                                      noiseLanes::CarriedNoiseLanes* carried = nullptr) noexcept;

    bool healthy() const noexcept { return usable; }
    /** Cutoff, resonance and drive have arrived at their targets: stepping the
        glides changes nothing until a target moves. */
    bool glidesAtRest() const noexcept { return smoothersAtRest; }
    double currentCutoffHz() const noexcept { return smoothedCutoffHz; }
    LadderParameters targetParameters() const noexcept { return { cutoffHz, resonance, driveDb }; }
    double inputDriveGain() const noexcept { return driveGain; }

    /** Every numeric member equal (NaN never equal) and the same flags. */
    bool runtimeExactlyMatches (const Ladder& other) const noexcept;
    /** runtimeExactlyMatches (right), answered without comparing when right was
        made a copy of this ladder and neither has changed since. */
    bool matchedBy (const Ladder& right) const noexcept
    {
        if (right.copiedFrom == this && right.revision.value == right.copiedAtRevision
            && revision.value == right.sourceRevisionAtCopy)
            return true; // a healthy ladder holds no NaN, so its copy compares equal
        return runtimeExactlyMatches (right);
    }

    static double cutoffCeiling (double sampleRate) noexcept;
    static double resonanceToFeedback (double resonance) noexcept;
    static double driveDbToGain (double driveDb) noexcept;
    static double smoothingCoefficient (double sampleRate, double seconds) noexcept;
    static double flushSubnormal (double x) noexcept { return (x < flushThreshold && x > -flushThreshold) ? 0.0 : x; }

private:
    friend struct LadderInspector;

    /** The per-sample working set of up to 16 ladders laid out lane by lane, so
        each stage runs as one loop over the lanes and one tanh call. */
    struct Lanes
    {
        int count = 0;
        alignas (64) double input[maximumBatchLanes];
        alignas (64) double drive[maximumBatchLanes];
        alignas (64) double feedback[maximumBatchLanes];
        alignas (64) double gain[maximumBatchLanes];
        alignas (64) double hold[maximumBatchLanes];
        alignas (64) double state[4][maximumBatchLanes];
        alignas (64) double last[maximumBatchLanes];
        alignas (64) double sum[maximumBatchLanes];
        alignas (64) double argument[maximumBatchLanes];
        alignas (64) double shaped[maximumBatchLanes];
    };

    /** A stretch of samples for up to 16 ladders: their coefficients and
        states in `core` (whose `input` is unused), and each lane's `length`
        inputs and outputs in order. The lane loops read and write them sample
        by sample beside the stage chain, so no copy into or out of a layout
        of lanes side by side waits before or after it; the outputs reach the
        caller's buffers only once the whole stretch has been taken. */
    struct StretchLanes
    {
        Lanes core;
        int length = 0;
        noiseLanes::CarriedNoiseLanes* carried = nullptr; // stepped beside the lanes, if given
        const double* input[maximumBatchLanes];
        alignas (64) double output[maximumBatchLanes][maximumStretchLength];
    };

    /** Counts changes of a ladder's state. Copying a ladder counts as a change
        of the copy that no other ladder's count can reach, so a stale record of
        an earlier copy never passes for a current one. */
    struct Revision
    {
        std::uint64_t value = 0;

        Revision() = default;
        Revision (const Revision& other) noexcept : value (other.value + 1) {}
        Revision& operator= (const Revision& other) noexcept
        {
            value = std::max (value, other.value) + 1;
            return *this;
        }
    };

    /** Within the runaway bound; false for NaN and infinities too, since they
        compare false. */
    static bool withinBound (double x) noexcept { return std::abs (x) <= runawayBound; }
    /** A voice never feeds more than a few units; anything beyond the runaway
        bound means the signal chain upstream has broken. */
    static bool acceptableInput (double x) noexcept { return withinBound (x); }
    /** Makes this ladder, which matched `left` before left's step, equal to it
        again by copying what a step changes: the core state and the glides. */
    void followStepOf (const Ladder& left) noexcept;
    /** Takes the glides' state (what a glide step changes) of `other`. */
    void copyGlidesFrom (const Ladder& other) noexcept;
    /** Every value a glide step reads or may leave as it was is the same here
        and in `other` (NaN never equal): one step takes both to the same state. */
    bool glidesMatch (const Ladder& other) const noexcept;
    /** One glide step of cutoff, resonance and drive; false when a value has
        gone non-finite. Once every glide has reached the point where a step no
        longer changes anything, stepping is skipped until a target moves. */
    bool advanceSmoothers() noexcept
    {
        ++revision.value;
        return smoothersAtRest || glideSmoothers();
    }
    bool glideSmoothers() noexcept;
    void refreshTargetLogCutoff() noexcept;
    template <typename MultiplyAdd>
    double processInternalSubstep (double input) noexcept;
    /** Both internal steps of a sample; gives the sum of their outputs. */
    double runInternalSubsteps (double input) noexcept;
    /** The same with the processor's fused multiply-add instruction. */
    double runInternalSubstepsFused (double input) noexcept;
    bool updateCoreCoefficient() noexcept;
    void snapSmoothersToTargets() noexcept;
    void clearCore() noexcept;
    void latchFault() noexcept;
    void noteHealth() noexcept { usable = prepared && coefficientsValid && ! faultLatched; }
    bool outputIsBounded (double output) const noexcept;

    void loadLane (Lanes& lanes, int lane, double input) const noexcept;
    /** Steps the glides and loads this ladder into the next free lane; latches
        the fault when a glide has gone non-finite. */
    bool glideIntoLane (Lanes& lanes, double input) noexcept;
    /** glideIntoLane for a ladder whose glides matched `alike` before alike's
        step: takes alike's stepped glides instead of stepping its own. */
    void followGlideIntoLane (Lanes& lanes, const Ladder& alike, double input) noexcept;
    void storeLane (const Lanes& lanes, int lane) noexcept;
    /** Stores a lane back and gives its sample output; latches the fault when
        the lanes were not all bounded and this ladder's own values are not. */
    bool takeLaneOutput (const Lanes& lanes, int lane, bool lanesBounded, double& output) noexcept;
    /** Runs both internal steps on every lane; true when every state, last
        output and sample output stayed within the runaway bound. */
    static bool runInternalSteps (Lanes& lanes) noexcept;
    /** runInternalSteps without the platform's tanh, on the widest lane
        loops the processor runs. */
    static bool runLanes (Lanes& lanes) noexcept;
    static bool runLanesEightWide (Lanes& lanes) noexcept;
    static bool runLanesFourWide (Lanes& lanes) noexcept;
    static bool runLanesBaseline (Lanes& lanes) noexcept;
    /** Steps every lane of a stretch through all its samples; true when no
        lane left the runaway bound on any sample. */
    static bool runStretch (StretchLanes& stretch) noexcept;
    static bool runStretchEightWide (StretchLanes& stretch) noexcept;
    static bool runStretchFourWide (StretchLanes& stretch) noexcept;
    static bool runStretchBaseline (StretchLanes& stretch) noexcept;
    /** Loads a pair into the stretch: one lane when it mirrors (the right
        side follows the left at the end), else two. */
    static void loadStretchPair (StretchLanes& stretch, Ladder& left, Ladder& right, const double* inLeft,
                                 const double* inRight, int& leftLane, int& rightLane) noexcept;
    /** Stores a lane of a finished stretch back and gives its outputs. */
    void takeStretchLane (const StretchLanes& stretch, int lane, double* output) noexcept;
    /** The lane loops stage by stage around the platform's vector tanh. */
    static bool runWithPlatformTanh (Lanes& lanes) noexcept;

    double cutoffHz = 1000.0;
    double resonance = 0.0;
    double driveDb = 0.0;
    double stage[4] {};
    double sampleRate = 0.0;
    double cutoffCeilingHz = 0.0; // cutoffCeiling (sampleRate), asked of every new target
    double internalRate = 0.0;
    double currentLogCutoff = 0.0;
    double targetLogCutoff = 0.0;
    double smoothedCutoffHz = 1000.0;
    double currentResonance = 0.0;
    double currentDriveDb = 0.0;
    double feedback = 0.0;
    double driveGain = 1.0;
    double cutoffSmoothing = 1.0;
    double resonanceSmoothing = 1.0;
    double driveSmoothing = 1.0;
    double stageGain = 0.0;
    double stateGain = 0.0;
    double lastOutput = 0.0;
    bool prepared = false;
    bool coefficientsValid = false;
    bool faultLatched = false;
    // prepared && coefficientsValid && ! faultLatched, kept by noteHealth()
    // wherever one of them changes: every sample asks it of every ladder.
    bool usable = false;
    // A new cutoff target's logarithm is taken when the glide first needs it:
    // the right ladder of a mirrored pair gets every target too but never
    // glides on its own, so it never pays for it. While stale the target is
    // log (cutoffHz) all the same.
    bool targetLogCutoffStale = false;
    // Every glide has arrived (or stalls a few ulps short, where a step leaves
    // it unchanged): stepping would change nothing until a target moves.
    bool smoothersAtRest = false;

    // A mono source sends the same input to both ladders of a pair, which then
    // stay equal sample after sample; the record of the last copy lets the
    // pair skip the full comparison while nothing else has touched either.
    Revision revision;
    const Ladder* copiedFrom = nullptr;
    std::uint64_t copiedAtRevision = 0;
    std::uint64_t sourceRevisionAtCopy = 0;
};
} // namespace vornith::dsp::tembra_v2
