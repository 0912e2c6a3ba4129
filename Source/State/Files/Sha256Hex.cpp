/*
 * Turns memory, text or a stream into the hex text of its SHA-256 digest. The block and text forms
 * hand their bytes to the pointer form, while the stream form feeds the hash piece by piece, so
 * its memory use does not grow with the stream.
 */
#include "State/Files/Sha256Hex.h"

#include "Crypto/Sha256.h"

#include <limits>
#include <vector>

namespace vornith::state
{
namespace
{
constexpr int streamReadBytes = 65536;

juce::String hexText (const crypto::Sha256::Digest& digest)
{
    return juce::String (crypto::toHex (digest));
}
} // namespace

juce::String sha256Hex (const void* data, size_t size)
{
    return hexText (crypto::Sha256::of (data, size));
}

juce::String sha256Hex (const juce::MemoryBlock& bytes)
{
    return sha256Hex (bytes.getData(), bytes.getSize());
}

juce::String sha256HexOfText (const juce::String& text)
{
    return sha256Hex (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String sha256HexOfStream (juce::InputStream& stream, juce::int64 byteLimit)
{
    crypto::Sha256 hash;
    std::vector<char> buffer (streamReadBytes);
    // A negative limit becomes the largest int64, leaving the end to the stream; a limit of 0
    // reads nothing and gives the digest of no bytes.
    auto left = byteLimit < 0 ? std::numeric_limits<juce::int64>::max() : byteLimit;

    while (left > 0)
    {
        // Taking the minimum first keeps the cast within int. A limit of 70000 asks for 65536
        // bytes and then, after a full read, for 4464.
        const auto wanted = static_cast<int> (juce::jmin<juce::int64> (streamReadBytes, left));
        const auto got = stream.read (buffer.data(), wanted);

        if (got <= 0)
            break;

        hash.update (buffer.data(), static_cast<size_t> (juce::jmin (got, wanted)));
        left -= got;
    }

    return hexText (hash.final());
}

bool isSha256Hex (const juce::String& text)
{
    // Byte by byte: a text of 64 lower-case hex digits is 64 ASCII bytes,
    // and descriptors carry thousands of these to check.
    if (text.getNumBytesAsUTF8() != 64)
        return false;

    for (const auto* c = text.toRawUTF8(); *c != 0; ++c)
        if (! ((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f')))
            return false;

    return true;
}
} // namespace vornith::state
