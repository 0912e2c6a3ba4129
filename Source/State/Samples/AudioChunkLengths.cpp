#include "State/Samples/AudioChunkLengths.h"

#include <cstring>
#include <limits>

namespace vornith::state
{
namespace
{
constexpr int fileHeaderBytes = 12;
constexpr int chunkHeaderBytes = 8;

bool named (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; }

bool allocatedWhole (const char* id, bool aiff)
{
    if (aiff)
        return named (id, "INST");

    // The WAV reader takes "INST" as well as "inst".
    return named (id, "bext") || named (id, "smpl") || named (id, "inst") || named (id, "INST") || named (id, "cue ");
}

/** The data length an RF64 file's "ds64" chunk gives, 0 when it gives none. */
juce::int64 rf64DataLength (juce::InputStream& input, juce::int64 bodyStart, juce::uint32 length)
{
    char sizes[16];

    if (length < 16 || ! input.setPosition (bodyStart) || input.read (sizes, 16) != 16)
        return 0;

    return (juce::int64) juce::ByteOrder::littleEndianInt64 (sizes + 8);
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

/** Calls `visit (chunkId, bodyStart, length, aiff)` for each chunk of a WAV,
    RF64 or AIFF file in the order the framework's readers walk them, until
    it returns false; true when every chunk passed or the file is of none of
    those kinds. */
template <typename Visit>
bool everyChunkPasses (juce::InputStream& input, Visit&& visit)
{
    const auto total = input.getTotalLength();
    char header[fileHeaderBytes];

    if (! input.setPosition (0) || input.read (header, fileHeaderBytes) != fileHeaderBytes)
        return true;

    const bool rf64 = named (header, "RF64");
    const bool riff = named (header, "RIFF") || rf64;
    const bool aiff = named (header, "FORM");

    if (! riff && ! aiff)
        return true;

    juce::int64 dataLength = 0;

    for (juce::int64 position = fileHeaderBytes; position + chunkHeaderBytes <= total;)
    {
        char chunk[chunkHeaderBytes];

        if (! input.setPosition (position) || input.read (chunk, chunkHeaderBytes) != chunkHeaderBytes)
            break;

        const auto length = riff ? juce::ByteOrder::littleEndianInt (chunk + 4) : juce::ByteOrder::bigEndianInt (chunk + 4);
        const auto bodyStart = position + chunkHeaderBytes;

        if (! visit (static_cast<const char*> (chunk), bodyStart, (juce::int64) length, aiff))
            return false;

        if (rf64 && position == fileHeaderBytes && named (chunk, "ds64"))
            dataLength = rf64DataLength (input, bodyStart, length);

        // The reader skips an RF64 data chunk by the length "ds64" gives.
        const auto skipped = rf64 && named (chunk, "data") && dataLength > 0 ? dataLength : (juce::int64) length;
        position = bodyStart + skipped + (skipped & 1);
    }

    return true;
}
} // namespace

ChunkVerdict checkChunks (juce::InputStream& input)
{
    const auto total = input.getTotalLength();
    auto verdict = ChunkVerdict::readable;

    everyChunkPasses (input, [&] (const char* id, juce::int64 bodyStart, juce::int64 length, bool aiff)
    {
        if (allocatedWhole (id, aiff) && length > total - bodyStart)
            verdict = ChunkVerdict::claimsPastTheEnd;
        else if (! aiff && named (id, "fmt ") && ! formatDividesSafely (input, bodyStart))
            verdict = ChunkVerdict::formatTrapsTheReader;

        return verdict == ChunkVerdict::readable;
    });

    return verdict;
}
} // namespace vornith::state
