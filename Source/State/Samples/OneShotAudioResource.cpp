/*
 * Derives the drawn waveform and the compressed stream from a resource's decoded audio. The
 * waveform is computed at once at two resolutions, while compression waits for the first request
 * and runs at most once successfully, unless a ready stream was supplied.
 */
#include "State/Samples/OneShotAudioResource.h"

#include "State/Samples/OneShotPcm.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace vornith::state
{
namespace
{
template <std::size_t Columns>
void fillColumns (const dsp::oneshot::AudioData& audio,
                  std::array<float, Columns>& minimum,
                  std::array<float, Columns>& maximum)
{
    const std::uint64_t n = audio.left.size();
    const bool stereo = ! audio.right.empty();

    for (std::uint64_t c = 0; c < Columns; ++c)
    {
        // Every column covers at least one frame while there is audio, so a
        // short sample draws as steps rather than as gaps.
        const std::uint64_t first = n * c / Columns;
        // For 10 frames in 4 columns, column 1 covers frames 2 to 4. For 3 frames in 8 columns,
        // column 1 would be empty (0 to 0) and is widened to frame 0. With no frames the cap at n
        // keeps the loop from running.
        const std::uint64_t end = std::min (std::max (n * (c + 1) / Columns, first + 1), n);

        // Starting from zero makes each column span the centre line: values from 0.2 to 0.5 give 0
        // and 0.5. Both stereo channels merge into one range.
        float lowest = 0.0f;
        float highest = 0.0f;
        for (std::uint64_t i = first; i < end; ++i)
        {
            lowest = std::min (lowest, audio.left[i]);
            highest = std::max (highest, audio.left[i]);
            if (stereo)
            {
                lowest = std::min (lowest, audio.right[i]);
                highest = std::max (highest, audio.right[i]);
            }
        }
        minimum[c] = lowest;
        maximum[c] = highest;
    }
}
} // namespace

std::size_t OneShotAudioResource::decodedBytes() const noexcept
{
    return audio != nullptr ? (audio->left.size() + audio->right.size()) * sizeof (float) : 0;
}

const juce::MemoryBlock& OneShotAudioResource::compressedPcm() const
{
    // Concurrent callers wait here for a single compression. If it throws, the once flag stays
    // unset and the next call tries again.
    std::call_once (compressOnce, [this]
    {
        if (audio == nullptr)
            return;
        juce::MemoryBlock stream;
        if (! OneShotPcm::compress (OneShotPcm::interleave (*audio), stream))
            throw std::bad_alloc();
        compressed = std::move (stream);
    });
    return compressed;
}

void OneShotAudioResource::setCompressedPcm (juce::MemoryBlock stream)
{
    compressed = std::move (stream);
    streamGiven = true;
    // Spends the once flag so that compressedPcm() returns the given stream instead of compressing
    // over it. The stream is assigned outside that guard, so call this before other threads can
    // reach the resource.
    std::call_once (compressOnce, [] {});
}

std::size_t OneShotAudioResource::compressedBytesEstimate() const noexcept
{
    // A stream compressed on demand does not count here: the estimate stays at the upper bound,
    // and this never reads a block another thread may be writing.
    if (streamGiven)
        return compressed.getSize();
    const auto pcmBytes = decodedBytes();
    return pcmBytes > 0 ? OneShotPcm::compressedBound (pcmBytes) : 0;
}

void fillWaveform (OneShotAudioResource& resource)
{
    resource.overviewMinimum.fill (0.0f);
    resource.overviewMaximum.fill (0.0f);
    resource.detailMinimum.fill (0.0f);
    resource.detailMaximum.fill (0.0f);
    if (resource.audio == nullptr)
        return;

    fillColumns (*resource.audio, resource.overviewMinimum, resource.overviewMaximum);
    fillColumns (*resource.audio, resource.detailMinimum, resource.detailMaximum);
}
} // namespace vornith::state
