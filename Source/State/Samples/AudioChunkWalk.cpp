#include "State/Samples/AudioChunkWalk.h"

#include <cstring>

namespace vornith::state
{
namespace
{
constexpr int fileHeaderBytes = 12;
constexpr int chunkHeaderBytes = 8;

bool named (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; }
} // namespace

bool AudioChunk::is (const char* name) const { return named (id, name); }

AudioChunkWalk::AudioChunkWalk (juce::InputStream& bytes) : input (bytes), total (bytes.getTotalLength())
{
    char header[fileHeaderBytes];

    if (! input.setPosition (0) || input.read (header, fileHeaderBytes) != fileHeaderBytes)
        return;

    rf64 = named (header, "RF64");
    riff = named (header, "RIFF") || rf64;

    if (riff || named (header, "FORM"))
        position = fileHeaderBytes;
}

std::optional<AudioChunk> AudioChunkWalk::next()
{
    AudioChunk chunk;
    char lengthBytes[4];

    if (position < fileHeaderBytes || position + chunkHeaderBytes > total || ! input.setPosition (position)
        || input.read (chunk.id, 4) != 4 || input.read (lengthBytes, 4) != 4)
        return std::nullopt;

    chunk.start = position;
    chunk.bodyStart = position + chunkHeaderBytes;
    chunk.bigEndian = ! riff;
    chunk.length = (juce::int64) (riff ? juce::ByteOrder::littleEndianInt (lengthBytes)
                                       : juce::ByteOrder::bigEndianInt (lengthBytes));

    if (rf64 && chunk.start == fileHeaderBytes && chunk.is ("ds64"))
        ds64DataLength = readRf64DataLength (chunk);

    // The WAV reader skips an RF64 data chunk by the length "ds64" gives.
    // Chunks are padded to an even length; the AIFF reader pads the end's
    // position instead, which is the same, as every chunk here starts even.
    // A chunk running past the end is the last.
    const auto skipped = rf64 && chunk.is ("data") && ds64DataLength > 0 ? ds64DataLength : chunk.length;
    position = skipped > total - chunk.bodyStart ? total : chunk.bodyStart + skipped + (skipped & 1);
    return chunk;
}

juce::int64 AudioChunkWalk::readRf64DataLength (const AudioChunk& ds64)
{
    char sizes[16];

    if (ds64.length < 16 || ! input.setPosition (ds64.bodyStart) || input.read (sizes, 16) != 16)
        return 0;

    return (juce::int64) juce::ByteOrder::littleEndianInt64 (sizes + 8);
}
} // namespace vornith::state
