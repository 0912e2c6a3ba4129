/*
 * Tests how a cinematic index becomes a three-part scene. Indices 3436 to 3475 map to 40 phrases:
 * the first 20 supply chords and the phrase 20 places later supplies the lead. The longer of the
 * two sets the loop, in bars of 3840 ticks, the shorter one repeats inside it, and the bass is
 * then derived from the finished chords. The first tests read scenes made from the catalogue,
 * while the last ones hand small chord lists to the bass step directly.
 */
#include "engine/Catalogue.h"
#include "engine/CatalogueScenes.h"
#include "engine/PartTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

using namespace vornith::onenote;

namespace
{
// Only entries below the count are compared; whatever lies behind them in the note storage does
// not matter.
bool sameNotes (const tralvek::Part& a, const tralvek::Part& b)
{
    if (a.count != b.count)
        return false;
    for (int i = 0; i < a.count; ++i)
        if (! (a.notes[i] == b.notes[i]))
            return false;
    return true;
}

/** The lowest chord note sounding at tick t (the first in note order on ties), or null. */
const tralvek::Note* lowestAt (const tralvek::Part& chords, int t)
{
    const tralvek::Note* lowest = nullptr;
    for (int i = 0; i < chords.count; ++i)
    {
        const auto& n = chords.notes[i];
        if (n.start <= t && t < n.start + n.length && (lowest == nullptr || n.pitch < lowest->pitch))
            lowest = &n;
    }
    return lowest;
}
} // namespace

TEST (CinematicArrangement, IndicesTwentyApartPlayTheSameNotesOverTheirOwnBacking)
{
    // Both indices reduce to 0 modulo 20, so both take chords from phrase 0 and lead from phrase
    // 20. The seed still comes from each index's own entry, which is why the scenes are not equal
    // as a whole.
    const auto a = CatalogueScenes::generateCinematicArrangement (3436);
    const auto b = CatalogueScenes::generateCinematicArrangement (3456);
    for (int w = 0; w < 3; ++w)
        EXPECT_TRUE (sameNotes (a.parts[w], b.parts[w])) << w;
    EXPECT_NE (a.seed, b.seed);
    EXPECT_EQ (a.seed, cinematicPhrases[0].seed);
    EXPECT_EQ (b.seed, cinematicPhrases[20].seed);
    EXPECT_EQ (a.version, 0);
}

TEST (CinematicArrangement, ChordsAndLeadComeFromTheirPhrasesInStoredOrder)
{
    const auto scene = CatalogueScenes::generateCinematicArrangement (3436);
    const auto chords = Catalogue::notesOf (cinematicPhrases[0], true);
    // The part may hold more notes than the phrase, because repeats are added after the first
    // pass. Only that first pass is compared here.
    ASSERT_GE (scene.parts[0].count, (int) chords.size());
    for (std::size_t i = 0; i < chords.size(); ++i)
    {
        const auto& n = scene.parts[0].notes[i];
        EXPECT_EQ (n.ordinal, (int) i);
        EXPECT_EQ (n.start, chords[i].start);
        EXPECT_EQ (n.pitch, chords[i].pitch);
        EXPECT_FLOAT_EQ (n.velocity, chords[i].velocity / 127.0f);
    }
    const auto lead = Catalogue::notesOf (cinematicPhrases[20], true);
    EXPECT_EQ (scene.parts[2].notes[0].pitch, lead[0].pitch);
    EXPECT_EQ (scene.bars * 3840, std::max (CatalogueScenes::repeatLength (cinematicPhrases[0]),
                                            CatalogueScenes::repeatLength (cinematicPhrases[20])));
}

TEST (CinematicArrangement, NoNoteStartsOrRingsPastTheLoopEnd)
{
    int longerThanChords = 0;
    for (int index = 3436; index < 3476; ++index)
    {
        const auto scene = CatalogueScenes::generateCinematicArrangement (index);
        const int loop = scene.bars * 3840;
        const int j = (index - 3436) % 20;
        // Counts loops in which the chords must repeat. Without at least one, the bounds below
        // would pass without testing the cut.
        if (CatalogueScenes::repeatLength (cinematicPhrases[(std::size_t) j]) < loop)
            ++longerThanChords;
        for (int w = 0; w < 3; ++w)
            for (int i = 0; i < scene.parts[w].count; ++i)
            {
                const auto& n = scene.parts[w].notes[i];
                ASSERT_LT (n.start, loop) << index;
                ASSERT_LE (n.start + n.length, loop) << index << " part " << w;
                // A note starting right at the loop end has to be dropped, since shortening it to
                // fit would leave a length of 0.
                ASSERT_GE (n.length, 1) << index;
            }
    }
    // The table holds arrangements whose chords repeat inside a longer lead, where a second
    // pass of the chords would overhang the loop end.
    EXPECT_GT (longerThanChords, 0);
}

TEST (CinematicArrangement, ShorterChordPhraseRepeatsAndIsCutAtTheLoopEnd)
{
    // Lead 31 is sixteen bars; its chords (phrase 11) repeat after nine bars, so the second
    // pass starts at bar nine and would run to bar eighteen.
    const int index = 3436 + 11;
    ASSERT_EQ (cinematicPhrases[31].length, 61440);
    const int repeat = CatalogueScenes::repeatLength (cinematicPhrases[11]);
    // Together these two bounds mean that the loop needs a second pass but not a full one, so the
    // chord count must lie between one and two times the phrase's.
    ASSERT_LT (repeat, 61440);
    ASSERT_GT (2 * repeat, 61440);

    const auto scene = CatalogueScenes::generateCinematicArrangement (index);
    EXPECT_EQ (scene.bars, 16);
    const auto chords = Catalogue::notesOf (cinematicPhrases[11], true);
    int secondPass = 0;
    for (int i = 0; i < scene.parts[0].count; ++i)
        if (scene.parts[0].notes[i].start >= repeat)
            ++secondPass;
    EXPECT_GT (secondPass, 0);
    EXPECT_LE (secondPass, (int) chords.size());
    // Notes of the second pass that would start at or after the loop end are left out, and the
    // first pass must be complete for this sum to hold.
    EXPECT_EQ (scene.parts[0].count, (int) chords.size() + secondPass);
}

TEST (CinematicArrangement, BassFollowsTheLowestChordClassTwoOctavesDown)
{
    for (int index : { 3436, 3440, 3447, 3455 })
    {
        const auto scene = CatalogueScenes::generateCinematicArrangement (index);
        const auto& chords = scene.parts[0];
        const auto& bass = scene.parts[1];
        ASSERT_GT (bass.count, 0) << index;
        for (int i = 0; i < bass.count; ++i)
        {
            const auto& b = bass.notes[i];
            const auto* lowest = lowestAt (chords, b.start);
            ASSERT_NE (lowest, nullptr);
            // Adding 12 before the second remainder is needed because C++ keeps the sign: pitch -5
            // gives -5, then 7, then 7 - 24 = -17. Bass pitches therefore stay between -24 and
            // -13.
            EXPECT_EQ (b.pitch, ((lowest->pitch % 12) + 12) % 12 - 24) << index;
            EXPECT_FLOAT_EQ (b.velocity, lowest->velocity * 0.75f);
            EXPECT_EQ (b.ordinal, i);
            if (i > 0)
            {
                const auto& previous = bass.notes[i - 1];
                EXPECT_LE (previous.start + previous.length, b.start);
                // Two touching notes of the same pitch would have been merged into one.
                EXPECT_FALSE (previous.pitch == b.pitch && previous.start + previous.length == b.start) << index;
            }
        }
    }
}

TEST (CinematicArrangement, SignatureOpeningGivesTheWorkedBassLine)
{
    // Cinematic 0 opens with {0..15360, -12} under {0..7680, 0} and {0..7680, 3}: the bass holds
    // the tonic two octaves down through the first change points while the lowest class is 0.
    const auto scene = CatalogueScenes::generateCinematicArrangement (3436);
    const auto& bass = scene.parts[1];
    EXPECT_EQ (bass.notes[0].start, 0);
    EXPECT_EQ (bass.notes[0].pitch, -24);
    // The upper notes end at 7680, which is a change point, but the lowest class is 0 on both
    // sides of it. The two stretches merge into one note of 15360 ticks.
    EXPECT_EQ (bass.notes[0].length, 15360);
    EXPECT_FLOAT_EQ (bass.notes[0].velocity, 92.0f / 127.0f * 0.75f);
}

TEST (CinematicArrangement, IndicesOutsideTheCinematicSetPlayAsThemselves)
{
    // 3435 is the last index before the set. The negative one guards against a remainder being
    // taken before the range is checked.
    for (int index : { 0, 2080, 3435, -40 })
    {
        const auto arranged = CatalogueScenes::generateCinematicArrangement (index);
        const auto plain = CatalogueScenes::generate (index, false);
        EXPECT_TRUE (arranged == plain) << index;
    }
}

namespace
{
// Notes are appended in the order given, which matters because note order settles ties. All of
// them get velocity 0.8.
std::unique_ptr<tralvek::Scene> sceneWithChords (const std::vector<std::array<int, 3>>& notes)   // start, length, pitch
{
    auto scene = std::make_unique<tralvek::Scene>();
    for (const auto& n : notes)
        tralvek::appendNote (scene->parts[0], n[0], n[1], n[2], 0.8f);
    return scene;
}
} // namespace

TEST (BassFromChords, EachChordChangeTakesTheLowestClassTwoOctavesDown)
{
    // Changes fall at 0, 3840 and 7680. Pitch -12 is lowest at first, class 0, giving 0 - 24 =
    // -24; once it ends only 3 is left, giving 3 - 24 = -21.
    auto scene = sceneWithChords ({ { 0, 3840, -12 }, { 0, 7680, 3 } });
    CatalogueScenes::deriveBass (*scene);
    const auto& bass = scene->parts[1];
    ASSERT_EQ (bass.count, 2);
    EXPECT_EQ (bass.notes[0].start, 0);
    EXPECT_EQ (bass.notes[0].length, 3840);
    EXPECT_EQ (bass.notes[0].pitch, -24);
    EXPECT_EQ (bass.notes[1].start, 3840);
    EXPECT_EQ (bass.notes[1].length, 3840);
    EXPECT_EQ (bass.notes[1].pitch, -21);
    EXPECT_EQ (bass.notes[1].ordinal, 1);
    EXPECT_FLOAT_EQ (bass.notes[1].velocity, 0.8f * 0.75f);
}

TEST (BassFromChords, RepeatedClassesMergeAndSilenceLeavesAGap)
{
    // Classes 0 (pitch 12) then 0 again (pitch -12) merge; nothing sounds from 7680 to 9600.
    auto scene = sceneWithChords ({ { 0, 3840, 12 }, { 3840, 3840, -12 }, { 9600, 1920, 7 }, { 9600, 960, 19 } });
    CatalogueScenes::deriveBass (*scene);
    const auto& bass = scene->parts[1];
    ASSERT_EQ (bass.count, 2);
    EXPECT_EQ (bass.notes[0].start, 0);
    EXPECT_EQ (bass.notes[0].length, 7680);
    EXPECT_EQ (bass.notes[0].pitch, -24);
    EXPECT_EQ (bass.notes[1].start, 9600);
    EXPECT_EQ (bass.notes[1].length, 1920);   // 9600..10560 and 10560..11520 merge: 7 is lowest throughout
    EXPECT_EQ (bass.notes[1].pitch, -17);
}

TEST (BassFromChords, TiesTakeTheFirstNoteInNoteOrder)
{
    auto scene = sceneWithChords ({ { 0, 960, 2 } });
    // Both notes have the same start, length and pitch, so only velocity tells which was taken:
    // 0.4 * 0.75 = 0.3 for the first, 0.75 for the second.
    scene->parts[0].notes[0].velocity = 0.4f;
    tralvek::appendNote (scene->parts[0], 0, 960, 2, 1.0f);
    CatalogueScenes::deriveBass (*scene);
    ASSERT_EQ (scene->parts[1].count, 1);
    EXPECT_FLOAT_EQ (scene->parts[1].notes[0].velocity, 0.4f * 0.75f);
}
