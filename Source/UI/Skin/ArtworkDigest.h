#pragma once

#include <juce_core/juce_core.h>

namespace kembrot::ui::runtime
{
/** The digests every trusted artwork file is named by: 64 lower-case hex
    characters of SHA-256. Stored digests are compared with these as exact
    text, so one written in upper case never matches. */

/** Digest of the block's bytes. */
juce::String artworkSha256 (const juce::MemoryBlock& bytes);

/** Digest of everything from the stream's position to its end, read in 64 KiB
    pieces with strict length accounting: a stream that ends early, grows or
    delivers more than it said is refused with a std::runtime_error instead of
    being hashed in part. */
juce::String artworkSha256 (juce::InputStream& stream);

/** Digest of a whole file. Throws std::runtime_error "A content file could
    not be opened." when it cannot be opened, and "A content file could not
    be read completely." when the read fails, ends early, or the file changes
    length or disappears while it is read. */
juce::String artworkFileSha256 (const juce::File& file);

/** The digest of decoded pixels, independent of how their file was
    compressed: SHA-256 over the descriptor's UTF-8 bytes, one zero byte, and
    the pixel bytes. */
juce::String artworkCanonicalSha256 (const juce::String& descriptor, const juce::MemoryBlock& pixels);

namespace detail
{
    /** The length accounting of one hashing pass: the bytes a stream said
        were still to come (-1 when it could not tell) against the bytes it
        has delivered. */
    class ReadCount
    {
    public:
        explicit ReadCount (juce::int64 expectedRemaining, juce::int64 delivered = 0);

        /** Counts bytes that arrived. Throws "Content stream length exceeds the
            supported range." when the count would pass the largest 64-bit
            value, and "Content stream length changed while reading." when more
            arrived than the stream said there were. */
        void add (int bytes);

        /** Whether an end met now is the stream's real end. */
        bool complete() const;

    private:
        juce::int64 expectedRemaining;
        juce::int64 delivered;
    };

    /** Wraps a stream for one hashing pass and holds it to its own length.

        When the source knows its length and position, the bytes still to come
        are fixed when the wrapper is made; a source that then delivers more,
        runs dry early or answers a read with nonsense makes read() throw. A
        source that cannot tell its length is read until it says it is
        exhausted. The wrapper never seeks. */
    class CompleteArtworkReads final : public juce::InputStream
    {
    public:
        /** Throws "Invalid content stream position." when the source is
            positioned past its own end. */
        explicit CompleteArtworkReads (juce::InputStream& source);

        juce::int64 getTotalLength() override;
        bool isExhausted() override;
        int read (void* destination, int maxBytesToRead) override;
        juce::int64 getPosition() override;
        bool setPosition (juce::int64 newPosition) override;

    private:
        static juce::int64 remainingLength (juce::InputStream& source);

        juce::InputStream& source;
        ReadCount count;
        bool exhausted = false;
    };
} // namespace detail
} // namespace kembrot::ui::runtime
