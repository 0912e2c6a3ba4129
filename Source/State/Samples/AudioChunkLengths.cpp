#include "State/Samples/AudioChunkLengths.h"

#include "State/Samples/AudioChunkWalk.h"

#include <limits>

namespace vornith::state
{
namespace
{
bool allocatedWhole (const AudioChunk& chunk)
{
    if (chunk.bigEndian)
        return chunk.is ("INST");

    // The WAV reader takes "INST" as well as "inst".
    return chunk.is ("bext") || chunk.is ("smpl") || chunk.is ("inst") || chunk.is ("INST") || chunk.is ("cue ");
}

/** The bytes an AIFF chunk must hold for the fields the reader takes from
    it without looking at its length; 0 for chunks read within their length. */
juce::int64 aiffFieldBytes (const AudioChunk& chunk)
{
    if (chunk.is ("MARK") || chunk.is ("COMT"))
        return 2;

    return chunk.is ("cate") ? 4 : 0;
}

/** A RIFF "fmt " chunk's fields as the framework's reader takes them. When
    its bits per sample are past 64 it works the frame size out as the bytes
    per second divided by the sample rate, in int: a rate of -1 with
    INT_MIN bytes per second traps the processor (SIGFPE) rather than
    giving a number. */
bool formatDividesSafely (juce::InputStream& input, juce::int64 bodyStart)
{
    char fields[16];

    if (! input.setPosition (bodyStart) || input.read (fields, 16) != 16)
        return true; // the reader reads zeros past the end, and never divides by them

    const auto sampleRate = juce::ByteOrder::littleEndianInt (fields + 4);
    const auto bytesPerSecond = juce::ByteOrder::littleEndianInt (fields + 8);
    const auto bitsPerSample = (unsigned int) (int) (juce::int16) juce::ByteOrder::littleEndianShort (fields + 14);

    return bitsPerSample <= 64 || ! ((int) sampleRate == -1 && (int) bytesPerSecond == std::numeric_limits<int>::min());
}

ChunkVerdict verdictFor (const AudioChunk& chunk, const AudioChunkWalk& walk, juce::InputStream& input,
                        juce::int64 total)
{
    if (allocatedWhole (chunk) && chunk.length > total - chunk.bodyStart)
        return ChunkVerdict::claimsPastTheEnd;

    if (chunk.is ("data") && walk.rf64DataLength() > total - chunk.bodyStart)
        return ChunkVerdict::dataPastTheEnd;

    if (! chunk.bigEndian && chunk.is ("fmt ") && ! formatDividesSafely (input, chunk.bodyStart))
        return ChunkVerdict::formatTrapsTheReader;

    if (chunk.bigEndian && chunk.length < aiffFieldBytes (chunk))
        return ChunkVerdict::tooShortForItsFields;

    return ChunkVerdict::readable;
}
} // namespace

ChunkVerdict checkChunks (juce::InputStream& input)
{
    const auto total = input.getTotalLength();
    AudioChunkWalk walk (input);

    while (const auto chunk = walk.next())
        if (const auto verdict = verdictFor (*chunk, walk, input, total); verdict != ChunkVerdict::readable)
            return verdict;

    return ChunkVerdict::readable;
}
} // namespace vornith::state
