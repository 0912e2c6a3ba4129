/*
 * Runs the adjustments tied to single catalogue indices on small hand-made parts, then checks that
 * CatalogueScenes::generate includes them when its second argument is true. apply edits the part
 * in place, and the index alone selects what happens: snapping starts to a grid, sorting and
 * cutting overlaps, or moving up an octave.
 */
#include "engine/Catalogue.h"
#include "engine/CatalogueScenes.h"
#include "engine/PartTools.h"
#include "engine/Review20261114.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace vornith::onenote;

namespace
{
// Notes are appended in the order given, so a test can hand over an unsorted part on purpose.
std::unique_ptr<tralvek::Part> partWith (const std::vector<std::array<int, 3>>& notes)   // start, length, pitch
{
    auto part = std::make_unique<tralvek::Part>();
    for (const auto& n : notes)
        tralvek::appendNote (*part, n[0], n[1], n[2], 0.7f);
    return part;
}
} // namespace

// The grid is 480 ticks and a start exactly halfway goes up: 239 falls to 0, 240 rises to 480, 719
// falls to 480 and 720 rises to 960. Notes are not reordered, and lengths stay as they were.
TEST (Review, Phrase2342SnapsStartsToEighthsHalvesUpwards)
{
    auto part = partWith ({ { 239, 100, 0 }, { 240, 100, 2 }, { 720, 100, 3 }, { 719, 50, 5 } });
    review20261114::apply (2342, *part);
    EXPECT_EQ (part->notes[0].start, 0);
    EXPECT_EQ (part->notes[1].start, 480);
    EXPECT_EQ (part->notes[2].start, 960);
    EXPECT_EQ (part->notes[3].start, 480);
    EXPECT_EQ (part->notes[3].length, 50);
}

TEST (Review, OverlappingReStrikesAreSortedAndCut)
{
    for (int index : { 2220, 2255, 2281, 2282 })
    {
        auto part = partWith ({ { 960, 900, 7 }, { 0, 700, 0 }, { 480, 300, 3 }, { 960, 100, 9 } });
        review20261114::apply (index, *part);
        // Once sorted, a note may last no longer than the next start: 700 is cut to 480, while 300
        // ends at 780 and stays. Of the two notes at 960 the first is cut to length 0 but kept, so
        // the count does not change.
        const int expected[4][3] { { 0, 480, 0 }, { 480, 300, 3 }, { 960, 0, 7 }, { 960, 100, 9 } };
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (part->notes[i].start, expected[i][0]) << index;
            EXPECT_EQ (part->notes[i].length, expected[i][1]) << index;
            EXPECT_EQ (part->notes[i].pitch, expected[i][2]) << index;
        }
    }
}

TEST (Review, LowPhrasesMoveUpAnOctaveAndOthersStay)
{
    for (int index : { 2262, 2272, 2305 })
    {
        auto part = partWith ({ { 0, 480, -14 }, { 480, 480, 3 } });
        review20261114::apply (index, *part);
        EXPECT_EQ (part->notes[0].pitch, -2);
        EXPECT_EQ (part->notes[1].pitch, 15);
    }
    for (int index : { 2080, 2219, 2343, 3436, 0 })
    {
        // An off-grid start, reversed order and a low pitch: snapping, sorting or an octave shift
        // would each change this part.
        auto part = partWith ({ { 481, 700, -14 }, { 0, 480, 3 } });
        const auto before = *part;
        review20261114::apply (index, *part);
        EXPECT_TRUE (*part == before) << index;
    }
}

TEST (Review, ScenesCarryTheFixOnlyWhenAskedFor)
{
    const auto plain = CatalogueScenes::generate (2262, false);
    const auto reviewed = CatalogueScenes::generate (2262, true);
    const auto& phrasePart = plain.parts[Catalogue::authoredPhrase (2262)->part];
    const auto& reviewedPart = reviewed.parts[Catalogue::authoredPhrase (2262)->part];
    // With no notes the loop below would compare nothing.
    ASSERT_GT (phrasePart.count, 0);
    ASSERT_EQ (phrasePart.count, reviewedPart.count);
    for (int i = 0; i < phrasePart.count; ++i)
        EXPECT_EQ (reviewedPart.notes[i].pitch, phrasePart.notes[i].pitch + 12);

    // The loosely played phrase lands on the eighth-note grid after review.
    const auto snapped = CatalogueScenes::generate (2342, true);
    const auto& snappedPart = snapped.parts[Catalogue::authoredPhrase (2342)->part];
    for (int i = 0; i < snappedPart.count; ++i)
        EXPECT_EQ (snappedPart.notes[i].start % 480, 0);
}
