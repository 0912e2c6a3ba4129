/*
 * Checks two constant phrase tables, the original set and the cinematic set, against the rules
 * their readers depend on. Each phrase names a run in a shared note array and another in a shared
 * controller array by first position and count, and expectContiguous proves that the runs join up.
 * The other tests walk one phrase at a time through Catalogue::notesOf and controllersOf, whose
 * second argument is false for the original set and true for the cinematic one. Original phrase k
 * is reported as catalogue index k + 2080.
 */
#include "engine/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace vornith::onenote;

namespace
{
// Pitches are relative to the key's root, so 0 is the tonic and negative values lie below it. The
// minor table is the natural minor scale.
bool inScale (int pitch, bool major)
{
    static constexpr bool minorScale[12] { true, false, true, true, false, true, false, true, true, false, true, false };
    static constexpr bool majorScale[12] { true, false, true, false, true, true, false, true, false, true, false, true };
    // In C++ the remainder keeps the sign of the dividend, so a negative pitch needs the second
    // fold: -1 % 12 is -1, plus 12 is 11, which is in the major table but not in the minor one.
    const int pc = ((pitch % 12) + 12) % 12;
    return major ? majorScale[pc] : minorScale[pc];
}

// Keeps running totals and requires each phrase to start exactly where the one before ended. The
// first original phrase has 48 notes from position 0, so the second must start at 48. Adding or
// removing a note therefore means renumbering the phrases after it.
template <typename Phrases, typename Notes, typename Controllers>
void expectContiguous (const Phrases& phrases, const Notes& notes, const Controllers& controllers)
{
    int nextNote = 0, nextController = 0;
    for (const auto& p : phrases)
    {
        EXPECT_EQ (p.firstNote, nextNote);
        EXPECT_EQ (p.firstController, nextController);
        EXPECT_LE (p.noteCount, 128);
        EXPECT_GE (p.noteCount, 1);
        EXPECT_EQ (p.reserved, 0);
        nextNote += p.noteCount;
        nextController += p.controllerCount;
    }
    // The totals must also use up both arrays, so no record is left over after the last phrase.
    EXPECT_EQ (nextNote, (int) notes.size());
    EXPECT_EQ (nextController, (int) controllers.size());
}
} // namespace

TEST (AuthoredTables, NotesAndControllersFollowEachOtherPhraseByPhrase)
{
    expectContiguous (originalPhrases, originalNotes, originalControllers);
    expectContiguous (cinematicPhrases, cinematicNotes, cinematicControllers);
}

TEST (AuthoredTables, FirstSetShape)
{
    std::map<int, int> moods, parts, lengths;
    int tagged = 0;
    for (const auto& p : originalPhrases)
    {
        ++moods[p.mood];
        ++parts[p.part];
        ++lengths[p.length];
        if (p.arrangerTag != 0)
        {
            ++tagged;
            EXPECT_GE (p.arrangerTag, 1);
            EXPECT_LE (p.arrangerTag, 10);
        }
    }
    // Comparing whole maps also catches a mood that should not occur at all. The counts add up to
    // 83 + 44 + 68 + 69 + 4 = 268 phrases, the same total as the parts below.
    EXPECT_EQ (moods, (std::map<int, int> { { 0, 83 }, { 2, 44 }, { 3, 68 }, { 4, 69 }, { 5, 4 } }));
    EXPECT_EQ (parts, (std::map<int, int> { { 0, 139 }, { 2, 129 } }));
    EXPECT_EQ (lengths[30720], 147);
    EXPECT_EQ (lengths[15360], 34);
    EXPECT_EQ (tagged, 17);

    for (int k = 0; k < originalPhraseCount; ++k)
    {
        const bool major = k + 2080 == 2080 || k + 2080 == 2098 || k + 2080 == 2099 || k + 2080 == 2137
                           || k + 2080 == 2271 || k + 2080 == 2305 || k + 2080 == 2324;
        // Only the low byte of major is compared, so the higher bits may hold something else
        // without upsetting the mode.
        EXPECT_EQ (originalPhrases[(std::size_t) k].major & 0xff, major ? 1 : 0) << k + 2080;
    }
}

TEST (AuthoredTables, FirstSetTellingRows)
{
    const auto& p2080 = originalPhrases[0];
    EXPECT_EQ (p2080.mood, 0);
    EXPECT_EQ (p2080.major, 1);
    EXPECT_EQ (p2080.part, 2);
    EXPECT_EQ (p2080.length, 15360);
    EXPECT_EQ (p2080.firstNote, 0);
    EXPECT_EQ (p2080.noteCount, 48);
    EXPECT_EQ (p2080.controllerCount, 0);
    // Columns are start, length, pitch and velocity. Each start is the previous start plus its
    // length, so the opening notes follow one another without a gap.
    const int first[4][4] { { 0, 160, 0, 80 }, { 160, 160, -1, 80 }, { 320, 160, -3, 80 }, { 480, 160, 4, 80 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (originalNotes[(std::size_t) i].start, first[i][0]);
        EXPECT_EQ (originalNotes[(std::size_t) i].length, first[i][1]);
        EXPECT_EQ (originalNotes[(std::size_t) i].pitch, first[i][2]);
        EXPECT_EQ (originalNotes[(std::size_t) i].velocity, first[i][3]);
    }

    const auto& p2090 = originalPhrases[10];
    EXPECT_EQ (p2090.mood, 0);
    EXPECT_EQ (p2090.major, 0);
    EXPECT_EQ (p2090.part, 0);
    EXPECT_EQ (p2090.length, 15360);
    // The ten phrases before this one hold 372 notes together and no controllers, which is why the
    // first note is 372 while the first controller is still 0.
    EXPECT_EQ (p2090.firstNote, 372);
    EXPECT_EQ (p2090.noteCount, 7);
    EXPECT_EQ (p2090.firstController, 0);
    EXPECT_EQ (p2090.controllerCount, 2);
}

TEST (AuthoredTables, OnlyThePedalPhrasesHoldControllersAndNoneKeepsThePedalDownAtTheLoopEnd)
{
    int records = 0;
    for (int k = 0; k < originalPhraseCount; ++k)
    {
        const auto& p = originalPhrases[(std::size_t) k];
        const int index = k + 2080;
        // Only rows 10 to 20 of the table may carry controllers.
        if (index < 2090 || index > 2100)
        {
            EXPECT_EQ (p.controllerCount, 0) << index;
            continue;
        }
        EXPECT_GE (p.controllerCount, 1) << index;
        int pedal = 0;   // the pedal as the loop leaves it: the last sustain record wins
        int lastTick = -1;
        for (const auto& c : Catalogue::controllersOf (p, false))
        {
            EXPECT_EQ (c.kind, 64);
            // The pedal goes down at tick 110 and up at 15310, which in a loop of 15360 is 50
            // ticks before the end.
            EXPECT_TRUE ((c.tick == 110 && c.value == 127) || (c.tick == 15310 && c.value == 0)) << index;
            EXPECT_LT (c.tick, p.length);
            // Ticks must strictly rise, and only two ticks are allowed, so a phrase holds at most
            // one press and one lift.
            EXPECT_GT (c.tick, lastTick);
            lastTick = c.tick;
            pedal = c.value;
            ++records;
        }
        // In MIDI a sustain value of 63 or less means pedal up. Since the last record wins, each
        // pedal phrase has to end on its lift.
        EXPECT_LE (pedal, 63) << "pedal left down through the loop in " << index;
    }
    // Eleven phrases with one or two records each reach 17 when six have both a press and a lift
    // and five have the lift alone.
    EXPECT_EQ (records, 17);
}

TEST (AuthoredTables, FirstSetNotesAreInKeyInsideTheirLoopAndInRange)
{
    for (int k = 0; k < originalPhraseCount; ++k)
    {
        const auto& p = originalPhrases[(std::size_t) k];
        const bool major = (p.major & 0xff) == 1;
        for (const auto& n : Catalogue::notesOf (p, false))
        {
            EXPECT_TRUE (inScale (n.pitch, major)) << k + 2080 << " pitch " << n.pitch;
            EXPECT_GE (n.pitch, -36);
            EXPECT_LE (n.pitch, 36);
            EXPECT_GE (n.velocity, 1);
            EXPECT_LE (n.velocity, 127);
            EXPECT_GE (n.start, 0);
            EXPECT_GE (n.length, 1);
            // A note may end exactly on the loop's last tick but not ring past it.
            EXPECT_LE (n.start + n.length, p.length) << k + 2080;
        }
    }
}

TEST (AuthoredTables, ChordPhrasesCarryABassRootUnderTheirHarmony)
{
    // A chord phrase plays alone over its backing scene's empty parts, so its lowest note at
    // each chord change must be the foundation: well below the voicing above it.
    int checked = 0;
    // Starts at catalogue index 2091, so the rule does not apply to the phrases from 2080 to 2090.
    for (int k = 11; k < originalPhraseCount; ++k)
    {
        const auto& p = originalPhrases[(std::size_t) k];
        if (p.part != 0)
            continue;
        // The starting extremes lie outside the allowed pitches of -36 to 36, so the first note
        // replaces both. A phrase without notes would keep 127 and fail the first check.
        int lowest = 127, highest = -127;
        for (const auto& n : Catalogue::notesOf (p, false))
        {
            lowest = std::min (lowest, n.pitch);
            highest = std::max (highest, n.pitch);
        }
        EXPECT_LE (lowest, -12) << k + 2080;
        // With a lowest note of -12, the highest must be at least 0, one octave above it.
        EXPECT_GE (highest - lowest, 12) << k + 2080;
        ++checked;
    }
    // Fails if the part filter ever skips so many phrases that the loop proves little; the set has
    // 139 with part 0.
    EXPECT_GT (checked, 100);
}

TEST (AuthoredTables, CinematicShapeAndTellingRow)
{
    int lengthsOfLongLead = 0;
    for (int n = 0; n < cinematicPhraseCount; ++n)
    {
        const auto& p = cinematicPhrases[(std::size_t) n];
        EXPECT_EQ (p.mood, 6);
        EXPECT_EQ (p.major, 1);
        // The first twenty phrases are part 0 and the rest part 2. At 3840 ticks a bar, the
        // allowed lengths are 8, 9 and 16 bars.
        if (n < 20)
        {
            EXPECT_EQ (p.part, 0) << n;
            EXPECT_TRUE (p.length == 30720 || p.length == 34560) << n;
        }
        else
        {
            EXPECT_EQ (p.part, 2) << n;
            EXPECT_TRUE (p.length == 30720 || p.length == 61440) << n;
            lengthsOfLongLead += p.length == 61440 ? 1 : 0;
        }
        for (const auto& note : Catalogue::notesOf (p, true))
        {
            EXPECT_LE (note.start + note.length, p.length) << n;
            EXPECT_GE (note.pitch, -36);
            EXPECT_LE (note.pitch, 36);
            // Phrase 0 is let off the scale check because its opening chord has pitch 3, which the
            // major table does not contain.
            if (n != 0)
            {
                EXPECT_TRUE (inScale (note.pitch, true)) << n << " pitch " << note.pitch;
            }
        }
    }
    EXPECT_EQ (lengthsOfLongLead, 1);

    const auto& c0 = cinematicPhrases[0];
    EXPECT_EQ (c0.length, 30720);
    EXPECT_EQ (c0.firstNote, 0);
    EXPECT_EQ (c0.noteCount, 21);
    const int first[4][4] { { 0, 15360, -12, 92 }, { 0, 7680, 0, 92 }, { 0, 7680, 3, 92 }, { 0, 3840, 7, 92 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (cinematicNotes[(std::size_t) i].start, first[i][0]);
        EXPECT_EQ (cinematicNotes[(std::size_t) i].length, first[i][1]);
        EXPECT_EQ (cinematicNotes[(std::size_t) i].pitch, first[i][2]);
        EXPECT_EQ (cinematicNotes[(std::size_t) i].velocity, first[i][3]);
    }
}

TEST (AuthoredTables, OnlyTwoCinematicLeadsBendAndEveryBendReturnsToTheCentre)
{
    for (int n = 0; n < cinematicPhraseCount; ++n)
    {
        const auto& p = cinematicPhrases[(std::size_t) n];
        if (n != 35 && n != 36)
        {
            EXPECT_EQ (p.controllerCount, 0) << n;
            continue;
        }
        EXPECT_EQ (p.controllerCount, 197);
        // Phrase 35 takes records 0 to 196, so phrase 36 starts at 197.
        EXPECT_EQ (p.firstController, n == 35 ? 0 : 197);
        const auto records = Catalogue::controllersOf (p, true);
        int lastTick = -1;
        for (const auto& c : records)
        {
            // Controller numbers end at 127, so kind 128 can mark a pitch bend without clashing
            // with one. Bend values have 14 bits, 0 to 16383, with 8192 as the centre.
            EXPECT_EQ (c.kind, 128);
            EXPECT_GE (c.value, 0);
            EXPECT_LE (c.value, 16383);
            // Unlike the pedal records, two bend records may share a tick; they may only not go
            // back in time.
            EXPECT_GE (c.tick, lastTick);
            EXPECT_LT (c.tick, p.length);
            lastTick = c.tick;
        }
        EXPECT_EQ (records.back().value, 8192) << "a bend left off-centre at the loop end in " << n;
    }
    // Looks for one exact record anywhere in the table: a bend of 8169, which is 23 below the
    // centre.
    bool quoted = false;
    for (const auto& c : cinematicControllers)
        quoted = quoted || (c.tick == 12766 && c.kind == 128 && c.value == 8169);
    EXPECT_TRUE (quoted);
}
