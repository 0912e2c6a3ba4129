/*
 * Checks the version 9 phrase generator by building scenes and reading back their parts, cells and
 * masks. Most tests pass a Request and a variant number to candidate9 and inspect the returned
 * Scene; two call chords7 directly on a hand-made cell. Refused requests come back as text through
 * candidateFailure. The last two tests start from one shared valid scene, which the crafted cases
 * change in one place to provoke a validator message.
 */
#include "ValidationHelpers.h"

#include "engine/Versions.h"
#include "engine/Harmony.h"
#include "engine/data/Primary7.h"

#include <gtest/gtest.h>

using namespace tralvek;
using namespace tralvek::testing;

namespace
{
// An empty result means the request was accepted. Only std::runtime_error becomes text; another
// exception type passes through and fails the calling test.
std::string candidateFailure (const Request& request)
{
    try
    {
        (void) candidate9 (request, 0);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return {};
}

// Built on first use and then shared between tests, so it is handed out const: a change made by
// one test would show up in the next.
const Scene& validNine()
{
    static const auto scene = makeScene (42, 9, -1);
    return *scene;
}
} // namespace

TEST (Version9, VariantListsPickThePatternStream)
{
    EXPECT_EQ (variantForSeed (700330), 2);
    EXPECT_EQ (variantForSeed (700331), 0);
    for (std::uint64_t seed : { 700018ull, 700045ull, 700064ull, 700114ull, 700242ull, 700307ull, 700426ull,
                                700544ull, 700601ull, 700704ull })
        EXPECT_EQ (variantForSeed (seed), 1) << seed;
    EXPECT_EQ (variantForSeed (0), 0);
}

TEST (Version9, VariantsOfOneSeedDifferOnlyInThePattern)
{
    Request request;
    request.seed = 700330;
    request.version = 9;
    auto plain = std::make_unique<Scene> (candidate9 (request, 0));
    auto varied = std::make_unique<Scene> (candidate9 (request, 2));
    EXPECT_TRUE (plain->parts[0] == varied->parts[0]);
    EXPECT_TRUE (plain->parts[1] == varied->parts[1]);
    EXPECT_TRUE (plain->fx == varied->fx);
    EXPECT_EQ (plain->harmony, varied->harmony);
    // Equal sounds rule out the sound as the reason why part 2 as a whole differs on the next
    // line.
    EXPECT_TRUE (plain->parts[2].sound == varied->parts[2].sound);
    EXPECT_FALSE (plain->parts[2] == varied->parts[2]);
    // generate uses the listed variant.
    EXPECT_TRUE (*makeScene (700330, 9, -1) == *varied);
}

TEST (Version9, RequestChecks)
{
    Request request;
    request.seed = 5;
    request.version = 9;
    request.bars = 8;
    EXPECT_EQ (candidateFailure (request), "V9 uses four bars only");
    for (int bars : { 0, 4 })
    {
        request.bars = bars;
        EXPECT_EQ (candidate9 (request, 0).bars, 4);
    }
    request.bars = 0;
    // Part 1 takes only the role it already has: Lead is refused here, and Bass passes below.
    request.rolePart = 1;
    request.roleBlock = Block::Lead;
    EXPECT_EQ (candidateFailure (request), "V9 has fixed Chords/Bass/Pattern roles");
    request.roleBlock = Block::Bass;
    EXPECT_EQ (candidateFailure (request), "");

    // legacy.scene is a plain pointer to this scene, so ten has to stay alive until
    // candidateFailure returns.
    auto ten = makeScene (2024, 10, -1);
    Request legacy;
    legacy.version = 9;
    legacy.scene = ten.get();
    EXPECT_EQ (candidateFailure (legacy), "Legacy scene: use its original build");
}

TEST (Version9, FirstChordIsChosenByThePreferredIndex)
{
    // Find a chords stream whose two picks give a = 4, b = 2: P = 14.
    std::uint64_t state = 0;
    // The order of the picks matters, range 5 before range 3, because each draw advances the
    // generator. The loop has no upper bound and ends only at a matching state; chords7 then
    // starts afresh from that state.
    for (;; ++state)
    {
        Rng probe (state);
        const auto a = probe.pick (5);
        const auto b = probe.pick (3);
        if (a == 4 && b == 2)
            break;
    }
    auto scene = std::make_unique<Scene>();
    scene->cellCount = 1;
    // Mask bit n is pitch class n, so 0x081 is bits 0 and 7. C fits at -12, 0 and 12 and G at -5
    // and 7, and 3 x 2 gives the six voicings.
    scene->cells[0] = { 0, 15360, 0, 0x081, -1 }; // {C, G}: six voicings fit -12..18
    Rng rng (state);
    chords7 (*scene, rng);
    ASSERT_EQ (scene->parts[0].count, 2);
    EXPECT_EQ (scene->parts[0].notes[0].pitch, 0); // candidate 14 mod 6 = 2: C G in the middle octave
    EXPECT_EQ (scene->parts[0].notes[1].pitch, 7);
    EXPECT_EQ (scene->parts[0].lo, -12);
    EXPECT_EQ (scene->parts[0].hi, 18);
}

TEST (Version9, ChordsWithoutVoicingFail)
{
    auto scene = std::make_unique<Scene>();
    scene->cellCount = 1;
    scene->cells[0] = { 0, 15360, 0, 0x000, -1 };
    Rng rng (1);
    EXPECT_THROW (chords7 (*scene, rng), std::runtime_error);
}

TEST (Version9, ColourThreeTurnsTheThirdIntoTheSecond)
{
    // Harmony row 1 opens on {0, 3, 7} and has {0, 2, 7} (no third) as its third cell.
    for (std::uint64_t seed = 1; seed < 20000; ++seed)
    {
        auto scene = std::make_unique<Scene> (candidate9 (Request { seed, nullptr, -1, Block::Lead, 0, 9, -1 }, 0));
        if (scene->harmony != 1 || scene->color != 3)
            continue;
        // {0, 3, 7} is 0x089, and moving bit 3 to bit 2 gives 0x085. Cell 2 has that mask already
        // and must keep it.
        EXPECT_EQ (scene->cells[0].mask, 0x085u);
        EXPECT_EQ (scene->cells[2].mask, 0x085u);
        return;
    }
    FAIL() << "no seed with harmony 1 and colour 3";
}

TEST (Version9, OneBassNoteSpansCellsOfOneDegree)
{
    for (std::uint64_t seed = 1; seed < 2000; ++seed)
    {
        auto scene = std::make_unique<Scene> (candidate9 (Request { seed, nullptr, -1, Block::Lead, 0, 9, -1 }, 0));
        if (scene->harmony != 0)
            continue;
        ASSERT_EQ (scene->parts[1].count, 1);
        // A single note lasts 4 x 3840 = 15360, all four bars, without a new attack where the cell
        // changes.
        EXPECT_EQ (scene->parts[1].notes[0].length, 15360);
        EXPECT_EQ (scene->parts[1].notes[0].pitch, -24);
        return;
    }
    FAIL() << "no seed with harmony 0";
}

TEST (Version9, FiguresStartOnEveryCellAndStayInRate)
{
    const Scene& s = validNine();
    EXPECT_LE (s.parts[2].count, 48);
    for (int i = 0; i < s.parts[2].count; ++i)
    {
        const auto& cell = s.cells[cellAt (s, s.parts[2].notes[i].start)];
        // The grid restarts at the cell and again every 3840 after its start. At a rate of 720, an
        // offset of 3840 would pass although 3840 % 720 is 240.
        EXPECT_EQ ((s.parts[2].notes[i].start - cell.start) % 3840 % s.patternRate, 0);
    }
}

TEST (Version9, CraftedScenesBreakTheirRules)
{
    const BadScene cases[] = {
        { "rate", [] (Scene& s) { s.patternRate = 100; }, "Invalid V9 pattern metadata" },
        { "motif of another group", [] (Scene& s) { s.motif = s.pattern == 9 ? 0 : 27; }, "Pattern source/motif mismatch" },
        { "degree", [] (Scene& s) { s.cells[1].degree = (s.cells[1].degree + 1) % 7; }, "Primary harmonic timeline mismatch" },
        { "one class", [] (Scene& s) { s.cells[0].mask = 0x001; }, "Invalid pitch group" },
        { "chromatic colour", [] (Scene& s) { s.cells[0].mask |= 0x002; }, "Non-diatonic color" },
        { "chromatic colour unvoiced", [] (Scene& s) { s.cells[0].mask |= 0x002; }, "Voicing omits chord color" },
        { "no pattern", [] (Scene& s) { s.parts[2].count = 0; }, "Missing independent layer" },
        { "wrong layer", [] (Scene& s) { s.parts[2].layers = 1; }, "Missing independent layer" },
        { "chord note off the group", [] (Scene& s) { s.parts[0].notes[0].pitch += 1; }, "Note outside chord pitch group" },
        { "pattern off rate", [] (Scene& s) { s.parts[2].notes[1].start += 1; }, "Pattern off block-local rate" },
        { "bass split", [] (Scene& s)
          {
              Part& b = s.parts[1];
              // Splits the last bass note into 960 and the remainder, keeping pitch and total
              // span, so the extra attack is what changes. The copy comes before the length is
              // cut, and count grows last because it is the index of the new note until then.
              b.notes[b.count] = b.notes[b.count - 1];
              b.notes[b.count - 1].length = 960;
              b.notes[b.count].start += 960;
              b.notes[b.count].length -= 960;
              b.notes[b.count].ordinal = b.count + 1;
              ++b.count;
          }, "Unexpected bass retrigger" },
        { "bass over chords", [] (Scene& s) { for (int i = 0; i < s.parts[1].count; ++i) s.parts[1].notes[i].pitch += 36; },
          "Bass pedal/root coverage mismatch" },
    };
    // The expected text only has to be among the messages, since one change can break several
    // rules, as the two chromatic cases show.
    for (const auto& c : cases)
        EXPECT_TRUE (has (messagesAfter (validNine(), c.change), c.expected)) << c.what;
}
