#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** Lower-case hex SHA-256 digests in JUCE's types, all through the program's
    one digest helper (Crypto/Sha256.h), so samples, presets, banks and
    content name their bytes the same way. */

juce::String sha256Hex (const void* data, size_t size);
juce::String sha256Hex (const juce::MemoryBlock& bytes);

/** Digest of the text's UTF-8 bytes, without a terminator. */
juce::String sha256HexOfText (const juce::String& text);

/** Digest of what the stream delivers from its position until a read gives
    nothing, or of at most `byteLimit` bytes when that is not negative. The
    caller checks the stream's position and status afterwards to tell a
    complete read from a cut one. */
juce::String sha256HexOfStream (juce::InputStream& stream, juce::int64 byteLimit = -1);

/** True for a digest as the program writes one: exactly 64 characters of
    "0123456789abcdef" (upper case is refused, so one digest has one spelling). */
bool isSha256Hex (const juce::String& text);
} // namespace vornith::state
