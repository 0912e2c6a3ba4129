#pragma once

#include <juce_core/juce_core.h>

namespace kembrot::ui::runtime
{
/** Lower-case SHA-256 hex of the whole file. Throws std::runtime_error
    "A content file could not be opened." when it cannot be opened, and "A
    content file could not be read completely." when the read ends early or
    the file changes length or disappears while it is read, so a digest is
    never taken of a file that was being rewritten. */
juce::String artworkFileSha256 (const juce::File& file);
} // namespace kembrot::ui::runtime
