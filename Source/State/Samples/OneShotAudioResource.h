#pragma once

#include "DSP/OneShot/Sample.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>

namespace vornith::state
{
/** One piece of decoded audio as the whole process shares it: the floats the
    voices play, the same samples compressed as they go into saved state, their
    digest and the waveform tables the editor draws. Immutable once interned by
    OneShotResourceCache (the compressed stream of imported audio is filled in
    once, on first use, and never changes after that). */
struct OneShotAudioResource
{
    /** 16 MiB of PCM plus the worst-case growth of a zlib stream. */
    static constexpr std::size_t maxCompressedBytes = 16842752;
    static constexpr std::size_t overviewColumns = 256;
    static constexpr std::size_t detailColumns = 4096;

    std::shared_ptr<const dsp::oneshot::AudioData> audio;
    juce::String sha256;
    std::array<float, overviewColumns> overviewMinimum {};
    std::array<float, overviewColumns> overviewMaximum {};
    std::array<float, detailColumns> detailMinimum {};
    std::array<float, detailColumns> detailMaximum {};

    std::size_t frames() const noexcept { return audio != nullptr ? audio->left.size() : 0; }
    int channels() const noexcept { return audio != nullptr && ! audio->right.empty() ? 2 : 1; }

    /** Bytes of the decoded floats of both channels. */
    std::size_t decodedBytes() const noexcept;

    /** The zlib stream (RFC 1950, level 6) of the interleaved PCM, as saved
        state carries it. Audio read from saved state arrives with its stream;
        imported audio is compressed the first time anyone asks (a sample
        worker asks right after the import is published, so an import becomes
        playable without waiting for zlib). Concurrent callers wait for the one
        compression; throws std::bad_alloc when it cannot be made. */
    const juce::MemoryBlock& compressedPcm() const;

    /** Gives the resource the stream it was read from; only before it is
        shared. */
    void setCompressedPcm (juce::MemoryBlock stream);

    /** What the stream takes for the undo history's memory estimate: its size
        when it came with the resource, else the largest size it can reach.
        Fixed at creation, so the estimate never depends on whether the
        background compression has finished. */
    std::size_t compressedBytesEstimate() const noexcept;

private:
    mutable std::once_flag compressOnce;
    mutable juce::MemoryBlock compressed;
    bool streamGiven = false;
};

/** Fills the overview and detail tables from the resource's audio: per column
    the minimum (never above 0) and maximum (never below 0) over both channels. */
void fillWaveform (OneShotAudioResource& resource);
} // namespace vornith::state
