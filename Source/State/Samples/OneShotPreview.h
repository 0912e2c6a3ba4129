#pragma once

#include "DSP/OneShot/Sample.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vornith::preview
{
/** What the editor draws of one lane's sample: its name, state, waveform
    tables and playback settings. Immutable once shared; any change is a new
    object with a new revision, so the editor only redraws when the revision
    moves. */
struct OneShotPreview
{
    static constexpr std::size_t overviewColumns = 256;
    static constexpr std::size_t detailColumns = 4096;

    std::uint64_t revision = 0;
    std::string name;
    std::string errorText;
    std::string factoryId;
    bool busy = false;
    bool hasSample = false;
    std::int32_t rootNote = 60;
    std::array<float, overviewColumns> overviewMinimum {};
    std::array<float, overviewColumns> overviewMaximum {};
    std::array<float, detailColumns> detailMinimum {};
    std::array<float, detailColumns> detailMaximum {};
    std::int32_t variationCount = 1;
    std::vector<std::string> variationNames;
    double durationSeconds = 0.0;
    dsp::oneshot::PlaybackSettings playback;

    /** The next value of the process-wide revision counter; the first call
        returns 1. */
    static std::uint64_t nextRevision() noexcept;
};
} // namespace vornith::preview
