#pragma once

#include "DSP/OneShot/Sample.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <memory>

namespace vornith::state
{
/** One piece of decoded audio as the whole process shares it: the floats the
    voices play, the same samples compressed as they go into saved state, their
    digest and the waveform tables the editor draws. Immutable once interned by
    OneShotResourceCache. */
struct OneShotAudioResource
{
    /** 16 MiB of PCM plus the worst-case growth of a zlib stream. */
    static constexpr std::size_t maxCompressedBytes = 16842752;
    static constexpr std::size_t overviewColumns = 256;
    static constexpr std::size_t detailColumns = 4096;

    std::shared_ptr<const dsp::oneshot::AudioData> audio;
    juce::MemoryBlock compressedPcm;
    juce::String sha256;
    std::array<float, overviewColumns> overviewMinimum {};
    std::array<float, overviewColumns> overviewMaximum {};
    std::array<float, detailColumns> detailMinimum {};
    std::array<float, detailColumns> detailMaximum {};

    std::size_t frames() const noexcept { return audio != nullptr ? audio->left.size() : 0; }
    int channels() const noexcept { return audio != nullptr && ! audio->right.empty() ? 2 : 1; }

    /** Bytes of the decoded floats of both channels. */
    std::size_t decodedBytes() const noexcept;
};

/** Fills the overview and detail tables from the resource's audio: per column
    the minimum (never above 0) and maximum (never below 0) over both channels. */
void fillWaveform (OneShotAudioResource& resource);
} // namespace vornith::state
