#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
{
enum class ChunkVerdict
{
    readable,
    /** A chunk that the framework's reader allocates whole by its declared
        length ("bext", "smpl", "inst", "INST", "cue " in WAV, "INST" in AIFF)
        claims more bytes than the file holds after its header. The reader
        callocs the claimed length before it reads a byte, so a 38-byte file
        could ask for 4 GiB. */
    claimsPastTheEnd,
    /** A WAV or RF64 "fmt " chunk whose fields would make the reader divide
        the lowest int by -1, which traps the processor instead of giving a
        number. */
    formatTrapsTheReader,
    /** An AIFF chunk too short for the fields the reader takes from it
        whatever its length: the count of a "MARK" or "COMT" chunk (2 bytes)
        or the header of a "cate" chunk (4 bytes). The reader would take the
        count from the chunks behind it, or read a "cate" chunk shorter than
        4 bytes up to the end of the file, once per such chunk. */
    tooShortForItsFields,
    /** An RF64 file's 64-bit data length runs past the end of the file. The
        reader adds it to a position unchecked, so a length near 2^63
        overflows before any read could show the frames missing. */
    dataPastTheEnd
};

/** Walks the chunks of a WAV, RF64 or AIFF file as the framework's reader
    walks them and stops at the first that must not reach the reader; other
    files are readable here, for their own readers to judge. */
ChunkVerdict checkChunks (juce::InputStream& input);
} // namespace vornith::state
