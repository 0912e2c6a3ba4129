/*
 * Checks the part helpers, the analysis measures, and how generate accepts, refuses or reuses a
 * Request. Helper and analysis tests mostly use hand-built parts with exact numbers; tests of
 * reuse take a scene from makeScene, lock parts or ranges in it and hand it back through
 * request.scene. That field is a plain pointer, so the existing scene has to outlive the call.
 * generate reports a refusal by throwing, while tryGenerate and changeRange return false and fill
 * an error text.
 */
#include "TestScenes.h"

#include "engine/Analysis.h"
#include "engine/Names.h"
#include "engine/PartTools.h"
#include "engine/Validation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace tralvek;
using tralvek::testing::makeScene;

namespace
{
// Returns the message of the runtime_error, or an empty string if generate succeeds, so a request
// that wrongly passes shows up as a text mismatch. Exceptions of other types are not caught here.
std::string failureOf (const Request& request)
{
    try
    {
        (void) generate (request);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return {};
}

// Copies the notes as given, without sorting them or working out lo and hi; a test that depends on
// the range sets it itself.
Part partWith (std::initializer_list<Note> notes)
{
    Part part;
    for (const auto& n : notes)
        part.notes[part.count++] = n;
    return part;
}

Note note (int start, int length, int pitch) { return Note { 0, start, length, pitch, 0.7f, false }; }
} // namespace

TEST (Names, TablesAndTheirFallbacks)
{
    EXPECT_STREQ (blockName (Block::Lead), "Lead");
    EXPECT_STREQ (blockName (Block::Countermelody), "Countermelody");
    EXPECT_STREQ (blockName (Block::TransitionFx), "Transition FX");
    // The cast reaches a value without a name of its own, which must give the fallback text.
    EXPECT_STREQ (blockName ((Block) 16), "Unknown");
    EXPECT_STREQ (profileName (1), "Call & Response");
    EXPECT_STREQ (profileName (7), "Auto");
    EXPECT_STREQ (pocketName (6), "Melodic Trap");
    EXPECT_STREQ (pocketName (-1), "Dark Trap");
    EXPECT_TRUE (allowedV4 (Block::Pattern));
    EXPECT_TRUE (allowedV4 (Block::Countermelody));
    EXPECT_FALSE (allowedV4 (Block::Pad));
    EXPECT_FALSE (allowedV4 ((Block) 40));
}

TEST (PartTools, NormalizeSortsByStartThenPitchAndRenumbers)
{
    // The two notes at 0 are given with the higher pitch first, so sorting by start alone could
    // leave 7 ahead of 3. Ordinals count from 1.
    Part part = partWith ({ note (480, 100, 5), note (0, 100, 7), note (0, 100, 3) });
    normalize (part);
    EXPECT_EQ (part.notes[0].pitch, 3);
    EXPECT_EQ (part.notes[1].pitch, 7);
    EXPECT_EQ (part.notes[2].start, 480);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (part.notes[i].ordinal, i + 1);
}

TEST (PartTools, FitPrefersTheSmallestMoveAndDownBeforeUp)
{
    Part part = partWith ({ note (0, 100, 10), note (100, 100, 12) });
    ASSERT_TRUE (fit (part, 0, 24)); // already inside: no move
    EXPECT_EQ (part.notes[0].pitch, 10);

    // 10..12 fits one octave down (-2..0) and one up (22..24) of -2..24: down wins.
    Part both = partWith ({ note (0, 100, 10), note (100, 100, 12) });
    both.lo = 0;
    // 10..12 lies above the range, and one octave down gives -2..0. The lowest note lands exactly
    // on the bound, which counts as inside.
    ASSERT_TRUE (fit (both, -2, 9));
    EXPECT_EQ (both.notes[0].pitch, -2);
    Part upOrDown = partWith ({ note (0, 100, 30), note (100, 100, 32) });
    ASSERT_TRUE (fit (upOrDown, 7, 44)); // already inside: it stays
    EXPECT_EQ (upOrDown.notes[0].pitch, 30);
    Part wide = partWith ({ note (0, 100, 30), note (100, 100, 32) });
    // Moves are whole octaves, so intervals survive: 30..32 becomes 18..20, which fits 17..21.
    ASSERT_TRUE (fit (wide, 17, 21));
    EXPECT_EQ (wide.notes[0].pitch, 18);
}

TEST (PartTools, FitFailsForASpanWiderThanTheRangeAndLeavesThePart)
{
    Part part = partWith ({ note (0, 100, 0), note (100, 100, 14) });
    part.lo = -5;
    part.hi = 30;
    // The notes span 14 semitones and the range only 11, so no octave shift can help. The old
    // bounds and pitches must survive the refusal.
    EXPECT_FALSE (fit (part, 0, 11));
    EXPECT_EQ (part.lo, -5);
    EXPECT_EQ (part.hi, 30);
    EXPECT_EQ (part.notes[1].pitch, 14);
    Part empty;
    // With no notes nothing can fall outside, so fit succeeds and still stores the new range.
    EXPECT_TRUE (fit (empty, 3, 20));
    EXPECT_EQ (empty.lo, 3);
}

TEST (PartTools, RootBoundsOfAPhraseSpanningMinus12To30)
{
    auto scene = std::make_unique<Scene>();
    scene->parts[0] = partWith ({ note (0, 100, -12) });
    scene->parts[2] = partWith ({ note (0, 100, 30) });
    // The root is limited by the MIDI range 0 to 127: the lowest note needs root - 12 >= 0, so 12,
    // and the highest needs root + 30 <= 127, so 97. The empty part between them has no effect.
    EXPECT_EQ (rootBounds (*scene), std::make_pair (12, 97));
}

TEST (PartTools, ChangeRangeChecksWidthMotifAndRelationship)
{
    auto scene = makeScene (2024, 10, -1);
    const Scene before = *scene;
    std::string error;
    // Both ends count as keys, so 0 to 10 is eleven keys, one too few.
    EXPECT_FALSE (changeRange (*scene, 2, 0, 10, error));
    EXPECT_EQ (error, "Range must contain at least 12 keys.");
    EXPECT_FALSE (changeRange (*scene, 0, -20, -9, error)); // twelve keys pass the width check
    EXPECT_NE (error, "Range must contain at least 12 keys.");
    // Part index 3 is refused with the width message, although 0 to 30 holds 31 keys.
    EXPECT_FALSE (changeRange (*scene, 3, 0, 30, error));
    EXPECT_EQ (error, "Range must contain at least 12 keys.");

    EXPECT_FALSE (changeRange (*scene, 1, 0, 20, error)); // a bass moved up breaks the root coverage
    EXPECT_EQ (error, "Range would break the V4 role or bass/chord relationship.");
    // None of the four refusals above may leave a half-applied range or moved notes behind.
    EXPECT_TRUE (*scene == before);

    ASSERT_TRUE (changeRange (*scene, 2, -10, 40, error)) << error;
    // A successful change also locks the range, so that later generation has to respect it.
    EXPECT_TRUE (scene->parts[2].rangeLocked);
    EXPECT_EQ (scene->parts[2].lo, -10);
    EXPECT_TRUE (validate (*scene).empty());
}

TEST (PartTools, ChangeRangeKeepsIntervalsOfAWideMotif)
{
    auto scene = makeScene (1, 10, -1);
    // Starting with the bounds crossed lets the first note set both of them.
    int lo = 127, hi = -127;
    for (int i = 0; i < scene->parts[2].count; ++i)
    {
        lo = std::min (lo, scene->parts[2].notes[i].pitch);
        hi = std::max (hi, scene->parts[2].notes[i].pitch);
    }
    // The motif must span more than 11 semitones; otherwise 0 to 11, which passes the twelve-key
    // check, could hold it and the call would not be refused for its intervals.
    ASSERT_GT (hi - lo, 11);
    std::string error;
    EXPECT_FALSE (changeRange (*scene, 2, 0, 11, error));
    EXPECT_EQ (error, "This motif needs a wider range; its intervals are preserved.");
}

TEST (Analysis, ArpLikeFindsEvenRollingFigures)
{
    // C Eb G C: even, first and last class equal, the others distinct.
    Part rolling = partWith ({ note (0, 200, 0), note (240, 200, 3), note (480, 200, 7), note (720, 200, 12) });
    EXPECT_TRUE (arpLike (rolling));
    // Only the third start differs from the rolling figure: the gaps become 240, 360 and 120.
    Part uneven = partWith ({ note (0, 200, 0), note (240, 200, 3), note (600, 200, 7), note (720, 200, 12) });
    EXPECT_FALSE (arpLike (uneven));
    // The spacing is even again, but the first note lasts 500 ticks, so length counts as well as
    // timing.
    Part longNotes = partWith ({ note (0, 500, 0), note (240, 200, 3), note (480, 200, 7), note (720, 200, 12) });
    EXPECT_FALSE (arpLike (longNotes));
    // Six even notes pass although class 0 repeats and the first and last classes differ, so the
    // four-note pitch pattern is not required here. Three even notes, below, are too few.
    Part sixEven = partWith ({ note (0, 100, 0), note (120, 100, 0), note (240, 100, 0), note (360, 100, 5),
                               note (480, 100, 7), note (600, 100, 9) });
    EXPECT_TRUE (arpLike (sixEven));
    EXPECT_FALSE (arpLike (partWith ({ note (0, 100, 0), note (120, 100, 3), note (240, 100, 7) })));
}

TEST (Analysis, PhraseMetricsComparesPartsBAndC)
{
    auto scene = std::make_unique<Scene>();
    scene->parts[1] = partWith ({ note (0, 960, -24), note (1920, 480, -24) });
    scene->parts[2] = partWith ({ note (960, 240, 12), note (1920, 240, 15) });
    const auto m = phraseMetrics (*scene);
    EXPECT_DOUBLE_EQ (m.overlap, 1.0 / 3.0);                       // slots 0, 2 and 4; slot 4 shared
    // Of the four notes only the one of 960 ticks counts as sustained; the lengths add up to 1920,
    // so the share is 0.5.
    EXPECT_DOUBLE_EQ (m.sustainShare, 960.0 / (960 + 480 + 240 + 240));
    EXPECT_EQ (m.answersEarly, 2);                                  // (0..960 -> 960) and (0..960 -> 1920)
    EXPECT_EQ (m.answersLate, 0);
    EXPECT_FALSE (m.arpeggio);
    // With no notes at all there are no slots to divide by, and the overlap is defined as 1.
    EXPECT_DOUBLE_EQ (phraseMetrics (Scene {}).overlap, 1.0);
}

TEST (Generate, CategoryIsCheckedBeforeVersion)
{
    Request request;
    // Version and category are both unsupported here, so the message reveals which check runs
    // first.
    request.version = 14;
    request.category = 6;
    EXPECT_EQ (failureOf (request), "Unsupported category");
    request.category = -2;
    EXPECT_EQ (failureOf (request), "Unsupported category");
    // 8 and 16 lie just outside the supported versions, and 14 is a gap between 13 and 15.
    for (int version : { 14, 8, 16 })
    {
        request.category = -1;
        request.version = version;
        EXPECT_EQ (failureOf (request), "Unsupported generator version");
    }
}

TEST (Generate, AFullyLockedSceneIsReturnedUnchanged)
{
    auto existing = makeScene (2024, 10, 0);
    for (auto& part : existing->parts)
        part.locked = true;
    Request request;
    request.seed = 555;
    request.version = 10;
    request.category = 1; // not applied to a fully locked scene
    request.scene = existing.get();
    auto kept = std::make_unique<Scene> (generate (request));
    EXPECT_TRUE (*kept == *existing);
    EXPECT_EQ (kept->category, 0);
    // Even with nothing left to generate, the length is compared: the locked parts cannot be
    // stretched to eight bars.
    request.bars = 8;
    EXPECT_EQ (failureOf (request), "Locked phrase length cannot change");
}

TEST (Generate, AnExistingSceneOfAnotherVersionNeedsUnlockedParts)
{
    auto existing = makeScene (2024, 10, -1);
    Request request;
    request.seed = 9;
    request.version = 11;
    request.scene = existing.get();
    EXPECT_EQ (failureOf (request), "Select the other bank with parts and ranges unlocked");
    // The version still differs, yet the message changes: the scene's own values are checked
    // before its version is compared with the request.
    existing->swing = 0.62f;
    EXPECT_EQ (failureOf (request), "Invalid swing");
}

TEST (Generate, LockedBassKeepsChordsBassAndHarmony)
{
    auto existing = makeScene (2024, 10, -1);
    existing->parts[1].locked = true;
    Request request;
    request.seed = 77;
    request.version = 10;
    request.scene = existing.get();
    auto scene = std::make_unique<Scene> (generate (request));
    // Part 0 is not locked itself, but a locked bass holds the chords, harmony and cell count in
    // place with it. The scene still records the new seed.
    EXPECT_TRUE (scene->parts[0] == existing->parts[0]);
    EXPECT_TRUE (scene->parts[1] == existing->parts[1]);
    EXPECT_EQ (scene->harmony, existing->harmony);
    EXPECT_EQ (scene->cellCount, existing->cellCount);
    EXPECT_EQ (scene->seed, 77u);
}

TEST (Generate, LockedRangeMovesTheNewPartOrRefusesIt)
{
    auto existing = makeScene (2024, 10, -1);
    // A range lock differs from a part lock: the notes may be replaced, but the new ones have to
    // fit between lo and hi, which stay as they are.
    existing->parts[2].rangeLocked = true;
    existing->parts[2].lo = -24;
    existing->parts[2].hi = 24;
    Request request;
    request.seed = 77;
    request.version = 10;
    request.scene = existing.get();
    auto scene = std::make_unique<Scene> (generate (request));
    EXPECT_TRUE (scene->parts[2].rangeLocked);
    EXPECT_EQ (scene->parts[2].lo, -24);
    EXPECT_EQ (scene->parts[2].hi, 24);


    // A locked range just as wide as the existing pattern cannot hold a wider new pattern.
    auto spanOf = [] (const Part& part)
    {
        int lo = 127, hi = -127;
        for (int i = 0; i < part.count; ++i)
        {
            lo = std::min (lo, part.notes[i].pitch);
            hi = std::max (hi, part.notes[i].pitch);
        }
        return std::make_pair (lo, hi);
    };
    const auto [lo, hi] = spanOf (existing->parts[2]);
    existing->parts[2].lo = lo;
    // Keeps the range at twelve keys or more: a pattern spanning 0..7 would get 0..11.
    existing->parts[2].hi = std::max (hi, lo + 11);
    const int width = existing->parts[2].hi - lo;
    std::uint64_t wider = 0;
    // Looks for a seed whose unrestricted pattern spans more than the locked range. Zero means
    // none found yet, which is why the seeds start at 1.
    for (std::uint64_t seed = 1; seed < 500 && wider == 0; ++seed)
    {
        const auto [newLo, newHi] = spanOf (makeScene (seed, 10, -1)->parts[2]);
        if (newHi - newLo > width)
            wider = seed;
    }
    ASSERT_NE (wider, 0u);
    request.seed = wider;
    EXPECT_EQ (failureOf (request), "Locked range cannot contain this pattern");
}

TEST (Generate, TheSameRequestGivesTheSameScene)
{
    for (int version : { 9, 10, 11, 12, 13, 15 })
    {
        const int category = tralvek::testing::homeCategory (version);
        auto a = makeScene (31337, version, category);
        auto b = makeScene (31337, version, category);
        EXPECT_TRUE (*a == *b) << "version " << version;
    }
}

TEST (Generate, TryGenerateKeepsTheLastGoodSceneOnFailure)
{
    auto kept = makeScene (2024, 10, -1);
    const Scene before = *kept;
    Request bad;
    bad.version = 15;
    // Category 0 is the dark one, which version 15 refuses.
    bad.category = 0;
    std::string error;
    EXPECT_FALSE (tryGenerate (bad, *kept, error));
    EXPECT_EQ (error, "V15 is additive non-Dark only");
    EXPECT_TRUE (*kept == before);

    Request good;
    good.seed = 11;
    good.version = 15;
    good.category = 3;
    EXPECT_TRUE (tryGenerate (good, *kept, error));
    // The string still held the message of the failed call, so success has to clear it.
    EXPECT_TRUE (error.empty());
    EXPECT_TRUE (*kept == *makeScene (11, 15, 3));
}
