/*
 * Compiles every catalogue entry in major and minor and checks the outcome, split into eight
 * parameterised shards. For each entry and key, auditPattern first reports counts and pitch limits
 * at three complexities. Then a session is compiled and its notes are checked one by one. The
 * fitRoot checks come last because they need the lowPitch and highPitch which that compile leaves
 * in prepared.
 */
#include "engine/Catalogue.h"
#include "engine/CatalogueAudit.h"
#include "engine/PhraseCompiler.h"
#include "OpeningMinorThird.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vornith::onenote;

namespace
{
// Fills the voice type of BasicPrepared where only notes and events matter. The callback given to
// compileSession returns false and leaves the voice untouched.
struct NoVoice
{
};
using AuditPrepared = BasicPrepared<NoVoice>;

constexpr int shardCount = 8;
// Rounds up so that no entry falls off the end. With 3476 entries a shard holds 435, and the last
// one is cut to 431 by the min in the test.
constexpr int shardSize = (Catalogue::size + shardCount - 1) / shardCount;

bool inKey (int pitch, bool major)
{
    static constexpr bool minorScale[12] { true, false, true, true, false, true, false, true, true, false, true, false };
    static constexpr bool majorScale[12] { true, false, true, false, true, true, false, true, false, true, false, true };
    const int pc = ((pitch % 12) + 12) % 12;
    return major ? majorScale[pc] : minorScale[pc];
}

class CatalogueAudit8 : public testing::TestWithParam<int>
{
};
} // namespace

// Every entry compiles at every complexity in C major and C minor without losing a note,
// stays in key, and fits a held root anywhere on the keyboard inside 0..127.
TEST_P (CatalogueAudit8, EveryEntryCompilesInKeyAndFitsTheKeyboard)
{
    const int first = GetParam() * shardSize;
    const int last = std::min (Catalogue::size, first + shardSize);
    auto prepared = std::make_unique<AuditPrepared>();
    auto session = std::make_unique<Session> (1);

    for (int index = first; index < last; ++index)
    {
        for (bool major : { false, true })
        {
            for (int complexity = 0; complexity <= 2; ++complexity)
            {
                PatternAudit audit;
                // The audit variable is declared outside the macro so that its result outlives the
                // macro's own block.
                ASSERT_NO_THROW (audit = CatalogueAudit::auditPattern (index, major, complexity)) << index;
                ASSERT_EQ (audit.dropped, 0) << index;
                ASSERT_GT (audit.noteCount, 0) << index;
                // Each note needs an on and an off event; pedal and bend records come on top,
                // hence no exact match.
                ASSERT_GE (audit.eventCount, 2 * audit.noteCount) << index;
                ASSERT_GE (audit.loopTicks, 3840) << index;
                // These limits let root 60 carry any entry unmoved: 60 - 60 = 0 and 60 + 67 = 127.
                ASSERT_GE (audit.lowPitch, -60) << index;
                ASSERT_LE (audit.highPitch, 67) << index;
            }

            // The notes themselves: in key, inside the loop, and on the keyboard at any root.
            *session = Session (1);
            // The session was just reset, so nothing set for the previous entry or key leaks into
            // this compile.
            session->index = index;
            for (auto& sound : session->sounds)
                sound = index;
            session->resolvedKey = major ? 1 : 2;
            compileSession (*session, *prepared, [] (int, int, NoVoice&) { return false; });
            for (int i = 0; i < prepared->noteCount; ++i)
            {
                const auto& note = prepared->notes[i];
                // The notes picked out here are excused because a minor third, pitch class 3, is
                // missing from the major table.
                if (! isOpeningMinorThird (index, major, note))
                {
                    ASSERT_TRUE (inKey (note.pitch, major)) << index << " pitch " << note.pitch << " at " << note.start
                                                            << (major ? " major" : " minor");
                }
                ASSERT_LT (note.start, prepared->loopTicks) << index;
                ASSERT_LE (note.start + note.length, prepared->loopTicks) << index;
            }
            for (int root : { 0, 36, 60, 96, 127 })
            {
                const int fitted = CatalogueAudit::fitRoot (index, root, major);
                // An equal remainder means the root moved by whole octaves only, so the held note
                // keeps its name.
                ASSERT_EQ (fitted % 12, root % 12) << index;
                ASSERT_GE (fitted + prepared->lowPitch, 0) << index << " root " << root;
                ASSERT_LE (fitted + prepared->highPitch, 127) << index << " root " << root;
            }
        }
    }
}

// The suffix is the first index of the shard, so a failing test name shows where its range starts.
// With shards of 435, shard 2 is Indices870.
INSTANTIATE_TEST_SUITE_P (Shards, CatalogueAudit8, testing::Range (0, shardCount),
                          [] (const testing::TestParamInfo<int>& info) { return "Indices" + std::to_string (info.param * shardSize); });
