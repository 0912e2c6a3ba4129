/*
 * Computes SHA-256 digests of memory blocks, streams, files and decoded pixels as hex text.
 * Streams are read through CompleteArtworkReads, which passes each delivery to ReadCount, so a
 * digest is returned only after the source has reached a confirmed end. The file digest builds on
 * the stream digest and then compares the file's length and status with what it saw at the start.
 */
#include "UI/Skin/ArtworkDigest.h"

#include "Crypto/Sha256.h"

#include <limits>
#include <stdexcept>
#include <vector>

namespace kembrot::ui::runtime
{
namespace
{
constexpr int streamReadBytes = 65536;

juce::String hexText (const vornith::crypto::Sha256::Digest& digest)
{
    return juce::String (vornith::crypto::toHex (digest));
}

[[noreturn]] void fail (const char* sentence)
{
    throw std::runtime_error (sentence);
}
} // namespace

namespace detail
{
    ReadCount::ReadCount (juce::int64 expected, juce::int64 alreadyDelivered)
        : expectedRemaining (expected), delivered (alreadyDelivered)
    {
    }

    void ReadCount::add (int bytes)
    {
        // The room left is compared before adding, because a signed overflow in the sum itself
        // would be undefined.
        if (delivered > std::numeric_limits<juce::int64>::max() - bytes)
            fail ("Content stream length exceeds the supported range.");

        delivered += bytes;

        if (expectedRemaining >= 0 && delivered > expectedRemaining)
            fail ("Content stream length changed while reading.");
    }

    bool ReadCount::complete() const
    {
        // With an unknown length this is true at any point, so the source's own isExhausted has to
        // decide.
        return expectedRemaining < 0 || delivered == expectedRemaining;
    }

    CompleteArtworkReads::CompleteArtworkReads (juce::InputStream& sourceToRead)
        : source (sourceToRead), count (remainingLength (sourceToRead))
    {
    }

    juce::int64 CompleteArtworkReads::remainingLength (juce::InputStream& stream)
    {
        const auto total = stream.getTotalLength();
        const auto position = stream.getPosition();

        if (total < 0 || position < 0)
            return -1;

        if (total < position)
            fail ("Invalid content stream position.");

        // Counts from the current position, not from the start: a total of 100 at position 30
        // leaves 70 bytes to come.
        return total - position;
    }

    juce::int64 CompleteArtworkReads::getTotalLength() { return source.getTotalLength(); }
    juce::int64 CompleteArtworkReads::getPosition() { return source.getPosition(); }
    bool CompleteArtworkReads::isExhausted() { return exhausted; }
    // Refuses to seek, since a move would make the delivered count meaningless.
    bool CompleteArtworkReads::setPosition (juce::int64) { return false; }

    // Gathers short reads until the request is filled, so fewer bytes come back only at the end of
    // the source, and 0 after it. The hashing loop takes 0 as its signal to stop.
    int CompleteArtworkReads::read (void* destination, int maxBytesToRead)
    {
        auto* bytes = static_cast<char*> (destination);
        int filled = 0;

        while (filled < maxBytesToRead && ! exhausted)
        {
            const auto wanted = maxBytesToRead - filled;
            const auto got = source.read (bytes + filled, wanted);

            if (got < 0 || got > wanted)
                fail ("A content stream could not be read.");

            if (got == 0)
            {
                // A read of 0 bytes counts as the end only when the byte count and the source both
                // agree.
                if (! count.complete() || ! source.isExhausted())
                    fail ("A content stream ended before all bytes were read.");

                exhausted = true;
                break;
            }

            count.add (got);
            filled += got;
        }

        return filled;
    }
} // namespace detail

juce::String artworkSha256 (const juce::MemoryBlock& bytes)
{
    return hexText (vornith::crypto::Sha256::of (bytes.getData(), bytes.getSize()));
}

juce::String artworkSha256 (juce::InputStream& stream)
{
    detail::CompleteArtworkReads reads (stream);
    vornith::crypto::Sha256 hash;
    std::vector<char> buffer (streamReadBytes);

    for (;;)
    {
        const auto got = reads.read (buffer.data(), streamReadBytes);

        if (got == 0)
            break;

        hash.update (buffer.data(), static_cast<size_t> (got));
    }

    return hexText (hash.final());
}

juce::String artworkFileSha256 (const juce::File& file)
{
    juce::FileInputStream input (file);

    if (! input.openedOk() || ! file.existsAsFile())
        fail ("A content file could not be opened.");

    // Taken before hashing, so that the check afterwards can notice a file that grew, shrank or
    // was read only in part.
    const auto length = input.getTotalLength();
    juce::String digest;

    // A stream fault here means the file changed under the reader; the caller
    // hears it in the file's own terms.
    try
    {
        digest = artworkSha256 (input);
    }
    catch (const std::runtime_error&)
    {
        fail ("A content file could not be read completely.");
    }

    if (input.getStatus().failed() || input.getPosition() != length || ! file.existsAsFile()
        || file.getSize() != length)
        fail ("A content file could not be read completely.");

    return digest;
}

juce::String artworkCanonicalSha256 (const juce::String& descriptor, const juce::MemoryBlock& pixels)
{
    const char terminator = 0;
    vornith::crypto::Sha256 hash;
    hash.update (descriptor.toRawUTF8(), descriptor.getNumBytesAsUTF8());
    // The zero byte marks where the descriptor ends. Without it, "ab" with pixels "c" and "a" with
    // pixels "bc" would hash the same bytes.
    hash.update (&terminator, 1);
    hash.update (pixels.getData(), pixels.getSize());
    return hexText (hash.final());
}
} // namespace kembrot::ui::runtime
