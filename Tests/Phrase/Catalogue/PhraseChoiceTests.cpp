/*
 * Checks how a session is dealt its phrases. shuffle fills the bag with the catalogue indices that
 * match the session's mood and genre; chooseNext deals the next one and sets the sounds, presets
 * and key that go with it. The Session object carries bag, cursor, random state and catalogue
 * version from one call to the next, so a result depends on the fields set beforehand and on the
 * order of calls. A fixed random state makes the deals repeatable.
 */
#include "engine/Catalogue.h"
#include "engine/PhraseChoice.h"
#include "engine/Review20261114.h"
#include "engine/Rng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace vornith::onenote;

namespace
{
// Fields not passed here keep their defaults, such as key 2 and sound bank 2, so a test that needs
// other values sets them afterwards. A genre of -1 applies no genre filter.
std::unique_ptr<Session> sessionWith (int mood, int genre, std::uint64_t random = 99)
{
    auto s = std::make_unique<Session> (random);
    s->mood = mood;
    s->genre = genre;
    return s;
}

std::vector<int> bagOf (const Session& s)
{
    // The array has more slots than a bag uses, so only the first bagCount entries are copied.
    return std::vector<int> (s.bag, s.bag + s.bagCount);
}
} // namespace

TEST (PhraseChoice, NextIsSplitMix64OnTheSessionState)
{
    std::uint64_t state = 0;
    EXPECT_EQ (PhraseChoice::next (state), 0xE220A8397B1DCDAFull);   // the first SplitMix64 output from 0
    EXPECT_EQ (state, 0x9E3779B97F4A7C15ull);
    std::uint64_t again = 12345;
    EXPECT_EQ (PhraseChoice::next (again), tralvek::nextSeed (12345));
}

TEST (PhraseChoice, DarkBagHoldsEveryAvailableDarkEntryOnce)
{
    auto s = sessionWith (0, -1);
    PhraseChoice::shuffle (*s);
    ASSERT_EQ (s->bagCount, 720);
    const auto bag = bagOf (*s);
    const std::set<int> unique (bag.begin(), bag.end());
    // As many distinct values as entries means that no index was put in twice.
    EXPECT_EQ (unique.size(), 720u);
    EXPECT_TRUE (unique.count (2339) && unique.count (2340));
    for (int index : bag)
    {
        EXPECT_TRUE (review20261114::available (index)) << index;
        EXPECT_EQ (Catalogue::moodForChoice (index, 17), 0) << index;
    }
    EXPECT_EQ (s->cursor, 0);
    EXPECT_EQ (s->catalogueVersion, 17);
}

TEST (PhraseChoice, GenreFilterKeepsOnlyGeneratedEntriesOfThatPocket)
{
    auto s = sessionWith (0, 1);
    PhraseChoice::shuffle (*s);
    ASSERT_EQ (s->bagCount, 107);
    for (int index : bagOf (*s))
    {
        // Under a genre filter the authored phrases have to drop out; with genre -1 they share the
        // bag with the generated ones.
        EXPECT_FALSE (Catalogue::isAuthored (index)) << index;
        EXPECT_EQ (Catalogue::addressAt (index).genre, 1);
        EXPECT_EQ (Catalogue::addressAt (index).mood, 0);
    }
}

TEST (PhraseChoice, EveryMoodHasABagOfItsOwnEntries)
{
    // Dark, Anthemic .. Cinematic: generated records plus available authored phrases.
    const int expected[7] { 720, 160 + 64, 256 + 256 + 44 - 6, 320 + 320 + 68 - 3 - 2, 320 + 320 + 69 - 6, 384 + 128 + 4, 40 };
    // The expected sizes come to 720, 224, 550, 703, 703, 516 and 40. An entry that changes mood
    // or availability shows up here as a wrong count.
    for (int mood = 0; mood < 7; ++mood)
    {
        auto s = sessionWith (mood, -1);
        PhraseChoice::shuffle (*s);
        EXPECT_EQ (s->bagCount, expected[mood]) << mood;
    }
}

TEST (PhraseChoice, SameRandomStateGivesTheSameOrder)
{
    auto a = sessionWith (3, -1, 777);
    auto b = sessionWith (3, -1, 777);
    PhraseChoice::shuffle (*a);
    PhraseChoice::shuffle (*b);
    EXPECT_EQ (bagOf (*a), bagOf (*b));
    // Equal states after the shuffle show that both sessions made the same draws, so whatever they
    // draw next agrees too.
    EXPECT_EQ (a->random, b->random);

    auto c = sessionWith (3, -1, 778);
    PhraseChoice::shuffle (*c);
    EXPECT_NE (bagOf (*a), bagOf (*c));
}

TEST (PhraseChoice, NewBagNeverStartsWithThePlayingPhrase)
{
    for (std::uint64_t random = 0; random < 200; ++random)
    {
        auto s = sessionWith (6, -1, random);
        // Steps through 3436 to 3475 as the playing phrase, five times each with different random
        // states: random 41 gives 3437, for example.
        s->index = 3436 + (int) (random % 40);
        PhraseChoice::shuffle (*s);
        ASSERT_NE (s->bag[0], s->index) << random;
    }
}

TEST (PhraseChoice, ChooseNextDealsTheBagInOrderThenReshuffles)
{
    auto s = sessionWith (6, -1);
    PhraseChoice::shuffle (*s);
    // Copied before dealing, because the forty-first chooseNext replaces the bag.
    const auto first = bagOf (*s);
    for (int k = 0; k < 40; ++k)
    {
        PhraseChoice::chooseNext (*s);
        EXPECT_EQ (s->index, first[(std::size_t) k]);
        EXPECT_EQ (s->cursor, k + 1);
    }
    PhraseChoice::chooseNext (*s);   // the bag is spent: a new one is dealt from
    // The call that reshuffles also deals: shuffle puts the cursor at 0, then entry 0 is taken and
    // the cursor moves to 1.
    EXPECT_EQ (s->cursor, 1);
    EXPECT_EQ (s->bagCount, 40);
    EXPECT_EQ (s->index, s->bag[0]);
}

TEST (PhraseChoice, OldCatalogueVersionReshufflesAtOnceAndUpgrades)
{
    auto s = sessionWith (0, -1);
    PhraseChoice::shuffle (*s);
    s->catalogueVersion = 13;
    // Only five of 720 entries are used, so the bag is not spent and the old version alone forces
    // the reshuffle. Without it the cursor would end at 6.
    s->cursor = 5;
    PhraseChoice::chooseNext (*s);
    EXPECT_EQ (s->catalogueVersion, 17);
    EXPECT_EQ (s->cursor, 1);
}

TEST (PhraseChoice, LockedPartsKeepTheirSounds)
{
    auto s = sessionWith (2, -1);
    s->soundBankVersion = 1;
    // Part 1 stays unlocked for comparison: it must take the new phrase's index as its sound while
    // parts 0 and 2 keep 17 and 4.
    s->locks[0] = s->locks[2] = true;
    s->sounds[0] = s->sounds[2] = 17;
    s->soundPresets[0] = s->soundPresets[2] = 4;
    PhraseChoice::chooseNext (*s);
    EXPECT_EQ (s->sounds[0], 17);
    EXPECT_EQ (s->sounds[2], 17);
    EXPECT_EQ (s->soundPresets[0], 4);
    EXPECT_EQ (s->soundPresets[2], 4);
    EXPECT_EQ (s->sounds[1], s->index);
    EXPECT_EQ (s->soundPresets[1], s->index % 10);
}

TEST (PhraseChoice, SoundBanksDecideWhatFollowsThePhrase)
{
    auto catalogueSounds = sessionWith (4, -1);
    catalogueSounds->soundBankVersion = 0;
    PhraseChoice::chooseNext (*catalogueSounds);
    for (int part = 0; part < 3; ++part)
    {
        EXPECT_EQ (catalogueSounds->sounds[part], catalogueSounds->index);
        EXPECT_EQ (catalogueSounds->soundPresets[part], -1);
    }

    auto artist = sessionWith (4, -1);
    artist->soundBankVersion = 1;
    PhraseChoice::chooseNext (*artist);
    // The preset is the index wrapped to a count that differs by part: index 2345 would give
    // preset 5 for part 0 and preset 2 for part 2.
    EXPECT_EQ (artist->soundPresets[0], artist->index % 10);
    EXPECT_EQ (artist->soundPresets[2], artist->index % 11);

    // Keeps the default sound bank 2, under which the sounds stay 0 instead of following the
    // phrase.
    auto midiOnly = sessionWith (4, -1);
    PhraseChoice::chooseNext (*midiOnly);
    for (int part = 0; part < 3; ++part)
        EXPECT_EQ (midiOnly->sounds[part], 0);
}

TEST (PhraseChoice, RandomKeyResolvesToOneOfTheTwentyFourKeys)
{
    std::set<int> seen;
    for (std::uint64_t random = 1; random < 400; ++random)
    {
        auto s = sessionWith (0, -1, random);
        // Key 0 asks for a random key, while a key such as 7 below is passed through to
        // resolvedKey unchanged.
        s->key = 0;
        PhraseChoice::chooseNext (*s);
        ASSERT_GE (s->resolvedKey, 1);
        ASSERT_LE (s->resolvedKey, 24);
        seen.insert (s->resolvedKey);
    }
    EXPECT_EQ (seen.size(), 24u);

    auto fixed = sessionWith (0, -1);
    fixed->key = 7;
    PhraseChoice::chooseNext (*fixed);
    EXPECT_EQ (fixed->resolvedKey, 7);
}

TEST (PhraseChoice, ModePitchRaisesTheMinorDegreesInMajor)
{
    struct Case { int pitch; bool major; int expected; };
    // In major, pitch classes 3, 8 and 10 rise by a semitone in every octave, also below zero: -9
    // is class 3 and becomes -8, -2 is class 10 and becomes -1. Pitch 4 is already major and
    // stays.
    const Case cases[] { { 3, true, 4 }, { -9, true, -8 }, { 3, false, 3 }, { 4, true, 4 },
                         { 8, true, 9 }, { 10, true, 11 }, { 15, true, 16 }, { -2, true, -1 }, { 0, true, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (PhraseChoice::modePitch (c.pitch, c.major), c.expected) << c.pitch;
}
