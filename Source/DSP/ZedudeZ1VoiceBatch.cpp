// All voices of the instrument rendered together, one sample at a time: the
// oscillators of every voice in one batch, the heavy filters of every voice in
// shared multi-lane batches, and each voice's rows delivered to their effect
// groups.

#include "DSP/ZedudeZ1VoiceBatchScratch.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vornith::dsp
{
namespace
{
// This bounds the stack arrays in renderSharedHeavyPaths, where a path takes at most one lane of
// each kind. If maximumBatchVoices grows past 8, this must grow with it, because the gathering
// loop does not check the bound.
constexpr std::size_t maximumLanesPerKind = 16; // 8 voices x 2 paths
} // namespace

//==============================================================================
void ZedudeZ1Voice::configureEffectGroups (const std::array<std::uint8_t, 3>& rowGroup, std::size_t count) noexcept
{
    // A count of 0 becomes 1, so groupCount - 1 in the row mapping cannot wrap around.
    groupCount = std::clamp (count, (std::size_t) 1, groupCapacity);
    // Rows asking for a group past the end land in the last one: with two groups, a request for
    // group 2 is stored as 1.
    for (std::size_t r = 0; r < rowCount; ++r)
        sourceGroup[r] = (std::uint8_t) std::min ((std::size_t) rowGroup[r], groupCount - 1);
    // Banks and paths restart together, because routed frames run through the banks while
    // single-group frames run through the voice's own filters, and a new group count can switch
    // the voice from one to the other.
    for (auto& bank : filterBanks)
        bank.clear();
    for (std::size_t p = 0; p < 3; ++p)
        resetFilterPath (p);
}

void ZedudeZ1Voice::renderEffectGroups (const std::array<float*, 3>& lefts, const std::array<float*, 3>& rights,
                                        std::size_t n) noexcept
{
    // A single group needs no routing and takes the plain render into the first buffer pair.
    // Several groups go through the batch renderer as a batch of one voice.
    if (groupCount == 1)
        render (lefts[0], rights[0], n);
    else
        renderEffectGroupsBatch (this, 1, lefts, rights, n);
}

void ZedudeZ1Voice::renderBatch (ZedudeZ1Voice* voices, std::size_t count, float* left, float* right, std::size_t n) noexcept
{
    // The null second pair marks the call as ungrouped: renderBatchSample reads lefts[1] to choose
    // between the shared heavy paths and the routed filter banks.
    renderEffectGroupsBatch (voices, count, { left, nullptr, nullptr }, { right, nullptr, nullptr }, n);
}

//==============================================================================
void ZedudeZ1Voice::addToGroups (const std::array<float*, 3>& lefts, const std::array<float*, 3>& rights,
                                 std::size_t s, const std::array<double, 3>& outLeft,
                                 const std::array<double, 3>& outRight, double amp) noexcept
{
    // The loop starts at 1 because group 0 goes through finishFrame below, which receives its
    // unscaled output and the amp separately.
    for (std::size_t g = 1; g < groupCount; ++g)
    {
        // A group without a complete buffer pair gives no output, which lets callers pass null for
        // groups they do not collect.
        if (lefts[g] == nullptr || rights[g] == nullptr)
            continue;
        // Output is added, never assigned, because the voices of a batch share these buffers. The
        // gain is applied in double before narrowing to float.
        lefts[g][s] += (float) (outLeft[g] * amp);
        rights[g][s] += (float) (outRight[g] * amp);
    }
    finishFrame (lefts[0] + s, rights[0] + s, outLeft[0], outRight[0], amp);
}

void ZedudeZ1Voice::finishLightFrame (const std::array<float*, 3>& lefts, const std::array<float*, 3>& rights,
                                      std::size_t s, const BatchFrame& frame) noexcept
{
    std::array<double, 3> outLeft {};
    std::array<double, 3> outRight {};
    // With one group the inputs come from the frame, which is filled whether the paths were mixed
    // ahead or sample by sample. With more groups they come from the voice's group inputs;
    // finishRowsAhead never mixes paths ahead for such a voice.
    if (groupCount == 1)
    {
        renderLightFilterGroup (0, frame.inputsLeft, frame.inputsRight, outLeft[0], outRight[0]);
    }
    else
    {
        for (std::size_t g = 0; g < groupCount; ++g)
            renderLightFilterGroup (g, groupInputLeft[g], groupInputRight[g], outLeft[g], outRight[g]);
    }
    addToGroups (lefts, rights, s, outLeft, outRight, frame.amp);
}

// First half of a routed frame: this adds the voice's filter work to the shared batch and notes in
// frame.slots where it went, so finishRoutedFrame can find the results once the batch has
// rendered. On false the caller stops the voice.
bool ZedudeZ1Voice::gatherRoutedFilters (RoutedFilterBank::Batch& batch, BatchFrame& frame) noexcept
{
    // Index 0 of each path is its left-channel filter. Its targets are passed once per path, with
    // none read from the right-channel filter.
    const std::array<tembra_v2::LadderParameters, 2> ladderTargets { ladders[0][0].ladderEngine().targetParameters(),
                                                                      ladders[1][0].ladderEngine().targetParameters() };
    const std::array<polivoks::Parameters, 2> polivoksTargets { polivoksFilters[0][0].targetParameters(),
                                                                polivoksFilters[1][0].targetParameters() };
    return RoutedFilterBank::gather (filterBanks, groupCount, groupInputLeft, groupInputRight, groupPathUsed,
                                     ladderTargets, polivoksTargets, { parameters.filterVintage, parameters.filter2Vintage },
                                     { modeCrossfade[0].weight, modeCrossfade[1].weight }, batch, frame.slots);
}

// Second half of a routed frame, to be called after batch.render() with the same frame that
// gatherRoutedFilters filled, since its slots refer to that batch.
void ZedudeZ1Voice::finishRoutedFrame (const std::array<float*, 3>& lefts, const std::array<float*, 3>& rights,
                                       std::size_t s, const RoutedFilterBank::Batch& batch,
                                       const BatchFrame& frame) noexcept
{
    std::array<double, 3> outLeft {};
    std::array<double, 3> outRight {};
    RoutedFilterBank::mix (filterBanks, groupCount, groupInputLeft, groupInputRight, groupPathUsed,
                           filter3.targetParameters(), { modeCrossfade[0].weight, modeCrossfade[1].weight },
                           polivoksMakeUpGain, batch, frame.slots, outLeft, outRight);
    // Every group is checked before any is added. The buffers are shared, so one NaN or infinity
    // added here would spoil the other voices' output too, and stopping halfway would leave the
    // frame in some groups but not in others.
    for (std::size_t g = 0; g < groupCount; ++g)
    {
        if (! std::isfinite (outLeft[g] * frame.amp) || ! std::isfinite (outRight[g] * frame.amp))
        {
            stopVoice();
            return;
        }
    }
    addToGroups (lefts, rights, s, outLeft, outRight, frame.amp);
}

//==============================================================================
bool ZedudeZ1Voice::renderSharedHeavyPaths (ZedudeZ1Voice* const* queued, const BatchFrame* frames,
                                            std::size_t queuedCount, std::array<PathInputs, maximumBatchVoices>& pathLeft,
                                            std::array<PathInputs, maximumBatchVoices>& pathRight) noexcept
{
    // Every needed path of every voice becomes one ladder lane and/or one
    // Polivoks lane (both during a model cross-fade); the lanes then run eight
    // stereo pairs per kernel call.
    LadderVintage* ladderLeft[maximumLanesPerKind];
    LadderVintage* ladderRight[maximumLanesPerKind];
    polivoks::Filter* polivoksLeft[maximumLanesPerKind];
    polivoks::Filter* polivoksRight[maximumLanesPerKind];
    double ladderIn[2][maximumLanesPerKind];
    double polivoksIn[2][maximumLanesPerKind];
    // Written by the kernels for every lane in use; no other lane is read.
    double ladderOut[2][maximumLanesPerKind];
    double polivoksOut[2][maximumLanesPerKind];
    // Lanes are packed without gaps, so a lane number does not tell its voice or path; these
    // tables map back, with -1 for no lane. If voice 0 needs only path 1 at weight 0.5 and voice 1
    // only path 0 at weight 0, the ladder lanes are 0 and 1 and the Polivoks lane is 0, for voice
    // 0.
    int ladderLane[maximumBatchVoices][2];
    int polivoksLane[maximumBatchVoices][2];
    std::size_t ladderCount = 0;
    std::size_t polivoksCount = 0;

    for (std::size_t v = 0; v < queuedCount; ++v)
    {
        ZedudeZ1Voice& voice = *queued[v];
        for (std::size_t p = 0; p < 2; ++p)
        {
            // Set before the path is tested, because the tables start uninitialised and the mixing
            // loop reads both entries of every queued voice.
            ladderLane[v][p] = polivoksLane[v][p] = -1;
            if (! voice.filterPathNeededFlags[p])
                continue;
            // Weight 0 is pure ladder, weight 1 is pure Polivoks, and anything between takes a
            // lane of both kinds. A filter outside the blend gets no lane and does not advance.
            const double w = voice.modeCrossfade[p].weight;
            if (w < 1.0)
            {
                ladderLane[v][p] = (int) ladderCount;
                ladderLeft[ladderCount] = &voice.ladders[p][0];
                ladderRight[ladderCount] = &voice.ladders[p][1];
                ladderIn[0][ladderCount] = frames[v].inputsLeft[p];
                ladderIn[1][ladderCount] = frames[v].inputsRight[p];
                ++ladderCount;
            }
            if (w > 0.0)
            {
                polivoksLane[v][p] = (int) polivoksCount;
                polivoksLeft[polivoksCount] = &voice.polivoksFilters[p][0];
                polivoksRight[polivoksCount] = &voice.polivoksFilters[p][1];
                polivoksIn[0][polivoksCount] = frames[v].inputsLeft[p];
                polivoksIn[1][polivoksCount] = frames[v].inputsRight[p];
                ++polivoksCount;
            }
        }
    }

    constexpr std::size_t chunk = LadderVintage::maximumBatchPairs;
    // Eleven ladder lanes with a chunk of 8 give one call of 8 and one of 3.
    for (std::size_t first = 0; first < ladderCount; first += chunk)
    {
        const std::size_t lanes = std::min (chunk, ladderCount - first);
        // A failure may come after earlier chunks have already advanced their filters, and no path
        // output has been written yet. The caller therefore stops all queued voices rather than
        // using part of the result.
        if (! LadderVintage::processStereoBatch (ladderLeft + first, ladderRight + first, ladderIn[0] + first,
                                                 ladderIn[1] + first, ladderOut[0] + first, ladderOut[1] + first,
                                                 (int) lanes))
            return false;
    }
    for (std::size_t first = 0; first < polivoksCount; first += polivoks::Filter::maximumStereoPairs)
    {
        const std::size_t lanes = std::min (polivoks::Filter::maximumStereoPairs, polivoksCount - first);
        if (! polivoks::Filter::processStereoBatch (polivoksLeft + first, polivoksRight + first, polivoksIn[0] + first,
                                                    polivoksIn[1] + first, polivoksOut[0] + first,
                                                    polivoksOut[1] + first, lanes))
            return false;
    }

    for (std::size_t v = 0; v < queuedCount; ++v)
    {
        const ZedudeZ1Voice& voice = *queued[v];
        for (std::size_t p = 0; p < 2; ++p)
        {
            // Paths without a lane stay at zero, so the scratch arrays do not carry values over
            // from an earlier sample or another voice.
            pathLeft[v][p] = pathRight[v][p] = 0.0;
            const int a = ladderLane[v][p];
            const int b = polivoksLane[v][p];
            if (a < 0 && b < 0)
                continue;
            const double w = voice.modeCrossfade[p].weight;
            // The one-sided cases are kept apart from the blend because the missing kind's lane is
            // -1 and must not be used as an index.
            if (b < 0)
            {
                pathLeft[v][p] = ladderOut[0][a];
                pathRight[v][p] = ladderOut[1][a];
            }
            else if (a < 0)
            {
                pathLeft[v][p] = polivoksOut[0][b] * polivoksMakeUpGain;
                pathRight[v][p] = polivoksOut[1][b] * polivoksMakeUpGain;
            }
            else
            {
                // A linear cross-fade with the make-up gain on the Polivoks side only: at weight
                // 0.25 the result is 0.75 of the ladder plus 0.25 times the make-up gain of the
                // Polivoks. At either end it meets the one-sided cases.
                pathLeft[v][p] = ladderOut[0][a] * (1.0 - w) + polivoksOut[0][b] * (w * polivoksMakeUpGain);
                pathRight[v][p] = ladderOut[1][a] * (1.0 - w) + polivoksOut[1][b] * (w * polivoksMakeUpGain);
            }
        }
    }
    return true;
}

// Adds the two heavy paths into fresh totals. Path p is read at p * stride, so the values may be
// adjacent, as they are with a stride of 1, or spaced out in a wider array.
void ZedudeZ1Voice::sumHeavyPaths (const double* pathLeft, const double* pathRight, std::size_t stride,
                                   double& outLeft, double& outRight) const noexcept
{
    outLeft = 0.0;
    outRight = 0.0;
    for (std::size_t p = 0; p < 2; ++p)
    {
        if (! filterPathNeededFlags[p])
            continue;
        outLeft += pathLeft[p * stride];
        outRight += pathRight[p * stride];
    }
}

void ZedudeZ1Voice::finishSingleGroupFrame (float* left, float* right, const BatchFrame& frame,
                                            const PathInputs& pathLeft, const PathInputs& pathRight) noexcept
{
    double outLeft = 0.0;
    double outRight = 0.0;
    sumHeavyPaths (pathLeft.data(), pathRight.data(), 1, outLeft, outRight);
    // The third path is not part of the shared lanes. Its filter runs here on the voice's own
    // input, in place on l and r, and is left untouched while the path is not needed.
    if (filterPathNeededFlags[2])
    {
        double l = frame.inputsLeft[2];
        double r = frame.inputsRight[2];
        processFilter3Frame (l, r);
        outLeft += l;
        outRight += r;
    }
    finishFrame (left, right, outLeft, outRight, frame.amp);
}

//==============================================================================
bool ZedudeZ1Voice::batchCallIsValid (ZedudeZ1Voice* voices, std::size_t count, const std::array<float*, 3>& lefts,
                                      const std::array<float*, 3>& rights, std::size_t n) noexcept
{
    // The upper limit on count matters because the arrays for a batch are sized by
    // maximumBatchVoices. The null test comes first, since the loop below reads the voices.
    if (voices == nullptr || count < 1 || count > maximumBatchVoices || lefts[0] == nullptr || rights[0] == nullptr
        || n == 0)
        return false;
    const bool grouped = lefts[1] != nullptr;
    for (std::size_t v = 0; v < count; ++v)
    {
        const ZedudeZ1Voice& voice = voices[v];
        // One unprepared voice, or a block longer than one voice's limit, refuses the call for the
        // entire batch.
        if (! voice.prepared || n > voice.maxBlockSize)
            return false;
        // Buffers are demanded only for the groups a voice really uses: a voice with two groups
        // accepts a null third pair.
        if (grouped && voice.groupCount >= 2)
            for (std::size_t g = 0; g < voice.groupCount; ++g)
                if (lefts[g] == nullptr || rights[g] == nullptr)
                    return false;
    }
    return true;
}

//==============================================================================
std::size_t ZedudeZ1Voice::holdBackQuietCopyWork() noexcept
{
    // Result is how many leading copies must be rendered for each sample. Work put off here is
    // owed: the settle functions catch it up at the end of the call.
    const std::size_t total = lightCpuMode ? lightCopyCount : copyCount;
    // Zero means the number of mixed copies is not fixed for this call. planPathMix then asks
    // mixedCopyCount() itself, and its plan is not kept from one stretch to the next.
    mixedCopiesInCall = 0;
    pathMixPlannedForCall = false;
    // Anything that may reseed the copies, move their pitches or change which
    // of them are silent during the call keeps every copy sample by sample.
    if (! noteActive || copyTargetsMoving || stealPending || requestedLightCpuMode != lightCpuMode || glideRunning())
        return total;

    // Silent copies are the trailing ones (copy gains fall off by index), and
    // the mix never reads copies at or past the last audible one.
    std::size_t rendered = total;
    // Copy 0 is always rendered. If 7 copies are in use and the last two can be held back, this
    // gives 5, while a silent copy in front of an audible one stays in the render.
    while (rendered > 1 && oscillators[rendered - 1].silentFramesCanBeHeldBack())
        --rendered;
    for (std::size_t k = 0; k < total; ++k)
    {
        // The flag set here stays up through the call and is cleared by settleHeldBackNoise, which
        // first advances the noise by the samples the voice took.
        auto& copy = oscillators[k];
        // A copy that is not rendered reads no noise, whatever its rows play.
        copy.holdBackNoise (k >= rendered || (copy.isNoteActive() && copy.rowsIgnoreNoise()));
    }
    // Nothing above moves, so which copies are silent cannot change in this call.
    mixedCopiesInCall = std::min (mixedCopyCount(), rendered);
    // The mixed count was limited to the rendered copies just above, so the mix cannot read rows
    // that nothing writes during this call.
    return rendered;
}

bool ZedudeZ1Voice::rowsCanRunAhead (std::size_t renderedCopies, std::size_t samples) const noexcept
{
    // These conditions repeat those of holdBackQuietCopyWork, but are tested for each stretch,
    // after beginControlStretch has run. The length limit keeps rows inside their fixed slots in
    // rowsAhead.
    return noteActive && ! copyTargetsMoving && ! stealPending && requestedLightCpuMode == lightCpuMode
           && ! glideRunning() && samples <= rowsAheadCapacity && renderedCopies != 0;
}

void ZedudeZ1Voice::finishRowsAhead (std::size_t renderedCopies, std::size_t samples) noexcept
{
    // Publishes how many samples renderBatchSample may take from the buffer. After a release this
    // can be fewer than the stretch holds.
    rowsAheadCount = samples;
    pathsAheadReady = false;
    // Mixing ahead applies one fixed set of routes and gains to the stretch, so it needs a single
    // group, no route cross-fade and a finished light-mode fade. Otherwise the rows are still
    // used, but each sample is mixed by finishOscillatorFrame.
    if (groupCount == 1 && ! routeCrossfadeActive && lightCpuFadeGain >= 1.0)
        mixPathsAhead (renderedCopies, samples);
}

bool ZedudeZ1Voice::loneCopyRunsAheadWholeStretch (std::size_t renderedCopies, std::size_t samples) const noexcept
{
    // A release may end the note inside the stretch: such a voice runs its
    // rows on its own, up to the sample that ends it.
    const auto stage = envelopes[0].getStage();
    // Drifting copies are refused here, though renderRowsAhead has no such test, so a drifting
    // lone copy can still run ahead on its own.
    return renderedCopies == 1 && rowsCanRunAhead (renderedCopies, samples) && stage != AmpEnvelope::Stage::Idle
           && stage != AmpEnvelope::Stage::Release && oscillators[0].analogFramesCanRunAhead()
           && ! oscillators[0].drifts();
}

void ZedudeZ1Voice::renderLoneCopiesAhead (ZedudeZ1Voice* voices, std::size_t count, std::size_t samples,
                                           const BatchScratch& scratch, bool* renderedAhead) noexcept
{
    tembra_v2::Oscillator* copies[maximumBatchVoices];
    float* outs[maximumBatchVoices];
    std::uint8_t rowsHoldingZeros[maximumBatchVoices];
    ZedudeZ1Voice* taken[maximumBatchVoices];
    std::size_t takenCount = 0;
    // Only eligible voices enter the arrays, so their position there is not the voice index; taken
    // keeps the way back to the voice.
    for (std::size_t v = 0; v < count; ++v)
    {
        auto& voice = voices[v];
        if (! voice.loneCopyRunsAheadWholeStretch (scratch.renderedCopies[v], samples))
            continue;
        copies[takenCount] = &voice.oscillators[0];
        outs[takenCount] = voice.rowsAhead.data();
        // The flag describes what the voice's row buffer holds between stretches, so it is handed
        // in and read back. Other writers to that buffer must clear it, as renderRowsAhead does.
        rowsHoldingZeros[takenCount] = voice.rowsAheadHoldingZeros;
        taken[takenCount++] = &voice;
    }
    // One voice alone gains nothing from the shared vectors.
    if (takenCount < 2)
        return;
    const bool rendered = tembra_v2::Oscillator::renderLoneCopiesTogether (copies, takenCount, samples, outs,
                                                                            rowsAheadCapacity, rowsHoldingZeros);
    for (std::size_t t = 0; t < takenCount; ++t)
    {
        // Even a failed call may have written some of the rows.
        taken[t]->rowsAheadHoldingZeros = rendered ? rowsHoldingZeros[t] : 0;
        if (! rendered)
            continue;
        taken[t]->finishRowsAhead (1, samples);
        // The pointer difference recovers the voice's index. A voice left unmarked, also after a
        // failed call, is offered to renderRowsAhead next.
        renderedAhead[taken[t] - voices] = true;
    }
}

void ZedudeZ1Voice::renderRowsAhead (std::size_t renderedCopies, std::size_t samples) noexcept
{
    // Cleared first so that every early return sends the voice to the sample-by-sample batch
    // instead of leaving the previous stretch's count in force.
    rowsAheadCount = 0;
    if (! rowsCanRunAhead (renderedCopies, samples))
        return;
    // Only a release can end the note inside the stretch: its rows then run
    // up to the sample that ends it, as the sample-by-sample batch would.
    const auto stage = envelopes[0].getStage();
    if (stage == AmpEnvelope::Stage::Idle)
        return;
    // If the note ends after 10 samples of a 32-sample stretch, just 10 are rendered ahead.
    if (stage == AmpEnvelope::Stage::Release)
        samples = samplesUntilNoteEnds (samples);

    tembra_v2::Oscillator* copies[copyCount];
    for (std::size_t k = 0; k < renderedCopies; ++k)
    {
        // A voice takes its rows either all from the buffer or all from the per-sample batch, so
        // one copy that cannot run ahead keeps its siblings back as well.
        if (! oscillators[k].analogFramesCanRunAhead())
            return;
        copies[k] = &oscillators[k];
    }
    // Cleared before the call, not after, because the rows may be overwritten even when it fails.
    rowsAheadHoldingZeros = 0;
    if (! tembra_v2::Oscillator::renderAnalogFramesTogether (copies, renderedCopies, samples, rowsAhead.data(),
                                                             rowsAheadCapacity))
        return;
    finishRowsAhead (renderedCopies, samples);
}

namespace
{
using PathMixTerm = VoicePathMixTerm;

// Adds Terms consecutive terms of a path's mix to its sums, sample by sample
// in the terms' order, so every sample's sum is formed exactly as one frame's
// mix forms it; the first group starts the sums from 0. A mirrored path (every
// term's pans equal) has right sums equal to its left ones bit for bit: only
// the left are formed, and the right are read from them.
template <std::size_t Terms, bool First, bool Scaled, bool Mirrored>
[[gnu::always_inline]] inline void addPathMixTerms (const PathMixTerm* terms, double* __restrict left,
                                                    double* __restrict right, std::size_t samples) noexcept
{
    // Local copies let the compiler keep the gains in registers: stores through left and right
    // could otherwise be taken to change the terms, which hold doubles too.
    const float* x[Terms];
    double w[Terms], panLeft[Terms], panRight[Terms], share[Terms];
    for (std::size_t t = 0; t < Terms; ++t)
    {
        x[t] = terms[t].x;
        w[t] = terms[t].w;
        panLeft[t] = terms[t].panLeft;
        panRight[t] = terms[t].panRight;
        share[t] = terms[t].share;
    }
    for (std::size_t i = 0; i < samples; ++i)
    {
        // The first group ignores what the buffer holds, so the path buffers need no clearing
        // between stretches.
        double l = First ? 0.0 : left[i];
        double r = First ? 0.0 : right[i];
        for (std::size_t t = 0; t < Terms; ++t)
        {
            // The order of these products is part of the result. Floating-point multiplication is
            // not associative, so regrouping x, w, pan and share could change the last bits
            // against the one-frame mix.
            const double xw = (double) x[t][i] * w[t];
            l += Scaled ? share[t] * (xw * panLeft[t]) : xw * panLeft[t];
            r += Scaled ? share[t] * (xw * panRight[t]) : xw * panRight[t];
        }
        left[i] = l;
        // A mirrored path leaves its right buffer unwritten, so readers must go through
        // pathAheadRight instead of using pathsAheadRight directly.
        if constexpr (! Mirrored)
            right[i] = r;
    }
}

template <std::size_t Terms, bool First, bool Mirrored>
[[gnu::always_inline]] inline void addPathMixGroup (const PathMixTerm* terms, double* left, double* right,
                                                    std::size_t samples) noexcept
{
    // Multiplying by a share of exactly 1.0 changes nothing, so a group made up of such terms can
    // skip it. A single share of 0.5 puts the whole group on the scaled form, where the others
    // multiply by 1.
    bool scaled = false;
    for (std::size_t t = 0; t < Terms; ++t)
        scaled = scaled || terms[t].share != 1.0;
    if (scaled)
        addPathMixTerms<Terms, First, true, Mirrored> (terms, left, right, samples);
    else
        addPathMixTerms<Terms, First, false, Mirrored> (terms, left, right, samples);
}

template <bool First, bool Mirrored>
[[gnu::always_inline]] inline void addPathMixTerms (const PathMixTerm* terms, std::size_t count, double* left,
                                                    double* right, std::size_t samples) noexcept
{
    // Turns the run-time count into a template argument so the inner loop has a fixed length. The
    // count must be 1 to 4: zero would reach the default case and read four terms.
    switch (count)
    {
        case 1: addPathMixGroup<1, First, Mirrored> (terms, left, right, samples); break;
        case 2: addPathMixGroup<2, First, Mirrored> (terms, left, right, samples); break;
        case 3: addPathMixGroup<3, First, Mirrored> (terms, left, right, samples); break;
        default: addPathMixGroup<4, First, Mirrored> (terms, left, right, samples); break;
    }
}

template <bool Mirrored>
[[gnu::always_inline]] inline void mixPathTerms (const PathMixTerm* terms, std::size_t count, double* left,
                                                 double* right, std::size_t samples) noexcept
{
    // Groups of up to four per pass over the samples keep the sums in
    // registers between them.
    constexpr std::size_t groupSize = 4;
    // There must be at least one term. Six terms run as a first pass of four, which starts the
    // sums, and a second pass of two, which adds to them.
    addPathMixTerms<true, Mirrored> (terms, std::min (groupSize, count), left, right, samples);
    for (std::size_t t = groupSize; t < count; t += groupSize)
        addPathMixTerms<false, Mirrored> (terms + t, std::min (groupSize, count - t), left, right, samples);
}
} // namespace

// Whole vectors of samples at a time; each sample's sums keep their order.
QUARMELO_WIDEST_VECTOR_CLONES
void ZedudeZ1Voice::mixPathsAhead (std::size_t renderedCopies, std::size_t samples) noexcept
{
    // mixSourcesIntoPaths for a whole stretch: for every sample the terms
    // reach each path in the same order (copy by copy, row by row), so the
    // sums are the same.
    if (! pathMixPlannedForCall)
    {
        planPathMix (renderedCopies);
        // The plan is kept for later stretches only when the mixed count was fixed at the start of
        // the call; otherwise each stretch plans again.
        pathMixPlannedForCall = mixedCopiesInCall != 0;
    }
    for (std::size_t p = 0; p < 3; ++p)
    {
        double* const left = pathsAheadLeft[p].data();
        double* const right = pathsAheadRight[p].data();
        const PathMixTerm* const terms = pathMixTerms[p].data();
        const std::size_t n = pathMixTermCount[p];
        if (n == 0)
        {
            // Frames read every path's inputs: a path nothing feeds is silent.
            // Most stretches find it silent already from the stretch before.
            const std::size_t silent = pathsAheadSilentSamples[p];
            // Tracks how many leading samples are known to be zero. If 48 are and the stretch
            // needs 64, the last 16 are filled and the mark moves to 64; a shorter stretch after
            // that writes nothing.
            if (silent < samples)
            {
                std::fill (left + silent, left + samples, 0.0);
                std::fill (right + silent, right + samples, 0.0);
                pathsAheadSilentSamples[p] = samples;
            }
            continue;
        }
        // The buffer is about to hold signal, so none of it may count as silent the next time this
        // path has no terms.
        pathsAheadSilentSamples[p] = 0;
        if (pathMixMirrored[p])
            mixPathTerms<true> (terms, n, left, right, samples);
        else
            mixPathTerms<false> (terms, n, left, right, samples);
    }
    pathsAheadReady = true;
}

void ZedudeZ1Voice::planPathMix (std::size_t renderedCopies) noexcept
{
    // Limited to the rendered copies because rows of later copies are not written in this stretch.
    const std::size_t count = std::min (mixedCopiesInCall != 0 ? mixedCopiesInCall : mixedCopyCount(), renderedCopies);
    pathMixTermCount = {};
    for (std::size_t k = 0; k < count; ++k)
    {
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            const auto& route = rowRoutes[r];
            if (route.silent)
                continue;
            // Rows lie one after another, each rowsAheadCapacity long: with three rows per copy,
            // row 1 of copy 2 starts at slot 7. The term stores this pointer, so a kept plan reads
            // whatever the next stretch writes there.
            const float* const x = rowsAhead.data() + (rowCount * k + r) * rowsAheadCapacity;
            const double w = copyMixGain[r][k] * 1.0; // the mix's input fade, 1 while steady
            for (std::size_t j = 0; j < route.count; ++j)
            {
                const std::size_t p = route.path[j];
                // Terms are summed in the order they are appended, so the nesting of these loops
                // fixes the rounding. Gains and pans are copied by value and stay as they are
                // until the next plan.
                pathMixTerms[p][pathMixTermCount[p]++] = { x, w, panLeft[r], panRight[r], route.share[j] };
            }
        }
    }
    for (std::size_t p = 0; p < 3; ++p)
    {
        bool mirrored = pathMixTermCount[p] > 0;
        for (std::size_t t = 0; t < pathMixTermCount[p]; ++t)
        {
            const auto& term = pathMixTerms[p][t];
            // Bits are compared because == treats 0.0 and -0.0 as equal, and those could give sums
            // that differ in sign. A mirrored path promises identical bits on both sides.
            const auto bits = [] (double x) { return std::bit_cast<std::uint64_t> (x); };
            mirrored = mirrored && bits (term.panLeft) == bits (term.panRight);
        }
        pathMixMirrored[p] = mirrored;
    }
}

namespace
{
/** Calls `settle` (copies, copyCount, samples) once for each group of the
    voices that took the same number of samples in the call, with the copies
    `collect` (voice, copies, copyCount) gathers from each voice of the group:
    copies never meet, so grouping them across voices changes nothing of any
    copy, and one call for a group fills whole vectors of lanes. */
template <typename Voice, typename Scratch, typename Collect, typename Settle>
void settleCopiesBySamplesTaken (Voice* voices, std::size_t count, const Scratch& scratch, Collect&& collect,
                                 Settle&& settle) noexcept
{
    bool settled[Voice::maximumBatchVoices] {};
    for (std::size_t first = 0; first < count; ++first)
    {
        if (settled[first])
            continue;
        // If three voices took 64, 40 and 64 samples, the first group holds voices 0 and 2 and the
        // second holds voice 1. Voices can differ because a note may end partway through the call.
        const std::size_t samples = scratch.samplesTaken[first];
        tembra_v2::Oscillator* copies[Voice::maximumBatchVoices * Voice::copyCount];
        std::size_t copyCount = 0;
        for (std::size_t v = first; v < count; ++v)
        {
            if (settled[v] || scratch.samplesTaken[v] != samples)
                continue;
            settled[v] = true;
            collect (v, copies, copyCount);
        }
        // This runs once per group even if collect found nothing, so settle must accept a count of
        // zero.
        settle (copies, copyCount, samples);
    }
}
} // namespace

void ZedudeZ1Voice::settleHeldBackSilentFrames (ZedudeZ1Voice* voices, std::size_t count,
                                                const BatchScratch& scratch) noexcept
{
    // A voice's trailing silent copies alone leave some lanes spare.
    settleCopiesBySamplesTaken (
        voices, count, scratch,
        [&] (std::size_t v, tembra_v2::Oscillator** silent, std::size_t& silentCount) noexcept
        {
            const std::size_t total = voices[v].lightCpuMode ? lightCopyCount : copyCount;
            // These copies were left out of every sample of the call, so they are moved on by as
            // many samples as their voice took.
            for (std::size_t k = scratch.renderedCopies[v]; k < total; ++k)
                silent[silentCount++] = &voices[v].oscillators[k];
        },
        [] (tembra_v2::Oscillator* const* silent, std::size_t silentCount, std::size_t samples) noexcept
        { tembra_v2::Oscillator::advanceSilentFramesTogether (silent, silentCount, samples); });
}

void ZedudeZ1Voice::settleHeldBackNoise (ZedudeZ1Voice* voices, std::size_t count, const BatchScratch& scratch) noexcept
{
    // Every copy's noise stream is its own; wider groups fill the noise lanes better.
    settleCopiesBySamplesTaken (
        voices, count, scratch,
        [&] (std::size_t v, tembra_v2::Oscillator** noisy, std::size_t& noisyCount) noexcept
        {
            // Walks the full set of copies, whatever the CPU mode, so no hold flag outlives the
            // call.
            for (auto& copy : voices[v].oscillators)
            {
                if (copy.isNoiseHeldBack())
                    noisy[noisyCount++] = &copy;
                // Cleared after the test above, which needs the old value to know whether noise is
                // owed.
                copy.holdBackNoise (false);
            }
        },
        [] (tembra_v2::Oscillator* const* noisy, std::size_t noisyCount, std::size_t samples) noexcept
        { tembra_v2::Oscillator::advanceNoiseStepsTogether (noisy, noisyCount, samples); });
}

// Renders one sample of every active voice. s indexes the output buffers and ahead the position
// within the current stretch. False tells the caller to stop the call: no voice is active, or a
// shared kernel failed and the voices in it were stopped.
bool ZedudeZ1Voice::renderBatchSample (ZedudeZ1Voice* voices, std::size_t count, const std::array<float*, 3>& lefts,
                                       const std::array<float*, 3>& rights, std::size_t s, std::size_t ahead,
                                       BatchScratch& scratch) noexcept
{
    const bool grouped = lefts[1] != nullptr;
    std::size_t enrolledCount = 0;
    std::size_t copyTotal = 0;
    for (std::size_t v = 0; v < count; ++v)
    {
        ZedudeZ1Voice& voice = voices[v];
        if (! voice.noteActive)
            continue;
        voice.prepareOscillatorFrame (scratch.ampEnvelope[enrolledCount], scratch.filterEnvelope[enrolledCount]);
        // A frame of its own may hand the ladders new targets.
        voice.laddersHeldThroughStretch = false;
        // firstCopy, like the envelopes and row pointers, is indexed by enrolled position, while
        // samplesTaken and renderedCopies are indexed by the voice's place in the batch.
        scratch.firstCopy[enrolledCount] = copyTotal;
        // Counted only while the note is active, since the settle functions later advance
        // held-back work by exactly this number.
        ++scratch.samplesTaken[v];
        if (ahead < voice.rowsAheadCount)
        {
            float* const gathered = scratch.gatheredRows[enrolledCount];
            // Picks one sample out of each long row and packs them side by side, the layout
            // finishOscillatorFrame reads. With the paths already mixed the rows are not needed.
            if (! voice.pathsAheadReady)
                for (std::size_t j = 0; j < rowCount * scratch.renderedCopies[v]; ++j)
                    gathered[j] = voice.rowsAhead[j * rowsAheadCapacity + ahead];
            scratch.voiceRows[enrolledCount] = gathered;
        }
        else
        {
            // Null tells the second loop to read this voice's rows from the shared oscillator
            // output.
            scratch.voiceRows[enrolledCount] = nullptr;
            for (std::size_t k = 0; k < scratch.renderedCopies[v]; ++k)
                scratch.copies[copyTotal++] = &voice.oscillators[k];
        }
        scratch.enrolled[enrolledCount++] = &voice;
    }
    if (enrolledCount == 0)
        return false;

    // Copies of several voices share this call, so a failure cannot be pinned on one of them, and
    // all enrolled voices stop, including those whose rows were ready.
    if (copyTotal > 0 && ! tembra_v2::Oscillator::processOneSampleBatch (scratch.copies, copyTotal, scratch.rowSamples))
    {
        for (std::size_t v = 0; v < enrolledCount; ++v)
            scratch.enrolled[v]->stopVoice();
        return false;
    }

    std::size_t queuedCount = 0;
    for (std::size_t v = 0; v < enrolledCount; ++v)
    {
        ZedudeZ1Voice& voice = *scratch.enrolled[v];
        // Built where the shared filter pass reads it; a voice that does not
        // join the pass leaves its slot to the next one.
        BatchFrame& frame = scratch.frames[queuedCount];
        // The slot may still hold values from a voice that was dropped or finished in light mode,
        // or from an earlier sample.
        frame = BatchFrame {};
        if (scratch.voiceRows[v] != nullptr && voice.pathsAheadReady)
        {
            for (std::size_t p = 0; p < 3; ++p)
            {
                frame.inputsLeft[p] = voice.pathsAheadLeft[p][ahead];
                frame.inputsRight[p] = voice.pathAheadRight (p)[ahead];
            }
            if (! voice.finishMixedFrame (scratch.ampEnvelope[v], scratch.filterEnvelope[v], frame.amp))
                continue;
        }
        else
        {
            // The shared output holds three values per copy, so a voice whose first copy is number
            // 5 starts at offset 15.
            const float* rows = scratch.voiceRows[v] != nullptr ? scratch.voiceRows[v]
                                                                 : scratch.rowSamples + 3 * scratch.firstCopy[v];
            if (! voice.finishOscillatorFrame (rows, scratch.ampEnvelope[v], scratch.filterEnvelope[v],
                                               frame.inputsLeft, frame.inputsRight, frame.amp))
                continue;
        }
        // Light voices finish here with their own filters and never occupy a place in the shared
        // heavy pass.
        if (voice.lightCpuMode)
        {
            voice.finishLightFrame (lefts, rights, s, frame);
            continue;
        }
        // The count moves on only here, which keeps queued[i] and frames[i] describing the same
        // voice.
        scratch.queued[queuedCount++] = &voice;
    }
    // Still true, because light voices may have played this sample and have more to come.
    if (queuedCount == 0)
        return true;

    auto* const queued = scratch.queued;
    if (grouped)
    {
        auto& sharedBatch = scratch.sharedBatch;
        sharedBatch.clear();
        // Every voice is gathered before the one render call. A voice that fails to gather is
        // stopped but stays in the queue, which is why the finishing loop checks noteActive again.
        for (std::size_t v = 0; v < queuedCount; ++v)
            if (! queued[v]->gatherRoutedFilters (sharedBatch, scratch.frames[v]))
                queued[v]->stopVoice();
        if (! sharedBatch.render())
        {
            for (std::size_t v = 0; v < queuedCount; ++v)
                queued[v]->stopVoice();
            return false;
        }
        for (std::size_t v = 0; v < queuedCount; ++v)
            if (queued[v]->noteActive)
                queued[v]->finishRoutedFrame (lefts, rights, s, sharedBatch, scratch.frames[v]);
    }
    else
    {
        if (! renderSharedHeavyPaths (queued, scratch.frames, queuedCount, scratch.pathLeft, scratch.pathRight))
        {
            for (std::size_t v = 0; v < queuedCount; ++v)
                queued[v]->stopVoice();
            return false;
        }
        for (std::size_t v = 0; v < queuedCount; ++v)
            queued[v]->finishSingleGroupFrame (lefts[0] + s, rights[0] + s, scratch.frames[v], scratch.pathLeft[v],
                                               scratch.pathRight[v]);
    }
    return true;
}

void ZedudeZ1Voice::renderEffectGroupsBatch (ZedudeZ1Voice* voices, std::size_t count,
                                             const std::array<float*, 3>& lefts, const std::array<float*, 3>& rights,
                                             std::size_t n) noexcept
{
    // A refused call returns before any voice or buffer is touched, so the buffers keep what they
    // held.
    if (! batchCallIsValid (voices, count, lefts, rights, n))
        return;

    BatchScratch scratch;
    // Done once, before the first stretch, because the decision covers the whole call and the
    // settling at its end relies on these counts.
    for (std::size_t v = 0; v < count; ++v)
        scratch.renderedCopies[v] = voices[v].holdBackQuietCopyWork();

    // Stretches short enough for the voices' rows-ahead buffers.
    for (std::size_t start = 0; start < n; start += rowsAheadCapacity)
    {
        // With a capacity of 64, a block of 150 runs as 64, 64 and 22.
        const std::size_t stretch = std::min (rowsAheadCapacity, n - start);
        // Voices never meet before their outputs are added, so the lone
        // copies of several of them can run their rows together first.
        bool renderedAhead[maximumBatchVoices] {};
        // Every voice begins its stretch before any rows are rendered, since the run-ahead tests
        // read the voice's state. Only the first stretch of the call passes true.
        for (std::size_t v = 0; v < count; ++v)
            voices[v].beginControlStretch (start == 0);
        renderLoneCopiesAhead (voices, count, stretch, scratch, renderedAhead);
        for (std::size_t v = 0; v < count; ++v)
            if (! renderedAhead[v])
                voices[v].renderRowsAhead (scratch.renderedCopies[v], stretch);
        // A steady start of the stretch renders a ladder call at a time; the
        // rest, if any, goes sample by sample from where it stopped.
        std::size_t i = 0;
        while (lefts[1] == nullptr && i < stretch)
        {
            const std::size_t steady = renderSteadyStretch (voices, count, lefts[0] + start + i,
                                                            rights[0] + start + i, i, stretch - i, scratch);
            // Zero means no steady run can start here. The remainder of the stretch then goes
            // sample by sample, and the steady route is tried again only in the next stretch.
            if (steady == 0)
                break;
            i += steady;
        }
        bool running = true;
        // Continues at i, not at 0, so rows already used by the steady part are not played twice.
        for (; i < stretch && running; ++i)
            running = renderBatchSample (voices, count, lefts, rights, start + i, i, scratch);
        if (! running)
            break;
    }
    // These values describe this call's buffers and plan. Left standing, they would let a later
    // call read rows or gains that no longer apply.
    for (std::size_t v = 0; v < count; ++v)
    {
        voices[v].rowsAheadCount = 0;
        voices[v].pathsAheadReady = false;
        voices[v].mixedCopiesInCall = 0;
        voices[v].pathMixPlannedForCall = false;
    }

    // Reached after an early end as well, since the voices still owe work for the samples they
    // took. Noise is settled last because that step also clears the hold flags, which remain set
    // during the two before it.
    settleHeldBackSilentFrames (voices, count, scratch);
    returnCarriedNoise (scratch);
    settleHeldBackNoise (voices, count, scratch);
}

} // namespace vornith::dsp
