#pragma once

#include "State/Samples/AudioChunkWalk.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>

namespace vornith::state
{
/** A sound file's bytes as the framework's WAV and AIFF readers are shown
    them: the metadata chunks those readers parse unsafely, none of which
    the instrument uses, look like chunks the readers pass over.

    - WAV "axml" and "iXML" hold XML that the reader gives to the framework's
      recursive XML parser (deep nesting overflows the stack, a million
      entities take minutes), and a "LIST" chunk's cue labels are read to the
      end of the file once per label, or for ever when the list claims more
      than the file holds. Each is shown as a "JUNK" chunk of its length,
      which the reader skips; an empty one is left, as the reader takes
      nothing from it and stops at an empty chunk it does not know.
    - AIFF "MARK" and "COMT" chunks give a count of up to 65,535 entries that
      the reader reads on past the chunk, once per chunk, and the reader
      looks for tags of a "cate" chunk up to two bytes past its end. Each is
      shown as a "COMT" chunk of its length counting no comments. Chunks too
      short for their own fields are refused before the reader is made
      (`checkChunks`), so each holds the two bytes of that count.

    Every chunk keeps its length, so the reader walks the same chunks and
    reads the same sample data. Which bytes to disguise comes from a walk of
    the chunks that follows the reads and keeps nothing but its place. */
class HiddenMetadataInput final : public juce::InputStream
{
public:
    explicit HiddenMetadataInput (std::unique_ptr<juce::InputStream> bytes);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 position) override;
    int read (void* destination, int bytes) override;

private:
    /** Bytes shown in place of a file's own: a chunk's id, or for AIFF its
        header and count. */
    struct Disguise
    {
        juce::int64 at = 0;
        std::array<char, 10> shown {};
        int size = 0;

        juce::int64 end() const { return at + size; }
    };

    /** How a chunk is shown, or nothing when it is shown as it is. */
    static std::optional<Disguise> disguiseFor (const AudioChunk& chunk);

    std::unique_ptr<juce::InputStream> source;
    std::unique_ptr<AudioChunkWalk> walk;
    /** The first disguise ending after the last read. */
    std::optional<Disguise> pending;
    /** Where the last read ended; a read starting before it walks again
        from the start, as disguises it covered are behind the walk. */
    juce::int64 shownUpTo = 0;

    void disguise (char* bytes, juce::int64 from, int count);
    void walkFromTheStart();
    std::optional<Disguise> nextDisguise();
};
} // namespace vornith::state
