// Steady stretches of the voice batch: while every playing voice's controls
// rest and its ladders hold their targets, the ladders step through a whole
// stretch of mixed-ahead inputs in one call, and each voice then takes its
// envelope steps and writes its frames out in whole vectors.

#include "DSP/ZedudeZ1VoiceBatchScratch.h"
#include "DSP/TembraV2/NoiseLaneStep.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace vornith::dsp
{
std::size_t ZedudeZ1Voice::samplesUntilNoteEnds (std::size_t samples) const noexcept
{
    // Attack hands over to decay and decay to sustain: only a release can
    // reach idle, and only a running one (its steps are taken on a copy).
    const AmpEnvelope& amp = envelopes[0];
    if (amp.getStage() != AmpEnvelope::Stage::Release)
        return amp.getStage() == AmpEnvelope::Stage::Idle ? 1 : samples;
    if (amp.getRemaining() == 0)
        return samples;
    AmpEnvelope probe = amp;
    for (std::size_t i = 0; i < samples; ++i)
    {
        probe.getNextValue();
        if (probe.getStage() == AmpEnvelope::Stage::Idle)
            return i + 1;
    }
    return samples;
}

bool ZedudeZ1Voice::heldEnvelopeValue (std::size_t path, float& value) const noexcept
{
    // Stepped on a copy exactly as the frames will step it: a held level
    // (no segment left) is the same on every later step.
    const auto source = parameters.envSource (path);
    if (source == 1)
    {
        AmpEnvelope probe = envelopes[1];
        value = probe.getNextValue();
        return probe.getRemaining() == 0;
    }
    if (source >= 2 && source <= 5)
    {
        AmpEnvelope probe = envelopes[(std::size_t) source];
        const bool stepped = envelopeAdvancing[(std::size_t) source - 2];
        if (stepped)
            probe.getNextValue();
        value = (float) probe.getValue();
        return ! stepped || probe.getRemaining() == 0;
    }
    value = 0.0f;
    return true;
}

bool ZedudeZ1Voice::ladderTargetsHoldStill() const noexcept
{
    for (std::size_t p = 0; p < 2; ++p)
    {
        // The cutoff follow looks at path 1 even while it is not in use.
        if (p > 0 && ! filterPathNeededFlags[p])
            continue;
        float value = 0.0f;
        if (envelopeCutoffs[p].follows && ! heldEnvelopeValue (p, value))
            return false;
        // The cutoff follow only recomputes on a new value, and this one it has.
        if (value != lastFilterEnvelopeValue[p])
            return false;
        if (! filterPathNeededFlags[p])
            continue;
        // Handed again (as at a call's start) they would change nothing.
        const tembra_v2::LadderParameters target { filterTargetHz[p], pathResonance (p), pathDriveDb (p) };
        for (const auto& filter : ladders[p])
        {
            const auto& ladder = filter.ladderEngine();
            const auto held = ladder.targetParameters();
            if (! (held.cutoffHz == target.cutoffHz && held.resonance == target.resonance
                   && held.driveDb == target.driveDb))
                return false;
            // Still gliding towards them: the ladders would refuse the stretch.
            if (! ladder.glidesAtRest())
                return false;
        }
    }
    return true;
}

std::size_t ZedudeZ1Voice::steadySamples (std::size_t ahead, std::size_t samples) const noexcept
{
    // Filter 3 stays on the sample-by-sample path: with the ladders alone a
    // steady frame's output is a sum of bounded values and cannot fail the
    // finite check, so no voice can stop part way while its ladders run on.
    if (! noteActive || ! controlsResting || lightCpuMode || groupCount != 1 || ! pathsAheadReady
        || rowsAheadCount <= ahead || filterPathNeededFlags[2])
        return 0;
    for (std::size_t p = 0; p < 2; ++p)
        if (filterPathNeededFlags[p] && modeCrossfade[p].weight != 0.0)
            return 0;
    if (! laddersHeldThroughStretch && ! ladderTargetsHoldStill())
        return 0;
    return samplesUntilNoteEnds (std::min (samples, rowsAheadCount - ahead));
}

double ZedudeZ1Voice::nextSteadyFrameAmp() noexcept
{
    // What prepareOscillatorFrame and finishMixedFrame come to in a steady
    // frame after the stretch's first: no control moves, every cutoff follow
    // meets the value it already has, and the filters hold their targets, so
    // only the envelope steps and the amp are left.
    if (! heldFrame)
    {
        heldAmpEnvelope = envelopes[0].getNextValue();
        heldFilterEnvelope = envelopes[1].getNextValue();
        for (std::size_t i = 0; i < 4; ++i)
            if (envelopeAdvancing[i])
                envelopes[i + 2].getNextValue();
        heldFrame = envelopesHolding();
    }
    return (double) velocity * (double) heldAmpEnvelope * stealFadeGain;
}

namespace
{
// The sum of the paths in use (in path order, from 0 as one frame forms it)
// times the frame's amp.
template <bool FirstPath, bool SecondPath>
[[gnu::always_inline]] inline double scaledPathSum (const double* __restrict first, const double* __restrict second,
                                                    double amp, std::size_t i) noexcept
{
    double sum = 0.0;
    if constexpr (FirstPath)
        sum += first[i];
    if constexpr (SecondPath)
        sum += second[i];
    return sum * amp;
}

// Frames begin .. end - 1 as the call adds them (the double rounded to
// float), with a flag gathered without a branch so the pass runs in whole
// vectors: x - x is +0 (no bit set) for every finite x and NaN for an
// infinity or a NaN. Each frame takes its own amp, or the held one.
template <bool FirstPath, bool SecondPath, bool HeldAmp>
[[gnu::always_inline]] inline std::uint64_t scaleFrames (const double* __restrict first,
                                                         const double* __restrict second,
                                                         const double* __restrict amps, double heldAmp,
                                                         float* __restrict out, std::size_t begin,
                                                         std::size_t end) noexcept
{
    std::uint64_t bad = 0;
    for (std::size_t i = begin; i < end; ++i)
    {
        const double x = scaledPathSum<FirstPath, SecondPath> (first, second, HeldAmp ? heldAmp : amps[i], i);
        bad |= std::bit_cast<std::uint64_t> (x - x);
        out[i] = (float) x;
    }
    return bad;
}

// One channel's frames; returns the index of the first frame whose (double)
// output is not finite, or `samples`. The envelopes stop moving part way at
// most once, so the frames before heldFrom take their own amps and the rest
// share one, which needs no array of equal amps.
template <bool FirstPath, bool SecondPath>
[[gnu::always_inline]] inline std::size_t scalePathSums (const double* __restrict first, const double* __restrict second,
                                                         const double* __restrict amps, std::size_t heldFrom,
                                                         float* __restrict out, std::size_t samples) noexcept
{
    const std::size_t moving = std::min (heldFrom, samples);
    const double heldAmp = moving < samples ? amps[heldFrom] : 0.0;
    const std::uint64_t bad = scaleFrames<FirstPath, SecondPath, false> (first, second, amps, heldAmp, out, 0, moving)
                            | scaleFrames<FirstPath, SecondPath, true> (first, second, amps, heldAmp, out, moving,
                                                                       samples);
    if (bad == 0)
        return samples;
    std::size_t i = 0;
    while (std::isfinite (scaledPathSum<FirstPath, SecondPath> (first, second, i < moving ? amps[i] : heldAmp, i)))
        ++i;
    return i;
}

template <bool FirstPath, bool SecondPath>
[[gnu::always_inline]] inline std::size_t scaleStereoPathSums (const double* ladderLeft, const double* ladderRight,
                                                               std::size_t pathStride, const double* amps,
                                                               std::size_t heldFrom, float* outLeft, float* outRight,
                                                               std::size_t samples) noexcept
{
    return std::min (scalePathSums<FirstPath, SecondPath> (ladderLeft, ladderLeft + pathStride, amps, heldFrom,
                                                           outLeft, samples),
                     scalePathSums<FirstPath, SecondPath> (ladderRight, ladderRight + pathStride, amps, heldFrom,
                                                           outRight, samples));
}

// The frames' outputs added into the call's output. The call's left and
// right may be one buffer: each sample then takes its left before its right,
// as a frame's write-out adds them.
[[gnu::always_inline]] inline void addFrames (float* left, float* right, const float* __restrict outLeft,
                                              const float* __restrict outRight, std::size_t samples) noexcept
{
    for (std::size_t i = 0; i < samples; ++i)
        left[i] += outLeft[i];
    for (std::size_t i = 0; i < samples; ++i)
        right[i] += outRight[i];
}
} // namespace

QUARMELO_WIDEST_VECTOR_CLONES
std::size_t ZedudeZ1Voice::writeSteadyOutput (float* left, float* right, const double* ladderLeft,
                                              const double* ladderRight, const double* amps, std::size_t heldFrom,
                                              std::size_t samples) const noexcept
{
    // Every frame is formed and checked before any is added, so a frame that
    // is not finite stops the write-out there.
    alignas (64) float outLeft[rowsAheadCapacity];
    alignas (64) float outRight[rowsAheadCapacity];
    const bool first = filterPathNeededFlags[0];
    const bool second = filterPathNeededFlags[1];
    constexpr std::size_t stride = rowsAheadCapacity;
    std::size_t finite = 0;
    if (first && second)
        finite = scaleStereoPathSums<true, true> (ladderLeft, ladderRight, stride, amps, heldFrom, outLeft, outRight,
                                                  samples);
    else if (first)
        finite = scaleStereoPathSums<true, false> (ladderLeft, ladderRight, stride, amps, heldFrom, outLeft, outRight,
                                                   samples);
    else if (second)
        finite = scaleStereoPathSums<false, true> (ladderLeft, ladderRight, stride, amps, heldFrom, outLeft, outRight,
                                                   samples);
    else
        finite = scaleStereoPathSums<false, false> (ladderLeft, ladderRight, stride, amps, heldFrom, outLeft,
                                                    outRight, samples);
    addFrames (left, right, outLeft, outRight, finite);
    return finite;
}

std::uint32_t ZedudeZ1Voice::straightEnvelopeSteps() const noexcept
{
    // A held envelope (no segment left) only passes the silence flush on a
    // step, which its last step has applied already: it does not limit a run.
    std::uint32_t steps = std::numeric_limits<std::uint32_t>::max();
    const auto limit = [&steps] (const AmpEnvelope& envelope)
    {
        if (envelope.getRemaining() != 0)
            steps = std::min (steps, envelope.straightStepsLeft());
    };
    limit (envelopes[0]);
    limit (envelopes[1]);
    for (std::size_t i = 0; i < 4; ++i)
        if (envelopeAdvancing[i])
            limit (envelopes[i + 2]);
    return steps;
}

void ZedudeZ1Voice::takeStraightEnvelopeSteps (std::uint32_t steps, double* amps) noexcept
{
    // What `steps` calls of nextSteadyFrameAmp come to when every moving
    // envelope takes the short way: no stage changes and none comes to hold,
    // so neither the note's end nor the held frame can start inside the run.
    float ampValues[rowsAheadCapacity];
    if (envelopes[0].getRemaining() != 0)
        heldAmpEnvelope = envelopes[0].nextStraightValues (steps, ampValues);
    else
        std::fill_n (ampValues, steps, heldAmpEnvelope);
    if (envelopes[1].getRemaining() != 0)
        heldFilterEnvelope = envelopes[1].nextStraightValues (steps, nullptr);
    for (std::size_t i = 0; i < 4; ++i)
        if (envelopeAdvancing[i] && envelopes[i + 2].getRemaining() != 0)
            envelopes[i + 2].nextStraightValues (steps, nullptr);
    for (std::uint32_t i = 0; i < steps; ++i)
        amps[i] = (double) velocity * (double) ampValues[i] * stealFadeGain;
}

std::size_t ZedudeZ1Voice::steadyFrameAmps (double* amps, std::size_t samples, std::size_t& heldFrom) noexcept
{
    // The amp envelope can only end the note on a step that leaves a
    // segment, so the note ends on the first frame whose step leaves it idle.
    const auto endsNote = [this] { return envelopes[0].getStage() == AmpEnvelope::Stage::Idle && ! stealPending; };
    heldFrom = samples;
    if (endsNote())
        return 1;
    for (std::size_t i = 1; i < samples;)
    {
        if (heldFrame)
        {
            // Held envelopes take no more steps: the amp and the stage stay.
            // Earlier frames of the same amp (bit for bit) join the held run,
            // which then mostly starts at frame 0 and fills whole vectors.
            amps[i] = nextSteadyFrameAmp();
            const auto bits = [] (double x) { return std::bit_cast<std::uint64_t> (x); };
            heldFrom = i;
            while (heldFrom > 0 && bits (amps[heldFrom - 1]) == bits (amps[i]))
                --heldFrom;
            return samples;
        }
        const std::size_t run = std::min ((std::size_t) straightEnvelopeSteps(), samples - i);
        if (run > 0)
        {
            takeStraightEnvelopeSteps ((std::uint32_t) run, amps + i);
            i += run;
            continue;
        }
        amps[i++] = nextSteadyFrameAmp();
        if (endsNote())
            return i;
    }
    return samples;
}

std::size_t ZedudeZ1Voice::finishSteadyStretch (float* left, float* right, std::size_t samples,
                                                const double* ladderLeft, const double* ladderRight) noexcept
{
    // The same steps as the sample-by-sample batch takes for this voice, with
    // the ladders already run: first every frame's envelope steps and amp,
    // which also find the frame on which the note ends, then the write-out of
    // those frames in whole vectors.
    alignas (64) double amps[rowsAheadCapacity];
    {
        // The full steps once: at a call's start they hand the filters their
        // (unchanged) targets.
        float ampEnvelope = 0.0f;
        float filterEnvelope = 0.0f;
        prepareOscillatorFrame (ampEnvelope, filterEnvelope);
        if (! finishMixedFrame (ampEnvelope, filterEnvelope, amps[0]))
            return 1;
    }
    // Kept so that a frame that fails the finite check can stop the voice
    // with its envelopes stepped exactly up to that frame. Held envelopes
    // (a sustained note) take no more steps: there is nothing to keep.
    std::optional<SteadyEnvelopeState> afterFirstFrame;
    if (! heldFrame)
        afterFirstFrame.emplace (SteadyEnvelopeState { envelopes, heldFrame, heldAmpEnvelope, heldFilterEnvelope });
    std::size_t heldFrom = samples;
    const std::size_t frames = steadyFrameAmps (amps, samples, heldFrom);

    const std::size_t finite = writeSteadyOutput (left, right, ladderLeft, ladderRight, amps, heldFrom, frames);
    if (finite < frames)
    {
        if (afterFirstFrame.has_value())
        {
            envelopes = afterFirstFrame->envelopes;
            heldFrame = afterFirstFrame->heldFrame;
            heldAmpEnvelope = afterFirstFrame->heldAmpEnvelope;
            heldFilterEnvelope = afterFirstFrame->heldFilterEnvelope;
        }
        for (std::size_t i = 1; i <= finite; ++i)
            nextSteadyFrameAmp();
        stopVoice();
        steadySampleCount += finite + 1;
        return finite + 1;
    }
    steadySampleCount += frames;
    // Held envelopes move no cutoff and the ladders have run at rest on their
    // targets: the next stretch of the call finds them holding still.
    laddersHeldThroughStretch = heldFrame;
    endNoteIfFinished();
    return frames;
}

void ZedudeZ1Voice::gatherCarriedNoise (ZedudeZ1Voice* voices, std::size_t count, BatchScratch& scratch) noexcept
{
    // Only steps a copy already owes can run early (its owed count moves only
    // at the call's end, and nothing else touches a held-back copy's noise
    // before then); they give the same stream whenever they run. A copy that
    // owes the limit or more has at least the call's samples run at the
    // call's end anyway, and the call's stretches take no more than that, so
    // the work only moves (a voice whose note ends on the way has its copies
    // step on to the call's end: steps they owed all the same). A copy below
    // the limit keeps its steps owed, perhaps never to be run.
    using tembra_v2::noiseLanes::CarriedNoiseLanes;
    auto& carried = scratch.carriedNoise;
    std::size_t taken = 0;
    for (std::size_t v = 0; v < count; ++v)
    {
        if (! voices[v].noteActive)
            continue;
        for (auto& copy : voices[v].oscillators)
        {
            if (! copy.isNoiseHeldBack() || copy.owedNoiseSteps() < copy.owedFramesLimit()
                || taken == CarriedNoiseLanes::capacity)
                continue;
            copy.loadNoiseLane (carried, taken);
            scratch.carriedCopies[taken++] = &copy;
        }
    }
    // Spare lanes up to a whole vector of eight step a copy of the first
    // stream and are dropped.
    carried.count = (taken + 7) / 8 * 8;
    for (std::size_t j = taken; j < carried.count; ++j)
        scratch.carriedCopies[0]->loadNoiseLane (carried, j);
    carried.steps = 0;
    scratch.carriedCount = taken;
    scratch.carriedGathered = true;
}

void ZedudeZ1Voice::returnCarriedNoise (BatchScratch& scratch) noexcept
{
    if (scratch.carriedNoise.steps == 0)
        return;
    for (std::size_t j = 0; j < scratch.carriedCount; ++j)
        scratch.carriedCopies[j]->takeOwedNoiseLane (scratch.carriedNoise, j);
}

std::size_t ZedudeZ1Voice::renderSteadyStretch (ZedudeZ1Voice* voices, std::size_t count, float* left, float* right,
                                                std::size_t ahead, std::size_t stretch, BatchScratch& scratch) noexcept
{
    // Shorter runs cost more to set up than they save.
    constexpr std::size_t minimumSteadySamples = 8;

    // One ladder call at most: longer runs than it takes would hold more
    // inputs and outputs than the first-level cache keeps beside the loop.
    std::size_t length = std::min (stretch, (std::size_t) tembra_v2::Ladder::maximumStretchLength);
    std::size_t playing = 0;
    for (std::size_t v = 0; v < count; ++v)
    {
        if (! voices[v].noteActive)
            continue;
        const std::size_t steady = voices[v].steadySamples (ahead, length);
        if (steady < minimumSteadySamples)
            return 0;
        // A note that ends on the way ends the steady run there.
        length = std::min (length, steady);
        ++playing;
    }
    if (playing == 0)
        return 0;

    constexpr int maximumPairs = LadderVintage::maximumBatchPairs;
    LadderVintage* pairLeft[maximumPairs];
    LadderVintage* pairRight[maximumPairs];
    const double* inLeft[maximumPairs];
    const double* inRight[maximumPairs];
    double* outLeft[maximumPairs];
    double* outRight[maximumPairs];
    int pairs = 0;
    for (std::size_t v = 0; v < count; ++v)
    {
        ZedudeZ1Voice& voice = voices[v];
        if (! voice.noteActive)
            continue;
        for (std::size_t p = 0; p < 2; ++p)
        {
            if (! voice.filterPathNeededFlags[p])
                continue;
            // The ladder call takes the stretch whole or not at all, so a
            // second call's refusal could not undo the first: more pairs than
            // one call takes go sample by sample.
            if (pairs == maximumPairs)
                return 0;
            pairLeft[pairs] = &voice.ladders[p][0];
            pairRight[pairs] = &voice.ladders[p][1];
            inLeft[pairs] = voice.pathsAheadLeft[p].data() + ahead;
            inRight[pairs] = voice.pathAheadRight (p) + ahead;
            outLeft[pairs] = voice.steadyOutLeft[p];
            outRight[pairs] = voice.steadyOutRight[p];
            ++pairs;
        }
    }
    if (pairs == 0)
        return finishSteadyStretches (voices, count, left, right, length, scratch);

    // The noise the held-back copies owe steps beside the ladders' chain: it
    // is theirs whether or not the ladders take the stretch.
    if (! scratch.carriedGathered)
        gatherCarriedNoise (voices, count, scratch);
    const bool taken = LadderVintage::processStereoStretch (pairLeft, pairRight, inLeft, inRight, outLeft, outRight,
                                                            pairs, (int) length,
                                                            scratch.carriedCount > 0 ? &scratch.carriedNoise : nullptr);
    if (! taken)
        return 0;
    return finishSteadyStretches (voices, count, left, right, length, scratch);
}

std::size_t ZedudeZ1Voice::finishSteadyStretches (ZedudeZ1Voice* voices, std::size_t count, float* left, float* right,
                                                  std::size_t length, BatchScratch& scratch) noexcept
{
    for (std::size_t v = 0; v < count; ++v)
        if (voices[v].noteActive)
            scratch.samplesTaken[v] += voices[v].finishSteadyStretch (left, right, length, voices[v].steadyOutLeft[0],
                                                                      voices[v].steadyOutRight[0]);
    return length;
}
} // namespace vornith::dsp
