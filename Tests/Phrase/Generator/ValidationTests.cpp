/*
 * Exercises validate by damaging copies of a generated scene and looking for the expected message.
 * One version 10 scene is built once and shared as const, and messagesAfter changes a heap copy,
 * so the cases cannot affect one another. Header cases demand the exact list of messages, while
 * the shared rules only ask that the expected one is present. The last test swaps chosen faults
 * for pseudo-random ones over six versions and asks only that nothing is thrown.
 */
#include "ValidationHelpers.h"

#include "engine/Rng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tralvek;
using namespace tralvek::testing;

namespace
{
// The static is built on the first call and lives until the program ends, so the reference stays
// valid across tests. The seed matters: one test expects harmony row 5 from it, and another needs
// two bass notes that touch.
const Scene& validTen()
{
    static const auto scene = makeScene (2024, 10, -1);
    return *scene;
}
} // namespace

TEST (Validation, AGeneratedSceneIsSound)
{
    EXPECT_TRUE (validate (validTen()).empty());
}

TEST (Validation, HeaderFaultsStopTheChecks)
{
    // One message per case shows that validation stops at these faults. A scene with no cells, for
    // example, gets no further complaint about its phrase length.
    const BadScene cases[] = {
        { "format", [] (Scene& s) { s.format = 2; }, "Invalid scene header" },
        { "profile", [] (Scene& s) { s.profile = 7; }, "Invalid scene header" },
        { "no cells", [] (Scene& s) { s.cellCount = 0; }, "Invalid scene header" },
        { "version", [] (Scene& s) { s.version = 14; }, "Invalid scene header" },
        { "eight bars at version 10", [] (Scene& s) { s.bars = 8; }, "Invalid scene header" },
        { "pocket", [] (Scene& s) { s.pocket = 7; }, "Invalid scene header" },
        { "first cell late", [] (Scene& s) { s.cells[0].start = 240; }, "Invalid harmonic timeline" },
        { "cell degree", [] (Scene& s) { s.cells[0].degree = 7; }, "Invalid harmonic timeline" },
    };
    for (const auto& c : cases)
    {
        const auto messages = messagesAfter (validTen(), c.change);
        // front() is undefined on an empty list, so this must be an ASSERT. It also ends the whole
        // test at the first case that fails.
        ASSERT_EQ (messages.size(), 1u) << c.what;
        EXPECT_EQ (messages.front(), c.expected) << c.what;
    }
    // A bad category is reported without stopping the checks, and the header message then follows
    // it. The lists are compared element by element, so this order is part of the rule.
    const auto withCategory = messagesAfter (validTen(), [] (Scene& s) { s.category = 7; s.format = 0; });
    EXPECT_EQ (withCategory, (Messages { "Invalid category", "Invalid scene header" }));
}

TEST (Validation, EachSharedRuleHasItsMessage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The values sit just outside a limit in several cases. "past the end" makes the note end at
    // 15361, one tick after four bars of 3840. Ordered comparisons with NaN are false, so a plain
    // "too low or too high" test would let it pass, and the two NaN cases rule that out.
    const BadScene cases[] = {
        { "category", [] (Scene& s) { s.category = 6; }, "Invalid category" },
        { "short timeline", [] (Scene& s) { s.cells[s.cellCount - 1].length -= 960; }, "Phrase length mismatch" },
        { "swing", [] (Scene& s) { s.swing = 0.62f; }, "Invalid swing" },
        { "swing not finite", [nan] (Scene& s) { s.swing = nan; }, "Invalid swing" },
        { "part A role", [] (Scene& s) { s.parts[0].role = Block::Bass; }, "V9 requires Chords in Part A" },
        { "fx mix", [] (Scene& s) { s.fx.mix = 1.5f; }, "Invalid FX recipe" },
        { "fx mode", [] (Scene& s) { s.fx.mode = 6; }, "Invalid FX recipe" },
        { "excluded role", [] (Scene& s) { s.parts[2].role = Block::Pad; }, "Role excluded from V4" },
        { "unknown role", [] (Scene& s) { s.parts[2].role = (Block) 40; }, "Invalid part" },
        { "narrow range", [] (Scene& s) { s.parts[1].hi = s.parts[1].lo + 10; }, "Invalid part" },
        { "too many notes", [] (Scene& s) { s.parts[2].count = 513; }, "Invalid part" },
        { "layers", [] (Scene& s) { s.parts[2].layers = 8; }, "Invalid part" },
        { "gain", [] (Scene& s) { s.parts[0].sound.gain = 5.0f; }, "Invalid V4 sound" },
        { "fx style", [] (Scene& s) { s.parts[0].sound.fxStyle = 4; }, "Invalid V4 sound" },
        { "cutoff", [nan] (Scene& s) { s.parts[1].sound.cutoff = nan; }, "Invalid sound recipe" },
        { "wave", [] (Scene& s) { s.parts[1].sound.wave = 4; }, "Invalid sound recipe" },
        { "route source", [] (Scene& s) { s.parts[0].sound.routes[0].source = 5; }, "Invalid modulation route" },
        { "route amount", [] (Scene& s) { s.parts[0].sound.routes[1].amount = 25.0f; }, "Invalid modulation route" },
        { "velocity", [] (Scene& s) { s.parts[2].notes[0].velocity = 0.0f; }, "Invalid note" },
        { "ordinal", [] (Scene& s) { s.parts[2].notes[1].ordinal = 7; }, "Invalid note" },
        { "past the end", [] (Scene& s) { s.parts[2].notes[0].length = 15361 - s.parts[2].notes[0].start; }, "Invalid note" },
        { "outside own range", [] (Scene& s) { s.parts[2].notes[0].pitch = 37; }, "Invalid note" },
        { "unsorted", [] (Scene& s) { s.parts[2].notes[1].start = s.parts[2].notes[0].start - 1; }, "Unsorted notes" },
        { "repeated note", [] (Scene& s) { s.parts[1].notes[0].pitch = s.parts[1].notes[1].pitch;
                                           // Equal pitches are not enough for an overlap, because
                                           // the first two bass notes just touch. Ten more ticks
                                           // carry the first one past the start of the second.
                                           s.parts[1].notes[0].length += 10; }, "Overlapping repeated note" },
        { "no root", [] (Scene& s) { s.parts[2].notes[0].pitch = -100; s.parts[2].notes[1].pitch = 100; }, "No valid root" },
    };
    // One change may break further rules too, so the message may stand anywhere in the list.
    for (const auto& c : cases)
        EXPECT_TRUE (has (messagesAfter (validTen(), c.change), c.expected)) << c.what;
}

TEST (Validation, AForeignLayerMayLeaveItsRangeAndTouchingNotesDoNotOverlap)
{
    // Pitch 37 is rejected for this part in the cases above. With layers set to 3, even 50 must
    // pass the note check.
    auto messages = messagesAfter (validTen(), [] (Scene& s)
    {
        s.parts[2].layers = 3;
        s.parts[2].notes[0].pitch = 50;
    });
    EXPECT_FALSE (has (messages, "Invalid note"));

    // The generated bass runs end exactly where the next run starts.
    const Part& bass = validTen().parts[1];
    ASSERT_GE (bass.count, 2);
    EXPECT_EQ (bass.notes[0].start + bass.notes[0].length, bass.notes[1].start);
    EXPECT_FALSE (has (validate (validTen()), "Overlapping repeated note"));
}

TEST (Validation, ThrowFirstReportsTheFirstMessage)
{
    try
    {
        throwFirst ({ "first", "second" });
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and makes the test fail.
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "first");
    }
    // An empty list means success, so the result of validate can be passed on without a check for
    // emptiness.
    EXPECT_NO_THROW (throwFirst ({}));
}

TEST (Validation, HistoricalSeedsKeepTheirCategory)
{
    auto nine = makeScene (42, 9, 0);
    // Category 1 is a legal value by itself, so the message is about the mismatch with the seed
    // and not about the range.
    EXPECT_TRUE (has (messagesAfter (*nine, [] (Scene& s) { s.category = 1; }),
                      "Historical seed does not belong to this category"));
    // Version 10 harmony row 5 belongs to family 8, whose mood is Dark (0).
    EXPECT_EQ (validTen().harmony, 5);
    // has compares whole strings. The version 9 text is only the beginning of this one, so neither
    // would be accepted for the other.
    EXPECT_TRUE (has (messagesAfter (validTen(), [] (Scene& s) { s.category = 1; }),
                      "Historical seed does not belong to this category; use an archive address"));
    EXPECT_TRUE (messagesAfter (validTen(), [] (Scene& s) { s.category = 0; }).empty());
}

TEST (Validation, NeverThrowsForCorruptScenes)
{
    // Damaged provenance, counts and notes of every version must be reported, never read out of bounds.
    const int versions[] = { 9, 10, 11, 12, 13, 15 };
    // The fixed seed repeats the same faults on each run. The trials share one generator, so
    // adding a draw or a version shifts the ones after it.
    Rng rng (0xC0FFEE);
    for (int version : versions)
    {
        // homeCategory gives -1 for versions 9, 10 and 11, and category 0 is used for them
        // instead.
        const auto valid = makeScene (7, version, homeCategory (version) < 0 ? 0 : homeCategory (version));
        for (int trial = 0; trial < 300; ++trial)
        {
            auto scene = std::make_unique<Scene> (*valid);
            auto wild = [&rng] { return (int) (rng.next() % 2000) - 1000; };
            switch (rng.pick (10))
            {
                case 0: scene->harmony = wild(); break;
                case 1: scene->pattern = wild(); scene->motif = wild(); break;
                case 2: scene->color = wild(); scene->colorCell = wild(); break;
                case 3: scene->cellCount = wild(); break;
                case 4: scene->parts[rng.pick (3)].count = wild(); break;
                case 5: scene->parts[rng.pick (3)].notes[rng.pick (4)].pitch = wild(); break;
                // The factor of 40 carries starts beyond both ends of even an eight-bar phrase of
                // 30720 ticks.
                case 6: scene->parts[rng.pick (3)].notes[rng.pick (4)].start = wild() * 40; break;
                // The two picks are separate, so root and mask may land in different cells. A
                // negative value cast to unsigned sets high bits far above the twelve pitch
                // classes.
                case 7: scene->cells[rng.pick (4)].root = wild(); scene->cells[rng.pick (4)].mask = (std::uint32_t) wild(); break;
                case 8: scene->parts[rng.pick (3)].sound.routeCount = wild(); break;
                default: scene->patternStyle = wild(); scene->patternRate = wild(); break;
            }
            // The messages are ignored because a random value may happen to be legal.
            EXPECT_NO_THROW ((void) validate (*scene)) << "version " << version << " trial " << trial;
        }
    }
}
