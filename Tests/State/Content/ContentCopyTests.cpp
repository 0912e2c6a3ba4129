/*
 * Checks the file operations used while content is staged: copying streams and files, checksums
 * and digests, writing text, the free-space check and progress reports. The operations refuse by
 * throwing, and refusalOf turns that into the sentence, with an empty string for a call that went
 * through, so the exact wording is under test too. Files live in a ScratchFolder for each test.
 * The free-space probe and the current ProgressScope are shared beyond a single call, so a test
 * that changes them must leave them as it found them.
 */
#include "State/Files/ContentCopy.h"
#include "State/Files/ProgressScope.h"

#include "TestFolders.h"

#include "State/Files/Sha256Hex.h"

#include <gtest/gtest.h>

namespace
{
using namespace vornith::state::content;
using quarmelo::test::refusalOf;

// The last argument makes the stream keep its own copy, since the text passed in is often a
// temporary that is gone before the stream is read.
juce::MemoryInputStream streamOf (const juce::String& text)
{
    return juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true);
}

TEST (ContentCopy, CopyStreamTakesExactlyTheDeclaredSize)
{
    quarmelo::test::ScratchFolder scratch;

    auto exact = streamOf ("abcdef");
    // The two folders in this path do not exist yet; the copy creates them.
    ASSERT_EQ (refusalOf ([&] { copyStream (exact, scratch.child ("deep/folder/a.bin"), 6, {}, std::nullopt); }), "");
    EXPECT_EQ (scratch.child ("deep/folder/a.bin").loadFileAsString(), "abcdef");

    auto shortStream = streamOf ("abc");
    EXPECT_EQ (refusalOf ([&] { copyStream (shortStream, scratch.child ("b.bin"), 6, {}, std::nullopt); }),
               "A content file is truncated or the destination is full.");

    // Seven bytes against a declared six: the copy has to look beyond the declared size to notice
    // the extra one.
    auto longStream = streamOf ("abcdefg");
    EXPECT_EQ (refusalOf ([&] { copyStream (longStream, scratch.child ("c.bin"), 6, {}, std::nullopt); }),
               "A content file exceeds its declared size.");

    // The content is valid and the size is right, so the refusal is due to the file already
    // standing at that path.
    auto again = streamOf ("abcdef");
    EXPECT_EQ (refusalOf ([&] { copyStream (again, scratch.child ("deep/folder/a.bin"), 6, {}, std::nullopt); }),
               "A content resource has invalid size or duplicates another path.");

    EXPECT_EQ (refusalOf ([&] { copyStream (again, scratch.child ("d.bin"), -1, {}, std::nullopt); }),
               "A content resource has invalid size or duplicates another path.");
    // One byte over 1 GiB, 1073741825, is too large, just as a negative size is too small.
    EXPECT_EQ (refusalOf ([&] { copyStream (again, scratch.child ("d.bin"), (juce::int64 { 1 } << 30) + 1, {}, std::nullopt); }),
               "A content resource has invalid size or duplicates another path.");

    // The callback asks for cancellation on its very first call. The empty braces in the other
    // calls stand for no callback.
    auto cancelled = streamOf ("abcdef");
    EXPECT_EQ (refusalOf ([&] { copyStream (cancelled, scratch.child ("e.bin"), 6, [] { return true; }, std::nullopt); }),
               "Content import cancelled. Nothing was installed.");

    // The earlier a.bin lies under deep/folder, so at the top level this name is still free and
    // becomes a directory.
    EXPECT_EQ (refusalOf ([&] { auto s = streamOf ("x"); copyStream (s, scratch.child ("a.bin/inside"), 1, {}, std::nullopt); }), "");
    // Here a real file takes the place where the directory would have to go.
    scratch.write ("blocker", "file");
    EXPECT_EQ (refusalOf ([&] { auto s = streamOf ("x"); copyStream (s, scratch.child ("blocker/inside"), 1, {}, std::nullopt); }),
               "Cannot create a content staging directory.");
}

TEST (ContentCopy, CrcIsCheckedOnTheFly)
{
    quarmelo::test::ScratchFolder scratch;
    Crc32 crc;
    crc.update ("123456789", 9);
    // The standard check value of CRC-32 for the digits 1 to 9, which pins down polynomial, bit
    // order and final inversion together.
    EXPECT_EQ (crc.value(), 0xCBF43926u);

    auto empty = streamOf ("");
    // A resource of no bytes has a CRC of zero and must still leave an empty file behind.
    EXPECT_EQ (refusalOf ([&] { copyStream (empty, scratch.child ("empty.bin"), 0, {}, 0u); }), "");
    EXPECT_TRUE (scratch.child ("empty.bin").existsAsFile());

    auto digits = streamOf ("123456789");
    // Flipping the lowest bit gives 0xCBF43927. The size is right, so nothing but the checksum can
    // refuse the copy.
    EXPECT_EQ (refusalOf ([&] { copyStream (digits, scratch.child ("digits.bin"), 9, {}, 0xCBF43926u ^ 1u); }),
               "A ZIP resource failed its CRC checksum.");
}

TEST (ContentCopy, CopyFileProvesTheCopyAndRefusesLinks)
{
    quarmelo::test::ScratchFolder scratch;
    const auto source = scratch.write ("source.wav", juce::String::repeatedString ("data", 40000));

    ASSERT_EQ (refusalOf ([&] { copyFile (source, scratch.child ("copy/source.wav"), {}); }), "");
    EXPECT_EQ (digestFile (source), digestFile (scratch.child ("copy/source.wav")));

    // The link leads to a file that was just copied without complaint, so it is refused for being
    // a link and not for what it points at.
    ASSERT_TRUE (source.createSymbolicLink (scratch.child ("link.wav"), true));
    EXPECT_EQ (refusalOf ([&] { copyFile (scratch.child ("link.wav"), scratch.child ("copy/link.wav"), {}); }),
               "A content resource is missing or linked.");
    EXPECT_EQ (refusalOf ([&] { copyFile (scratch.child ("missing.wav"), scratch.child ("copy/missing.wav"), {}); }),
               "A content resource is missing or linked.");
}

TEST (ContentCopy, DigestAndVerifiedTextWrite)
{
    quarmelo::test::ScratchFolder scratch;
    const auto file = scratch.child ("staged/receipt.json");

    ASSERT_EQ (refusalOf ([&] { writeText (file, juce::String::fromUTF8 ("{\"name\": \"Caf\xc3\xa9\"}")); }), "");
    // The digest read back from disk equals the one of the text in memory, accented letter
    // included, so nothing such as a byte order mark was added on the way.
    EXPECT_EQ (digestFile (file),
               vornith::state::sha256HexOfText (juce::String::fromUTF8 ("{\"name\": \"Caf\xc3\xa9\"}")));
    // The target now exists, and a second write to the same path is refused.
    EXPECT_EQ (refusalOf ([&] { writeText (file, "again"); }), "The content staging folder is not writable.");
    EXPECT_EQ (refusalOf ([&] { digestFile (scratch.child ("nothing.bin")); }),
               "A content file could not be read completely: nothing.bin");
}

TEST (ContentCopy, Sha256HexIsSixtyFourLowerCaseHexDigits)
{
    const auto digest = vornith::state::sha256HexOfText ("x");
    EXPECT_TRUE (vornith::state::isSha256Hex (digest));

    // Besides wrong lengths and upper case, these try g as the first letter past f and a space in
    // the last place. The final one has 63 characters but 64 UTF-8 bytes, so counting bytes would
    // accept its length.
    for (const auto& refused : { juce::String(), digest.substring (1), digest + "0", digest.toUpperCase(),
                                 digest.replaceSection (10, 1, "g"), digest.replaceSection (63, 1, " "),
                                 digest.substring (2) + juce::String::fromUTF8 ("\xc3\xa9") })
        EXPECT_FALSE (vornith::state::isSha256Hex (refused)) << refused;
}

TEST (ContentCopy, FreeSpaceNeedsTheRequestPlusAReserve)
{
    quarmelo::test::ScratchFolder scratch;
    const auto reserve = freeSpaceReserveBytes;
    auto& probe = freeSpaceProbe();
    // A copy, not a reference, because probe refers to the shared function itself and would
    // otherwise change along with it.
    const auto original = probe;

    // JUCE reports zero when free space cannot be determined, so zero lets even a request of 1 TiB
    // pass.
    probe = [] (const juce::File&) { return juce::int64 { 0 }; };
    EXPECT_EQ (refusalOf ([&] { requireFreeSpace (scratch.folder(), juce::int64 { 1 } << 40); }), "");

    // Exactly the request plus the reserve is enough; the bound is inclusive.
    probe = [reserve] (const juce::File&) { return 1000 + reserve; };
    EXPECT_EQ (refusalOf ([&] { requireFreeSpace (scratch.folder(), 1000); }), "");

    probe = [] (const juce::File&) { return juce::int64 { 10 } << 20; };
    // The units are binary, as 10 x 2^20 bytes is shown as 10.0 MB. The request alone would be 1.0
    // GB, so the 1.1 GB includes the reserve and the sentence depends on its size.
    EXPECT_EQ (refusalOf ([&] { requireFreeSpace (scratch.folder(), juce::int64 { 1 } << 30); }),
               "Not enough free disk space. This needs about 1.1 GB free; 10.0 MB is available. Nothing was installed.");

    // Later tests in this process use the same probe, so it has to be put back.
    probe = original;
}

TEST (ContentCopy, ProgressScopesNestAndThrottle)
{
    EXPECT_EQ (ProgressScope::current(), nullptr);
    std::vector<std::pair<juce::int64, juce::int64>> outer;

    {
        ProgressScope scope ([&] (const juce::String&, juce::int64 done, juce::int64 total) { outer.emplace_back (done, total); });

        {
            // While the inner scope lives it is the current one, so its phase goes to its own
            // empty callback and not to the outer list. Leaving the block makes the outer scope
            // current again.
            ProgressScope inner ({});
            EXPECT_EQ (ProgressScope::current(), &inner);
            ProgressScope::setPhase ("Inner", 1);
        }

        EXPECT_EQ (ProgressScope::current(), &scope);
        ProgressScope::setPhase ("Copying", 10);

        // These hundred steps follow the phase report closely and are throttled away. They still
        // count, so done stands at 101 after the last step below.
        for (int i = 0; i < 100; ++i)
            ProgressScope::advance (1);

        juce::Thread::sleep (110);
        ProgressScope::advance (1);
    }

    EXPECT_EQ (ProgressScope::current(), nullptr);
    // One report comes from setPhase and one from the step after the pause. More would mean that
    // the throttle failed or that the inner scope's phase leaked out.
    ASSERT_EQ (outer.size(), 2u);
    EXPECT_EQ (outer[0], std::make_pair (juce::int64 { 0 }, juce::int64 { 10 }));
    EXPECT_EQ (outer[1], std::make_pair (juce::int64 { 10 }, juce::int64 { 10 })); // done is capped at the total
}
} // namespace
