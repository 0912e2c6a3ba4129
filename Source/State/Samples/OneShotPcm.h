#pragma once

#include "DSP/OneShot/Sample.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace vornith::state
{
/** The stored form of one-shot audio: interleaved little-endian 32-bit float
    PCM, its digest and its zlib stream. */
class OneShotPcm
{
public:
    /** Largest interleaved PCM block of one sample (4,194,304 floats). */
    static constexpr std::size_t maxPcmBytes = 16777216;

    /** frames x channels floats, first and second channel alternating. */
    static juce::MemoryBlock interleave (const dsp::oneshot::AudioData& audio);

    /** Splits a block written by interleave back into channels; null when the
        block is not a whole number of frames. */
    static std::shared_ptr<dsp::oneshot::AudioData> deinterleave (const juce::MemoryBlock& pcm, int channels);

    /** Lower-case hex SHA-256 of the bytes. */
    static juce::String sha256Hex (const juce::MemoryBlock& bytes);

    /** zlib stream (RFC 1950) at compression level 6. */
    static bool compress (const juce::MemoryBlock& pcm, juce::MemoryBlock& compressed);

    /** Largest stream compress() can make of pcmBytes bytes (zlib's stored
        blocks plus its header and trailer fit well inside). */
    static constexpr std::size_t compressedBound (std::size_t pcmBytes) noexcept
    {
        return pcmBytes + pcmBytes / 1000 + 64;
    }

    /** Inflates a zlib stream, reading at most limit bytes of output. */
    static juce::MemoryBlock inflate (const juce::MemoryBlock& compressed, std::size_t limit);

    /** inflate() with the SHA-256 of what it produced (lower-case hex) taken
        on a second thread while the stream is still inflating. */
    static juce::MemoryBlock inflateAndHash (const juce::MemoryBlock& compressed, std::size_t limit,
                                             juce::String& sha256);

    /** Every value finite and within -64..+64; channel lengths as a one-shot
        sample allows (2 or more frames, mono up to 4,194,304, stereo equal
        and up to 2,097,152). */
    static bool validAudio (const dsp::oneshot::AudioData& audio);

    /** Every value finite and within -64..+64. */
    static bool valuesInRange (const dsp::oneshot::AudioData& audio) noexcept;
};
} // namespace vornith::state
