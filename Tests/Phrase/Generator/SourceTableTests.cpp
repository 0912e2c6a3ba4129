/*
 * Checks the fixed source tables of several versions as plain data, without generating a scene. A
 * shared template tests the note and cell layout of one phrase record, and the tests for the full
 * phrase tables call it with their own note limit before adding rules on key, pitch, category or
 * lineage. The other tests pin single entries and compare rows with literal lists in table order,
 * so reordering those tables fails here even if no row changes. The lineage test reads two tables
 * together, because its records point by index to records of the earlier one.
 */
#include "engine/Harmony.h"
#include "engine/data/Corpus10.h"
#include "engine/data/Corpus11.h"
#include "engine/data/Corpus12.h"
#include "engine/data/Corpus13.h"
#include "engine/data/Corpus15.h"
#include "engine/data/Primary7.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace tralvek;

namespace
{
/** The shape every source phrase must keep: notes ordered by start then pitch, inside its bars,
    never the same pitch twice at once; cells tiling the bars with the root in the chord. */
template <typename Phrase>
void expectSoundSource (const Phrase& p, int maxNotes)
{
    // Adds the record id to failures raised in this helper, which otherwise would show the same
    // lines for whichever record was at fault.
    SCOPED_TRACE (::testing::Message() << "record " << p.id);
    // A failed ASSERT leaves this helper only. A record with bad counts therefore skips the loops
    // that index by them, while the calling test carries on.
    ASSERT_TRUE (p.bars == 4 || p.bars == 8);
    ASSERT_TRUE (p.noteCount >= 6 && p.noteCount <= maxNotes);
    ASSERT_TRUE (p.cellCount >= 1 && p.cellCount <= 32);
    const int total = p.bars * ticksPerBar;
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < p.noteCount; ++i)
    {
        const auto& n = p.notes[i];
        EXPECT_TRUE (n.start >= 0 && n.length > 0 && n.start + n.length <= total);
        EXPECT_TRUE (n.velocity >= 1 && n.velocity <= 127);
        // second is false when the pair was already in the set, so two notes with the same start
        // and pitch fail here.
        EXPECT_TRUE (seen.insert ({ n.start, n.pitch }).second);
        if (i > 0)
        {
            const auto& previous = p.notes[i - 1];
            EXPECT_TRUE (previous.start < n.start || (previous.start == n.start && previous.pitch < n.pitch));
        }
        // Looks back over all earlier notes, since notes of other pitches may lie between two of
        // the same pitch. Touching is allowed: a note from 0 to 480 may be repeated at 480.
        for (int j = 0; j < i; ++j)
            if (p.notes[j].pitch == n.pitch)
            {
                EXPECT_LE (p.notes[j].start + p.notes[j].length, n.start);
            }
    }
    // running is the end of the cells read so far. Equality with the next start rejects gaps as
    // well as overlaps and makes the first cell start at 0.
    int running = 0;
    for (int i = 0; i < p.cellCount; ++i)
    {
        const auto& c = p.cells[i];
        EXPECT_EQ (c.start, running);
        EXPECT_GT (c.length, 0);
        EXPECT_TRUE (c.root >= 0 && c.root <= 11 && maskHas (c.mask, c.root));
        running += c.length;
    }
    EXPECT_EQ (running, total);
}
} // namespace

TEST (SourceTables, VersionNineTablesAsGiven)
{
    // Bits 2, 5 and 10 are set, which is 4 + 32 + 1024 = 1060.
    EXPECT_EQ (primary7::harmony[6].cells[1][3], (1 << 2) | (1 << 5) | (1 << 10));
    const int masks[] = { 153, 17, 255, 255, 17, 255, 255, 255, 255, 255 };
    for (int row = 0; row < 10; ++row)
    {
        EXPECT_EQ (primary7::patterns[row][9], masks[row]);
    }
    // One entry for each of the 28 motif rows. The loop runs to motifCount and indexes this list
    // by row, so a new motif needs a new entry here.
    const int groups[] = { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 7, 8, 8, 9 };
    for (int row = 0; row < arp9corpus::motifCount; ++row)
    {
        const auto& m = arp9corpus::motifs[row];
        EXPECT_EQ (m.group, groups[row]);
        EXPECT_EQ (m.events[0].start, 0) << row; // every figure opens on its downbeat
        for (int k = 1; k < m.count; ++k)
        {
            // Integer division turns ticks into grid steps, so two events in one step fail even if
            // their ticks differ: with a division of 240, starts 240 and 300 are both step 1.
            EXPECT_GT (m.events[k].start / m.division, m.events[k - 1].start / m.division) << row;
        }
        for (int k = 0; k < m.count; ++k)
        {
            EXPECT_TRUE (m.events[k].degree >= 0 && m.events[k].degree <= 16);
        }
    }
    EXPECT_EQ (arp9corpus::motifs[0].events[6].degree, 9);
    EXPECT_EQ (arp9corpus::motifs[27].events[4].length, 1920);
    EXPECT_EQ (pattern8model::rates[2], 160);
    EXPECT_EQ (pattern8model::rates[38], 960);
    EXPECT_EQ (pattern8model::rates[39], 0);
}

TEST (SourceTables, VersionTenMotifsFitTheirHeaders)
{
    // The columns are family, note count, length and step, one row per motif in table order. The
    // list must grow with the motif table.
    const int headers[9][4] = { { 0, 32, 15360, 120 }, { 0, 32, 15360, 120 }, { 1, 12, 15360, 320 },
                                { 2, 32, 15360, 160 }, { 3, 24, 7680, 160 }, { 3, 24, 7680, 160 },
                                { 4, 18, 7680, 160 }, { 5, 24, 3840, 160 }, { 5, 24, 3840, 160 } };
    for (int row = 0; row < corpus10::motifCount; ++row)
    {
        const auto& m = corpus10::motifs[row];
        EXPECT_EQ (m.family, headers[row][0]);
        EXPECT_EQ (m.count, headers[row][1]);
        EXPECT_EQ (m.length, headers[row][2]);
        EXPECT_EQ (m.step, headers[row][3]);
        for (int i = 0; i < m.count; ++i)
        {
            EXPECT_LT (m.notes[i].start, m.length);
            EXPECT_TRUE (m.notes[i].pitch >= 0 && m.notes[i].pitch <= 39);
            EXPECT_TRUE (m.notes[i].velocity == 50 || m.notes[i].velocity == 67);
            if (i > 0)
            {
                EXPECT_GT (m.notes[i].start, m.notes[i - 1].start);
            }
        }
    }
    EXPECT_EQ (corpus10::pockets[4], 6);
    for (const auto& row : corpus10::harmonies)
        for (int i = 0; i < row.cellCount; ++i)
        {
            // 960 ticks are a quarter of a 3840-tick bar, so cells laid end to end from 0 change
            // chord on a beat.
            EXPECT_EQ (row.cells[i].length % 960, 0);
            EXPECT_LE (bits7 ((int) row.cells[i].mask), 5);
            EXPECT_TRUE (maskHas (row.cells[i].mask, row.cells[i].root));
        }
}

TEST (SourceTables, VersionElevenSourcesStayInKey)
{
    for (int i = 0; i < corpus11::phraseCount; ++i)
    {
        const auto& p = corpus11::phrases[i];
        EXPECT_EQ (p.id, i);
        expectSoundSource (p, 128);
        for (int k = 0; k < p.noteCount; ++k)
        {
            EXPECT_TRUE (maskHas (naturalMinorMask, p.notes[k].pitch)) << i;
        }
        for (int k = 0; k < p.cellCount; ++k)
        {
            // The inverted scale mask leaves just the chord tones outside natural minor, so zero
            // means that the chord has none.
            EXPECT_EQ (p.cells[k].mask & ~naturalMinorMask, 0u) << i;
        }
    }
}

TEST (SourceTables, MoodCorporaKeepTheirSplits)
{
    for (int i = 0; i < corpus12::phraseCount; ++i)
    {
        const auto& p = corpus12::phrases[i];
        EXPECT_EQ (p.id, i);
        EXPECT_TRUE (p.category >= 2 && p.category <= 5);
        expectSoundSource (p, 90);
        for (int k = 0; k < p.noteCount; ++k)
        {
            EXPECT_TRUE (p.notes[k].pitch >= -36 && p.notes[k].pitch <= 36);
        }
    }
    for (int i = 0; i < corpus13::phraseCount; ++i)
    {
        const auto& p = corpus13::phrases[i];
        EXPECT_EQ (p.id, i);
        expectSoundSource (p, 128);
        if (p.reviewed == 0)
        {
            EXPECT_TRUE (p.category == 0 && p.harmonySource == 1) << i;
        }
        if (p.category != 5)
        {
            EXPECT_EQ (p.variety, 0);
        }
    }
    // Every Experimental chord variety has pattern sources of its own.
    for (int variety = 0; variety < 4; ++variety)
    {
        int chords = 0, patterns = 0;
        for (const auto& p : corpus13::phrases)
            if (p.category == 5 && p.variety == variety)
                (p.harmonySource ? chords : patterns) += 1;
        EXPECT_GT (chords, 0);
        EXPECT_GT (patterns, 0);
    }
}

TEST (SourceTables, VersionFifteenLineage)
{
    int unchanged = 0, derived = 0;
    for (int i = 0; i < corpus15::phraseCount; ++i)
    {
        const auto& p = corpus15::phrases[i];
        EXPECT_EQ (p.id, i);
        expectSoundSource (p, 141);
        // The flag and the sign of lineage must agree. A negative lineage is no index, which is
        // why such records are skipped before corpus13 is read.
        EXPECT_EQ (p.addition == 1, p.lineage < 0);
        if (p.lineage < 0)
            continue;
        const auto& origin = corpus13::phrases[p.lineage];
        // The counts are compared first, so the note loop starts only when both records have the
        // same number of notes, and it stops at the first difference.
        bool same = origin.category == p.category && origin.bars == p.bars && origin.noteCount == p.noteCount
                 && origin.cellCount == p.cellCount && origin.harmonySource == p.harmonySource;
        for (int k = 0; same && k < p.noteCount; ++k)
            same = origin.notes[k].start == p.notes[k].start && origin.notes[k].length == p.notes[k].length
                && origin.notes[k].pitch == p.notes[k].pitch && origin.notes[k].velocity == p.notes[k].velocity;
        (same ? unchanged : derived) += 1;
    }
    // 205 + 2 gives the 207 records that have a lineage.
    EXPECT_EQ (unchanged, 205);
    EXPECT_EQ (derived, 2);
}
