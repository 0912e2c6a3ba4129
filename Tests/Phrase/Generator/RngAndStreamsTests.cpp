/*
 * Pins the random generator, the hashed streams and the pitch helpers to exact numbers. Rng holds
 * one 64-bit state that moves by golden on each draw and is then mixed into the output; stream
 * hashes a purpose text and an index, then XORs in the seed to get a start state. A changed
 * constant or an extra draw shifts every later value taken from that state.
 */
#include "engine/Harmony.h"
#include "engine/Rng.h"

#include <gtest/gtest.h>

using namespace tralvek;

TEST (Rng, SplitMix64FromZeroGivesThePublishedFirstOutput)
{
    Rng rng (0);
    EXPECT_EQ (rng.next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ (rng.state, 0x9E3779B97F4A7C15ull);
    EXPECT_FLOAT_EQ (Rng (0).unit(), 0.8833108f);
}

TEST (Rng, UnitTakesTheTop24Bits)
{
    Rng a (12345), b (12345);
    const auto raw = a.next();
    // 16777216 is 2 to the 24th, and a float holds every 24-bit integer exactly, so nothing is
    // rounded and the result stays below 1.
    EXPECT_EQ (b.unit(), (float) (raw >> 40) / 16777216.0f);
}

TEST (Rng, PickZeroDrawsNothingAndPickOneStillAdvances)
{
    Rng rng (77);
    EXPECT_EQ (rng.pick (0), 0u);
    EXPECT_EQ (rng.state, 77u);
    EXPECT_EQ (rng.pick (1), 0u);
    EXPECT_EQ (rng.state, 77u + Rng::golden);
}

TEST (Rng, PickRejectsDrawsBelowTheRemainderOfTwoToThe64)
{
    // mix(0) is 0, so this state's next output is 0, below 2^64 mod 3 = 1: it must be rejected.
    Rng rng (0 - Rng::golden);
    // Adding golden wraps this state to 0. The reference takes the same draws by hand, so the
    // final states agree only if pick used up two.
    Rng reference (0 - Rng::golden);
    EXPECT_EQ (reference.next(), 0u);
    const auto second = reference.next();
    EXPECT_EQ (rng.pick (3), (std::uint32_t) (second % 3));
    EXPECT_EQ (rng.state, reference.state);
}

TEST (Rng, PeekMatchesSuccessiveDraws)
{
    Rng rng (999);
    Rng copy = rng;
    // peek counts from 1 and leaves the state alone, so rng still stands at 999 until advance
    // skips the six draws at once.
    for (std::uint32_t k = 1; k <= 6; ++k)
        EXPECT_EQ (rng.peek (k), copy.next());
    rng.advance (6);
    EXPECT_EQ (rng.state, copy.state);
}

TEST (Rng, NextSeedIsOneMixOfTheGoldenStep)
{
    EXPECT_EQ (nextSeed (0), 0xE220A8397B1DCDAFull);
    Rng rng (41);
    EXPECT_EQ (nextSeed (41), rng.next());
}

TEST (Streams, VersionNinePatternMasksContinueTheHashOverTheVariant)
{
    // The first argument is a hash already under way, and the index is hashed on top of it.
    EXPECT_EQ (fnv1aIndex (0xD2A51838E9B5C61Cull, 0), 0xF9B8F7ED493DC5DCull);
    EXPECT_EQ (fnv1aIndex (0xD2A51838E9B5C61Cull, 1), 0x99B3A3F59F73826Dull);
    EXPECT_EQ (fnv1aIndex (0xD2A51838E9B5C61Cull, 2), 0x39AE4FFDF5A93EFEull);
}

TEST (Streams, MoodStreamsOfEmotionalCarryTheCategory)
{
    EXPECT_EQ (fnv1aIndex (0xF9BBEE78985CC5F4ull, 2), 0x8CDCCF980DDAC856ull);
    EXPECT_EQ (fnv1aIndex (0xE4B2999F2EE3EA51ull, 2), 0xF44C4618545BAD03ull);
    EXPECT_EQ (fnv1aIndex (0xACCF23E4C4C64E40ull, 2), 0x15617A7D7574CB62ull);
}

TEST (Streams, StreamHashesPurposeThenIndexAndXorsTheSeed)
{
    const std::uint64_t afterText = fnv1a ("pattern");
    EXPECT_EQ (stream (0, "pattern", 5), fnv1aIndex (afterText, 5));
    EXPECT_EQ (stream (0xFFull, "pattern", 5), 0xFFull ^ fnv1aIndex (afterText, 5));
    // Takes the finished text hash, so the text need not be hashed again for each index.
    EXPECT_EQ (indexedStream (0x1234, afterText, 5).state, stream (0x1234, "pattern", 5));
    // FNV-1a of the empty text is the offset basis.
    EXPECT_EQ (fnv1a (""), 0xCBF29CE484222325ull);
}

TEST (Harmony, DegreePitchFollowsTheNaturalMinorAcrossOctaves)
{
    // Seven degrees make an octave of 12: degree 9 is 7 + 2, so 12 + 3 = 15, and -8 is two octaves
    // down plus degree 6, so -24 + 10 = -14.
    const int cases[][2] = { { -1, -2 }, { 0, 0 }, { 7, 12 }, { 9, 15 }, { -7, -12 }, { -8, -14 }, { 4, 7 }, { 6, 10 } };
    for (const auto& c : cases)
        EXPECT_EQ (degreePitch (c[0]), c[1]) << "degree " << c[0];
}

TEST (Harmony, Bits7CountsOnlyTheTwelvePitchClasses)
{
    EXPECT_EQ (bits7 (0x089), 3);
    EXPECT_EQ (bits7 (0xFFF), 12);
    // Bit 12 lies above the twelve classes and is ignored.
    EXPECT_EQ (bits7 (0x1000 | 0x1), 1);
    // The % operator alone would give -1 here; the class must wrap into 0 to 11.
    EXPECT_EQ (pitchClass (-1), 11);
    EXPECT_EQ (pitchClass (-12), 0);
}
