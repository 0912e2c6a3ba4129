// Artwork digests: blocks, the canonical pixel digest, and streams held to
// their own length, driven by fake streams that misbehave one way each.

#include "UI/Skin/ArtworkDigest.h"

#include "TestFolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <thread>

using namespace kembrot::ui::runtime;

namespace quarmelo::test
{
namespace
{
// SHA-256 of zero bytes. An empty block, a stream already at its end and an empty file are all
// expected to give this digest rather than a refusal.
const juce::String emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

juce::MemoryBlock bytesOf (const juce::String& text)
{
    // The byte count leaves out the terminating zero, so "abc" becomes exactly three bytes and the
    // digest covers nothing but the text.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// Fills the block with 3, 10, 17 and so on. Because 7 is odd, each run of 256 bytes holds every
// byte value once, so neighbouring bytes differ and a shifted read shows up in the digest.
juce::MemoryBlock countingBytes (size_t size)
{
    juce::MemoryBlock block (size);

    for (size_t i = 0; i < size; ++i)
        block[i] = static_cast<char> ((i * 7 + 3) & 0xFF);

    return block;
}

juce::String canonicalDescriptor (int width, int height)
{
    // The keys stand in alphabetical order with no white space, which is why height comes before
    // width although the parameters come the other way round. The digest covers this text byte for
    // byte, so any change of spelling or order here breaks the fixed digest below.
    return "{\"alpha\":\"straight\",\"bits_per_channel\":8,\"channels\":\"RGBA\","
           "\"color_encoding\":\"display-referred-sRGB\",\"height\":"
           + juce::String (height) + ",\"origin\":\"top-left\",\"packing\":\"tight\","
           "\"row_order\":\"top-to-bottom\",\"width\":" + juce::String (width) + "}";
}

/** A stream over a block that can lie about its length and position and
    answer reads in the ways a broken source does. */
struct FakeStream : juce::InputStream
{
    // Takes its own copy of the content, so one test block can feed many streams. With no field
    // changed afterwards the stream is honest, and a test case sets just the fields for its own
    // fault.
    explicit FakeStream (juce::MemoryBlock content) : data (std::move (content)) {}

    juce::int64 getTotalLength() override { return reportedLength.value_or (static_cast<juce::int64> (data.getSize())); }
    juce::int64 getPosition() override { return reportedPosition.value_or (position); }
    // Moves the real position without a range check. A reported position overrides only what
    // getPosition() answers, so reads still start from the real one.
    bool setPosition (juce::int64 newPosition) override { position = newPosition; return true; }

    bool isExhausted() override
    {
        return claimsExhausted.value_or (position >= static_cast<juce::int64> (data.getSize()));
    }

    int read (void* destination, int wanted) override
    {
        // A fixed answer is returned without touching the destination or the position. The caller
        // sees a count that no bytes stand behind, such as -1 or more than it asked for.
        if (fixedAnswer.has_value())
            return *fixedAnswer;

        const auto left = static_cast<int> (static_cast<juce::int64> (data.getSize()) - position);
        // The smallest of four limits wins. With 100000 bytes and largestRead 7, reads give 7
        // bytes until position 99995 and then the last 5. With stopAt 99999 the stream dries up
        // one byte short of its real end.
        const auto given = juce::jmin (wanted, left, largestRead, stopAt - static_cast<int> (position));

        if (given <= 0)
            return 0;

        std::memcpy (destination, static_cast<const char*> (data.getData()) + position, static_cast<size_t> (given));
        position += given;
        return given;
    }

    juce::MemoryBlock data;
    juce::int64 position = 0;
    // An empty optional means the honest value is used. A reported -1 stands for a length or
    // position the stream doesn't know.
    std::optional<juce::int64> reportedLength, reportedPosition;
    std::optional<bool> claimsExhausted;
    std::optional<int> fixedAnswer;
    int largestRead = std::numeric_limits<int>::max();
    int stopAt = std::numeric_limits<int>::max();
};

TEST (ArtworkDigest, BlockDigestIsLowerCaseHexOfSha256)
{
    EXPECT_EQ (artworkSha256 (juce::MemoryBlock()), emptyDigest);
    EXPECT_EQ (artworkSha256 (bytesOf ("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST (ArtworkDigest, CanonicalDigestOfOneWhitePixel)
{
    // The length is given explicitly, so the block holds the four RGBA bytes of one pixel and no
    // string terminator.
    const juce::MemoryBlock white ("\xff\xff\xff\xff", 4);
    EXPECT_EQ (artworkCanonicalSha256 (canonicalDescriptor (1, 1), white),
               "453ff4e114849250ae4474d7f6ec87a49786337b749a4b69df75ab1a3ee89b99");

    // The descriptor is part of the digest byte for byte.
    const auto reordered = canonicalDescriptor (1, 1).replace ("\"alpha\":\"straight\",", "") .replace ("}", ",\"alpha\":\"straight\"}");
    // The reordered text has the same keys and values, with alpha moved from the front to the end.
    // As JSON it means the same, yet it must give another digest.
    EXPECT_NE (artworkCanonicalSha256 (reordered, white), artworkCanonicalSha256 (canonicalDescriptor (1, 1), white));
    EXPECT_NE (artworkCanonicalSha256 (canonicalDescriptor (1, 1).replace (",", ", "), white),
               artworkCanonicalSha256 (canonicalDescriptor (1, 1), white));

    // The zero byte separates descriptor and pixels: moving a byte across it
    // gives another digest.
    EXPECT_NE (artworkCanonicalSha256 ("ab", bytesOf ("c")), artworkCanonicalSha256 ("a", bytesOf ("bc")));
}

TEST (ArtworkDigest, StreamDigestCoversTheRestFromThePosition)
{
    // The size isn't a round power of two, so reading in blocks of such a size leaves a shorter
    // last read. The memory streams below refer to this block without copying it, so it has to
    // outlive them.
    const auto content = countingBytes (200000);
    juce::MemoryInputStream whole (content, false);
    EXPECT_EQ (artworkSha256 (whole), artworkSha256 (content));

    juce::MemoryInputStream middle (content, false);
    middle.setPosition (70000);
    // The expected digest is taken over the 130000 bytes that follow offset 70000. The stream's
    // earlier bytes must not count, and its starting position must not be mistaken for an error.
    EXPECT_EQ (artworkSha256 (middle),
               artworkSha256 (juce::MemoryBlock (static_cast<const char*> (content.getData()) + 70000, 130000)));

    juce::MemoryInputStream atEnd (content, false);
    atEnd.setPosition (200000);
    EXPECT_EQ (artworkSha256 (atEnd), emptyDigest);
}

struct StreamCase
{
    const char* name;
    // Runs on a fresh stream before the first read, so a case never sees the settings of another
    // one.
    std::function<void (FakeStream&)> breakIt;
    const char* refusal; // "" when the digest must equal the content's
};

TEST (ArtworkDigest, StreamsAreHeldToTheirOwnLength)
{
    // The numbers are chosen around a content of 100000 bytes: position 100001 is just past the
    // end, while stopAt 99999 and length 99999 are one byte short. The fixed answer of 70000 is an
    // over-delivery only while the reader asks for fewer bytes than that at once.
    const std::vector<StreamCase> cases {
        { "short reads of a known length", [] (FakeStream& s) { s.largestRead = 7; }, "" },
        { "unknown length read to its end", [] (FakeStream& s) { s.reportedLength = -1; }, "" },
        { "unknown position read to its end", [] (FakeStream& s) { s.reportedPosition = -1; }, "" },
        { "position past the end", [] (FakeStream& s) { s.reportedPosition = 100001; },
          "Invalid content stream position." },
        { "ends early and says so", [] (FakeStream& s) { s.stopAt = 99999; s.claimsExhausted = true; },
          "A content stream ended before all bytes were read." },
        { "answers 0 without being exhausted", [] (FakeStream& s) { s.claimsExhausted = false; },
          "A content stream ended before all bytes were read." },
        { "unknown length, answers 0 without being exhausted",
          [] (FakeStream& s) { s.reportedLength = -1; s.claimsExhausted = false; },
          "A content stream ended before all bytes were read." },
        { "over-delivers a read", [] (FakeStream& s) { s.fixedAnswer = 70000; }, "A content stream could not be read." },
        { "answers a negative count", [] (FakeStream& s) { s.fixedAnswer = -1; }, "A content stream could not be read." },
        { "delivers more than its length", [] (FakeStream& s) { s.reportedLength = 99999; },
          "Content stream length changed while reading." },
    };

    const auto content = countingBytes (100000);

    for (const auto& streamCase : cases)
    {
        FakeStream stream (content);
        streamCase.breakIt (stream);
        juce::String digest;
        const auto refusal = refusalOf ([&] { digest = artworkSha256 (stream); });
        EXPECT_EQ (refusal, streamCase.refusal) << streamCase.name;

        // A refused stream leaves the digest unset, so the digest is compared only for cases that
        // must succeed. Those have to match the block digest of the same content.
        if (juce::String (streamCase.refusal).isEmpty())
        {
            EXPECT_EQ (digest, artworkSha256 (content)) << streamCase.name;
        }
    }
}

TEST (ArtworkDigest, ReadCountRefusesToPassTheLargest64BitValue)
{
    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    // Starting ten below the largest value, adding 10 lands exactly on it and is still allowed.
    // One more byte must be refused instead of overflowing the signed count.
    detail::ReadCount nearTheTop (-1, largest - 10);
    EXPECT_EQ (refusalOf ([&] { nearTheTop.add (10); }), "");
    EXPECT_EQ (refusalOf ([&] { nearTheTop.add (1); }), "Content stream length exceeds the supported range.");
}

TEST (ArtworkDigest, WrapperNeverSeeks)
{
    juce::MemoryInputStream source (countingBytes (10), false);
    detail::CompleteArtworkReads reads (source);
    // Even a seek to 0, where the source already stands, is refused, while the source's length is
    // passed on unchanged.
    EXPECT_FALSE (reads.setPosition (0));
    EXPECT_EQ (reads.getTotalLength(), 10);
}

/** A real file that grows while it is read: the first read appends to it. */
struct GrowingFileStream : juce::InputStream
{
    explicit GrowingFileStream (const juce::File& f) : file (f), input (f) {}

    juce::int64 getTotalLength() override { return input.getTotalLength(); }
    juce::int64 getPosition() override { return input.getPosition(); }
    bool setPosition (juce::int64 p) override { return input.setPosition (p); }
    bool isExhausted() override { return input.isExhausted(); }

    int read (void* destination, int wanted) override
    {
        // The append happens before the first bytes are handed out, after the caller had its
        // chance to ask for the length. The flag keeps a successful append from being repeated, so
        // the file grows once, by ten bytes.
        if (! grown)
            grown = file.appendText ("more bytes");

        return input.read (destination, wanted);
    }

    juce::File file;
    juce::FileInputStream input;
    bool grown = false;
};

TEST (ArtworkDigest, StreamOfAFileThatGrowsIsRefused)
{
    ScratchFolder scratch;
    const auto file = scratch.write ("art.bin", "original content");
    GrowingFileStream stream (file);
    EXPECT_EQ (refusalOf ([&] { artworkSha256 (stream); }), "Content stream length changed while reading.");
}

TEST (ArtworkDigest, FileDigestMatchesTheBlockDigest)
{
    ScratchFolder scratch;
    const auto content = countingBytes (300000);
    const auto file = scratch.child ("art.bin");
    ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));
    EXPECT_EQ (artworkFileSha256 (file), artworkSha256 (content));
    // An empty file is valid content and must not be confused with one that can't be opened.
    EXPECT_EQ (artworkFileSha256 (scratch.write ("empty.bin", "")), emptyDigest);
}

TEST (ArtworkDigest, FileThatCannotBeOpenedIsRefused)
{
    ScratchFolder scratch;
    EXPECT_EQ (refusalOf ([&] { artworkFileSha256 (scratch.child ("missing.bin")); }),
               "A content file could not be opened.");
    EXPECT_EQ (refusalOf ([&] { artworkFileSha256 (scratch.folder()); }), "A content file could not be opened.");
}

TEST (ArtworkDigest, FileThatDeliversMoreThanItsSizeIsRefused)
{
    // A pipe reports size 0 but delivers bytes: the same fault as a file that
    // grows or is replaced by a longer one while it is read.
    ScratchFolder scratch;
    const auto pipe = scratch.child ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Opening a pipe for writing blocks until somebody opens it for reading, and the other way
    // round. The writer therefore needs its own thread while the digest reads on this one.
    std::thread writer ([&] {
        const char text[] = "bytes the size never announced";
        const auto handle = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY);
        ASSERT_GE (handle, 0);
        // The count includes the terminating zero, 31 bytes in all, all of them beyond the
        // reported size of 0.
        EXPECT_EQ (::write (handle, text, sizeof (text)), static_cast<ssize_t> (sizeof (text)));
        ::close (handle);
    });

    const auto refusal = refusalOf ([&] { artworkFileSha256 (pipe); });
    // The thread uses the pipe's path by reference, and destroying a thread that was not joined
    // ends the program, so it is joined before the test's locals go away.
    writer.join();
    EXPECT_EQ (refusal, "A content file could not be read completely.");
}
} // namespace
} // namespace quarmelo::test
