#pragma once

#include "State/Samples/OneShotAsset.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace vornith::state
{
/** The three lanes of a sample set, each with up to three round-robin
    variations, validated and named by a content identity. Built once by
    fromSamples and never changed, so the audio thread, undo steps, the state
    writer and the preset selection can all share one. */
struct OneShotBundle
{
    static constexpr std::size_t laneCount = 3;
    static constexpr std::size_t maxRoundRobin = 3;
    /** Distinct decoded audio a set may hold (48 MiB). */
    static constexpr std::size_t maxDecodedBytes = 50331648;

    std::array<OneShotAsset, laneCount> assets;
    std::array<std::vector<OneShotAsset>, laneCount> roundRobin;
    juce::String legacyIdentity;
    juce::String identity;

    /** Validates, normalises and builds a set; null when any rule fails, the
        shared empty set when no lane holds a sample. */
    static std::shared_ptr<const OneShotBundle> fromSamples (const std::array<OneShotAsset, laneCount>& assets,
                                                             const std::array<std::vector<OneShotAsset>, laneCount>& roundRobin);

    /** The one process-wide set of three empty lanes, with empty identities. */
    static std::shared_ptr<const OneShotBundle> sharedEmpty();

    /** Any primary asset holds a sample. */
    bool holdsAudio() const noexcept;

    /** Any lane has round-robin variations. */
    bool hasRoundRobin() const noexcept;
};
} // namespace vornith::state
