#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vornith::state
{
/** One chunk of a WAV, RF64 or AIFF file. */
struct AudioChunk
{
    char id[4] {};
    /** Where its header starts. */
    juce::int64 start = 0;
    juce::int64 bodyStart = 0;
    /** The length its header claims. */
    juce::int64 length = 0;
    bool bigEndian = false;

    bool is (const char* name) const;
};

/** Steps through the chunks of a WAV, RF64 or AIFF file at the positions
    the framework's readers visit them, RF64's 64-bit data length included.
    Each reader stops somewhere along this walk (at the length its outer
    chunk claims, a zero-length chunk it does not know, or when it has all it
    needs), so every chunk it reads is one this walk gives, at the same
    position. Other files have no chunks here. The walk moves the stream's
    position and keeps no bytes of its own. */
class AudioChunkWalk
{
public:
    explicit AudioChunkWalk (juce::InputStream& bytes);

    /** The next chunk whose header the file holds whole, or nothing. */
    std::optional<AudioChunk> next();

    /** The data length an RF64 file's "ds64" chunk gives, which the reader
        takes in place of its data chunk's own; 0 when there is none. */
    juce::int64 rf64DataLength() const { return ds64DataLength; }

private:
    juce::InputStream& input;
    juce::int64 total = 0;
    juce::int64 position = 0;
    bool riff = false;
    bool rf64 = false;
    juce::int64 ds64DataLength = 0;

    juce::int64 readRf64DataLength (const AudioChunk& ds64);
};
} // namespace vornith::state
