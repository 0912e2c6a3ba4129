/*
 * Tests the versions that build scenes from stored source phrases: which requests they refuse,
 * which record they choose, how they repeat, shift and voice it, and which rules validate enforces
 * on the result. A scene's harmony and pattern are indices into the version's corpus, so the tests
 * look up the source record and compare the scene with it. Where a property depends on the seed,
 * find searches for a scene that has it; where a rule must fail, a sound scene is altered in one
 * respect and its messages are examined. The last tests place held gestures on hand-made chords.
 */
#include "ValidationHelpers.h"

#include "engine/PartTools.h"
#include "engine/SourcePhrases.h"
#include "engine/Versions.h"
#include "engine/data/Corpus11.h"
#include "engine/data/Corpus12.h"
#include "engine/data/Corpus13.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tralvek;
using namespace tralvek::testing;

namespace
{
// Gives the text of the refusal, or an empty string when the scene is built, so comparing with ""
// asserts success. Other exception types pass through to gtest.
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

// Leaves bars, roles and the existing scene at their defaults, so a test sets just the one field
// it wants refused.
Request requestFor (std::uint64_t seed, int version, int category)
{
    Request request;
    request.seed = seed;
    request.version = version;
    request.category = category;
    return request;
}

// Tries seeds 1 to 4999 in order and returns the first match, the same one on each run. It returns
// null when none fits, so callers must check before reading the scene.
template <typename Predicate>
std::unique_ptr<Scene> find (int version, int category, Predicate wanted)
{
    for (std::uint64_t seed = 1; seed < 5000; ++seed)
    {
        auto scene = makeScene (seed, version, category);
        if (wanted (*scene))
            return scene;
    }
    return nullptr;
}

// A four-bar source fills an eight-bar scene by playing twice, so cells and chord notes double.
// The record type is a template parameter so that records of more than one corpus can be passed.
template <typename Phrase>
void expectTwoPasses (const Scene& scene, const Phrase& record)
{
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ (record.bars, 4);
    EXPECT_EQ (scene.sourceBars, 4);
    ASSERT_EQ (scene.cellCount, 2 * record.cellCount);
    for (int i = 0; i < record.cellCount; ++i)
    {
        // The second pass starts four bars later: 4 x 3840 = 15360 ticks.
        EXPECT_EQ (scene.cells[i + record.cellCount].start, scene.cells[i].start + 15360);
    }
    EXPECT_EQ (scene.parts[0].count, 2 * record.noteCount);
}

// Ties three things together: a pattern with overlapping notes must not be mono and gets
// overlapLevel, while one without overlaps is mono and keeps plainLevel. Both kinds must turn up
// among the searched seeds.
void expectMonoRule (int version, int category, float plainLevel, float overlapLevel)
{
    auto overlapping = find (version, category, [] (const Scene& s) { return ! s.parts[2].sound.mono; });
    auto single = find (version, category, [] (const Scene& s) { return s.parts[2].sound.mono; });
    ASSERT_NE (overlapping, nullptr);
    ASSERT_NE (single, nullptr);
    EXPECT_FLOAT_EQ (overlapping->parts[2].sound.level, overlapLevel);
    EXPECT_FLOAT_EQ (single->parts[2].sound.level, plainLevel);
    EXPECT_TRUE (hasOverlaps (overlapping->parts[2]));
    EXPECT_FALSE (hasOverlaps (single->parts[2]));
}
} // namespace

// A shift moves the notes by whole octaves and has to keep each of them inside the range; among
// those that do, the one that brings the mean nearest the target wins.
TEST (SourcePhrases, RegisterShiftTakesTheNearestOctaveOrTheSecond)
{
    const SourceNote notes[] = { { 0, 100, 0, 90 }, { 0, 100, 12, 90 } }; // mean 6
    // With the mean at 6 and the target at 12, shift 0 is 6 below and shift 12 is 6 above.
    EXPECT_EQ (registerShift (notes, 2, 0, 24, 12, 0, "none"), 0);       // 0 and 12 are equally near
    EXPECT_EQ (registerShift (notes, 2, 0, 24, 12, 1, "none"), 12);      // the higher for choice 1
    EXPECT_EQ (registerShift (notes, 2, 0, 12, 12, 1, "none"), 0);       // the only one
    // Shift 24 moves the mean from 6 to 30, exactly on the target.
    EXPECT_EQ (registerShift (notes, 2, 0, 60, 30, 0, "none"), 24);
    // The notes span 12 semitones and the range 0 to 11 only 11, so no shift can fit.
    EXPECT_THROW (registerShift (notes, 2, 0, 11, 6, 0, "none"), std::runtime_error);
}

TEST (Version11, RequestChecks)
{
    auto request = requestFor (5, 11, -1);
    request.bars = 4;
    EXPECT_EQ (failureOf (request), "V11 preserves complete eight-bar phrases");
    // Put back to a valid length first; otherwise the bars would be refused again and the role
    // check not reached.
    request.bars = 8;
    request.rolePart = 2;
    request.roleBlock = Block::Lead;
    EXPECT_EQ (failureOf (request), "V11 has fixed Chords/Bass/Pattern roles");
    // Seed 5 is refused for category 1 but accepted for category 0 below, so the refusal depends
    // on the pair and not on the seed.
    EXPECT_EQ (failureOf (requestFor (5, 11, 1)), "Historical seed does not belong to this category");
    EXPECT_EQ (failureOf (requestFor (5, 11, 0)), "");
}

TEST (Version11, TheGivenRecordsAndSourceLists)
{
    // Spot checks on the stored data, so that a damaged record or source list fails here by name
    // and not only as a changed scene.
    const auto& one = corpus11::phrases[1];
    EXPECT_EQ (one.bars, 8);
    EXPECT_EQ (one.noteCount, 24);
    EXPECT_EQ (one.cellCount, 2);
    EXPECT_EQ (one.cells[1].start, 24000);
    EXPECT_EQ (one.notes[3].pitch, 12);
    EXPECT_EQ (one.notes[0].velocity, 92);
    const auto& pattern = corpus11::phrases[21];
    EXPECT_EQ (pattern.noteCount, 48);
    EXPECT_EQ (pattern.cells[0].mask, 0x08Cu);
    EXPECT_EQ (pattern.notes[2].start, 720);
    EXPECT_EQ (corpus11::chordSources[20], 51);
    EXPECT_EQ (corpus11::patternSources[30], 50);
}

TEST (Version11, FourBarChordSourcePlaysTwice)
{
    auto scene = find (11, -1, [] (const Scene& s) { return s.sourceBars == 4; });
    ASSERT_NE (scene, nullptr);
    // In these versions harmony is the index of the chord record, which leads back to the source.
    expectTwoPasses (*scene, corpus11::phrases[scene->harmony]);
}

TEST (Version11, PatternRateIsTheGridOfThePatternSource)
{
    // Record 21 has a note at 720, three steps of 240, so a 240 grid holds it where 480 or 960
    // would not.
    auto scene = find (11, -1, [] (const Scene& s) { return s.pattern == 21; });
    ASSERT_NE (scene, nullptr);
    EXPECT_EQ (scene->patternRate, 240);
}

TEST (Version11, PolyphonicPatternIsQuieter)
{
    expectMonoRule (11, -1, 0.082f, 0.067f);
}

TEST (Version11, CraftedScenesBreakTheirRules)
{
    auto valid = makeScene (5, 11, -1);
    // Each case changes one thing in a scene that is otherwise sound. Masks use one bit per
    // semitone above C, so 0x089 is C, Eb and G, and 0x002 adds the tone a semitone above C. Pitch
    // 13 is that same tone an octave up. Raising the whole chord part by 2 keeps its intervals and
    // so breaks only the rule that shifts are multiples of 12.
    const BadScene cases[] = {
        { "colour cell", [] (Scene& s) { s.colorCell = 0; }, "Invalid V11 provenance" },
        { "pattern record", [] (Scene& s) { s.pattern = 10; }, "Invalid V11 provenance" },
        { "source bars", [] (Scene& s) { s.sourceBars = 3; }, "V11 source metadata mismatch" },
        { "cells", [] (Scene& s) { s.cells[0].mask |= 0x002; }, "V11 source harmony changed" },
        { "bass", [] (Scene& s) { s.parts[1].notes[0].pitch -= 2; }, "V11 bass must follow harmonic roots" },
        { "no pattern", [] (Scene& s) { s.parts[2].count = 0; }, "V11 missing independent layer" },
        { "out of key", [] (Scene& s) { s.parts[0].notes[0].pitch = 1; }, "V11 note outside normalized source key" },
        { "held across", [] (Scene& s) { s.parts[2].notes[0].pitch = 13; }, "V11 incompatible held pattern" },
        { "truncated", [] (Scene& s) { --s.parts[0].count; }, "V11 chord performance truncated" },
        { "not an octave", [] (Scene& s) { for (int i = 0; i < s.parts[0].count; ++i) s.parts[0].notes[i].pitch += 2; },
          "V11 chord transposition is not an octave" },
        { "rhythm", [] (Scene& s) { s.parts[0].notes[s.parts[0].count - 1].length -= 10; },
          "V11 source chord rhythm or voicing changed" },
    };
    for (const auto& c : cases)
    {
        // The expected message need only be among those found, as one change can break further
        // rules.
        EXPECT_TRUE (has (messagesAfter (*valid, c.change), c.expected)) << c.what;
    }
}

TEST (Version12, MoodAndLockChecks)
{
    for (int category : { 0, 1, -1 })
    {
        EXPECT_EQ (failureOf (requestFor (3, 12, category)), "V12 requires Emotional, Wavy, Smooth or Experimental");
    }
    auto bars = requestFor (3, 12, 2);
    bars.bars = 4;
    EXPECT_EQ (failureOf (bars), "Mood performances use eight bars");
    // The request keeps a raw pointer to this scene, so it must outlive the call to generate. No
    // part is locked by the test: an existing scene of another category is enough for the refusal.
    auto wavy = makeScene (3, 12, 3);
    auto change = requestFor (4, 12, 4);
    change.scene = wavy.get();
    EXPECT_EQ (failureOf (change), "Unlock before changing category");
    auto roles = requestFor (3, 12, 2);
    roles.rolePart = 0;
    roles.roleBlock = Block::Pattern;
    EXPECT_EQ (failureOf (roles), "Fixed three roles");
}

TEST (Version12, MoodsShareSoundStreamsButNotSources)
{
    // One seed with two moods: the bass sound must come out equal, while the chord record must
    // belong to the mood asked for.
    auto emotional = makeScene (3, 12, 2);
    auto wavy = makeScene (3, 12, 3);
    EXPECT_TRUE (emotional->parts[1].sound == wavy->parts[1].sound);
    EXPECT_EQ (corpus12::phrases[emotional->harmony].category, 2);
    EXPECT_EQ (corpus12::phrases[wavy->harmony].category, 3);
    EXPECT_EQ (emotional->pocket, 6);
    EXPECT_EQ (wavy->pocket, 1);
}

TEST (Version12, PolyphonicPatternIsQuieter)
{
    // The quieter level is 0.075 x 0.82 = 0.0615.
    expectMonoRule (12, 2, 0.075f, 0.075f * 0.82f);
}

TEST (Version12, TheGivenRecords)
{
    EXPECT_EQ (corpus12::phrases[0].notes[3].pitch, 8);
    // Bits 0, 2, 3, 5, 7 and 8 are set: C, D, Eb, F, G and Ab.
    EXPECT_EQ (corpus12::phrases[0].cells[2].mask, 0x1ADu);
    EXPECT_EQ (corpus12::phrases[130].noteCount, 10);
    EXPECT_EQ (corpus12::phrases[130].cells[1].length, 13440);
    EXPECT_EQ (corpus12::phrases[130].notes[1].velocity, 81);
    EXPECT_FALSE (corpus12::phrases[130].harmonySource);
    EXPECT_TRUE (corpus12::phrases[129].harmonySource);
    // Both limits are inclusive, and the record's id is printed to show which one broke them.
    for (const auto& record : corpus12::phrases)
    {
        EXPECT_TRUE (record.noteCount >= 7 && record.noteCount <= 90) << record.id;
    }
}

TEST (Version13, RequestChecks)
{
    // Unlike version 11, this one has no default for category -1; unlike version 12, it accepts
    // category 0.
    EXPECT_EQ (failureOf (requestFor (8, 13, -1)), "V13 requires a reviewed category");
    auto bars = requestFor (8, 13, 0);
    bars.bars = 4;
    EXPECT_EQ (failureOf (bars), "Mood performances use eight bars");
    // The same request with only the length restored must succeed, so the refusal above came from
    // the bars alone.
    bars.bars = 8;
    EXPECT_EQ (failureOf (bars), "");
}

TEST (Version13, UnreviewedSourcesAreNeverChosen)
{
    int unreviewed = 0;
    for (const auto& record : corpus13::phrases)
        unreviewed += record.reviewed == 0 ? 1 : 0;
    // Shows that the corpus does contain records to be passed over. The loop then looks up the
    // chord record of each scene for seeds 1 to 399.
    EXPECT_EQ (unreviewed, 27);
    for (std::uint64_t seed = 1; seed < 400; ++seed)
    {
        EXPECT_EQ (corpus13::phrases[makeScene (seed, 13, 0)->harmony].reviewed, 1);
    }
}

TEST (Version13, FourBarSourcesRepeat)
{
    std::unique_ptr<Scene> scene;
    // Goes on to the next category only while nothing has been found, since a category may have no
    // four-bar source that is chosen.
    for (int category = 0; category < 6 && scene == nullptr; ++category)
        scene = find (13, category, [] (const Scene& s) { return s.sourceBars == 4; });
    ASSERT_NE (scene, nullptr);
    expectTwoPasses (*scene, corpus13::phrases[scene->harmony]);
}

TEST (Version13, ExperimentalPatternsShareTheChordSourceVariety)
{
    // The sound adjustments tested further down read the variety from the chord record and expect
    // its effect on the pattern too, which works only if the two agree.
    for (std::uint64_t seed = 1; seed < 200; ++seed)
    {
        auto scene = makeScene (seed, 13, 5);
        EXPECT_EQ (corpus13::phrases[scene->pattern].variety, corpus13::phrases[scene->harmony].variety);
    }
}

TEST (Version13, LockingTheBassKeepsTheChordsAndHarmony)
{
    auto existing = makeScene (8, 13, 4);
    // Only the bass is locked, yet the chords, harmony and colour must stay as well, because a
    // kept bass line fits only the roots it was written for. The new request has seed 9 where the
    // scene had 8, so the equality cannot come from the seed.
    existing->parts[1].locked = true;
    auto request = requestFor (9, 13, 4);
    request.scene = existing.get();
    auto scene = std::make_unique<Scene> (generate (request));
    EXPECT_EQ (scene->harmony, existing->harmony);
    EXPECT_EQ (scene->color, existing->color);
    EXPECT_TRUE (scene->parts[0] == existing->parts[0]);
    EXPECT_TRUE (scene->parts[1] == existing->parts[1]);
}

TEST (Version13, PolyphonicPatternIsQuieter)
{
    // The same two levels as in version 12.
    expectMonoRule (13, 4, 0.075f, 0.075f * 0.82f);
}

TEST (Version13, TheGivenRecords)
{
    const auto& opening = corpus13::phrases[0];
    EXPECT_EQ (opening.noteCount, 30);
    EXPECT_EQ (opening.notes[2].velocity, 103);
    EXPECT_EQ (opening.cells[5].root, 8);
    const auto& pattern = corpus13::phrases[11];
    EXPECT_EQ (pattern.noteCount, 66);
    EXPECT_EQ (pattern.cellCount, 21);
    EXPECT_EQ (pattern.notes[1].start, 150);
    EXPECT_EQ (pattern.notes[3].length, 420);
    // Indexed by category, which must be 0 to 5. The totals below add up to 264 records, so
    // adding, removing or reclassifying a record means updating them; inserting one also moves the
    // indices that scenes store in harmony and pattern.
    int counts[6] {}, fourBars = 0;
    for (const auto& record : corpus13::phrases)
    {
        ++counts[record.category];
        fourBars += record.bars == 4 ? 1 : 0;
    }
    EXPECT_EQ (counts[0], 59);
    EXPECT_EQ (counts[1], 10);
    EXPECT_EQ (counts[2], 25);
    EXPECT_EQ (counts[3], 41);
    EXPECT_EQ (counts[4], 53);
    EXPECT_EQ (counts[5], 76);
    EXPECT_EQ (fourBars, 38);
}

TEST (MoodValidation, CraftedScenesBreakTheirRules)
{
    // The changes are chosen to break a rule whatever the scene holds: ^= flips bit 11 whether or
    // not it was set, and pattern + 1 can never equal pattern. Lengthening a note by a single tick
    // is enough for the last case, so chord timing is compared exactly.
    const BadScene cases[] = {
        { "roles", [] (Scene& s) { s.parts[2].role = Block::Lead; }, "Invalid mood roles" },
        { "provenance", [] (Scene& s) { s.motif = s.pattern + 1; }, "Invalid mood provenance" },
        { "pattern rate", [] (Scene& s) { s.patternRate = 480; }, "Mood metadata mismatch" },
        { "cells", [] (Scene& s) { s.cells[0].mask ^= 0x800; }, "Source harmony changed" },
        { "bass", [] (Scene& s) { s.parts[1].notes[0].pitch += 1; }, "Bass root mismatch" },
        { "missing", [] (Scene& s) { s.parts[2].count = 0; }, "Missing independent part" },
        { "open gate", [] (Scene& s) { s.parts[2].notes[0].openGate = true; }, "Mood event must have finite gate" },
        { "held harmony", [] (Scene& s) { s.parts[2].notes[0].pitch = 13; }, "Held pattern harmony mismatch" },
        { "truncation", [] (Scene& s) { --s.parts[0].count; }, "Source chord truncation" },
        { "shift", [] (Scene& s) { for (int i = 0; i < s.parts[0].count; ++i) s.parts[0].notes[i].pitch += 5; },
          "Non-octave source chord shift" },
        { "performance", [] (Scene& s) { s.parts[0].notes[2].length += 1; }, "Chord performance changed" },
    };
    // Scenes of two versions and two moods go through the same cases, so both must report the same
    // texts.
    auto twelve = makeScene (3, 12, 3);
    auto thirteen = makeScene (8, 13, 2);
    for (const auto& c : cases)
    {
        EXPECT_TRUE (has (messagesAfter (*twelve, c.change), c.expected)) << "12: " << c.what;
        EXPECT_TRUE (has (messagesAfter (*thirteen, c.change), c.expected)) << "13: " << c.what;
    }
    // Version 12 has two pattern variants, version 13 four.
    EXPECT_TRUE (has (messagesAfter (*twelve, [] (Scene& s) { s.patternStyle = 2; }), "Invalid mood provenance"));
    // Asserts only that this message is absent; others may still appear for the altered scene.
    EXPECT_FALSE (has (messagesAfter (*thirteen, [] (Scene& s) { s.patternStyle = 2; }), "Invalid mood provenance"));
}

TEST (HeldGestures, AGestureKeepsItsPitchWhileTheHarmonyAllowsIt)
{
    auto scene = std::make_unique<Scene>();
    // The three cells have to fill the eight bars without a gap: 3840 + 3840 + 23040 = 30720.
    scene->bars = 8;
    scene->cellCount = 3;
    scene->cells[0] = { 0, 3840, 0, 0x089, 0 };     // C Eb G
    scene->cells[1] = { 3840, 3840, 5, 0x109, 8 };  // Ab C Eb: G no longer fits
    scene->cells[2] = { 7680, 23040, 0, 0x089, 0 };
    Part& part = scene->parts[2];
    part.lo = -12;
    part.hi = 48;
    // The first gesture spans two cells at pitch 19, a G. The second chord, 0x109, has C, Eb and
    // Ab, so the gesture is split at 3840 and moves to 20, one semitone away, where Eb at 15 would
    // be four. The short gesture ends inside the first cell and stays whole, so two gestures make
    // three notes.
    std::vector<HeldGesture> gestures { { 0, 7680, 19, 100, -1 }, { 0, 2000, 12, 90, -1 } };
    placeHeldGestures (*scene, part, gestures, { "polyphony", "capacity" });
    // Sorts the notes, so 12 comes before 19 although its gesture was given second. The indices
    // below rely on it.
    normalize (part);
    ASSERT_EQ (part.count, 3);
    EXPECT_EQ (part.notes[0].pitch, 12);  // the short gesture
    EXPECT_EQ (part.notes[0].length, 2000);
    EXPECT_EQ (part.notes[1].pitch, 19);  // G held through the end of the first cell...
    EXPECT_EQ (part.notes[1].length, 3840);
    EXPECT_EQ (part.notes[2].start, 3840); // ...then the nearest tone of the new chord
    EXPECT_EQ (part.notes[2].pitch, 20);
    EXPECT_EQ (part.notes[2].length, 3840);
}

TEST (HeldGestures, TwoGesturesNeverShareAPitch)
{
    auto scene = std::make_unique<Scene>();
    scene->bars = 8;
    scene->cellCount = 1;
    // One chord for the whole length, so nothing but the clash between the gestures can move a
    // pitch.
    scene->cells[0] = { 0, 30720, 0, 0x081, 0 }; // C G
    Part& part = scene->parts[2];
    part.lo = -12;
    part.hi = 48;
    std::vector<HeldGesture> gestures { { 0, 960, 12, 100, -1 }, { 0, 960, 12, 100, -1 } };
    placeHeldGestures (*scene, part, gestures, { "polyphony", "capacity" });
    // Without normalize the notes stay in the order of their gestures, which is why 12 comes
    // before the lower 7.
    ASSERT_EQ (part.count, 2);
    EXPECT_EQ (part.notes[0].pitch, 12);
    EXPECT_EQ (part.notes[1].pitch, 7); // 4 x 5 + 1 beats 19's 4 x 7
    Part& narrow = scene->parts[0];
    narrow.lo = 0;
    narrow.hi = 5; // only C fits: the second gesture has nowhere to go
    std::vector<HeldGesture> crowded { { 0, 960, 0, 100, -1 }, { 0, 960, 0, 100, -1 } };
    EXPECT_THROW (placeHeldGestures (*scene, narrow, crowded, { "polyphony", "capacity" }), std::runtime_error);
}

TEST (Version13, MoodAdjustmentsShapeBothSounds)
{
    // Seed 21 serves all three moods here, so the differing values come from the category.
    auto anthemic = makeScene (21, 13, 1);
    EXPECT_EQ (anthemic->parts[0].sound.attack, 0.025f);
    EXPECT_EQ (anthemic->parts[2].sound.attack, 0.006f);
    EXPECT_EQ (anthemic->parts[0].sound.gain, 1.08f);
    EXPECT_EQ (anthemic->parts[2].sound.release, 0.22f);
    auto emotional = makeScene (21, 13, 2);
    EXPECT_EQ (emotional->parts[0].sound.release, 0.85f);
    EXPECT_EQ (emotional->parts[0].hi, 36);
    EXPECT_EQ (emotional->parts[2].hi, 36);
    auto dark = makeScene (21, 13, 0);
    EXPECT_EQ (dark->parts[2].sound.attack, 0.008f); // no mood colour: the pattern envelope stays
    EXPECT_EQ (dark->pocket, 0);
    for (std::uint64_t seed = 1; seed < 60; ++seed)
    {
        auto experimental = makeScene (seed, 13, 5);
        // The pattern checks below may use the chord record's variety because Experimental scenes
        // take both sources from one variety.
        const int variety = corpus13::phrases[experimental->harmony].variety;
        const auto& chords = experimental->parts[0].sound;
        if (variety == 1)
        {
            EXPECT_EQ (chords.wave, 3);
            // The gain is not one fixed value for this variety, so it is checked as a range that
            // includes 1.35 and excludes 1.6.
            EXPECT_GE (chords.gain, 1.35f);
            EXPECT_LT (chords.gain, 1.6f);
        }
        if (variety == 2)
        {
            EXPECT_EQ (experimental->parts[2].sound.release, 0.6f);
        }
        if (variety == 3)
        {
            EXPECT_EQ (experimental->parts[2].sound.detune, 1.5f);
        }
    }
}
