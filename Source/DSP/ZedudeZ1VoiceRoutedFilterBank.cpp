/*
 * Runs the heavy filters of the effect groups sample by sample in three steps. gather() enrols the
 * filters a path needs in a batch and notes their output indices in a Frame, the batch's render()
 * then computes the enrolled lanes, and mix() reads the results back through the Frame. The third
 * path skips the batch and runs inside mix(). gather() and mix() must get the same path flags and
 * weights for a sample, with a successful render() between them. previousWeight, pairState and
 * utilityNeedsReset carry from one sample to the next what ran before, which decides when a filter
 * is reset or its state copied.
 */
#include "DSP/ZedudeZ1VoiceRoutedFilterBank.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp
{
namespace
{
// Upper limit of pairs per kernel call, so one call takes at most 16 entries.
constexpr std::size_t chunkPairs = 8;

/** One entry run alone, with the family's own health rule. */
bool renderSingle (LadderVintage& filter, double input, double& output) noexcept
{
    output = filter.processSample (input);
    const double blend = filter.blendAmount();
    // An engine's health counts only when it contributes: the ladder is ignored at a blend of 1 or
    // more, the four-pole when vintage is off and the blend is 0. At a blend of 0.4 both must be
    // healthy.
    const bool ladderOk = blend >= 1.0 || filter.ladderEngine().healthy();
    const bool fourPoleOk = ! (filter.vintageSelected() || blend > 0.0) || filter.fourPoleEngine().healthy();
    return ladderOk && fourPoleOk && std::isfinite (output);
}

bool renderSingle (polivoks::Filter& filter, double input, double& output) noexcept
{
    output = filter.processSample (input);
    return filter.healthy() && std::isfinite (output);
}

// The overloads share one name and argument order so that StereoBatch::render() can serve both
// families with the same code.
bool renderPairs (LadderVintage* const* lefts, LadderVintage* const* rights, const double* inLeft,
                  const double* inRight, double* outLeft, double* outRight, std::size_t count) noexcept
{
    return LadderVintage::processStereoBatch (lefts, rights, inLeft, inRight, outLeft, outRight, (int) count);
}

bool renderPairs (polivoks::Filter* const* lefts, polivoks::Filter* const* rights, const double* inLeft,
                  const double* inRight, double* outLeft, double* outRight, std::size_t count) noexcept
{
    return polivoks::Filter::processStereoBatch (lefts, rights, inLeft, inRight, outLeft, outRight, count);
}

constexpr std::uint16_t slotOf (std::uint16_t left, std::uint16_t right) noexcept
{
    // Each index needs to fit in 8 bits, which the batch capacity of 96 guarantees. Left 5 and
    // right 6 give 6 * 256 + 5 = 1541; a mirrored pair at 5 stores 5 in both halves.
    return (std::uint16_t) ((right << 8) | left);
}

constexpr std::size_t leftIndex (std::uint16_t slot) noexcept { return slot & 0xFFu; }
constexpr std::size_t rightIndex (std::uint16_t slot) noexcept { return (std::size_t) (slot >> 8); }
} // namespace

//==============================================================================
template <typename FilterType>
std::uint16_t RoutedFilterBank::StereoBatch<FilterType>::append (FilterType* filter, double in) noexcept
{
    if (count >= capacity)
        return 0;
    entry[count] = filter;
    input[count] = in;
    // The increment comes first, so entry 0 returns 1, matching the output shift by one and
    // keeping 0 free for "nothing enrolled".
    return (std::uint16_t) ++count;
}

template <typename FilterType>
bool RoutedFilterBank::StereoBatch<FilterType>::render() noexcept
{
    // Lanes are paired by position in the list, not by stereo channel: every
    // lane is an independent filter, so any pairing gives the same numbers.
    output[0] = 0.0;
    std::size_t first = 0;
    while (first < count)
    {
        const std::size_t remaining = count - first;
        // An odd count leaves one entry without a partner, and it ends the list.
        if (remaining == 1)
            return renderSingle (*entry[first], input[first], output[first + 1]);

        // With 21 entries the loop takes 8 pairs, then 2 pairs from the remaining 5, then the last
        // entry alone.
        const std::size_t pairs = remaining >= 2 * chunkPairs ? chunkPairs : remaining / 2;
        // The first `pairs` entries act as lefts and the next `pairs` as rights: with first = 0
        // and pairs = 2, entries 0 and 1 run beside 2 and 3 and write outputs 1 to 4. On failure
        // later outputs stay unwritten, so the caller must not mix them.
        if (! renderPairs (entry.data() + first, entry.data() + first + pairs, input.data() + first,
                           input.data() + first + pairs, output.data() + first + 1,
                           output.data() + first + pairs + 1, pairs))
            return false;
        first += 2 * pairs;
    }
    return true;
}

// The member templates are defined in this source file, so both families are instantiated here for
// other translation units to link against.
template struct RoutedFilterBank::StereoBatch<LadderVintage>;
template struct RoutedFilterBank::StereoBatch<polivoks::Filter>;

//==============================================================================
bool RoutedFilterBank::prepare (double sampleRate, polivoks::InternalRateFactor factor) noexcept
{
    bool ok = utility.prepare (sampleRate);
    for (auto* channels : { &filter1Channels, &filter2Channels })
    {
        for (auto& channel : *channels)
        {
            // The call stands before `&& ok` so that an earlier failure doesn't short-circuit it
            // and leave the remaining filters unprepared.
            ok = channel.ladder.prepare (sampleRate) && ok;
            ok = channel.polivoks.prepare (sampleRate, factor) && ok;
        }
    }
    clear();
    return ok;
}

// Resets both model families of the path, not just the ladder. The pair state and previous weight
// are left to the caller.
void RoutedFilterBank::resetLadderPair (std::size_t path) noexcept
{
    for (auto& channel : channelsOf (path))
    {
        channel.ladder.reset();
        channel.polivoks.reset();
    }
}

void RoutedFilterBank::resetPath (std::size_t path) noexcept
{
    if (path == 2)
    {
        utility.reset();
        // Makes mix() reset the filter once more after it has set the parameters for the next used
        // sample.
        utilityNeedsReset = true;
        return;
    }
    // channelsOf() maps anything but 0 to filter 2, so larger indices have to stop here.
    if (path > 2)
        return;
    resetLadderPair (path);
    // A negative weight means "did not run"; the next gatherPath() then resets the filters it
    // enrols and starts their pair state afresh.
    previousWeight[path] = -1.0;
}

void RoutedFilterBank::clear() noexcept
{
    resetPath (0);
    resetPath (1);
    resetPath (2);
    pairState = {};
}

//==============================================================================
bool RoutedFilterBank::gatherPath (std::size_t group, std::size_t path, double left, double right,
                                   const tembra_v2::LadderParameters& ladderParameters,
                                   const polivoks::Parameters& polivoksParameters, bool vintage, double weight,
                                   Batch& batch, Frame& frame) noexcept
{
    auto& channels = channelsOf (path);
    auto& L = channels[0];
    auto& R = channels[1];
    const bool isFresh = previousWeight[path] < 0.0;

    // A weight of 0 runs only the ladder, 1 only the Polivoks, and anything between runs both for
    // the crossfade.
    if (weight < 1.0)
    {
        L.ladder.selectVintage (vintage, isFresh);
        R.ladder.selectVintage (vintage, isFresh);
        if (! L.ladder.setParameters (ladderParameters) || ! R.ladder.setParameters (ladderParameters))
            return false;
        auto& state = pairState[path];
        // At a previous weight of 1 the ladder was skipped, so its memory is out of date. Going
        // from 1.0 to 0.9 therefore starts it from reset.
        if (isFresh || previousWeight[path] >= 1.0)
        {
            L.ladder.reset();
            R.ladder.reset();
            state = fresh;
        }
        const std::uint16_t i = batch.ladders.append (&L.ladder, left);
        std::uint16_t j = i;
        // A split lasts until the next reset even if the inputs become equal again, because the
        // two filters' memories may still differ.
        if (left != right || state == split)
        {
            // The copy is made before this sample is rendered, so the right channel takes over the
            // state after the last shared sample. A fresh pair needs no copy, as both sides were
            // just reset.
            if (state == mirrored)
                R.ladder = L.ladder; // the right channel continues from where the shared one is
            state = split;
            j = batch.ladders.append (&R.ladder, right);
        }
        else
        {
            state = mirrored;
        }
        if (i == 0 || j == 0)
            return false;
        frame.ladderSlot[group][path] = slotOf (i, j);
    }

    if (weight > 0.0)
    {
        if (! L.polivoks.setParameters (polivoksParameters) || ! R.polivoks.setParameters (polivoksParameters))
            return false;
        // Entries 2 and 3 belong to the Polivoks pairs, so each family mirrors and splits
        // independently.
        auto& state = pairState[2 + path];
        // Counterpart of the ladder case: a previous weight of exactly 0 means the Polivoks was
        // skipped.
        if (isFresh || previousWeight[path] == 0.0)
        {
            L.polivoks.reset();
            R.polivoks.reset();
            state = fresh;
        }
        const std::uint16_t i = batch.polivoks.append (&L.polivoks, left);
        std::uint16_t j = i;
        if (left != right || state == split)
        {
            if (state == mirrored)
                R.polivoks = L.polivoks;
            state = split;
            j = batch.polivoks.append (&R.polivoks, right);
        }
        else
        {
            state = mirrored;
        }
        if (i == 0 || j == 0)
            return false;
        frame.polivoksSlot[group][path] = slotOf (i, j);
    }
    return true;
}

bool RoutedFilterBank::gather (std::span<RoutedFilterBank> banks, std::size_t groupCount,
                               const GroupInputs& inputsLeft, const GroupInputs& inputsRight,
                               const GroupPathFlags& pathUsed,
                               const std::array<tembra_v2::LadderParameters, 2>& ladderParameters,
                               const std::array<polivoks::Parameters, 2>& polivoksParameters,
                               const std::array<bool, 2>& vintage, const std::array<double, 2>& weights, Batch& batch,
                               Frame& frame) noexcept
{
    const std::size_t groups = std::min ({ groupCount, banks.size(), (std::size_t) 3 });
    for (std::size_t g = 0; g < groups; ++g)
    {
        auto& bank = banks[g];
        for (std::size_t p = 0; p < 2; ++p)
        {
            // Zeroed for each sample so that a reused Frame can't point at an earlier sample's
            // outputs.
            frame.ladderSlot[g][p] = frame.polivoksSlot[g][p] = 0;
            double used = -1.0;
            if (pathUsed[g][p])
            {
                used = weights[p];
                if (! bank.gatherPath (g, p, inputsLeft[g][p], inputsRight[g][p], ladderParameters[p],
                                       polivoksParameters[p], vintage[p], used, batch, frame))
                    return false;
            }
            // Stored only after gatherPath() has compared against the old value. An unused path
            // stores -1 and so starts fresh on its next use.
            bank.previousWeight[p] = used;
        }
    }
    return true;
}

void RoutedFilterBank::mix (std::span<RoutedFilterBank> banks, std::size_t groupCount, const GroupInputs& inputsLeft,
                            const GroupInputs& inputsRight, const GroupPathFlags& pathUsed,
                            const zarni::dsp::utility_filter::Parameters& utilityParameters,
                            const std::array<double, 2>& weights, double polivoksGain, const Batch& batch,
                            const Frame& frame, std::array<double, 3>& outLeft,
                            std::array<double, 3>& outRight) noexcept
{
    // Output elements from `groups` upwards are not written.
    const std::size_t groups = std::min ({ groupCount, banks.size(), (std::size_t) 3 });
    for (std::size_t g = 0; g < groups; ++g)
    {
        auto& bank = banks[g];
        double heavyLeft[2] {};
        double heavyRight[2] {};
        for (std::size_t p = 0; p < 2; ++p)
        {
            if (! pathUsed[g][p])
                continue;
            const double w = weights[p];
            const auto ladder = frame.ladderSlot[g][p];
            const auto polivoks = frame.polivoksSlot[g][p];
            // A family that was not run has slot 0 and reads the silent output[0], so no branch is
            // needed. With w = 0.25 and a gain of 2, the sum is 0.75 of the ladder plus 0.5 of the
            // Polivoks.
            heavyLeft[p] = batch.ladders.output[leftIndex (ladder)] * (1.0 - w)
                         + batch.polivoks.output[leftIndex (polivoks)] * (w * polivoksGain);
            heavyRight[p] = batch.ladders.output[rightIndex (ladder)] * (1.0 - w)
                          + batch.polivoks.output[rightIndex (polivoks)] * (w * polivoksGain);
        }

        double utilityLeft = 0.0;
        double utilityRight = 0.0;
        if (pathUsed[g][2])
        {
            bank.utility.setParameters (utilityParameters);
            if (bank.utilityNeedsReset)
            {
                bank.utility.reset();
                bank.utilityNeedsReset = false;
            }
            utilityLeft = inputsLeft[g][2];
            utilityRight = inputsRight[g][2];
            bank.utility.processFrame (utilityLeft, utilityRight);
        }
        else
        {
            // A gap in use forces a reset, so the filter doesn't resume with memory from before
            // the gap.
            bank.utilityNeedsReset = true;
        }

        outLeft[g] = utilityLeft + heavyLeft[1] + heavyLeft[0];
        outRight[g] = utilityRight + heavyRight[1] + heavyRight[0];
    }
}
} // namespace vornith::dsp
