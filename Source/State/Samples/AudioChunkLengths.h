#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** False when a WAV or AIFF file has a chunk that the framework's reader
    allocates whole by its declared length ("bext", "smpl", "inst", "INST",
    "cue " in WAV, "INST" in AIFF) and that claims more bytes than the file holds
    after its header. The reader callocs the claimed length before it reads
    a byte, so a 38-byte file could ask for 4 GiB. The chunks are walked as
    the reader walks them, RF64's 64-bit data length included; other files
    pass, for their own readers to judge. */
bool chunkLengthsWithinFile (juce::InputStream& input);

/** False when a WAV or RF64 file has a "fmt " chunk whose fields would make
    the framework's reader divide the lowest int by -1, which traps the
    processor instead of giving a number. */
bool formatChunksReadable (juce::InputStream& input);
} // namespace vornith::state
