/*
 * Checks the step that turns a Session into a flat list of notes and timed events. The compile
 * helper builds a session for one catalogue entry and returns the prepared result, which the tests
 * compare by note count, event order and loop length. The pitch helpers keyPitch and fitRoot are
 * tested on their own with small numbers. The last test ties CatalogueAudit to the same results,
 * so that the audit can stand for a direct compile.
 */
#include "engine/Catalogue.h"
#include "engine/CatalogueAudit.h"
#include "engine/PhraseCompiler.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vornith::onenote;

namespace
{
struct NoVoice
{
};
using TestPrepared = BasicPrepared<NoVoice>;

// The session is temporary and the caller owns the result. resolvedKey is 1 for major and 2 for
// minor. The defaults ask for performance version 1 and catalogue version 17, so a test that needs
// the plain phrase must pass performance 0.
std::unique_ptr<TestPrepared> compile (int index, int resolvedKey, int complexity, int performance = 1, int catalogueVersion = 17)
{
    auto s = std::make_unique<Session> (1);
    s->index = index;
    for (auto& sound : s->sounds)
        sound = index;
    s->resolvedKey = resolvedKey;
    s->complexity = complexity;
    s->performanceVersion = performance;
    s->catalogueVersion = catalogueVersion;
    auto p = std::make_unique<TestPrepared>();
    compileSession (*s, *p, [] (int, int, NoVoice&) { return false; });
    return p;
}
} // namespace

TEST (Compilation, KeyPitchMovesOnlyWhenModesDiffer)
{
    struct Case { int pitch; bool majorMaterial; bool majorKey; int expected; };
    // Minor material in a major key has its third and seventh raised: 3 becomes 4, and -2, which
    // is pitch class 10, becomes -1. The other way round 4, 9 and -1 are lowered by one. A pitch
    // of 4 in minor material stays put, and equal modes change nothing.
    const Case cases[] { { 3, false, true, 4 }, { 15, false, true, 16 }, { -2, false, true, -1 }, { 4, false, true, 4 },
                         { 4, true, false, 3 }, { -1, true, false, -2 }, { 9, true, false, 8 }, { 3, true, true, 3 },
                         { 4, false, false, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ (PhraseCompiler::keyPitch (c.pitch, c.majorMaterial, c.majorKey), c.expected) << c.pitch;
}

TEST (Compilation, FitRootMovesByOctavesAndTheUpperBoundWins)
{
    EXPECT_EQ (PhraseCompiler::fitRoot (true, -24, 30, 100), 88);
    EXPECT_EQ (PhraseCompiler::fitRoot (true, -24, 30, 10), 34);
    // A root of 200 is first held to 127; 127 + 10 is still too high, so one octave down gives
    // 115.
    EXPECT_EQ (PhraseCompiler::fitRoot (false, -10, 10, 200), 115);
    EXPECT_EQ (PhraseCompiler::fitRoot (true, -60, 67, 60), 60);
    // Raising the root to 72 would help the low end, but 72 + 60 = 132 is above 127, so it stays
    // at 60.
    EXPECT_EQ (PhraseCompiler::fitRoot (true, -100, 60, 60), 60);   // cannot fit both: the top wins
}

TEST (Compilation, EventsAreNoteOnAndOffPairsInPlaybackOrder)
{
    const auto p = compile (5, 2, 1);
    ASSERT_GT (p->noteCount, 0);
    EXPECT_EQ (p->eventCount, 2 * p->noteCount);
    for (int i = 1; i < p->eventCount; ++i)
    {
        const auto& a = p->events[i - 1];
        const auto& b = p->events[i];
        ASSERT_LE (a.tick, b.tick);
        // A negative kind marks a note event, with value 0 for note-off. At the same tick offs
        // must come before ons, or a repeated pitch would be silenced by the end of the note
        // before it.
        if (a.tick == b.tick && a.kind < 0 && b.kind < 0)
        {
            ASSERT_FALSE (a.value != 0 && b.value == 0) << "a note-on before a note-off at tick " << a.tick;
        }
    }
    // Index 5 is below 2080, so it is also the position of its record.
    EXPECT_EQ (p->loopTicks, bankCatalogue[5].bars * 3840);
}

TEST (Compilation, ComplexityThinsOrSplitsOnlyTheLead)
{
    const int index = 2348;   // a version 15 phrase
    const auto plain = compile (index, 2, 1);
    const auto sparse = compile (index, 2, 0);
    const auto busy = compile (index, 2, 2);
    auto countPart = [] (const TestPrepared& p, int part)
    {
        int n = 0;
        for (int i = 0; i < p.noteCount; ++i)
            n += p.notes[i].part == part ? 1 : 0;
        return n;
    };
    for (int part : { 0, 1 })
    {
        EXPECT_EQ (countPart (*sparse, part), countPart (*plain, part));
        EXPECT_EQ (countPart (*busy, part), countPart (*plain, part));
    }
    EXPECT_LT (countPart (*sparse, 2), countPart (*plain, 2));
    // Splitting may find nothing to split, so an equal count is allowed, while thinning above must
    // remove at least one note.
    EXPECT_GE (countPart (*busy, 2), countPart (*plain, 2));
    EXPECT_EQ (sparse->dropped, 0);
    EXPECT_EQ (busy->dropped, 0);
}

TEST (Compilation, PedalPhraseKeepsItsControllerRecords)
{
    const auto p = compile (2090, 2, 1);
    int pedals = 0;
    for (int i = 0; i < p->eventCount; ++i)
        if (p->events[i].kind == 64)
        {
            ++pedals;
            EXPECT_EQ (p->events[i].part, 0);
        }
    EXPECT_EQ (pedals, 2);
    // The two pedal records are the only events beyond the on and off of each note.
    EXPECT_EQ (p->eventCount, 2 * p->noteCount + 2);
    EXPECT_EQ (p->loopTicks, 15360);
}

TEST (Compilation, ArrangedBendsRepeatThroughTheLoopButNeverPastIt)
{
    // Index 3436 + n is cinematic phrase n. Phrases 15 and 16 hold no controllers of their own, so
    // the bends expected on part 2 must be brought in from elsewhere in the arrangement.
    for (int index : { 3436 + 15, 3436 + 16, 3436 + 35, 3436 + 36 })   // the leads with bends: 35 and 36
    {
        const auto p = compile (index, 1, 1);
        int bends = 0;
        for (int i = 0; i < p->eventCount; ++i)
            if (p->events[i].kind == 128)
            {
                ++bends;
                EXPECT_LT (p->events[i].tick, p->loopTicks);
                EXPECT_EQ (p->events[i].part, 2);
            }
        // One pass of a bending lead has 197 records; a larger count means that the lead repeats
        // within the loop.
        EXPECT_GE (bends, 197) << index;
    }
    // Without performance mode a cinematic phrase plays alone with its own records only.
    const auto single = compile (3436 + 35, 1, 1, 0);
    EXPECT_EQ (single->loopTicks, cinematicPhrases[35].length);
}

TEST (Compilation, AuditReportsTheCompiledCounts)
{
    // Key 1 here matches the true passed to the audit, so both compile index 700 in major at
    // complexity 2.
    const auto direct = compile (700, 1, 2);
    const auto audit = CatalogueAudit::auditPattern (700, true, 2);
    EXPECT_EQ (audit.eventCount, direct->eventCount);
    EXPECT_EQ (audit.noteCount, direct->noteCount);
    EXPECT_EQ (audit.lowPitch, direct->lowPitch);
    EXPECT_EQ (audit.highPitch, direct->highPitch);
    EXPECT_EQ (audit.loopTicks, direct->loopTicks);
    // Complexity outside 0..2 is clamped.
    const auto clamped = CatalogueAudit::auditPattern (700, true, 9);
    // Complexity 9 is held to 2, the level of the first audit, so the counts must agree. The index
    // is held in the same way, and -3 acts as 0.
    EXPECT_EQ (clamped.noteCount, audit.noteCount);
    const auto clampedIndex = CatalogueAudit::auditPattern (-3, false, 1);
    EXPECT_EQ (clampedIndex.noteCount, CatalogueAudit::auditPattern (0, false, 1).noteCount);
}
