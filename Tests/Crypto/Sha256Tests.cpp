/*
 * Checks SHA-256 against published digests, compared as hex text. One table of messages feeds both
 * the one-call test and the test that streams the same bytes through a hash object in pieces, so
 * the two paths must agree with the same constants. The remaining tests pin down reuse after
 * finishing and the hex format.
 */
#include "Crypto/Sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using vornith::crypto::Sha256;
using vornith::crypto::sha256Hex;
using vornith::crypto::toHex;

struct Vector
{
    const char* name;
    std::string message;
    const char* digest;
};

// FIPS 180-2 appendix B and the NIST example set.
const std::vector<Vector>& fipsVectors()
{
    // Built on the first call and then shared, so the million-byte message is allocated once.
    static const std::vector<Vector> vectors {
        { "empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { "896 bits",
          "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
          "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1" },
        { "one million a", std::string (1000000, 'a'),
          "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };
    return vectors;
}

TEST (Sha256, WholeMessagesGiveTheFipsDigests)
{
    for (const auto& vector : fipsVectors())
        EXPECT_EQ (sha256Hex (vector.message.data(), vector.message.size()), vector.digest) << vector.name;
}

TEST (Sha256, SplitUpdatesGiveTheSameDigestAsOneUpdate)
{
    // Pieces that straddle the 64-byte block edges in every way, empty
    // pieces included.
    const std::vector<std::size_t> pieceSizes { 0, 1, 3, 55, 56, 63, 64, 65, 127, 4096, 0, 100003 };

    for (const auto& vector : fipsVectors())
    {
        Sha256 hash;
        std::size_t done = 0;

        for (std::size_t i = 0; done < vector.message.size(); ++i)
        {
            // The cap keeps the last piece inside the message: "abc" goes in as 0, 1 and 2 bytes.
            // Zero pieces leave `done` alone, but `i` still advances, so the loop ends. The empty
            // message gets no update at all.
            const auto piece = std::min (pieceSizes[i % pieceSizes.size()], vector.message.size() - done);
            hash.update (vector.message.data() + done, piece);
            done += piece;
        }

        EXPECT_EQ (toHex (hash.final()), vector.digest) << vector.name;
    }
}

TEST (Sha256, FinalStartsAFreshDigest)
{
    Sha256 hash;
    hash.update ("abc", 3);
    EXPECT_EQ (toHex (hash.final()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Nothing was added since the previous final, so this is the empty message's digest; leftover
    // state would change it.
    EXPECT_EQ (toHex (hash.final()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST (Sha256, HexIsLowerCaseMostSignificantNibbleFirst)
{
    // Zeroing matters: the 30 untouched bytes supply the 60 zeros expected below.
    Sha256::Digest digest {};
    digest[0] = 0xAB;
    digest[31] = 0x0F;
    EXPECT_EQ (toHex (digest), "ab" + std::string (60, '0') + "0f");
}
} // namespace
