// The art package container: every refusal of opening, in the order the
// checks run, each from one change to a sound package; the whole-file
// digest in front of everything; the decoded-memory budget from the index
// alone; cancellation of the whole-file hash; payload reads.

#include "SkinFormatFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>

namespace
{
using namespace quarmelo::test;
using kembrot::ui::runtime::ArtPackage;

using Change = std::function<void (ArtPackageLayout&)>;

// One way to break a sound package: change edits the layout before it is written, and refusal is
// the full sentence expected on opening. The budget is overridden only by the case in which the
// package itself stays sound and the memory allowance is too small.
struct OpeningCase
{
    const char* what;
    Change change;
    const char* refusal;
    size_t budget = skinPackageBudget;
};

// GoogleTest finds this overload through the type of its argument and prints the case by its
// label; without it, a failure would show the raw bytes of the struct.
void PrintTo (const OpeningCase& c, std::ostream* out)
{
    *out << c.what;
}


// Adds nothing to the base class; it only ties the parameter type to the suite name used below.
class ArtPackageOpening : public testing::TestWithParam<OpeningCase>
{
};

TEST_P (ArtPackageOpening, RefusesWithTheSentenceOfTheFirstBrokenRule)
{
    // Every case gets its own layout, so one change cannot leak into the next.
    auto layout = smallArtPackage().layout();
    GetParam().change (layout);
    // Writing comes after the change, and the digest used for opening has to belong to the changed
    // bytes: otherwise each case would stop at the whole-file digest and never reach its own rule.
    const WrittenArtPackage package (layout, GetParam().budget);
    EXPECT_EQ (package.openRefusal(), GetParam().refusal) << GetParam().what;
}

// The pictures are 7x5, 16x3 and 4x9, that is 35 + 48 + 36 = 119 pixels or 476 bytes at four bytes
// each, so a budget of 475 is refused. The first picture decodes to 140 bytes, so a claim of 136
// contradicts its size. With chunks 0 to 2, an asset naming chunk 3 is one past the end. A value
// such as 640.0 is refused for its type before its size matters. A case added here should break
// one rule only, or an earlier check may answer first.
const OpeningCase openingCases[] = {
    { "magic", [] (auto& p) { p.magic[6] = 'M'; }, "Invalid QOBLIRN header" },
    { "version 2", [] (auto& p) { p.version = 2; }, "Unsupported QOBLIRN version or flags" },
    { "flags 1", [] (auto& p) { p.flags = 1; }, "Unsupported QOBLIRN version or flags" },
    { "index offset 31", [] (auto& p) { p.indexOffset = 31; }, "Art package index range is invalid" },
    { "index length 0", [] (auto& p) { p.indexLength = 0; }, "Art package index range is invalid" },
    { "index length one short", [] (auto& p) { p.indexLength = (std::int64_t) p.indexJson().getNumBytesAsUTF8() - 1; },
      "Art package index range is invalid" },
    { "negative index offset", [] (auto& p) { p.indexOffset = -8; }, "Art package index range is invalid" },
    { "index is not JSON", [] (auto& p) { p.indexText = "{\"schema\": }"; },
      "Art package index is invalid JSON: invalid JSON: Unexpected value token" },
    { "duplicate key", [] (auto& p) { p.indexText = "{\"schema\":\"zarni-art-package\",\"schema\":\"zarni-art-package\"}"; },
      "Art package index is invalid JSON: invalid JSON: Duplicate JSON key" },
    { "index is an array", [] (auto& p) { p.indexText = "[]"; }, "Unsupported art package index" },
    { "other schema", [] (auto& p) { ArtPackageLayout::set (p.index, "schema", "zarni-art-package/v2"); },
      "Unsupported art package index" },
    { "version missing", [] (auto& p) { p.index.getDynamicObject()->removeProperty ("version"); },
      "Art package integer expected" },
    { "version 1.0", [] (auto& p) { ArtPackageLayout::set (p.index, "version", 1.0); }, "Art package integer expected" },
    { "version 2", [] (auto& p) { ArtPackageLayout::set (p.index, "version", 2); }, "Art package integer is out of range" },
    { "codec webp", [] (auto& p) { ArtPackageLayout::set (p.index, "codec", "webp"); },
      "Native art package requires original PNG chunks" },
    { "encoding RGB", [] (auto& p) { ArtPackageLayout::set (p.index["encoding"], "channels", "RGB"); },
      "Unsupported art pixel encoding" },
    { "encoding missing", [] (auto& p) { p.index.getDynamicObject()->removeProperty ("encoding"); },
      "Unsupported art pixel encoding" },
    { "16 bits per channel", [] (auto& p) { ArtPackageLayout::set (p.index["encoding"], "bits_per_channel", 16); },
      "Art package integer is out of range" },
    { "no chunks", [] (auto& p) { ArtPackageLayout::set (p.index, "chunks", juce::Array<juce::var>()); },
      "Invalid art chunk count" },
    { "chunk is a number", [] (auto& p) { p.index["chunks"].getArray()->set (1, 5); }, "Invalid art chunk" },
    { "chunk ids 0, 2", [] (auto& p) { ArtPackageLayout::set (p.chunk (1), "id", 2); }, "Art chunk IDs are not contiguous" },
    { "chunk at offset 36", [] (auto& p) { ArtPackageLayout::set (p.chunk (0), "offset", 36); },
      "Art chunks overlap or exceed the data region" },
    { "chunks overlap", [] (auto& p) { ArtPackageLayout::set (p.chunk (1), "offset", p.chunk (0)["offset"]); },
      "Art chunks overlap or exceed the data region" },
    { "chunk runs into the index", [] (auto& p) { ArtPackageLayout::set (p.chunk (2), "length", 100000); },
      "Art chunks overlap or exceed the data region" },
    { "chunk offset below 32", [] (auto& p) { ArtPackageLayout::set (p.chunk (0), "offset", 24); },
      "Art package integer is out of range" },
    { "tenth descriptor member", [] (auto& p) { ArtPackageLayout::set (p.chunk (0)["descriptor"], "gamma", 1); },
      "Unsupported art chunk descriptor fields" },
    { "width 640.0", [] (auto& p) { ArtPackageLayout::set (p.chunk (0)["descriptor"], "width", 640.0); },
      "Art package integer expected" },
    { "width 65536", [] (auto& p) { ArtPackageLayout::set (p.chunk (0)["descriptor"], "width", 65536); },
      "Art package integer is out of range" },
    { "decoded length one pixel short", [] (auto& p) { ArtPackageLayout::set (p.chunk (0), "decoded_length", 7 * 5 * 4 - 4); },
      "Art chunk decoded dimensions differ" },
    { "budget one byte short", [] (auto&) {}, "Art ready set exceeds decoded memory budget",
      (7 * 5 + 16 * 3 + 4 * 9) * 4 - 1 },
    { "upper-case payload digest",
      [] (auto& p) { ArtPackageLayout::set (p.chunk (1), "payload_sha256", p.chunk (1)["payload_sha256"].toString().toUpperCase()); },
      "Invalid art chunk checksum" },
    { "no assets", [] (auto& p) { ArtPackageLayout::set (p.index, "assets", juce::Array<juce::var>()); },
      "Invalid art asset count" },
    { "empty asset id", [] (auto& p) { ArtPackageLayout::set (p.asset (0), "id", ""); }, "Invalid art asset ID" },
    { "numeric asset id", [] (auto& p) { ArtPackageLayout::set (p.asset (0), "id", 12); }, "Invalid art asset ID" },
    { "asset id of 1025 characters", [] (auto& p) { ArtPackageLayout::set (p.asset (0), "id", juce::String::repeatedString ("a", 1025)); },
      "Invalid art asset ID" },
    { "asset chunk out of range", [] (auto& p) { ArtPackageLayout::set (p.asset (0), "chunk", 3); },
      "Art package integer is out of range" },
    { "asset canonical digest of another chunk",
      [] (auto& p) { ArtPackageLayout::set (p.asset (0), "canonical_pixel_sha256", p.chunk (1)["canonical_pixel_sha256"]); },
      "Art asset identity differs from its chunk" },
    { "asset source digest upper case",
      [] (auto& p) { ArtPackageLayout::set (p.asset (3), "source_file_sha256", p.asset (3)["source_file_sha256"].toString().toUpperCase()); },
      "Art asset identity differs from its chunk" },
    { "duplicate asset id", [] (auto& p) { ArtPackageLayout::set (p.asset (1), "id", "knob.frame.000"); },
      "Duplicate art asset ID" },
    { "unreferenced chunk", [] (auto& p) { p.index["assets"].getArray()->remove (3); },
      "Art package contains unreferenced chunks" },
};

// Each entry becomes a test of its own, numbered from 0 by its position, so inserting a case
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P (CheckOrder, ArtPackageOpening, testing::ValuesIn (openingCases));

TEST (ArtPackage, OpensASoundPackageAndKeepsItsIndex)
{
    const WrittenArtPackage written (smallArtPackage().layout());
    const auto package = written.open();

    EXPECT_EQ (package->getSha256(), written.sha256);
    // Compares with the size on disk, which covers header, payloads and index together.
    EXPECT_EQ (package->getFileSize(), written.file.getSize());
    ASSERT_EQ (package->getChunks().size(), 3u);
    EXPECT_EQ (package->getChunks()[1].width, 16);
    EXPECT_EQ (package->getChunks()[1].height, 3);
    // Four bytes for each decoded pixel: 16 x 3 x 4 = 192.
    EXPECT_EQ (package->getChunks()[1].decodedLength, 16 * 3 * 4);
    // Four assets over three chunks: an asset names one chunk, so at least two of them share a
    // picture.
    ASSERT_EQ (package->getAssets().size(), 4u);
    EXPECT_EQ (package->getAssets().at ("knob.frame.001").chunk, 0u);
    EXPECT_EQ (package->getAssets().at ("foreground").chunk, 2u);
}

TEST (ArtPackage, AcceptsWhatTheRulesAllow)
{
    // Extra members in the top-level encoding and the index, gaps between
    // chunks, a chunk starting right at the previous end, an id of 1024
    // characters that are several bytes each.
    auto writer = smallArtPackage();
    // Gaps are allowed as long as the chunks stay in order and do not overlap.
    writer.payloads[1].gapBefore = 40;
    // The two bytes are one accented letter in UTF-8, so the id has 1024 characters but 2048
    // bytes. It passes because the limit counts characters; 1025 are refused in the table above.
    writer.addAsset (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 1024), 2);
    auto layout = writer.layout();
    // The top-level encoding tolerates an unknown member, unlike a chunk's descriptor, where the
    // table above has an extra one refused.
    ArtPackageLayout::set (layout.index["encoding"], "note", "made by the artwork tools");
    ArtPackageLayout::set (layout.index, "generator", "skin-build 4");
    const WrittenArtPackage written (layout);
    EXPECT_EQ (written.openRefusal(), "");
}

TEST (ArtPackage, AChunkMayStartRightWhereThePreviousEnds)
{
    ArtPackageWriter writer;
    // Eight bytes directly after the 32-byte header end at 40, which is where the second chunk
    // begins. The content is no PNG, which does not matter because opening does not decode it.
    const juce::MemoryBlock eightBytes ("8 bytes!", 8);
    writer.addPayload (eightBytes, 1, 1, {});
    writer.addPayload (eightBytes, 1, 1, {});
    writer.addAssetPerChunk();
    const auto layout = writer.layout();
    // Pins down the layout first: if the writer left a gap, the test would pass without two chunks
    // ever touching.
    ASSERT_EQ ((int) layout.chunk (0)["offset"], 32);
    ASSERT_EQ ((int) layout.chunk (1)["offset"], 40);

    const WrittenArtPackage written (layout);
    EXPECT_EQ (written.openRefusal(), "");
}

TEST (ArtPackage, RefusesFilesOutsideTheSizeRangeBeforeHashing)
{
    ScratchFolder scratch;
    const auto tiny = scratch.child ("tiny.qoblirn");
    // The magic, then zeros up to 32 bytes.
    juce::MemoryBlock tinyBytes (32, true);
    tinyBytes.copyFrom ("QOBLIRN", 0, 7);
    tiny.replaceWithData (tinyBytes.getData(), tinyBytes.getSize());
    // Counts the questions put to the cancel test. Hashing asks before its first read, so a count
    // that stays at zero shows that the refusal came before any hashing.
    int asked = 0;
    const std::function<bool()> counting = [&asked] { ++asked; return false; };

    // A file of 32 bytes has room for the header but for no index.
    EXPECT_EQ (refusalOf ([&] { ArtPackage (tiny, juce::String::repeatedString ("0", 64), counting, skinPackageBudget); }),
               "Art package size or file is invalid");
    EXPECT_EQ (refusalOf ([&] { ArtPackage (scratch.child ("none"), juce::String::repeatedString ("0", 64), counting, skinPackageBudget); }),
               "Art package size or file is invalid");
    // A folder exists but is not a file, and gets the same sentence as a missing path.
    EXPECT_EQ (refusalOf ([&] { ArtPackage (scratch.folder(), juce::String::repeatedString ("0", 64), counting, skinPackageBudget); }),
               "Art package size or file is invalid");
    EXPECT_EQ (asked, 0);
}

TEST (ArtPackage, NeedsTheExactLowerCaseDigest)
{
    const WrittenArtPackage written (smallArtPackage().layout());
    // An empty function stands for no cancel test at all.
    const std::function<bool()> none;

    // The form of the digest is checked apart from its value: upper-case letters or 63 characters
    // are refused even though they come from the right digest.
    for (const auto& digest : { written.sha256.toUpperCase(), written.sha256.dropLastCharacters (1), juce::String() })
        EXPECT_EQ (refusalOf ([&] { ArtPackage (written.file, digest, none, skinPackageBudget); }),
                   "An exact art package SHA256 is required");

    auto other = written.sha256;
    // Replaces the last digit with a different one: a 0 becomes 1, and anything else becomes 0.
    // The result is still 64 lower-case hex digits, so it passes the check of form and fails only
    // in the comparison.
    other = other.substring (0, 63) + (other.getLastCharacter() == '0' ? "1" : "0");
    EXPECT_EQ (refusalOf ([&] { ArtPackage (written.file, other, none, skinPackageBudget); }), "Art package SHA256 differs");
}

TEST (ArtPackage, AFlippedByteAnywhereIsCaughtByTheWholeFileDigest)
{
    const auto bytes = smallArtPackage().layout().bytes();
    // Taken from the undamaged bytes and used for every position.
    const auto expected = sha256Hex (bytes);
    const auto size = (int) bytes.getSize();
    ScratchFolder scratch;

    // Header, padding, a payload, the index, the last byte.
    for (const int position : { 0, 9, 13, 20, 35, 40, 100, size / 2, size - 30, size - 1 })
    {
        // A new copy each time, so exactly one bit differs from the sound package.
        auto damaged = bytes;
        // Toggling the lowest bit changes the byte whatever its value was.
        damaged[position] = (char) (damaged[position] ^ 0x01);
        const auto file = scratch.child ("flipped.qoblirn");
        file.replaceWithData (damaged.getData(), damaged.getSize());
        // Position 0 damages the magic, and still the digest is what refuses: it is compared
        // before the header is judged.
        EXPECT_EQ (refusalOf ([&] { ArtPackage (file, expected, {}, skinPackageBudget); }), "Art package SHA256 differs")
            << "byte " << position;
    }
}

TEST (ArtPackage, ACancelStopsTheWholeFileHashWithinTheFirstMebibyte)
{
    // A package of a little over 3 MiB: a cancel test that is true from the
    // start is asked once, before anything is read; one that turns true on
    // its second question stops the hash after the first MiB.
    ArtPackageWriter writer;
    writer.addPicture ({ 4, 4, 1 });
    // The gap alone brings the file over 3 MiB while the picture stays tiny.
    writer.payloads[0].gapBefore = 3 * 1024 * 1024;
    writer.addAssetPerChunk();
    const WrittenArtPackage written (writer.layout());

    for (const int trueFrom : { 1, 2 })
    {
        int asked = 0;
        // With trueFrom 2 the first answer is false, so one block is hashed, and the second answer
        // stops the work.
        const std::function<bool()> cancel = [&] { return ++asked >= trueFrom; };
        EXPECT_EQ (refusalOf ([&] { ArtPackage (written.file, written.sha256, cancel, skinPackageBudget); }),
                   "Art checksum request superseded");
        // Equality also shows that nothing asks again once the answer was true.
        EXPECT_EQ (asked, trueFrom);
    }

    int asked = 0;
    const std::function<bool()> never = [&asked] { ++asked; return false; };
    ArtPackage package (written.file, written.sha256, never, skinPackageBudget);
    // The file makes four blocks, three full ones of 1 MiB and a short tail. One question before
    // each gives four, and a fifth is allowed for around the end of the file.
    EXPECT_GE (asked, 4);
    EXPECT_LE (asked, 5);
}

/** A package file rewritten the moment after its last byte was read for
    the first time: every later read sees the other bytes. */
class RewrittenAfterOneRead : public juce::InputStream
{
public:
    // Both blocks must have the same size: the length comes from the first one, and reads from the
    // second use the same positions.
    RewrittenAfterOneRead (juce::MemoryBlock firstBytes, juce::MemoryBlock laterBytes)
        : first (std::move (firstBytes)), later (std::move (laterBytes))
    {
    }

    juce::int64 getTotalLength() override { return (juce::int64) first.getSize(); }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }

    // Clamps the position into the file and reports success even when it had to, so a seek past
    // the end lands on the end.
    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit<juce::int64> (0, getTotalLength(), newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        // The choice is made at the start of a call, so the read that reaches the last byte still
        // delivers the first version.
        const auto& bytes = rewritten ? later : first;
        // Near the end the request is cut to what is left, and at the end it is 0. The result fits
        // an int because it is never above maxBytes.
        const auto count = (int) juce::jmin<juce::int64> (maxBytes, getTotalLength() - position);
        std::memcpy (destination, static_cast<const char*> (bytes.getData()) + position, (size_t) count);
        position += count;
        // Once set, the flag stays set, so seeking back to the start afterwards shows the later
        // bytes.
        rewritten = rewritten || position == getTotalLength();
        return count;
    }

private:
    juce::MemoryBlock first, later;
    juce::int64 position = 0;
    bool rewritten = false;
};

TEST (ArtPackage, TheHeaderAndIndexUsedAreTheBytesTheDigestCovered)
{
    // The new name has ten letters like the old one, which keeps the index, and with it the file,
    // at the same length.
    const auto renameForeground = [] (ArtPackageLayout& p) {
        for (auto& asset : *p.index["assets"].getArray())
            if (asset["id"].toString() == "foreground")
                ArtPackageLayout::set (asset, "id", "hijackedxx");
    };
    // rewrite makes the second version of the file. decodeRefusal is what decoding says
    // afterwards, and is empty where the payloads were left alone.
    const struct
    {
        const char* what;
        int gapBefore;
        Change rewrite;
        const char* decodeRefusal;
    } cases[] = {
        { "an asset renamed in the index", 0, renameForeground, "" },
        { "an asset renamed in the index of a file larger than any index", 17 * 1024 * 1024, renameForeground, "" },
        { "the header's magic", 0, [] (auto& p) { p.magic[0] = 'X'; }, "" },
        { "a picture's payload", 0, [] (auto& p) { p.payloads[1].second[30] ^= 0x01; }, "Art PNG payload checksum differs" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto writer = smallArtPackage();
        writer.payloads[0].gapBefore = c.gapBefore;
        // Each call of layout() lays the package out again, so the rewrite below is applied to a
        // second layout while these bytes stay as they were.
        const auto hashed = writer.layout().bytes();
        auto rewrittenLayout = writer.layout();
        c.rewrite (rewrittenLayout);
        const auto rewritten = rewrittenLayout.bytes();
        // The stream reports one length for both versions, so a rewrite that changed the size
        // would make it read out of step.
        ASSERT_EQ (rewritten.getSize(), hashed.getSize());
        // Guards against a rewrite that changes nothing, which would prove nothing.
        ASSERT_NE (rewritten, hashed);

        // The digest belongs to the first version, so the hash passes. Anything opening read again
        // after that would come from the second.
        ArtPackage package (std::make_unique<RewrittenAfterOneRead> (hashed, rewritten), sha256Hex (hashed), {},
                            skinPackageBudget);
        // The old name must be there and the new one absent; a second reading of the index would
        // turn both counts round.
        EXPECT_EQ (package.getAssets().count ("foreground"), 1u);
        EXPECT_EQ (package.getAssets().count ("hijackedxx"), 0u);
        EXPECT_EQ (package.getChunks().size(), 3u);
        // Pictures read later are held to the digests of the hashed index.
        EXPECT_EQ (refusalOf ([&] { package.decodeOpaque ({}); }), c.decodeRefusal);
    }

    // A null stream gets the same sentence as an unusable file.
    EXPECT_EQ (refusalOf ([] { ArtPackage (std::unique_ptr<juce::InputStream>(), juce::String::repeatedString ("0", 64), {},
                                           skinPackageBudget); }),
               "Art package size or file is invalid");
}

long peakResidentKiB()
{
    // Linux gives ru_maxrss in KiB. It is a high-water mark for the whole process and never falls,
    // so only the growth between two calls tells anything.
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST (ArtPackage, TheBudgetIsChargedFromTheIndexAlone)
{
    // Two 8192 x 8192 pictures claim 512 MiB decoded, in payloads of a few
    // bytes: a 512 MiB budget takes them, one byte less refuses them, and
    // neither opening allocates anything near that size.
    ArtPackageWriter writer;
    const juce::MemoryBlock fakePng ("not a png", 9);
    // 8192 x 8192 pixels of four bytes are 268,435,456 bytes, or 256 MiB, so the two chunks
    // together come to exactly 512 MiB.
    writer.addPayload (fakePng, 8192, 8192, {});
    writer.addPayload (fakePng, 8192, 8192, {});
    writer.addAssetPerChunk();
    const auto layout = writer.layout();
    // Measured after the layout is built, so that building it is not counted.
    const auto before = peakResidentKiB();

    // A claim equal to the budget is accepted; the limit is inclusive.
    const WrittenArtPackage exact (layout, skinPackageBudget);
    EXPECT_EQ (exact.openRefusal(), "");

    const WrittenArtPackage over (layout, skinPackageBudget - 1);
    EXPECT_EQ (over.openRefusal(), "Art ready set exceeds decoded memory budget");

    // The bound is 64 MiB in KiB, an eighth of what the index claims, so setting aside memory for
    // even one picture would exceed it.
    EXPECT_LT (peakResidentKiB() - before, 64 * 1024);
}

TEST (ArtPackage, ReadsPayloadRangesInsideTheFileOnly)
{
    const WrittenArtPackage written (smallArtPackage().layout());
    const auto package = written.open();
    const auto& chunk = package->getChunks()[1];
    // Built anew only for comparison, which relies on smallArtPackage giving the same bytes each
    // time.
    const auto layout = smallArtPackage().layout();

    EXPECT_EQ (package->read (chunk.offset, chunk.length), layout.payloads[1].second);
    // Reading nothing at the very end is still inside the file; one byte further on, even an empty
    // read is refused.
    EXPECT_EQ (package->read (package->getFileSize(), 0).getSize(), 0u);

    // Each pair is an offset and a length. The third ends two bytes past the end. In the last,
    // offset plus length does not fit in 64 bits, so the check must refuse it without relying on
    // that sum.
    const std::pair<std::int64_t, std::int64_t> outside[] = {
        { -1, 4 }, { 0, -1 }, { package->getFileSize() - 2, 4 }, { package->getFileSize() + 1, 0 },
        { 0, ArtPackage::largestPayloadLength + 1 }, { std::numeric_limits<std::int64_t>::max(), 2 },
    };

    for (const auto& range : outside)
    {
        const auto offset = range.first, length = range.second; // named, not bound: the lambda captures them
        EXPECT_EQ (refusalOf ([&] { package->read (offset, length); }), "Art package read range is invalid")
            << offset << " " << length;
    }

    // A file cut short after it was opened.
    const auto handle = std::unique_ptr<juce::FileOutputStream> (written.file.createOutputStream());
    ASSERT_TRUE (handle->openedOk());
    // Truncation happens at the current position, which leaves two bytes of the chunk. The range
    // still fits the size known from opening, so the short read itself has to be noticed.
    ASSERT_TRUE (handle->setPosition (chunk.offset + 2));
    ASSERT_TRUE (handle->truncate().wasOk());
    EXPECT_EQ (refusalOf ([&] { package->read (chunk.offset, chunk.length); }), "Art package read was truncated");
}

TEST (ArtPackage, IntegersMustBeJsonIntegersWithinBounds)
{
    // The type is judged before the bounds: 7.0, "7" and true are refused although each could be
    // converted to an integer, while -1 has the right type and fails on range.
    const std::tuple<juce::var, const char*> cases[] = {
        { juce::var (7), "" },
        { juce::var ((juce::int64) 5000000000), "Art package integer is out of range" },
        { juce::var (7.0), "Art package integer expected" },
        { juce::var ("7"), "Art package integer expected" },
        { juce::var (true), "Art package integer expected" },
        { juce::var(), "Art package integer expected" },
        { juce::var (-1), "Art package integer is out of range" },
    };

    for (const auto& entry : cases)
    {
        const auto& value = std::get<0> (entry); // named, not bound: the lambda captures it
        EXPECT_EQ (refusalOf ([&] { ArtPackage::number (value, 0, 100); }), std::get<1> (entry)) << juce::JSON::toString (value);
    }

    // The upper bound is 2^36, or 68,719,476,736. The value needs more than 32 bits and must come
    // back whole.
    EXPECT_EQ (ArtPackage::number (juce::var ((juce::int64) 5000000000), 0, (std::int64_t) 1 << 36), 5000000000);
}

TEST (ArtPackage, CanonicalDescriptorIsCompactInKeyOrder)
{
    // Width is the first argument, but height is written first because the nine keys stand in
    // alphabetical order. The text has no spaces, so any change of order or spacing yields a
    // different string.
    EXPECT_EQ (ArtPackage::canonicalDescriptor (640, 480),
               "{\"alpha\":\"straight\",\"bits_per_channel\":8,\"channels\":\"RGBA\",\"color_encoding\":\"display-referred-sRGB\","
               "\"height\":480,\"origin\":\"top-left\",\"packing\":\"tight\",\"row_order\":\"top-to-bottom\",\"width\":640}");
}
} // namespace
