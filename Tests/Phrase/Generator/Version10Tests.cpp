/*
 * Checks version 10 from its tables, through the bass builder on hand-made cells, up to whole
 * generated scenes. Some tests search the seeds for a scene with a wanted feature, and one holds
 * spacing and chord-tone rules for the arpeggio over a range of seeds. The last test damages
 * copies of one shared scene and pairs each change with the message it must cause.
 */
#include "ValidationHelpers.h"

#include "engine/Harmony.h"
#include "engine/Versions.h"
#include "engine/data/Corpus10.h"

#include <gtest/gtest.h>

using namespace tralvek;
using namespace tralvek::testing;

namespace
{
// The crafted cases depend on what seed 1 yields, a colour row above all. If generation changes,
// another seed with a colour may be needed.
const Scene& validTen()
{
    static const auto scene = makeScene (1, 10, -1); // a recoloured scene with a long arpeggio
    return *scene;
}

// Tries the seeds in ascending order and returns the first match, so a test sees the same scene on
// each run. The result is null when no seed below 20000 fits, and callers must check that before
// use.
template <typename Predicate>
std::unique_ptr<Scene> findTen (Predicate wanted)
{
    for (std::uint64_t seed = 1; seed < 20000; ++seed)
    {
        auto scene = makeScene (seed, 10, -1);
        if (wanted (*scene))
            return scene;
    }
    return nullptr;
}
} // namespace

TEST (Version10, TablesKeepTheirGivenRows)
{
    EXPECT_EQ (corpus10::harmonies[0].id, 6);
    EXPECT_EQ (corpus10::harmonies[0].cellCount, 5);
    // 0x121 sets bits 0, 5 and 8.
    EXPECT_EQ (corpus10::harmonies[0].cells[3].mask, 0x121u);
    EXPECT_EQ (corpus10::harmonies[29].id, 21);
    EXPECT_EQ (corpus10::harmonies[29].cells[0].length, 15360);
    EXPECT_EQ (corpus10::harmonies[45].cellCount, 16);
    EXPECT_EQ (corpus10::harmonies[45].cells[14].root, 8);
    EXPECT_EQ (corpus10::chordShapes[11].pitches[3], 29);
    EXPECT_EQ (corpus10::motifs[2].notes[3].pitch, 7);
    EXPECT_EQ (corpus10::motifs[2].notes[6].start, 7680);
    for (const auto& row : corpus10::harmonies)
    {
        int total = 0;
        for (int i = 0; i < row.cellCount; ++i)
            total += row.cells[i].length;
        EXPECT_EQ (total, 15360);
    }
}

TEST (Version10, BassHoldsEachRootRun)
{
    auto scene = std::make_unique<Scene>();
    scene->cellCount = 3;
    // The last field is the root. The first two cells share root 0 although their masks differ, so
    // the bass must join them into 3840 + 3840 = 7680 ticks. Root 5 in the third cell gives -24 +
    // 5 = -19.
    scene->cells[0] = { 0, 3840, 0, 0x089, 0 };
    scene->cells[1] = { 3840, 3840, 0, 0x085, 0 };
    scene->cells[2] = { 7680, 7680, 3, 0x121, 5 };
    bass10 (*scene);
    const Part& bass = scene->parts[1];
    ASSERT_EQ (bass.count, 2);
    EXPECT_EQ (bass.notes[0].pitch, -24);
    EXPECT_EQ (bass.notes[0].length, 7680);
    EXPECT_EQ (bass.notes[1].pitch, -19);
    EXPECT_EQ (bass.lo, -36);
    EXPECT_EQ (bass.hi, -13);
}

TEST (Version10, ColourChordOfRowTwoSitsOneOctaveDown)
{
    auto scene = findTen ([] (const Scene& s) { return s.color == 3; });
    ASSERT_NE (scene, nullptr);
    // colorCell can be used as an index because color is not 0 here. Scenes with color 0 hold -1
    // instead.
    const auto& cell = scene->cells[scene->colorCell];
    std::vector<int> pitches;
    for (int i = 0; i < scene->parts[0].count; ++i)
        if (scene->parts[0].notes[i].start == cell.start)
            pitches.push_back (scene->parts[0].notes[i].pitch);
    // The order counts in this comparison, so the chord must also be stored from low to high.
    EXPECT_EQ (pitches, (std::vector<int> { -12, 12, 15, 20 }));
    // Pitch 20 would not fit under the limit of 18 that scenes without colour keep.
    EXPECT_EQ (scene->parts[0].hi, 28);
}

TEST (Version10, WithoutColourTheChordsKeepTheirRange)
{
    auto scene = findTen ([] (const Scene& s) { return s.color == 0; });
    ASSERT_NE (scene, nullptr);
    EXPECT_EQ (scene->colorCell, -1);
    EXPECT_EQ (scene->parts[0].hi, 18);
}

TEST (Version10, HalfSpeedMotifPlaysOncePerPhrase)
{
    // Motifs 4 and 5 are 7680 ticks long with a step of 160. At a rate of 320 they stretch to
    // 15360, the whole phrase, so there is no room for a second pass and the motif's own note
    // count is the upper bound.
    auto scene = findTen ([] (const Scene& s) { return (s.motif == 4 || s.motif == 5) && s.patternRate == 320; });
    ASSERT_NE (scene, nullptr);
    EXPECT_LE (scene->parts[2].count, corpus10::motifs[scene->motif].count);
}

TEST (Version10, ArpeggioNotesLeaveRoomAndSitOnChordTonesOnBeats)
{
    for (std::uint64_t seed = 1; seed < 300; ++seed)
    {
        auto scene = makeScene (seed, 10, -1);
        const Part& c = scene->parts[2];
        for (int i = 0; i < c.count; ++i)
        {
            const Note& n = c.notes[i];
            // The last 24 ticks of the 15360-tick phrase stay free, and neighbouring notes keep a
            // gap of at least 8 ticks.
            EXPECT_LE (n.start + n.length, 15336);
            if (i + 1 < c.count)
            {
                EXPECT_LE (n.start + n.length, c.notes[i + 1].start - 8);
            }
            // Only notes that start on a beat must belong to the chord. Between beats, passing
            // tones are allowed.
            if (n.start % 960 == 0)
            {
                EXPECT_TRUE (maskHas (scene->cells[cellAt (*scene, n.start)].mask, n.pitch)) << seed;
            }
        }
    }
}

TEST (Version10, CandidateChecksStillApply)
{
    Request request;
    request.seed = 3;
    request.version = 10;
    request.bars = 8;
    // EXPECT_THROW discards the exception, so the request runs again to read its text. The try
    // block alone would pass if nothing were thrown.
    EXPECT_THROW ((void) generate (request), std::runtime_error);
    try
    {
        (void) generate (request);
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "V9 uses four bars only");
    }
}

TEST (Version10, CraftedScenesBreakTheirRules)
{
    const BadScene cases[] = {
        { "rate", [] (Scene& s) { s.patternRate = 0; }, "Invalid V10 provenance" },
        { "colour row", [] (Scene& s) { s.color = 15; }, "Invalid V10 provenance" },
        { "cell count", [] (Scene& s)
          {
              // Splits the last cell in two so that the timeline still adds up and only the number
              // of cells differs from the source row. The copy is taken before the length shrinks,
              // and the new start uses the shortened length: 11520 + 3840 becomes 11520 + 2880 and
              // 14400 + 960.
              auto& last = s.cells[s.cellCount - 1];
              s.cells[s.cellCount] = last;
              last.length -= 960;
              s.cells[s.cellCount].start += last.length;
              s.cells[s.cellCount].length = 960;
              ++s.cellCount;
          },
          "V10 harmonic count mismatch" },
        { "placement", [] (Scene& s) { s.color = 0; }, "V10 invalid chord-colour placement" },
        { "family", [] (Scene& s) { s.pattern = (s.pattern + 1) % 6; }, "V10 arp source mismatch" },
        { "root", [] (Scene& s) { s.cells[0].root = 11; }, "V10 harmonic timing/root changed" },
        { "mask", [] (Scene& s) { s.cells[s.colorCell == 0 ? 1 : 0].mask ^= 0x400; }, "V10 unrelated harmonic colours changed" },
        { "mask without root", [] (Scene& s) { s.cells[0].mask &= ~(1u << s.cells[0].root); }, "V10 invalid harmonic colour" },
        { "voicing", [] (Scene& s) { s.parts[0].notes[0].pitch += 1; }, "V10 voicing omits harmonic colour" },
        { "bass", [] (Scene& s) { s.parts[1].notes[0].pitch -= 1; }, "V10 bass root coverage" },
        { "missing bass", [] (Scene& s) { s.parts[1].count = 0; }, "V10 missing independent layer" },
        { "chord out of group", [] (Scene& s) { s.parts[0].notes[0].pitch += 1; }, "V10 chord outside pitch group" },
        { "chord across", [] (Scene& s) { s.parts[0].notes[0].length += 960; }, "V10 chord crosses harmonic boundary" },
        { "arp overlap", [] (Scene& s) { s.parts[2].notes[0].length = s.parts[2].notes[1].start - s.parts[2].notes[0].start + 1; },
          "V10 overlapping arp voices" },
        { "arp chromatic", [] (Scene& s) { s.parts[2].notes[0].pitch = 13; }, "V10 uncontrolled passing tone" },
        { "arp held across", [] (Scene& s)
          {
              // Holds the first note 480 ticks past the end of its cell. From 0 in a cell of 3840
              // ticks, its length becomes 4320.
              Note& n = s.parts[2].notes[0];
              const auto& cell = s.cells[cellAt (s, n.start)];
              n.length = cell.start + cell.length - n.start + 480;
              n.pitch = 13; // a class no cell holds
          }, "V10 held arp crosses incompatible harmony" },
    };
    // Setting color to 0 in the placement case contradicts the scene only if a colour was there
    // before.
    ASSERT_GT (validTen().color, 0);
    for (const auto& c : cases)
    {
        EXPECT_TRUE (has (messagesAfter (validTen(), c.change), c.expected)) << c.what;
    }
}
