/*
 * Runs extractZip() and its entry readers against archives built in memory, both valid and damaged
 * on purpose. A test builds bytes with ZipFixture, may patch single header fields, and hands them
 * to the fixture class, which writes them to a file, extracts it and returns the refusal sentence
 * or "". Afterwards the test looks at the files written and at the budget, which one fixture
 * object keeps across all its extractions. The replaceable free space probe is shared state, so it
 * is set before and put back after each test.
 */
#include "State/Files/ContentCopy.h"
#include "State/Files/ProgressScope.h"
#include "State/Files/ZipExtraction.h"

#include "TestFolders.h"
#include "ZipFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace vornith::state::content;
using quarmelo::test::refusalOf;
using quarmelo::test::ZipFixture;

class ZipExtraction : public ::testing::Test
{
protected:
    // A probe answer of 0 does not stop an extraction, as the successful tests show, so results do
    // not depend on how full the machine's disk is.
    void SetUp() override { freeSpaceProbe() = [] (const juce::File&) { return juce::int64 { 0 }; }; }
    void TearDown() override { freeSpaceProbe() = [] (const juce::File& f) { return f.getBytesFreeOnVolume(); }; }

    juce::String extract (const ZipFixture& zip, const juce::String& comment = {}, const CancelTest& cancel = {})
    {
        return extractBytes (zip.build (comment), cancel);
    }

    juce::String extractBytes (const juce::MemoryBlock& bytes, const CancelTest& cancel = {})
    {
        // Removing the staging folder lets one test extract several times without seeing earlier
        // files. The budget is not reset here, so a test that needs a fresh one assigns it itself.
        scratch.child ("staging").deleteRecursively (false);
        const auto archive = scratch.child ("archive.zip");
        archive.replaceWithData (bytes.getData(), bytes.getSize());
        return refusalOf ([&] { extractZip (archive, destination(), budget, cancel); });
    }

    // The destination lies two levels below the scratch folder, so an entry such as
    // "../escape.wav" would land in staging, where writtenFiles() still finds it.
    juce::File destination() const { return scratch.child ("staging/dest"); }

    /** Every file the extraction left anywhere in the scratch folder other
        than the archive itself. */
    juce::StringArray writtenFiles() const
    {
        juce::StringArray names;

        for (const auto& f : scratch.folder().findChildFiles (juce::File::findFiles, true))
            if (f.getFileName() != "archive.zip")
                names.add (f.getRelativePathFrom (scratch.folder()));

        names.sort (false);
        return names;
    }

    quarmelo::test::ScratchFolder scratch;
    Budget budget;
};

// ZIP fields are little-endian, so the low byte goes first: 0x1234 is stored as 34 12. The block
// must already reach offset + 2, as nothing is grown here.
void patch16 (juce::MemoryBlock& bytes, size_t offset, std::uint32_t value)
{
    bytes[offset] = static_cast<char> (value & 0xFF);
    bytes[offset + 1] = static_cast<char> ((value >> 8) & 0xFF);
}

// The low half goes first: 0x02014b50 becomes 50 4B 01 02, which starts with the letters "PK".
void patch32 (juce::MemoryBlock& bytes, size_t offset, std::uint32_t value)
{
    patch16 (bytes, offset, value & 0xFFFF);
    patch16 (bytes, offset + 2, value >> 16);
}

std::uint32_t read32 (const juce::MemoryBlock& bytes, size_t offset)
{
    const auto* p = static_cast<const std::uint8_t*> (bytes.getData()) + offset;
    // The top byte is widened to unsigned before the shift, since a value of 0x80 or more would
    // otherwise reach the sign bit of an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t> (p[3]) << 24);
}

TEST_F (ZipExtraction, WritesFilesAndCountsTheBudget)
{
    ZipFixture zip;
    zip.add ("Samples/Kick.wav", "kick").addDirectory ("Samples/").add ("Skins/.quarmelo-skin/package.json", "{}");
    zip.add ("__MACOSX/._Kick.wav", "fork").add ("empty.txt", "");

    ASSERT_EQ (extract (zip, "a comment"), "");
    EXPECT_EQ (destination().getChildFile ("Samples/Kick.wav").loadFileAsString(), "kick");
    EXPECT_EQ (destination().getChildFile ("Skins/.quarmelo-skin/package.json").loadFileAsString(), "{}");
    EXPECT_TRUE (destination().getChildFile ("empty.txt").existsAsFile());
    EXPECT_FALSE (destination().getChildFile ("__MACOSX").exists());
    // All five entries count, including the directory and the side file that is not written. The
    // bytes are "kick", "{}" and "fork", 4 + 2 + 4 = 10, so skipped content uses up the budget
    // too.
    EXPECT_EQ (budget.entryCount, 5);
    EXPECT_EQ (budget.expandedBytes, 4 + 2 + 4);
}

TEST_F (ZipExtraction, UnsafeEntriesAreRefusedAndNothingLandsOutside)
{
    struct Case
    {
        juce::String name;
        juce::String refusal;
    };

    // The sentences are those of safePath(), which shows that entry names go through the same
    // rules as other content paths. The deep case has 24 folders and a file, 25 segments in all,
    // one over the limit.
    const Case cases[] {
        { "../escape.wav", "Ambiguous content path: ../escape.wav" },
        { "a/../../escape.wav", "Ambiguous content path: a/../../escape.wav" },
        { "/tmp/escape.wav", "Unsafe content path: /tmp/escape.wav" },
        { "C:\\escape.wav", "Unsafe content path: C:\\escape.wav" },
        { "Samples\\..\\..\\escape.wav", "Unsafe content path: Samples\\..\\..\\escape.wav" },
        { ".hidden/Kick.wav", "Ambiguous content path: .hidden/Kick.wav" },
        { juce::String::repeatedString ("n", 769), "Unsafe content path: " + juce::String::repeatedString ("n", 769) },
        { juce::String::repeatedString ("d/", 24) + "x", "Content path is too deep." },
        { "aux.wav", "Reserved content filename." },
    };

    for (const auto& c : cases)
    {
        ZipFixture zip;
        zip.add (c.name, "payload");
        EXPECT_EQ (extract (zip), c.refusal) << c.name;
        EXPECT_TRUE (writtenFiles().isEmpty()) << c.name;
    }
}

TEST_F (ZipExtraction, LinksAreRefused)
{
    ZipFixture zip;
    zip.addLink ("Samples/link.wav", "/etc/passwd");
    EXPECT_EQ (extract (zip), "Linked ZIP content is unsupported.");
    EXPECT_TRUE (writtenFiles().isEmpty());
}

TEST_F (ZipExtraction, CaseCollidingNamesAreRefused)
{
    ZipFixture zip;
    // On a file system that ignores case these two would be one file, and the second would
    // overwrite the first.
    zip.add ("Kick.wav", "a").add ("kick.WAV", "b");
    EXPECT_EQ (extract (zip), "The ZIP has duplicate or case-colliding paths.");
}

TEST_F (ZipExtraction, DirectoryEntriesMustBeEmpty)
{
    ZipFixture zip;
    ZipFixture::Entry entry;
    // The trailing slash makes this a directory entry, which may not carry the two bytes added
    // below.
    entry.name = "Samples/";
    entry.data.append ("xx", 2);
    zip.add (std::move (entry));
    EXPECT_EQ (extract (zip), "Invalid ZIP directory payload.");
}

TEST_F (ZipExtraction, DirectoryFlagsAndMethodsAreChecked)
{
    ZipFixture encrypted;
    ZipFixture::Entry secret;
    secret.name = "a.wav";
    // Bit 0 of the flags marks an encrypted entry.
    secret.flags = 1;
    encrypted.add (std::move (secret));
    EXPECT_EQ (extract (encrypted), "Encrypted or malformed ZIP content is unsupported.");

    ZipFixture lzma;
    ZipFixture::Entry packed;
    packed.name = "a.wav";
    packed.method = 14;
    lzma.add (std::move (packed));
    EXPECT_EQ (extract (lzma), "Unsupported ZIP compression.");

    ZipFixture badCrc;
    ZipFixture::Entry wrong;
    wrong.name = "a.wav";
    wrong.data.append ("abc", 3);
    // The override replaces the real checksum in the headers, so the data is intact and only the
    // comparison can fail.
    wrong.crcOverride = 1234;
    badCrc.add (std::move (wrong));
    EXPECT_EQ (extract (badCrc), "A ZIP resource failed its CRC checksum.");
}

TEST_F (ZipExtraction, AnEntryIsReadOnlyWithinItsLimitAndWithItsCrc)
{
    ZipFixture zip;
    zip.add ("a.txt", "abcdef");
    const auto archive = zip.writeTo (scratch.child ("entries.zip"));
    juce::ZipFile reader (archive);
    ASSERT_EQ (reader.getNumEntries(), 1);

    Crc32 crc;
    crc.update ("abcdef", 6);

    struct Case
    {
        const char* what;
        std::uint32_t crc;
        juce::int64 limit;
        const char* sentence;
    };

    // The limit is inclusive: six bytes pass at 6 and fail at 5. Flipping the lowest bit of the
    // real checksum always gives a wrong one.
    const Case cases[] = {
        { "at its limit", crc.value(), 6, "" },
        { "one byte over its limit", crc.value(), 5, "A ZIP resource exceeds its size limit." },
        { "failing its CRC", crc.value() ^ 1u, 6, "A ZIP resource failed its CRC checksum." },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes;
        EXPECT_EQ (refusalOf ([&] { bytes = readZipEntry (reader, 0, c.crc, c.limit); }), c.sentence) << c.what;
        // When the read throws, the assignment never happens and the block stays empty, so no
        // partial data reaches the caller.
        EXPECT_EQ (bytes.toString(), juce::String (*c.sentence == 0 ? "abcdef" : "")) << c.what;
    }

    EXPECT_EQ (refusalOf ([&] { copyZipEntry (reader, 0, crc.value() ^ 1u, scratch.child ("copy.txt"), {}); }),
               "A ZIP resource failed its CRC checksum.");
}

TEST_F (ZipExtraction, EntryNamesMustBeWellFormedUtf8)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock name;
        const char* sentence;
    };

    const auto bytes = [] (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        // Each value is an int of which only the first byte in memory is appended; on a
        // little-endian machine that is the low byte, so 0xC3 goes in as C3.
        for (const auto value : values)
            block.append (&value, 1);

        return block;
    };

    // C3 A9 is a complete two-byte letter. AF alone has no lead byte, E2 82 lacks its third byte,
    // and C0 AF is a longer spelling of "/", which could hide a separator from the path rules.
    const Case cases[] = {
        { "two-byte letter", bytes ({ 'd', 0xC3, 0xA9, '.', 'w', 'a', 'v' }), "" },
        { "stray continuation byte", bytes ({ 'd', 'i', '{', 0xAF, 'b', '.', 't', 'x', 't' }),
          "A ZIP entry name is not valid UTF-8." },
        { "sequence cut by the end", bytes ({ 'a', '.', 'w', 'a', 'v', 0xE2, 0x82 }), "A ZIP entry name is not valid UTF-8." },
        { "overlong slash", bytes ({ 'a', 0xC0, 0xAF, 'b' }), "A ZIP entry name is not valid UTF-8." },
        { "NUL inside", bytes ({ 'a', 0, 'b', '.', 'w', 'a', 'v' }), "A ZIP entry name is not valid UTF-8." },
    };

    for (const auto& c : cases)
    {
        // The fixture writes names from text: a placeholder of the same
        // length goes in, and the raw bytes replace it in both headers.
        const auto placeholder = std::string (c.name.getSize(), 'Q');
        ZipFixture zip;
        zip.add (juce::String (placeholder), "abc");
        auto archive = zip.build();
        const std::string raw (static_cast<const char*> (archive.getData()), archive.getSize());
        int replaced = 0;

        // The search runs on a copy taken before patching, so replaced bytes cannot disturb it.
        // The placeholder must be found exactly twice, in the local header and in the directory
        // record; any other count means the wrong bytes were patched.
        for (auto at = raw.find (placeholder); at != std::string::npos; at = raw.find (placeholder, at + 1))
        {
            archive.copyFrom (c.name.getData(), (int) at, c.name.getSize());
            ++replaced;
        }

        ASSERT_EQ (replaced, 2) << c.what;
        EXPECT_EQ (extractBytes (archive), c.sentence) << c.what;
    }
}

TEST_F (ZipExtraction, TheEndRecordMustCloseTheFile)
{
    ZipFixture zip;
    zip.add ("a.wav", "a");

    auto appended = zip.build();
    appended.append ("junk", 4);
    EXPECT_EQ (extractBytes (appended), "Invalid ZIP directory.");

    auto shortComment = zip.build ("comment");
    // The comment length is the last field before the 7-byte comment, hence the offset. Claiming 3
    // leaves four bytes after the stated end of the archive.
    patch16 (shortComment, shortComment.getSize() - 7 - 2, 3);
    EXPECT_EQ (extractBytes (shortComment), "Invalid ZIP directory.");

    // The signature alone is far shorter than the 22 bytes of an end record.
    juce::MemoryBlock tiny ("PK\5\6", 4);
    EXPECT_EQ (extractBytes (tiny), "Missing ZIP directory.");

    // An archive without entries is refused as well, under the same sentence as a split one.
    EXPECT_EQ (extractBytes (ZipFixture().build()), "Unsupported, oversized or split ZIP directory.");

    EXPECT_EQ (refusalOf ([&] { extractZip (scratch.child ("missing.zip"), destination(), budget, {}); }),
               "Cannot open the content archive.");
}

TEST_F (ZipExtraction, DirectoryRecordsMustMatchTheEndRecord)
{
    ZipFixture zip;
    zip.add ("a.wav", "a");
    const auto good = zip.build();
    // An end record without comment is 22 bytes long, so this is where it starts; the patches
    // below count from here.
    const auto end = good.getSize() - 22;

    auto split = good;
    patch16 (split, end + 4, 1);
    EXPECT_EQ (extractBytes (split), "Unsupported, oversized or split ZIP directory.");

    auto moreEntries = good;
    // Both entry counts are raised together so that they agree with each other; the refusal then
    // comes from looking for a second record that does not exist.
    patch16 (moreEntries, end + 8, 2);
    patch16 (moreEntries, end + 10, 2);
    EXPECT_EQ (extractBytes (moreEntries), "Invalid ZIP entry.");

    // Four bytes of padding counted into the directory but not used by any record.
    const auto directorySize = read32 (good, end + 12);
    const auto directoryOffset = read32 (good, end + 16);
    juce::MemoryBlock padded (good.getData(), end);
    padded.append ("\0\0\0\0", 4);
    padded.append (static_cast<const char*> (good.getData()) + end, 22);
    // The end record has moved by the four padding bytes, hence end + 4. Its size field grows by
    // the same four, so offset plus size still meets the end record and only the unused bytes are
    // wrong.
    patch32 (padded, end + 4 + 12, directorySize + 4);
    patch32 (padded, end + 4 + 16, directoryOffset);
    EXPECT_EQ (extractBytes (padded), "Invalid ZIP directory size.");

    auto wrongOffset = good;
    // With the offset one too high, offset plus size no longer meets the start of the end record.
    patch32 (wrongOffset, end + 16, directoryOffset + 1);
    EXPECT_EQ (extractBytes (wrongOffset), "Unsupported, oversized or split ZIP directory.");
}

/** The 68-byte archive: one directory record whose name, extra and comment
    lengths run far past the directory, and an end record claiming two
    entries. */
juce::MemoryBlock recordRunningPastTheDirectory()
{
    // 46 bytes for the fixed part of the record plus 22 for the end record. Zero filling leaves
    // the fields that are not patched at 0.
    juce::MemoryBlock bytes (68, true);
    patch32 (bytes, 0, 0x02014b50u);
    patch16 (bytes, 28, 0xFFFF);
    patch16 (bytes, 30, 0xFFFF);
    patch16 (bytes, 32, 0xFFFF);
    patch32 (bytes, 46, 0x06054b50u);
    patch16 (bytes, 46 + 8, 2);
    patch16 (bytes, 46 + 10, 2);
    patch32 (bytes, 46 + 12, 46);
    patch32 (bytes, 46 + 16, 0);
    return bytes;
}

/** A directory of 30 bytes: shorter than one record's fixed part. */
juce::MemoryBlock recordCutShort()
{
    juce::MemoryBlock bytes (30 + 22, true);
    patch32 (bytes, 0, 0x02014b50u);
    patch32 (bytes, 30, 0x06054b50u);
    patch16 (bytes, 30 + 8, 1);
    patch16 (bytes, 30 + 10, 1);
    // The size field honestly says 30, so the end record is consistent and the refusal must come
    // from the record, which needs 46 bytes.
    patch32 (bytes, 30 + 12, 30);
    return bytes;
}

/** One stored entry "a.wav" holding "abcd"; its directory record starts
    right after the 39-byte local header and data. */
constexpr size_t directoryStart = 30 + 5 + 4;

juce::MemoryBlock oneEntry()
{
    ZipFixture zip;
    zip.add ("a.wav", "abcd");
    return zip.build();
}

// The offset counts from the start of the archive; wide selects a 32-bit field, otherwise only two
// bytes change and the neighbouring field stays intact.
juce::MemoryBlock oneEntryPatched (size_t offset, std::uint32_t value, bool wide = true)
{
    auto bytes = oneEntry();
    wide ? patch32 (bytes, offset, value) : patch16 (bytes, offset, value);
    return bytes;
}

/** A deflated megabyte of zeros whose headers declare ten bytes. */
juce::MemoryBlock deflateBomb()
{
    juce::MemoryOutputStream packed;
    {
        // ZIP stores deflate data without a zlib header, hence the raw window setting. The inner
        // scope matters: destroying the compressor flushes its last bytes into packed before they
        // are read.
        juce::GZIPCompressorOutputStream deflate (packed, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
        juce::HeapBlock<char> zeros (1 << 20, true);
        deflate.write (zeros.get(), 1 << 20);
    }

    ZipFixture zip;
    ZipFixture::Entry bomb;
    bomb.name = "bomb.wav";
    bomb.method = 8;
    bomb.data = packed.getMemoryBlock();
    bomb.declaredSizeOverride = 10;
    zip.add (std::move (bomb));
    return zip.build();
}

TEST_F (ZipExtraction, CraftedArchivesAreRefusedWithTheirSentence)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::String refusal;
    };

    // Offsets are fields of the directory record: 20 stored size, 24 expanded size, 28 name
    // length, 32 comment length, 42 local header position. A position of 20 would end the 30-byte
    // header at 50, past the directory start at 39; a position of 1 ends it at 31, which fits, so
    // there the missing signature is what refuses it.
    const Case cases[] {
        { "record lengths past the directory", recordRunningPastTheDirectory(),
          "A ZIP directory record runs past the end of the directory." },
        { "name length past the directory", oneEntryPatched (directoryStart + 28, 0xFFFF, false),
          "A ZIP directory record runs past the end of the directory." },
        { "comment length past the directory", oneEntryPatched (directoryStart + 32, 1, false),
          "A ZIP directory record runs past the end of the directory." },
        { "record cut short", recordCutShort(), "Invalid ZIP entry." },
        { "local header past the end", oneEntryPatched (directoryStart + 42, 0xFFFFFF00u),
          "A ZIP entry's local header lies outside the archive data." },
        { "local header overlapping the directory", oneEntryPatched (directoryStart + 42, 20),
          "A ZIP entry's local header lies outside the archive data." },
        { "local header not where the record says", oneEntryPatched (directoryStart + 42, 1),
          "A ZIP entry's local header is missing." },
        { "stored size claiming gigabytes", oneEntryPatched (directoryStart + 20, 0xFFFFFFF0u),
          "A ZIP entry's stored data runs past the end of the archive data." },
        { "expanded size claiming gigabytes", oneEntryPatched (directoryStart + 24, 0xFFFFFFF0u),
          "Expanded content exceeds the cumulative 1 GiB limit." },
        { "deflate bomb", deflateBomb(), "A content file exceeds its declared size." },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (extractBytes (c.bytes), c.refusal) << c.what;
        // Only the bomb may leave a file, because its false size shows up while data is being
        // expanded. Even then at most the declared ten bytes may be on disk.
        EXPECT_TRUE (writtenFiles().isEmpty() || c.refusal.contains ("declared size")) << c.what;
        EXPECT_FALSE (destination().getChildFile ("bomb.wav").getSize() > 10) << c.what;
    }
}

TEST_F (ZipExtraction, NestedArchivesShareOneBudget)
{
    ZipFixture zip;
    zip.add ("a.wav", "abcd").add ("b.wav", "efgh");

    // The limit is 9216 entries for all archives together: 9215 already used plus 2 makes 9217.
    budget.entryCount = 9216 - 1;
    EXPECT_EQ (extract (zip), "Unsupported, oversized or split ZIP directory.");

    budget = {};
    // Six bytes are left. The first entry's four fit, the second's would go two over, and both
    // entries have been counted by the time the refusal comes.
    budget.expandedBytes = (juce::int64 { 1 } << 30) - 6;
    EXPECT_EQ (extract (zip), "Expanded content exceeds the cumulative 1 GiB limit.");
    EXPECT_EQ (budget.entryCount, 2);

    budget = {};
    // Exactly reaching the limit is allowed: 9214 + 2 = 9216.
    budget.entryCount = 9216 - 2;
    EXPECT_EQ (extract (zip), "");
    EXPECT_EQ (budget.entryCount, 9216);
}

TEST_F (ZipExtraction, FreeSpaceAndCancellationStopBeforeWriting)
{
    ZipFixture zip;
    zip.add ("a.wav", "abcd");

    // A thousand free bytes are too few even for four bytes of content, so the check asks for a
    // reserve beyond the expanded size.
    freeSpaceProbe() = [] (const juce::File&) { return juce::int64 { 1000 }; };
    EXPECT_TRUE (extract (zip).startsWith ("Not enough free disk space."));
    EXPECT_TRUE (writtenFiles().isEmpty());

    // Back to 0, so that the space check lets the extraction through and the cancel test is what
    // stops it.
    freeSpaceProbe() = [] (const juce::File&) { return juce::int64 { 0 }; };
    EXPECT_EQ (extract (zip, {}, [] { return true; }), "Content import cancelled. Nothing was installed.");
    EXPECT_TRUE (writtenFiles().isEmpty());
}

TEST_F (ZipExtraction, ReportsCopyingWithTheExpandedTotal)
{
    ZipFixture zip;
    zip.add ("a.wav", "abcd").add ("b.wav", "ef");
    juce::StringArray phases;
    juce::int64 lastTotal = -1;

    // The callback is not passed to extract(); the extraction reaches it through this object,
    // which must therefore be alive during the call. The variables it captures are declared
    // earlier and so outlive it.
    ProgressScope scope ([&] (const juce::String& phase, juce::int64, juce::int64 total)
    {
        phases.add (phase);
        lastTotal = total;
    });

    ASSERT_EQ (extract (zip), "");
    // Indexing a StringArray out of range gives an empty string, so a missing report fails here
    // instead of crashing.
    EXPECT_EQ (phases[0], "Copying");
    EXPECT_EQ (lastTotal, 6);
}

TEST_F (ZipExtraction, ReadsArchivesOfTheFrameworksOwnWriter)
{
    juce::ZipFile::Builder builder;
    // The source lies outside staging, which extractBytes() deletes, so it is still there for the
    // comparison. Its 130,000 repetitive bytes make the writer compress, which takes the
    // extraction through real deflate data.
    const auto source = scratch.write ("source/long.txt", juce::String::repeatedString ("compressible ", 10000));
    builder.addFile (source, 9, "Texts/long.txt");
    juce::MemoryOutputStream out;
    ASSERT_TRUE (builder.writeToStream (out, nullptr));

    ASSERT_EQ (extractBytes (out.getMemoryBlock()), "");
    EXPECT_EQ (destination().getChildFile ("Texts/long.txt").loadFileAsString(), source.loadFileAsString());
}
} // namespace
