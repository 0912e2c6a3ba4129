/*
 * Renders the reverb for a block: it splits the caller's buffers into chunks, builds the wet
 * signal sample by sample, passes it through the stability stage and mixes it over the dry input.
 * The wet signal can be made by three routes, chosen per chunk by whether the early and tank lines
 * have filled and whether their length scales are moving. The lane code handles four delay lines
 * at once and mirrors the scalar arithmetic of the line and filter structs, so a change to one has
 * to be made in the other. The caller's buffers keep the dry signal until the last stage
 * overwrites them.
 */
#include "ReverbCore.h"
#include "ReverbSteps.h"
#include "DSP/Common/VectorClones.h"
#include "DSP/Effects/EffectLanes.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace vornith::dsp::fx
{
namespace
{
using reverbSteps::finiteOrZero;
using reverbSteps::silenceLevel;
using reverbSteps::softClip;
} // namespace

void ReverbCore::process (float* left, float* right, std::uint64_t n) noexcept
{
    // An unprepared core leaves the audio as it is, so the input passes through dry.
    if (n == 0 || left == nullptr || right == nullptr || ! prepared)
        return;
    for (std::uint64_t offset = 0; offset < n;)
    {
        // With a maximum of 512, a call for 1200 samples runs as 512, 512 and 176. The maximum
        // must be at least 1, since an empty chunk would never move the offset on.
        const auto chunk = (std::size_t) std::min<std::uint64_t> (maxBlockSize, n - offset);
        processChunk (left + offset, right + offset, chunk);
        offset += chunk;
    }
}

// The order matters: the controls are updated before the renderer uses them, and mixWet comes last
// because it overwrites the dry input that renderWet has to read.
void ReverbCore::processChunk (float* left, float* right, std::size_t n) noexcept
{
    updateBlockControls (n, false);
    renderWet (left, right, n);
    runStabilityStage (n);
    mixWet (left, right, n);
}

namespace
{
/** A bank of delay lines sharing one nominal length and one clock, seen four lines at
    a time for one block once every line has filled: the read position, its split into
    whole and fraction and the wrap-arounds are worked out for four lines at once with
    the same arithmetic as `DelayLine::read`; only the two cell loads stay per line. */
template <std::size_t Groups>
struct ReverbLineBank
{
    static constexpr std::size_t size = 4 * Groups;
    std::array<float*, size> data {};
    std::array<lanes::Int4, Groups> writeIndex {}, storage {};
    std::array<lanes::Float4, Groups> readLimit {};
    std::int32_t nominal = 4;

    // Takes copies of the write indices and pointers to the samples. Until detach, the indices in
    // the lines themselves are stale, so the lines must not be pushed or read directly.
    void attach (std::array<ReverbCore::DelayLine, size>& lines) noexcept
    {
        nominal = lines[0].nominalLength;
        for (std::size_t k = 0; k < size; ++k)
        {
            data[k] = lines[k].buffer.data();
            writeIndex[k / 4][k % 4] = lines[k].writeIndex;
            storage[k / 4][k % 4] = lines[k].storageSize;
            readLimit[k / 4][k % 4] = lines[k].readLimit;
        }
    }

    // Only the write indices need to go back: samples were written straight into the lines'
    // buffers, and wrapped was already true.
    void detach (std::array<ReverbCore::DelayLine, size>& lines) const noexcept
    {
        for (std::size_t k = 0; k < size; ++k)
            lines[k].writeIndex = writeIndex[k / 4][k % 4];
    }

    /** The delay each line can actually serve: at least one sample, at most its storage. */
    lanes::Float4 servedDelay (std::size_t g, lanes::Float4 delay) const noexcept
    {
        const lanes::Float4 one = lanes::splat (1.0f);
        // Written as a select so that a NaN delay becomes 1, as in the scalar read.
        return lanes::minOf (delay >= one ? delay : one, readLimit[g]);
    }

    /** Reads four lines at delays already limited by `servedDelay`. */
    lanes::Float4 read (std::size_t g, lanes::Float4 d, std::int32_t clock) const noexcept
    {
        using namespace lanes;
        Float4 p = splat ((float) clock) - d;
        p = p < splat (0.0f) ? p + splat ((float) nominal) : p;
        // Conversion drops the fraction, which equals rounding down here because p has already
        // been wrapped to zero or above.
        const Int4 whole = __builtin_convertvector (p, Int4);
        const Float4 fraction = p - __builtin_convertvector (whole, Float4);

        // Comparisons give all-ones lanes, so "x & mask" is x where the test holds, else 0.
        const Int4 length = splat (nominal);
        // For clock 2 and whole 98 on a ring of 100, the offset is 96; the second masked
        // subtraction makes it -4, four cells behind the write index.
        Int4 offset = whole - splat (clock);
        offset -= (whole >= length) & length;
        offset -= (offset >= splat (0)) & length;
        Int4 older = offset + writeIndex[g];
        // Two masked additions replace the scalar loop, bringing back any index down to minus
        // twice the storage size.
        older += (older < splat (0)) & storage[g];
        older += (older < splat (0)) & storage[g];
        Int4 newer = older + splat (1);
        // Where the index has run off the end the inverted mask is zero, which sends it to cell 0.
        newer &= ~(newer >= storage[g]);

        // Through small arrays: SSE2 has no cheap way to move single lanes in and out.
        alignas (16) std::int32_t olderCells[4], newerCells[4];
        alignas (16) float a[4], b[4];
        std::memcpy (olderCells, &older, sizeof (older));
        std::memcpy (newerCells, &newer, sizeof (newer));
        for (std::size_t lane = 0; lane < 4; ++lane)
        {
            // No check for unwritten cells is made here, which is why a bank may only be attached
            // to lines that have wrapped.
            const float* cells = data[4 * g + lane];
            a[lane] = cells[olderCells[lane]];
            b[lane] = cells[newerCells[lane]];
        }
        const Float4 a4 = lanes::load (a);
        return a4 + fraction * (lanes::load (b) - a4);
    }

    void push (std::size_t g, lanes::Float4 value) noexcept
    {
        alignas (16) std::int32_t cells[4];
        alignas (16) float values[4];
        std::memcpy (cells, &writeIndex[g], sizeof (cells));
        lanes::store (values, value);
        for (std::size_t lane = 0; lane < 4; ++lane)
            data[4 * g + lane][cells[lane]] = values[lane];
        // Advances all four indices and sends those that reach their own storage size back to 0;
        // the lines may differ in storage.
        const lanes::Int4 next = writeIndex[g] + lanes::splat (1);
        writeIndex[g] = next & ~(next >= storage[g]);
    }
};

template <std::size_t N>
lanes::Float4 readFourLines (const std::array<ReverbCore::DelayLine, N>& lines, const std::array<float, N>& base,
                             std::size_t first, float scale, std::int32_t clock) noexcept
{
    lanes::Float4 out;
    for (std::size_t lane = 0; lane < 4; ++lane)
        out[lane] = lines[first + lane].read (base[first + lane] * scale, clock);
    return out;
}

template <std::size_t N>
void pushFourLines (std::array<ReverbCore::DelayLine, N>& lines, std::size_t first, lanes::Float4 value) noexcept
{
    for (std::size_t lane = 0; lane < 4; ++lane)
        lines[first + lane].push (value[lane]);
}

// Tells whether a bank may stand in for these lines. They must all have wrapped, since the bank
// ignores unwritten cells, and must share one nominal length, since the bank keeps only that of
// the first line.
template <std::size_t N>
bool linesReadyForBank (const std::array<ReverbCore::DelayLine, N>& lines) noexcept
{
    for (const auto& line : lines)
        if (! line.wrapped || line.storageSize < 4 || line.nominalLength != lines[0].nominalLength
            || line.nominalLength < 4)
            return false;
    return true;
}
} // namespace

// The pre-delay and feed delay are left out because they are read through DelayLine::read, which
// handles unwritten cells itself.
bool ReverbCore::delayLinesSettled() const noexcept
{
    return linesReadyForBank (tankLines) && linesReadyForBank (earlyLines);
}

void ReverbCore::renderWet (const float* left, const float* right, std::size_t n) noexcept
{
    // Until every line has gone round once, reads must treat unwritten cells as silence;
    // after that the cheaper banked reads give the same values.
    if (delayLinesSettled() && earlyScaleSmoother.remaining == 0 && tankScaleSmoother.remaining == 0)
        renderWetRuns (left, right, n);
    else if (delayLinesSettled())
        renderWetLanes<true> (left, right, n);
    else
        renderWetLanes<false> (left, right, n);
}

// Renders sample by sample. With settled true the early and tank lines go through banks; with
// false each line's own read and push are used, so unfilled lines give silence. Both versions
// share the filter and mixing code.
template <bool settled>
void ReverbCore::renderWetLanes (const float* left, const float* right, std::size_t n) noexcept
{
    using namespace lanes;
    static_assert (numTankLines % 4 == 0 && numEarlyUnits % 4 == 0);
    constexpr std::size_t tankGroups = numTankLines / 4, earlyGroups = numEarlyUnits / 4;
    static_assert (earlyGroups == 2, "the first four early units use one gain, the last four the other");

    ReverbLineBank<tankGroups> tankBank;
    ReverbLineBank<earlyGroups> earlyBank;
    if constexpr (settled)
    {
        tankBank.attach (tankLines);
        earlyBank.attach (earlyLines);
    }

    // The per-line states and gains as lanes for the block; states are written back at the end.
    std::array<Float4, tankGroups> z1, z2, crossState, crossCoefficient, high, low, injection, tankBase;
    for (std::size_t k = 0; k < numTankLines; ++k)
    {
        const std::size_t g = k / 4, lane = k % 4;
        z1[g][lane] = loopFilters[k].z1;
        z2[g][lane] = loopFilters[k].z2;
        crossState[g][lane] = crossovers[k].state;
        crossCoefficient[g][lane] = crossovers[k].coefficient;
        high[g][lane] = highBandGain[k];
        low[g][lane] = lowBandGain[k];
        injection[g][lane] = injectionGain[k];
        tankBase[g][lane] = tankBaseSamples[k];
    }
    std::array<Float4, earlyGroups> earlyBase;
    for (std::size_t k = 0; k < numEarlyUnits; ++k)
        earlyBase[k / 4][k % 4] = earlyBaseSamples[k];
    // Allpass gains: the first for units 0 to 3, the second for units 4 to 7.
    const std::array<Float4, earlyGroups> earlyGain { splat (0.3315f), splat (0.2448f) };
    const Float4 b0 = splat (loopCoefficients.b0), b1 = splat (loopCoefficients.b1), b2 = splat (loopCoefficients.b2);
    const Float4 a1 = splat (loopCoefficients.a1), a2 = splat (loopCoefficients.a2);
    const Float4 wallLow = splat (-4.0f), wallHigh = splat (4.0f);

    // The scale smoothers only move after a settings change; at rest, every line's
    // delay is the same for the whole block.
    const bool earlyScaleFixed = earlyScaleSmoother.remaining == 0;
    // The two scales are tested separately, so while only the early scale is ramping the tank
    // still uses its fixed delays.
    const bool tankScaleFixed = tankScaleSmoother.remaining == 0;
    std::array<Float4, earlyGroups> fixedEarlyDelay {};
    std::array<Float4, tankGroups> fixedTankDelay {};
    // Nothing in the loop sets a new target, so a scale at rest now stays at rest until the block
    // ends.
    if constexpr (settled)
    {
        for (std::size_t g = 0; g < earlyGroups; ++g)
            fixedEarlyDelay[g] = earlyBank.servedDelay (g, earlyBase[g] * splat (earlyScaleSmoother.current));
        for (std::size_t g = 0; g < tankGroups; ++g)
            fixedTankDelay[g] = tankBank.servedDelay (g, tankBase[g] * splat (tankScaleSmoother.current));
    }

    float inputPeak = 0.0f;
    const auto preLength = preDelayLine.nominalLength;
    const auto earlyLength = earlyLines[0].nominalLength;
    const auto tankLength = tankLines[0].nominalLength;

    for (std::size_t i = 0; i < n; ++i)
    {
        // Input is filtered here because a NaN that entered the feedback loop would keep
        // circulating.
        const float dryL = finiteOrZero (left[i]);
        const float dryR = finiteOrZero (right[i]);
        // The push comes before the read, so a pre-delay of 1 returns the sample just written.
        preDelayLine.push ((dryL + dryR) * 0.5f);
        preDelayClock = preDelayClock + 1 >= preLength ? 0 : preDelayClock + 1;

        // Each smoother is stepped once per sample, so this one value is kept for both the feed
        // and the tank clipping; a second call would make the ramp run twice as fast.
        const float drive = driveSmoother.next();
        const float delayed = preDelayLine.read (preDelaySmoother.next(), preDelayClock);
        const float feed = softClip (drive * delayed);

        const float earlyScale = earlyScaleSmoother.next();
        inputPeak = std::max (inputPeak, std::max (std::fabs (dryL), std::fabs (dryR)));

        // Eight allpass units: each reads its line, writes back the feed plus its own
        // scaled output, and passes the difference on; even units go left, odd right.
        const Float4 feed4 = splat (feed);
        std::array<Float4, earlyGroups> earlyOut;
        for (std::size_t g = 0; g < earlyGroups; ++g)
        {
            // The lines are read before they are written, so the shortest delay of 1 gives the
            // previous sample's value and no unit depends on its own current output.
            Float4 d;
            if constexpr (settled)
                d = earlyBank.read (g, earlyScaleFixed ? fixedEarlyDelay[g]
                                                       : earlyBank.servedDelay (g, earlyBase[g] * splat (earlyScale)),
                                    earlyClock);
            else
                d = readFourLines (earlyLines, earlyBaseSamples, 4 * g, earlyScale, earlyClock);
            const Float4 written = flushTiny (earlyGain[g] * d + feed4);
            if constexpr (settled)
                earlyBank.push (g, written);
            else
                pushFourLines (earlyLines, 4 * g, written);
            // Using the same gain with opposite signs in the write and the output makes the unit
            // allpass: it spreads the feed in time while leaving the level of each frequency
            // unchanged.
            earlyOut[g] = d - earlyGain[g] * feed4;
        }
        float earlyL = 0.0f, earlyR = 0.0f;
        for (std::size_t g = 0; g < earlyGroups; ++g)
        {
            earlyL += earlyOut[g][0];
            earlyR += earlyOut[g][1];
            earlyL += earlyOut[g][2];
            earlyR += earlyOut[g][3];
        }
        earlyClock = earlyClock + 1 >= earlyLength ? 0 : earlyClock + 1;

        const float earlyLevel = earlyLevelSmoother.next();
        // The feed delay is read with the early clock, already advanced for this sample. That
        // clock has to stay below this line's own nominal length for the wrap in read to work.
        feedDelayLine.push (feed);
        const float injected = feedDelayLine.read (feedDelaySmoother.next(), earlyClock);

        const float tankScale = tankScaleSmoother.next();
        modulationDepthSmoother.next();

        // The tank: read, loop low-pass and soft clip every line.
        const Float4 drive4 = splat (drive);
        std::array<Float4, tankGroups> v;
        for (std::size_t g = 0; g < tankGroups; ++g)
        {
            Float4 x;
            if constexpr (settled)
                x = tankBank.read (g, tankScaleFixed ? fixedTankDelay[g]
                                                     : tankBank.servedDelay (g, tankBase[g] * splat (tankScale)),
                                   tankClock);
            else
                x = readFourLines (tankLines, tankBaseSamples, 4 * g, tankScale, tankClock);
            const Float4 y = b0 * x + z1[g];
            // The old z2 is used here, so this line has to run before z2 is replaced.
            z1[g] = flushTiny (b1 * x - a1 * y + z2[g]);
            z2[g] = flushTiny (b2 * x - a2 * y);
            // Clipping inside the loop means the drive acts again on every pass round the tank,
            // not just on the input.
            v[g] = softClip (drive4 * y);
        }

        // Summed line by line in order, so the output matches the one-line-at-a-time tank
        // to the last bit.
        float sum = 0.0f, tankL = 0.0f, tankR = 0.0f;
        for (std::size_t k = 0; k < numTankLines; ++k)
        {
            const float line = v[k / 4][k % 4];
            sum += line;
            (k % 2 == 0 ? tankL : tankR) += line;
        }
        // Dividing by 6 is twice the average of twelve lines. With one line at 1 and the rest at
        // 0, that line becomes 1/6 - 1 = -5/6 and the others 1/6 each; the squares still add up to
        // 1, so the mix itself neither adds nor removes energy.
        const Float4 mean = splat (sum / 6.0f);

        // Householder mix, then the two-band decay split at the crossover, plus the input.
        const Float4 injected4 = splat (injected);
        for (std::size_t g = 0; g < tankGroups; ++g)
        {
            // The factor 0.9 takes a fixed loss on each pass, before the decay gains: the line
            // from the example above sends back -0.75 and the others 0.15.
            const Float4 f = (mean - v[g]) * splat (0.9f);
            crossState[g] = flushTiny ((splat (1.0f) - crossCoefficient[g]) * f + crossCoefficient[g] * crossState[g]);
            const Float4 lo = crossState[g];
            // Low and high parts add up to f again when both gains are 1. The delayed input is
            // added after the decay gains, so it enters the tank unscaled by them.
            const Float4 w = (f - lo) * high[g] + lo * low[g] + injection[g] * injected4;
            // Bounds what is stored to -4 to 4, so that high gains cannot make the loop grow
            // without limit.
            const Float4 written = flushTiny (minOf (maxOf (w, wallLow), wallHigh));
            if constexpr (settled)
                tankBank.push (g, written);
            else
                pushFourLines (tankLines, 4 * g, written);
        }
        tankClock = tankClock + 1 >= tankLength ? 0 : tankClock + 1;

        const float tankLevel = tankLevelSmoother.next();
        const float makeup = makeupSmoother.next();
        wetLeft[i] = makeup * (earlyLevel * earlyL + tankLevel * tankL);
        wetRight[i] = makeup * (earlyLevel * earlyR + tankLevel * tankR);
        // The peak is taken before the stability stage and the final filters, so it describes the
        // raw reverb output.
        wetPeak = std::max (wetPeak * wetPeakDecay, std::max (std::fabs (wetLeft[i]), std::fabs (wetRight[i])));
    }

    // Later blocks, whichever route they take, start from these members, so leaving out a state
    // would cause a jump at the block boundary.
    for (std::size_t k = 0; k < numTankLines; ++k)
    {
        loopFilters[k].z1 = z1[k / 4][k % 4];
        loopFilters[k].z2 = z2[k / 4][k % 4];
        crossovers[k].state = crossState[k / 4][k % 4];
    }
    if constexpr (settled)
    {
        tankBank.detach (tankLines);
        earlyBank.detach (earlyLines);
    }

    // One decision for the whole block: a single loud sample at its start resets the count even if
    // the rest is silent.
    if (inputPeak > silenceLevel)
        samplesSinceInput = 0;
    else
        samplesSinceInput += n;
}

// Runs the stage while drift is on and for a short hold afterwards, so that it is not cut off the
// moment drift reaches zero. Once the hold has run out the wet signal passes unchanged.
void ReverbCore::runStabilityStage (std::size_t n) noexcept
{
    if (parameters.drift > 0.0f)
    {
        // Refreshed on each chunk with drift on. At 48000 Hz with a maximum block of 512, 0.08 s
        // is 7.5 blocks, which gives 7 + 1 = 8.
        stabilityHoldChunks = (std::int32_t) std::floor (0.08 * sampleRate / (double) maxBlockSize) + 1;
        stability.processStereo (wetLeft.data(), wetRight.data(), n);
        return;
    }
    // The chunk that brings the count to 0 is no longer processed, so a hold of 8 gives seven more
    // processed chunks.
    if (stabilityHoldChunks > 0 && --stabilityHoldChunks != 0)
        stability.processStereo (wetLeft.data(), wetRight.data(), n);
}

// Filters the wet signal, then blends it into the caller's buffers. The filters run even at a mix
// of zero, so their states are up to date when the mix is raised.
QUARMELO_VECTOR_CLONES
void ReverbCore::mixWet (float* left, float* right, std::size_t n) noexcept
{
    using namespace lanes;
    // Both channels side by side (left in lane 0, right in lane 1) through the tone
    // low-pass and the DC block, with the same arithmetic each channel gets on its own;
    // the finished wet signal goes back into the wet arrays.
    const auto pair = [] (float l, float r) noexcept { return Float4 { l, r, 0.0f, 0.0f }; };
    const Float4 toneCoefficient = pair (toneLeft.coefficient, toneRight.coefficient);
    const Float4 dcCoefficient = pair (dcLeft.coefficient, dcRight.coefficient);
    const Float4 one = splat (1.0f);
    Float4 toneState = pair (toneLeft.state, toneRight.state);
    Float4 dcState = pair (dcLeft.state, dcRight.state);
    for (std::size_t i = 0; i < n; ++i)
    {
        toneState = flushTiny ((one - toneCoefficient) * pair (wetLeft[i], wetRight[i]) + toneCoefficient * toneState);
        // This slow average of the toned signal is its DC part, which is subtracted on the next
        // line.
        dcState = flushTiny ((one - dcCoefficient) * toneState + dcCoefficient * dcState);
        const Float4 wet = finiteOrZero (clampOf (toneState - dcState, splat (-4.0f), splat (4.0f)));
        wetLeft[i] = wet[0];
        wetRight[i] = wet[1];
    }
    toneLeft.state = toneState[0];
    toneRight.state = toneState[1];
    dcLeft.state = dcState[0];
    dcRight.state = dcState[1];

    if (mixSmoother.remaining == 0)
    {
        // A resting mix: the same gains for every sample, four samples of a channel at a time.
        const float mix = mixSmoother.current;
        // The squares of the two gains add up to 1: a mix of 0.25 gives about 0.866 dry and 0.5
        // wet. The lower bound stops a mix slightly above 1 from producing the root of a negative
        // number.
        const float dryGain = std::sqrt (std::max (0.0f, 1.0f - mix));
        const float wetGain = std::sqrt (mix);
        for (auto [out, wetIn] : { std::pair { left, wetLeft.data() }, std::pair { right, wetRight.data() } })
        {
            std::size_t i = 0;
            for (; i + 4 <= n; i += 4)
            {
                const Float4 dry = finiteOrZero (load (out + i));
                // At a mix of zero or less the dry signal is stored alone, so it stays exact and
                // the root of a negative mix is not used.
                store (out + i, mix <= 0.0f ? dry : dry * splat (dryGain) + load (wetIn + i) * splat (wetGain));
            }
            // Finishes what the groups of four leave over: for n = 10 they cover 8 samples and
            // this loop the last 2.
            for (; i < n; ++i)
            {
                const float dry = finiteOrZero (out[i]);
                out[i] = mix <= 0.0f ? dry : dry * dryGain + wetIn[i] * wetGain;
            }
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        // While the mix is ramping, both gains have to be worked out again for every sample; one
        // step serves both channels, so they stay balanced.
        const float mix = mixSmoother.next();
        const float dryL = finiteOrZero (left[i]), dryR = finiteOrZero (right[i]);
        if (mix <= 0.0f)
        {
            left[i] = dryL;
            right[i] = dryR;
            continue;
        }
        const float dryGain = std::sqrt (std::max (0.0f, 1.0f - mix));
        const float wetGain = std::sqrt (mix);
        left[i] = dryL * dryGain + wetLeft[i] * wetGain;
        right[i] = dryR * dryGain + wetRight[i] * wetGain;
    }
}
} // namespace vornith::dsp::fx
