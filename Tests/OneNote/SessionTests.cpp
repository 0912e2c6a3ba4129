/*
 * Drives a controller through its setters and checks the session that results, mostly through the
 * saved JSON. A setter given an argument it does not accept, or the value already in force, is
 * expected to leave that text unchanged, so many tests compare the text from before and after. The
 * saved random state serves as a trace of whether a draw took place. Where a phrase is chosen, the
 * published index is looked up in the catalogue to confirm that it fits the mood or genre.
 */
#include "ControllerRig.h"

#include "engine/Catalogue.h"
#include "engine/PhraseChoice.h"

#include <gtest/gtest.h>

using namespace onenote_test;
using vornith::onenote::PhraseChoice;
using vornith::onenote::Session;

// Moods, genres and parts clamp to the nearest end of their table, with -1 standing for any genre.
// Key choices do not clamp: 25 falls back to Random. From 1 on they alternate major and minor, so
// 8 is the minor key on tonic (8 - 1) / 2 = 3, Eb.
TEST (OneNoteNames, TablesClampAndFallBack)
{
    EXPECT_STREQ (Controller::moodName (-3), "Dark");
    EXPECT_STREQ (Controller::moodName (3), "Wavy");
    EXPECT_STREQ (Controller::moodName (9), "Cinematic");
    EXPECT_STREQ (Controller::genreName (-1), "Any");
    EXPECT_STREQ (Controller::genreName (0), "Ominous");
    EXPECT_STREQ (Controller::genreName (7), "Dark Trap");
    EXPECT_STREQ (Controller::partName (-1), "Chords");
    EXPECT_STREQ (Controller::partName (2), "Lead");
    EXPECT_STREQ (Controller::partName (5), "Lead");
    EXPECT_EQ (Controller::keyChoiceName (0), "Random");
    EXPECT_EQ (Controller::keyChoiceName (25), "Random");
    EXPECT_EQ (Controller::keyChoiceName (1), "C Major");
    EXPECT_EQ (Controller::keyChoiceName (8), "Eb Minor");
    EXPECT_EQ (Controller::keyChoiceName (24), "B Minor");
}

TEST (OneNoteSession, ChoosableMoodsOnly)
{
    auto controller = makeController();
    const auto before = controller->saveState();
    // Moods 1 and 5 lie inside the table but can no longer be chosen, while -1 and 7 lie outside
    // it. All four must be ignored, and none may mark the controller as having session state.
    controller->setMood (1);
    controller->setMood (5);
    controller->setMood (-1);
    controller->setMood (7);
    EXPECT_EQ (controller->saveState(), before);
    EXPECT_FALSE (controller->hasSessionState());

    controller->setMood (3);
    EXPECT_EQ (controller->mood(), 3);
    EXPECT_EQ (controller->genre(), -1);
    EXPECT_TRUE (controller->hasSessionState());
    EXPECT_EQ (vornith::onenote::Catalogue::addressAt (controller->publishedIndex()).mood, 3);
}

TEST (OneNoteSession, StepMoodSkipsWithdrawnMoods)
{
    struct Case { int from; int direction; int expected; };
    // Stepping runs through 0, 2, 3, 4 and 6 and wraps at both ends, so -1 from 0 lands on 6.
    // Moods 1 and 5 are passed over in both directions.
    const Case cases[] { { 0, +1, 2 }, { 0, -1, 6 }, { 6, +1, 0 }, { 4, +1, 6 }, { 6, -1, 4 }, { 2, -1, 0 } };
    for (const auto& c : cases)
    {
        auto controller = makeController();
        controller->setMood (c.from);
        controller->stepMood (c.direction);
        EXPECT_EQ (controller->mood(), c.expected) << c.from << " " << c.direction;
    }
}

TEST (OneNoteSession, SameMoodReshufflesOnlyAnOldPerformanceSession)
{
    auto controller = makeController();
    const auto before = controller->saveState();
    controller->setMood (0);   // already Dark in a current session: nothing happens
    EXPECT_EQ (controller->saveState(), before);

    // Choosing the mood already set does have an effect on a session restored with performance
    // version 0: it is brought up to performance version 1 and catalogue version 17.
    StateText old;
    old.format = 4;            // performance version 0 implied
    old.catalogueVersion = 16;
    ASSERT_TRUE (controller->restoreState (old.text()));
    controller->setMood (0);
    const auto after = juce::JSON::parse (controller->saveState());
    EXPECT_EQ ((int) after["performanceVersion"], 1);
    EXPECT_EQ ((int) after["catalogueVersion"], 17);
}

// Accepted ranges are 0 to 24 for keys, 0 to 2 for complexity and parts, and -1 to 6 for genres;
// the calls use values next to those ends. A mood step of 0 has no direction and does nothing.
// Getters answer a bad part with false or -1.
TEST (OneNoteSession, SettersIgnoreOutOfRangeArguments)
{
    auto controller = makeController();
    const auto before = controller->saveState();
    controller->setKey (-1);
    controller->setKey (25);
    controller->setComplexity (3);
    controller->setMuted (3, true);
    controller->setSoundLocked (-1, true);
    controller->setGenre (7);
    controller->setGenre (-2);
    controller->stepMood (0);
    EXPECT_EQ (controller->saveState(), before);

    EXPECT_FALSE (controller->muted (3));
    EXPECT_FALSE (controller->soundLocked (-1));
    EXPECT_EQ (controller->soundIndex (3), -1);
    EXPECT_TRUE (controller->genreAvailable (-1));
    EXPECT_FALSE (controller->genreAvailable (9));
}

TEST (OneNoteSession, RandomKeyIsDrawnOnEveryChangeToRandom)
{
    auto controller = makeController (7);
    controller->setKey (5);
    EXPECT_EQ (controller->resolvedKey(), 5);

    controller->setKey (0);
    const int first = controller->resolvedKey();
    EXPECT_GE (first, 1);
    EXPECT_LE (first, 24);
    // The random state is compared instead of the key, because a second draw may land on the same
    // one of the 24 keys and would then look like no draw at all.
    const auto randomAfterFirst = juce::JSON::parse (controller->saveState())["random"].toString();

    controller->setKey (0);   // already Random: nothing
    EXPECT_EQ (juce::JSON::parse (controller->saveState())["random"].toString(), randomAfterFirst);

    controller->setKey (5);
    controller->setKey (0);   // draws again
    EXPECT_NE (juce::JSON::parse (controller->saveState())["random"].toString(), randomAfterFirst);
}

TEST (OneNoteSession, GenreNeedsAGeneratedPhraseOfTheMood)
{
    auto controller = makeController();
    ASSERT_TRUE (controller->genreAvailable (1));
    controller->setGenre (1);
    EXPECT_EQ (controller->genre(), 1);
    EXPECT_EQ (vornith::onenote::Catalogue::addressAt (controller->publishedIndex()).genre, 1);
    const auto saved = juce::JSON::parse (controller->saveState());
    // The bag holds only phrases that match both mood and genre, so choosing a genre shrinks it
    // and returning to -1 brings back the mood's full 720.
    EXPECT_EQ (saved["bag"].size(), 107);   // Dark with genre 1
    controller->setGenre (-1);
    EXPECT_EQ (juce::JSON::parse (controller->saveState())["bag"].size(), 720);
}

TEST (OneNoteSession, MutesAndLocks)
{
    auto controller = makeController();
    controller->setMuted (1, true);
    EXPECT_TRUE (controller->muted (1));
    controller->setSoundLocked (2, true);
    EXPECT_TRUE (controller->soundLocked (2));
    EXPECT_TRUE (controller->hasSessionState());
}

TEST (OneNoteSession, KeyNameFollowsThePlayedRoot)
{
    auto controller = makeController();
    StateText state;
    // Key 0 keeps the choice on Random while resolved key 3 says what was drawn. Its tonic offset
    // is 1, so root 62 leaves the held key at 61. The name takes its note from the played root, 62
    // % 12 = 2, hence D.
    state.key = 0;
    state.resolvedKey = 3;
    state.root = 62;
    ASSERT_TRUE (controller->restoreState (state.text()));
    EXPECT_EQ (controller->playedRoot(), 62);
    EXPECT_EQ (controller->keyName(), "Random (D Major)");

    // The held key stays (61, under the D major root) and the phrase moves to the new key's
    // tonic offset above it: Eb minor's offset 3 gives E.
    controller->setKey (8);
    EXPECT_EQ (controller->heldKey(), 61);
    EXPECT_EQ (controller->playedRoot(), 64);
    EXPECT_EQ (controller->keyName(), "E Minor");
}

TEST (OneNoteSession, UseMidiOnlySoundsAlwaysRecentresBends)
{
    auto controller = makePlayingController();
    ASSERT_TRUE (controller->midiOnlySounds());
    const auto published = controller->lastSequence;

    controller->useMidiOnlySounds();   // already MIDI-only: no publication, but bends recentre
    // The bends come out only when a block is processed, so an empty one is run before looking.
    // Centre is 8192 in MIDI's 14-bit range, and channels 1 to 3 each get one.
    runBlock (*controller, {}, 64);
    EXPECT_EQ (controller->lastSequence, published);
    ASSERT_EQ (controller->bendCount, 3);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ (controller->bends[(size_t) c].channel, c + 1);
        EXPECT_EQ (controller->bends[(size_t) c].value, 8192);
    }
}

TEST (OneNoteSession, ResetKeepsTheRandomSequenceGoing)
{
    auto controller = makeController (99);
    controller->setMood (4);
    controller->setMuted (0, true);
    const auto random = juce::JSON::parse (controller->saveState())["random"].toString().getHexValue64();

    controller->resetSession();

    // Replays the reset by hand from the random state saved just before it. The shuffle has to
    // come before the choice, as both draw from the same sequence and another order would end in a
    // different state and index. A reset that started again from 99 would not match.
    auto expected = std::make_unique<Session> ((std::uint64_t) random);
    PhraseChoice::shuffle (*expected);
    PhraseChoice::chooseNext (*expected);
    const auto saved = juce::JSON::parse (controller->saveState());
    // The hex text is read as a signed 64-bit number, so the unsigned state is cast to the same
    // type; values with the top bit set then compare equal.
    EXPECT_EQ (saved["random"].toString().getHexValue64(), (juce::int64) expected->random);
    EXPECT_EQ ((int) saved["index"], expected->index);
    EXPECT_EQ ((int) saved["mood"], 0);
    EXPECT_FALSE (controller->muted (0));
    EXPECT_EQ (controller->playedRoot(), 60 + 0);   // C minor at the default held key
}
