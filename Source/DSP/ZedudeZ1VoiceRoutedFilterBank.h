#pragma once

#include "DSP/Polivoks/PolivoksFilter.h"
#include "DSP/TembraV2/LadderVintage.h"
#include "DSP/UtilityFilter/UtilityFilter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vornith::dsp
{
/** The filter paths of one effect group of a voice whose oscillator rows feed
    more than one effect group. Filters 1 and 2 are left/right channel pairs
    that are enrolled, sample by sample, in batches shared by all voices so the
    ladder and Polivoks kernels see many lanes at once; a pair whose two inputs
    are equal runs only its left channel (mirrored) until they differ. */
class RoutedFilterBank
{
public:
    /** One channel of filter 1 or 2: both model families side by side. */
    struct Channel
    {
        LadderVintage ladder;
        polivoks::Filter polivoks;
    };

    /** A flat list of filters of one family with their inputs for one sample.
        Entry j writes output[j + 1]; render() sets output[0] to 0 so that
        index 0 reads silence. */
    template <typename FilterType>
    struct StereoBatch
    {
        static constexpr std::size_t capacity = 96; // 8 voices x 3 groups x 2 paths x 2 channels

        // Left as they are: a batch is made on the stack at every render call
        // and only its first `count` entries (and the outputs render() wrote)
        // are ever read.
        std::array<FilterType*, capacity> entry;
        std::array<double, capacity> input;
        std::array<double, capacity + 1> output;
        std::size_t count = 0;

        /** Appends a filter and returns its 1-based output index (0 when full). */
        std::uint16_t append (FilterType* filter, double in) noexcept;
        bool render() noexcept;
    };

    struct Batch
    {
        StereoBatch<LadderVintage> ladders;
        StereoBatch<polivoks::Filter> polivoks;

        void clear() noexcept { ladders.count = polivoks.count = 0; }
        bool render() noexcept { return ladders.render() && polivoks.render(); }
    };

    /** Where one voice's filters landed in the shared batch: per group and path
        (right index << 8) | left index, 0 when the family was not run. */
    struct Frame
    {
        std::array<std::array<std::uint16_t, 2>, 3> ladderSlot {};
        std::array<std::array<std::uint16_t, 2>, 3> polivoksSlot {};
    };

    using GroupInputs = std::array<std::array<double, 3>, 3>; // [group][path]
    using GroupPathFlags = std::array<std::array<bool, 3>, 3>;

    bool prepare (double sampleRate, polivoks::InternalRateFactor factor) noexcept;
    void resetPath (std::size_t path) noexcept;
    /** Clears both channels of both paths and filter 3 (routing changed). */
    void clear() noexcept;

    static bool gather (std::span<RoutedFilterBank> banks, std::size_t groupCount, const GroupInputs& inputsLeft,
                        const GroupInputs& inputsRight, const GroupPathFlags& pathUsed,
                        const std::array<tembra_v2::LadderParameters, 2>& ladderParameters,
                        const std::array<polivoks::Parameters, 2>& polivoksParameters,
                        const std::array<bool, 2>& vintage, const std::array<double, 2>& weights, Batch& batch,
                        Frame& frame) noexcept;

    static void mix (std::span<RoutedFilterBank> banks, std::size_t groupCount, const GroupInputs& inputsLeft,
                     const GroupInputs& inputsRight, const GroupPathFlags& pathUsed,
                     const zarni::dsp::utility_filter::Parameters& utilityParameters,
                     const std::array<double, 2>& weights, double polivoksGain, const Batch& batch, const Frame& frame,
                     std::array<double, 3>& outLeft, std::array<double, 3>& outRight) noexcept;

    enum PairState : std::uint8_t
    {
        fresh = 0,
        mirrored = 1,
        split = 2
    };

    std::array<Channel, 2> filter1Channels;
    std::array<Channel, 2> filter2Channels;
    zarni::dsp::utility_filter::Filter utility;
    std::array<double, 2> previousWeight { -1.0, -1.0 };
    bool utilityNeedsReset = true;
    std::array<std::uint8_t, 4> pairState {}; // ladder 1, ladder 2, Polivoks 1, Polivoks 2

private:
    std::array<Channel, 2>& channelsOf (std::size_t path) noexcept { return path == 0 ? filter1Channels : filter2Channels; }
    void resetLadderPair (std::size_t path) noexcept;
    bool gatherPath (std::size_t group, std::size_t path, double left, double right,
                     const tembra_v2::LadderParameters& ladderParameters, const polivoks::Parameters& polivoksParameters,
                     bool vintage, double weight, Batch& batch, Frame& frame) noexcept;
};
} // namespace vornith::dsp
