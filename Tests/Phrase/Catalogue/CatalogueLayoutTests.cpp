/*
 * Pins how one run of catalogue indices maps onto two kinds of source. Indices 0 to 2079 read
 * bankCatalogue directly, 2080 to 2347 are the original phrases, 2348 to 3435 return to
 * bankCatalogue 268 places lower, and 3436 to 3475 are the cinematic phrases. Further tests fix
 * the pattern of versions, moods and genres in the records, the ranges a backing is drawn from and
 * the withdrawn indices. The last one feeds stored seeds to the generator and expects the stored
 * shape back.
 */
#include "engine/Catalogue.h"
#include "engine/Generator.h"
#include "engine/Review20261114.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace vornith::onenote;

namespace
{
// std::tie compares the five fields through references, in the order seed, version, bars, mood,
// genre.
bool sameEntry (const CatalogueEntry& a, const CatalogueEntry& b)
{
    return std::tie (a.seed, a.version, a.bars, a.mood, a.genre) == std::tie (b.seed, b.version, b.bars, b.mood, b.genre);
}
} // namespace

TEST (CatalogueLayout, IndicesMapOntoRecordsAndAuthoredPhrases)
{
    EXPECT_TRUE (sameEntry (Catalogue::addressAt (2079), bankCatalogue[2079]));
    EXPECT_TRUE (sameEntry (Catalogue::addressAt (2348), bankCatalogue[2080]));
    EXPECT_TRUE (sameEntry (Catalogue::addressAt (3435), bankCatalogue[3167]));
    // A negative index is held to the first entry.
    EXPECT_TRUE (sameEntry (Catalogue::addressAt (-5), bankCatalogue[0]));

    const auto first = Catalogue::addressAt (2080);
    EXPECT_EQ (first.seed, originalPhrases[0].seed);
    // Authored phrases report version 0 and genre -1, values that no record in bankCatalogue
    // holds. The 4 bars come from a length of 15360 / 3840.
    EXPECT_EQ (first.version, 0);
    EXPECT_EQ (first.genre, -1);
    EXPECT_EQ (first.bars, 4);
    EXPECT_EQ (first.mood, 0);

    // An index past the end is held to the last entry, 3475, which is cinematic phrase 39.
    const auto last = Catalogue::addressAt (5000);
    EXPECT_EQ (last.seed, cinematicPhrases[39].seed);
    EXPECT_EQ (last.mood, 6);
    EXPECT_EQ (last.version, 0);

    EXPECT_EQ (Catalogue::authoredPhrase (2347), &originalPhrases[267]);
    EXPECT_EQ (Catalogue::authoredPhrase (3436), &cinematicPhrases[0]);
    // The two lookups exclude each other at these indices: a record has no authored phrase, and an
    // authored phrase has no record.
    EXPECT_EQ (Catalogue::authoredPhrase (2348), nullptr);
    EXPECT_EQ (Catalogue::record (2080), nullptr);
}

TEST (CatalogueLayout, AuthoredBarsRoundUpTheLoopLength)
{
    for (int index = 2080; index < 2348; ++index)
    {
        const auto& phrase = *Catalogue::authoredPhrase (index);
        // Adding 3839 before the division rounds a part bar up: 15360 gives 4, while 15361 would
        // give 5.
        EXPECT_EQ (Catalogue::addressAt (index).bars, (phrase.length + 3839) / 3840) << index;
    }
}

TEST (CatalogueLayout, SizesByCatalogueVersion)
{
    // The catalogue grows by appending: 2080 records and 268 original phrases make 2348, 1088 more
    // records make 3436, and 40 cinematic phrases make 3476. Versions without an entry here,
    // including -1 and 0, must report size 0.
    const std::map<int, int> sizes { { 1, 640 }, { 13, 2348 }, { 15, 3436 }, { 16, 3476 }, { 17, 3476 } };
    for (int version = -1; version <= 20; ++version)
    {
        const auto it = sizes.find (version);
        EXPECT_EQ (Catalogue::sizeForVersion (version), it == sizes.end() ? 0 : it->second) << version;
    }
}

TEST (CatalogueLayout, TellingRecords)
{
    struct Row { int record; CatalogueEntry entry; };
    // Entry values stand in the order seed, version, bars, mood, genre.
    const Row rows[] { { 0, { 13000000, 11, 8, 0, 3 } }, { 1, { 13100000, 10, 4, 0, 2 } },
                       { 2079, { 13800280, 13, 8, 5, 3 } }, { 2080, { 151000000, 15, 8, 1, 6 } },
                       { 3167, { 155000070, 15, 8, 5, 3 } } };
    for (const auto& row : rows)
        EXPECT_TRUE (sameEntry (bankCatalogue[(std::size_t) row.record], row.entry)) << row.record;
}

TEST (CatalogueLayout, RecordsSpreadVersionsMoodsAndGenresByBlock)
{
    // The versions of the first 640 records repeat every ten: record 1 is version 10, and records
    // 9, 19 and so on are version 13.
    constexpr int darkVersions[10] { 11, 10, 11, 11, 10, 11, 11, 10, 11, 13 };
    for (int r = 0; r < bankRecordCount; ++r)
    {
        const auto& e = bankCatalogue[(std::size_t) r];
        // Version 15 is the default for records from 2080 on, whose branches set only the mood.
        int version = 15, mood = 0;
        if (r < 640) { version = darkVersions[r % 10]; mood = 0; }
        else if (r < 800) { version = (r - 640) % 5 == 4 ? 13 : 10; mood = 1; }
        else if (r < 1056) { version = 13; mood = 2; }
        else if (r < 1376) { version = 13; mood = 3; }
        else if (r < 1696) { version = 13; mood = 4; }
        else if (r < 2080) { version = 13; mood = 5; }
        else if (r < 2144) mood = 1;
        else if (r < 2400) mood = 2;
        else if (r < 2720) mood = 3;
        else if (r < 3040) mood = 4;
        else mood = 5;
        ASSERT_EQ (e.version, version) << r;
        ASSERT_EQ (e.mood, mood) << r;
        ASSERT_EQ (e.bars, version == 10 ? 4 : 8) << r;

        // The moods of versions 13 and 15 each play in one pocket; versions 10 and 11 draw theirs.
        constexpr int pocketOfMood[6] { 0, 6, 6, 1, 1, 3 };
        // Record 9 is version 13 with mood 0, so its genre must be 0. Record 1 is version 10 and
        // need only have one of the five listed genres.
        if (version >= 13)
            ASSERT_EQ (e.genre, pocketOfMood[mood]) << r;
        else
            ASSERT_TRUE (e.genre == 0 || e.genre == 1 || e.genre == 2 || e.genre == 3 || e.genre == 6) << r;
    }
}

TEST (CatalogueLayout, BackingRangesCoverTheEarlyRecordsMoodByMood)
{
    int next = 0;
    for (int mood = 0; mood < 6; ++mood)
    {
        const auto range = backingRanges[(std::size_t) mood];
        // Each range must begin where the last one ended, so the six moods share the first 2080
        // records without gap or overlap.
        EXPECT_EQ (range.first, next);
        for (int r = range.first; r < range.first + range.count; ++r)
            ASSERT_EQ (bankCatalogue[(std::size_t) r].mood, mood) << r;
        next += range.count;
    }
    EXPECT_EQ (next, 2080);
}

TEST (CatalogueLayout, BackingSceneComesFromTheSeedWithinTheMoodsRange)
{
    AuthoredPhrase phrase;
    phrase.mood = 2;
    // Read as signed, these bits would be -1 and the remainder -1, giving index 799, which is
    // outside this mood's range.
    phrase.seed = 0xFFFFFFFFFFFFFFFFull;   // unsigned remainder: 18446744073709551615 mod 256 = 255
    EXPECT_EQ (Catalogue::backingIndex (phrase), 800 + 255);
    phrase.mood = 6;                      // cinematic phrases borrow from the Experimental range
    // 1000 % 384 is 232, so the expected backing is 1928.
    phrase.seed = 1000;
    EXPECT_EQ (Catalogue::backingIndex (phrase), 1696 + 1000 % 384);
}

TEST (CatalogueLayout, ExactlyTheTwentyWithdrawnIndicesAreUnavailable)
{
    const int withdrawn[] { 2130, 2136, 2137, 2150, 2151, 2174, 2178, 2180, 2183, 2184,
                            2185, 2213, 2243, 2258, 2279, 2301, 2327, 2338, 2341, 2347 };
    int unavailable = 0;
    // Runs past both ends of the catalogue, so indices outside it must count as available here.
    // The total of 20 together with the list below proves that no other index is withdrawn.
    for (int index = -10; index < 3500; ++index)
        unavailable += review20261114::available (index) ? 0 : 1;
    EXPECT_EQ (unavailable, 20);
    for (int index : withdrawn)
        EXPECT_FALSE (review20261114::available (index)) << index;
}

TEST (CatalogueLayout, TwoWavyPhrasesCountAsDarkFromVersion17)
{
    for (int index : { 2339, 2340 })
    {
        // The stored mood stays 3; only the mood used for choosing depends on the catalogue
        // version, so version 16 still sees the old one.
        EXPECT_EQ (Catalogue::addressAt (index).mood, 3);
        EXPECT_EQ (Catalogue::moodForChoice (index, 17), 0);
        EXPECT_EQ (Catalogue::moodForChoice (index, 16), 3);
    }
    // The neighbouring index guards against the exception being applied too widely.
    EXPECT_EQ (Catalogue::moodForChoice (2338, 17), Catalogue::addressAt (2338).mood);
}

TEST (CatalogueLayout, TellingRecordsGenerateWithTheirStoredShape)
{
    for (int record : { 0, 1, 2079, 2080, 3167 })
    {
        const auto& e = bankCatalogue[(std::size_t) record];
        // Seed, version and mood are the whole request, so bars and genre must follow from them
        // alone. A generator change that alters these values for an old version fails here.
        tralvek::Request request;
        request.seed = e.seed;
        request.version = e.version;
        request.category = e.mood;
        const auto scene = tralvek::generate (request);
        EXPECT_EQ (scene.version, e.version) << record;
        EXPECT_EQ (scene.bars, e.bars) << record;
        EXPECT_EQ (scene.pocket, e.genre) << record;
    }
    // The seed, version and mood of record 1, used to pin the harmony too, which the record itself
    // does not store.
    tralvek::Request second;
    second.seed = 13100000;
    second.version = 10;
    second.category = 0;
    EXPECT_EQ (tralvek::generate (second).harmony, 33);
}
