#include "State/Samples/AudioChunkLengths.h"

#include <cstring>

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

    return named (id, "bext") || named (id, "smpl") || named (id, "inst") || named (id, "cue ");
}

/** The data length an RF64 file's "ds64" chunk gives, 0 when it gives none. */
juce::int64 rf64DataLength (juce::InputStream& input, juce::int64 bodyStart, juce::uint32 length)
{
    char sizes[16];

    if (length < 16 || ! input.setPosition (bodyStart) || input.read (sizes, 16) != 16)
        return 0;

    return (juce::int64) juce::ByteOrder::littleEndianInt64 (sizes + 8);
}
} // namespace

bool chunkLengthsWithinFile (juce::InputStream& input)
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

        if (allocatedWhole (chunk, aiff) && (juce::int64) length > total - bodyStart)
            return false;

        if (rf64 && position == fileHeaderBytes && named (chunk, "ds64"))
            dataLength = rf64DataLength (input, bodyStart, length);

        // The reader skips an RF64 data chunk by the length "ds64" gives.
        const auto skipped = rf64 && named (chunk, "data") && dataLength > 0 ? dataLength : (juce::int64) length;
        position = bodyStart + skipped + (skipped & 1);
    }

    return true;
}
} // namespace vornith::state
