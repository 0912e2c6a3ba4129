/*
 * Tests version 15 at three levels: request rules and library rows, the building blocks called
 * directly on small hand-made scenes, and complete generated scenes. In the direct tests a
 * timeline is cut from the notes already in the chord and bass parts, gestures are derived from a
 * source record, and a placement fits a gesture into the third part with the help of the slices.
 * The timeline must therefore be built after the chords and bass are in place. Slice tables are
 * offset by 60, so pitch p is read at index p + 60.
 */
#include "ValidationHelpers.h"

#include "engine/ExactPlacement.h"
#include "engine/ExactTimeline.h"
#include "engine/PartTools.h"
#include "engine/Versions.h"
#include "engine/data/Corpus15.h"

#include <gtest/gtest.h>

#include <set>

using namespace tralvek;
using namespace tralvek::testing;

namespace
{
// Returns the text of the runtime_error, or an empty string when the request succeeds, so a
// request that is wrongly accepted fails the comparison in the caller. Exceptions of other types
// pass through.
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

// Sets only three fields and leaves the rest at their defaults, so a test can take the result and
// spoil one more field.
Request requestFor (std::uint64_t seed, int category)
{
    Request request;
    request.seed = seed;
    request.version = 15;
    request.category = category;
    return request;
}
} // namespace

TEST (Version15, RequestChecks)
{
    EXPECT_EQ (failureOf (requestFor (11, 0)), "V15 is additive non-Dark only");
    EXPECT_EQ (failureOf (requestFor (11, -1)), "V15 is additive non-Dark only");
    // Category 2 is accepted, so the failure that follows comes from the field changed here and
    // not from the category rule.
    auto bars = requestFor (11, 2);
    bars.bars = 4;
    EXPECT_EQ (failureOf (bars), "V15 uses complete eight-bar phrases");
    auto roles = requestFor (11, 2);
    roles.rolePart = 1;
    roles.roleBlock = Block::Chords;
    EXPECT_EQ (failureOf (roles), "V15 fixed three roles");
    auto existing = makeScene (11, 15, 3);
    auto change = requestFor (12, 2);
    // The request holds a plain pointer. existing keeps the scene alive until generate has
    // returned.
    change.scene = existing.get();
    EXPECT_EQ (failureOf (change), "Unlock before changing category");
}

TEST (Version15, TheLibraryHoldsItsGivenRowsAndCounts)
{
    const auto& p = corpus15::phrases;
    EXPECT_EQ (p[0].pairing, 2117);
    EXPECT_EQ (p[11].pairing, 2117);
    EXPECT_EQ (p[11].lineage, 11);
    EXPECT_EQ (p[207].category, 2);
    EXPECT_EQ (p[207].noteCount, 32);
    EXPECT_EQ (p[207].cellCount, 18);
    EXPECT_EQ (p[207].pairing, 2134);
    EXPECT_EQ (p[228].category, 5);
    EXPECT_EQ (p[228].noteCount, 120);
    EXPECT_EQ (p[228].cellCount, 11);
    EXPECT_EQ (p[228].variety, 4);
    EXPECT_EQ (p[228].pairing, 1158);
    EXPECT_EQ (p[254].category, 3);
    EXPECT_EQ (p[254].noteCount, 28);
    EXPECT_EQ (p[254].cellCount, 12);
    EXPECT_EQ (p[254].rootRelative, 1);
    EXPECT_EQ (p[254].pairing, 2152);
    int moods[6] {}, fourBars = 0, chordsWithLineage = 0, patternsWithLineage = 0, chordAdditions = 0,
        patternAdditions = 0, paired = 0, rootRelative = 0;
    for (const auto& r : p)
    {
        // The category is used directly as an index, so it must lie between 0 and 5.
        ++moods[r.category];
        fourBars += r.bars == 4;
        chordsWithLineage += r.harmonySource && r.lineage >= 0;
        patternsWithLineage += ! r.harmonySource && r.lineage >= 0;
        chordAdditions += r.harmonySource && r.addition;
        patternAdditions += ! r.harmonySource && r.addition;
        paired += r.pairing != 0;
        rootRelative += r.rootRelative;
    }
    EXPECT_EQ (moods[0], 0);
    EXPECT_EQ (moods[1], 12);
    EXPECT_EQ (moods[2], 46);
    EXPECT_EQ (moods[3], 63);
    EXPECT_EQ (moods[4], 70);
    EXPECT_EQ (moods[5], 80);
    EXPECT_EQ (fourBars, 19);
    // The four counts split the library: 108 + 99 = 207 records with a lineage and 36 + 28 = 64
    // additions. Their total of 271 is also the sum of the mood counts, so a new record changes
    // several of these numbers together.
    EXPECT_EQ (chordsWithLineage, 108);
    EXPECT_EQ (patternsWithLineage, 99);
    EXPECT_EQ (chordAdditions, 36);
    EXPECT_EQ (patternAdditions, 28);
    EXPECT_EQ (paired, 97);
    EXPECT_EQ (rootRelative, 2);
}

TEST (Version15, PairedSourcesArePreferredThreeDrawsInFour)
{
    int preferred = 0, fallThrough = 0;
    for (std::uint64_t state = 0; state < 400; ++state)
    {
        // A second generator with the same state foretells the first draw without using one up
        // from the generator passed to source15. The low two bits are nonzero for 1, 2 and 3,
        // which gives the three cases in four.
        Rng probe (state);
        const bool prefers = (probe.next() & 3u) != 0;
        Rng rng (state);
        // Asks for a pattern source in category 2 that shares pairing 2117, with the
        // additions-only switch off.
        const int id = source15 (2, false, rng, false, 2117);
        if (prefers)
        {
            EXPECT_EQ (corpus15::phrases[id].pairing, 2117);
            ++preferred;
        }
        else
        {
            // The fourth case draws from every Emotional pattern source with the state after that draw.
            Rng after (state);
            after.next();
            std::vector<int> all;
            for (const auto& r : corpus15::phrases)
                if (r.category == 2 && ! r.harmonySource)
                    all.push_back (r.id);
            // The draw is an index into the candidates, so the list has to be collected in table
            // order. Another order would turn the same draw into a different id.
            EXPECT_EQ (id, all[after.pick ((std::uint32_t) all.size())]);
            ++fallThrough;
        }
    }
    // Of 400 states about 300 should prefer the pairing and 100 should not. The lower bounds leave
    // room for chance.
    EXPECT_GT (preferred, 250);
    EXPECT_GT (fallThrough, 60);
}

TEST (Version15, AdditionsOnlyFallsBackWhenTheMoodHasNone)
{
    for (std::uint64_t state = 0; state < 50; ++state)
    {
        Rng emotional (state);
        EXPECT_EQ (corpus15::phrases[source15 (2, false, emotional, true, 0)].addition, 1);
        Rng experimental (state);
        // Only the mood is checked here, since a fallback may return a record that is not an
        // addition.
        EXPECT_EQ (corpus15::phrases[source15 (5, false, experimental, true, 0)].category, 5);
    }
    Rng none (1);
    // The library holds no record of category 0, so there is nothing left to choose from and the
    // call must throw.
    EXPECT_THROW (source15 (0, true, none, false, 0), std::runtime_error);
}

TEST (Version15, TimelineMarksChordTonesClashesAndCrowding)
{
    auto scene = std::make_unique<Scene>();
    scene->bars = 8;
    appendNote (scene->parts[0], 0, 3840, 0, 0.5f);  // C
    appendNote (scene->parts[0], 0, 3840, 3, 0.5f);  // Eb
    appendNote (scene->parts[0], 0, 3840, 7, 0.5f);  // G
    appendNote (scene->parts[1], 0, 7680, -24, 0.5f);
    const auto slices = exact15::timeline (*scene, 0);
    ASSERT_EQ (slices.size(), 3u); // 0..3840, 3840..7680, 7680..30720
    const auto& first = slices[0];
    // Bits 0, 3 and 7 give 1 + 8 + 128 = 0x089. The bass sounds in this slice too.
    EXPECT_EQ (first.chordMask, 0x089u);
    auto at = [] (const auto& table, int pitch) { return (int) table[pitch + 60]; };
    EXPECT_EQ (at (first.allowed, 2), 1);   // D: in the key
    EXPECT_EQ (at (first.allowed, 4), 0);   // E: neither key nor chord
    EXPECT_EQ (at (first.avoid, 2), 1);     // D rubs against C and Eb
    EXPECT_EQ (at (first.avoid, 12), 0);    // a chord tone never clashes with the chord
    EXPECT_EQ (at (first.avoid, -23), 1);   // a semitone above the bass
    EXPECT_EQ (at (first.avoid, -11), 1);   // a minor ninth above the bass
    EXPECT_EQ (at (first.weight, 5), 8 + 2); // foreign, with Eb and G within three semitones
    EXPECT_EQ (at (first.weight, 3), 2);     // a chord tone: only C and Eb lie within three semitones
    // The bass still sounds from 3840 to 7680, yet the mask is empty, so it is built from the
    // chord part alone.
    EXPECT_EQ (slices[1].chordMask, 0u);
    EXPECT_EQ (at (slices[1].avoid, 2), 0);  // no chord: only the bass can clash
    // Nothing sounds in this slice. Without a chord there is nothing to be foreign to, so the 8 is
    // not added either.
    EXPECT_EQ (at (slices[2].weight, 5), 0);
}

TEST (Version15, ChordsReproduceTheSourceExactly)
{
    auto scene = makeScene (11, 15, 3);
    const auto& record = corpus15::phrases[scene->harmony];
    // One shift holds for the whole phrase and is read from its first note. It must be a multiple
    // of 12, up or down, so that the pitch classes of the source are kept.
    const int shift = scene->parts[0].notes[0].pitch - record.notes[0].pitch;
    EXPECT_EQ (shift % 12, 0);
    for (int i = 0; i < record.noteCount; ++i)
    {
        const Note& n = scene->parts[0].notes[i];
        EXPECT_EQ (n.start, record.notes[i].start);
        EXPECT_EQ (n.length, record.notes[i].length);
        // The comparison is exact, so the generator has to reach the same float as this
        // expression. A source velocity of 100 gives about 0.583.
        EXPECT_EQ (n.velocity, (float) record.notes[i].velocity / 127.0f * 0.74f);
    }
}

TEST (Version15, PatternNotesAvoidClashesEverywhere)
{
    for (std::uint64_t seed = 1; seed < 200; ++seed)
    {
        // Runs through categories 1 to 5 in turn and leaves out 0, which this version refuses:
        // seed 4 gives 5 and seed 5 gives 1.
        auto scene = makeScene (seed, 15, 1 + (int) (seed % 5));
        const auto slices = exact15::timeline (*scene, 0);
        for (int i = 0; i < scene->parts[2].count; ++i)
        {
            const Note& n = scene->parts[2].notes[i];
            // A long note may cross several slices, and its pitch must suit each of them. A note
            // that ends exactly where a slice starts does not touch it.
            for (const auto& slice : slices)
                if (slice.start < n.start + n.length && n.start < slice.end)
                {
                    EXPECT_EQ (slice.avoid[n.pitch + 60], 0);
                    EXPECT_EQ (slice.allowed[n.pitch + 60], 1);
                }
        }
    }
}

TEST (Version15, CraftedScenesBreakTheirRules)
{
    auto valid = makeScene (11, 15, 3);
    // Some changes are shaped to break one rule while keeping its neighbours. The shift case moves
    // all chord notes by the same semitone, so the intervals between them stay right and only the
    // distance from the source is no longer a multiple of 12.
    const BadScene cases[] = {
        { "Dark", [] (Scene& s) { s.category = 0; }, "Invalid V15 non-Dark roles" },
        { "roles", [] (Scene& s) { s.parts[1].role = Block::Lead; }, "Invalid V15 non-Dark roles" },
        { "provenance", [] (Scene& s) { s.harmony = s.pattern; }, "Invalid V15 provenance" },
        { "metadata", [] (Scene& s) { s.patternBars = 2; }, "V15 metadata mismatch" },
        { "cells", [] (Scene& s) { s.cells[0].mask ^= 0x002; }, "V15 source harmonic cells changed" },
        { "missing", [] (Scene& s) { s.parts[2].count = 0; }, "V15 missing independent part" },
        { "open gate", [] (Scene& s) { s.parts[0].notes[0].openGate = true; }, "V15 finite source gate required" },
        { "shift", [] (Scene& s) { for (int i = 0; i < s.parts[0].count; ++i) s.parts[0].notes[i].pitch += 1; },
          "V15 non-octave chord shift" },
        { "velocity", [] (Scene& s) { s.parts[0].notes[0].velocity += 0.01f; }, "V15 source chord performance changed" },
        { "clash", [] (Scene& s) { s.parts[2].notes[0].pitch = 13; }, "V15 exact-time top/harmony mismatch" },
        { "bass", [] (Scene& s) { s.parts[1].notes[0].pitch += 12 + 12 + 1; }, "V15 bass root mismatch" },
        { "truncated", [] (Scene& s) { --s.parts[0].count; }, "V15 chord source truncated" },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (has (messagesAfter (*valid, c.change), c.expected)) << c.what;
    }
    // back() also fixes the order: the message about a truncated source must close the list, after
    // whatever else the shorter chord part causes.
    EXPECT_EQ (messagesAfter (*valid, [] (Scene& s) { --s.parts[0].count; }).back(), "V15 chord source truncated");
}

TEST (Version15, RootRelativeGesturesFollowTheCellRoot)
{
    // make_unique value-initializes the record, so fields not set here hold zero or their declared
    // defaults.
    auto record = std::make_unique<corpus15::Phrase>();
    record->bars = 8;
    record->noteCount = 2;
    record->rootRelative = 1;
    record->notes[0] = { 0, 480, 0, 100 };
    record->notes[1] = { 15360, 480, 7, 100 };
    auto scene = std::make_unique<Scene>();
    scene->bars = 8;
    scene->cellCount = 2;
    scene->cells[0] = { 0, 15360, 3, 0x121, 5 };
    scene->cells[1] = { 15360, 15360, 4, 0x484, 7 };
    const auto plain = pattern15::gestures (*scene, *record, 99, 0); // the shift is ignored
    ASSERT_EQ (plain.size(), 2u);
    // The pitch is the note's own value plus the root of the cell at its start plus 12. The first
    // note gives 0 + 5 + 12 = 17, and the second starts at 15360, where the cell with root 7
    // begins.
    EXPECT_EQ (plain[0].pitch, 17);
    EXPECT_EQ (plain[1].pitch, 7 + 7 + 12);
    const auto lifted = pattern15::gestures (*scene, *record, 0, 1);
    EXPECT_EQ (lifted[1].pitch, 26 + 12);
    // The last argument selects the variant. Variant 2 lowers the note at 15360 by an octave and
    // leaves the one at 0 alone, while variant 1 raises the later note instead.
    const auto lowered = pattern15::gestures (*scene, *record, 0, 2);
    EXPECT_EQ (lowered[0].pitch, 17);
    EXPECT_EQ (lowered[1].pitch, 26 - 12);
}

TEST (Version15, VariantThreeStartsABarLaterAndWrapsTheEnd)
{
    auto record = std::make_unique<corpus15::Phrase>();
    record->bars = 8;
    record->noteCount = 2;
    record->notes[0] = { 0, 960, 12, 90 };
    record->notes[1] = { 25000, 3000, 14, 80 };
    auto scene = std::make_unique<Scene>();
    scene->bars = 8;
    // Without rootRelative the shift of -12 applies, so 12 becomes 0 and 14 becomes 2. Moving the
    // second note by 3840 puts it at 28840 to 31840, which is 1120 ticks past the end at 30720. It
    // is cut there and the rest returns at 0, so two notes give three gestures, sorted by start.
    const auto g = pattern15::gestures (*scene, *record, -12, 3);
    ASSERT_EQ (g.size(), 3u);
    EXPECT_EQ (g[0].start, 0);       // the wrapped tail of the second note
    EXPECT_EQ (g[0].end, 1120);
    EXPECT_EQ (g[0].pitch, 2);
    EXPECT_EQ (g[1].start, 3840);    // the first note, one bar later
    EXPECT_EQ (g[1].end, 4800);
    EXPECT_EQ (g[1].pitch, 0);
    EXPECT_EQ (g[2].start, 28840);   // the head of the second note up to the phrase end
    EXPECT_EQ (g[2].end, 30720);
    // Gestures keep the velocity of the source, here 80, and do not scale it to a fraction.
    EXPECT_EQ (g[2].velocity, 80);
}

TEST (Version15, AGestureNoPitchCanHoldIsSplitAtSlices)
{
    auto scene = std::make_unique<Scene>();
    scene->bars = 8;
    for (int pitch : { 0, 3, 7 })   // C minor, then a foreign chord, then C minor again
    {
        appendNote (scene->parts[0], 0, 960, pitch, 0.5f);
        appendNote (scene->parts[0], 1920, 960, pitch, 0.5f);
    }
    for (int pitch : { 1, 4, 6, 11 })
        appendNote (scene->parts[0], 960, 960, pitch, 0.5f);
    // The outer chords were appended before the middle one, with starts at 1920 ahead of 960, so
    // the part is out of time order up to this call.
    normalize (scene->parts[0]);
    const auto slices = exact15::timeline (*scene, 0);
    Part& part = scene->parts[2];
    // A range of one octave leaves twelve candidates, few enough that no single pitch suits all
    // three chords.
    part.lo = 0;
    part.hi = 11;
    exact15::Placement placement (part, slices);
    int whole = 0;
    // Confirms the setup before the real test. If one pitch could hold from 0 to 2880, place would
    // have no reason to split the gesture.
    EXPECT_FALSE (placement.best (0, 2880, 5, whole));
    // The fields are start, end, wanted pitch and velocity. The second one is an end and not a
    // length.
    placement.place ({ 0, 2880, 5, 100 });
    ASSERT_GE (part.count, 2);
    int covered = 0;
    for (int i = 0; i < part.count; ++i)
    {
        const Note& n = part.notes[i];
        EXPECT_EQ (n.start, covered); // the pieces follow one another without gaps
        covered = n.start + n.length;
        for (const auto& slice : slices)
            if (slice.start < n.start + n.length && n.start < slice.end)
            {
                EXPECT_EQ (slice.allowed[n.pitch + 60], 1);
                EXPECT_EQ (slice.avoid[n.pitch + 60], 0);
            }
        if (i > 0)
        {
            EXPECT_NE (n.pitch, part.notes[i - 1].pitch); // equal neighbours would have been joined
        }
    }
    // As the pieces follow one another from 0, reaching 2880 shows that the whole gesture is
    // covered, however many pieces there are.
    EXPECT_EQ (covered, 2880);
}

TEST (Version15, MoodColoursTheChordsAndPatternSounds)
{
    struct Expected
    {
        int category;
        float chordsAttack, patternAttack, chordsRelease, patternRelease;
    };
    // An attack of -1 marks a category whose attack is not compared. Category 4 is tested after
    // the loop, together with its gain.
    const Expected cases[] = { { 1, 0.025f, 0.006f, 0.65f, 0.22f }, { 2, 0.04f, 0.01f, 0.85f, 0.27f },
                               { 3, 0.008f, 0.008f, 0.32f, 0.12f }, { 5, -1.0f, -1.0f, 0.55f, 0.16f } };
    for (const auto& e : cases)
    {
        auto scene = makeScene (21, 15, e.category);
        const auto& chords = scene->parts[0].sound;
        const auto& pattern = scene->parts[2].sound;
        if (e.chordsAttack > 0.0f)
        {
            EXPECT_EQ (chords.attack, e.chordsAttack) << e.category;
            EXPECT_EQ (pattern.attack, e.patternAttack) << e.category;
        }
        EXPECT_EQ (chords.release, e.chordsRelease) << e.category;
        EXPECT_EQ (pattern.release, e.patternRelease) << e.category;
        EXPECT_EQ (chords.noise, 0.0f);
    }
    auto smooth = makeScene (21, 15, 4);
    EXPECT_EQ (smooth->parts[0].sound.attack, 0.045f);
    EXPECT_EQ (smooth->parts[2].sound.attack, 0.012f);
    EXPECT_EQ (smooth->parts[2].sound.gain, 1.05f);
    // The temporary scene lives until the end of this statement, so reading through it here is
    // valid.
    EXPECT_EQ (makeScene (21, 15, 5)->parts[0].sound.wave, 2);
}
