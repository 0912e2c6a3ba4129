// The welcome tour's step table: every step checked against a second table
// typed from the tour's script, the card's layout rules every step keeps, and
// whole records of a few steps.

#include "UI/Resources/TourImages.h"
#include "UI/Tour/TourFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace vornith::ui::tour
{
// Found by the test macros through the rectangle's own namespace.
bool operator== (const DesignRect& a, const DesignRect& b)
{
    // The comparison is exact in all four values, so a rectangle that is one unit off in any of
    // them fails its test.
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so a
// mismatch reads "124, 591, 382 x 32" instead of a dump of raw bytes.
std::ostream& operator<< (std::ostream& out, const DesignRect& r)
{
    return out << r.x << ", " << r.y << ", " << r.w << " x " << r.h;
}
} // namespace vornith::ui::tour

namespace
{
using vornith::ui::tour::DesignRect;
using vornith::ui::tour::frameCount;
using vornith::ui::tour::frames;
namespace tour = vornith::ui::tour;

// One expected row per step. The row's position in the array is the step number, so a step
// inserted in the tour needs its row at the same place here.
struct Script
{
    // Resource name of the picture. Several steps may share one, as the two opening steps share
    // main_jpg.
    const char* image;
    // Section text with its counter: a name, three spaces, then "n / 17". The opening step has a
    // name alone.
    const char* section;
    const char* primary;
    int highlights;
    // Zero-based index into the step's highlights, or -1 when no highlight takes a click. The
    // first One-Shot row has 3 highlights and target 2, so its third highlight is the one to
    // click.
    int target;
};

// Typed separately from the table under test.
const Script script[] {
    { "main_jpg", "Welcome", "Start tour", 0, -1 },
    { "main_jpg", "Presets   1 / 17", "Open browser", 1, 0 },
    { "browser_jpg", "Presets   1 / 17", "Choose Signature Presets", 1, 0 },
    { "sound_jpg", "Presets   1 / 17", "Next", 1, -1 },
    { "play_jpg", "One Note Engine   2 / 17", "Show One Note Engine", 1, 0 },
    { "onenote_jpg", "One Note Engine   2 / 17", "Next", 3, -1 },
    { "ballast_jpg", "Macros   3 / 17", "Next", 4, -1 },
    { "main_jpg", "Oscillators   4 / 17", "Next", 3, -1 },
    { "sample_origin_jpg", "One-Shot   5 / 17", "Open sample editor", 3, 2 },
    { "sample_panel_jpg", "One-Shot   5 / 17", "Next", 2, -1 },
    { "glide_jpg", "Glide   6 / 17", "Next", 2, -1 },
    { "main_jpg", "Filters   7 / 17", "Next", 4, -1 },
    { "main_jpg", "Envelopes   8 / 17", "Next", 3, -1 },
    { "main_jpg", "LFOs   9 / 17", "Next", 4, -1 },
    { "play_jpg", "Arpeggiator   10 / 17", "Next", 1, -1 },
    { "play_jpg", "Mod Matrix   11 / 17", "Open Mod Matrix", 1, 0 },
    { "matrix_jpg", "Mod Matrix   11 / 17", "Next", 4, -1 },
    { "play_jpg", "Effects   12 / 17", "Open pedalboard", 1, 0 },
    { "fx_jpg", "Effects   12 / 17", "Next", 5, -1 },
    { "fx_jpg", "Routing   13 / 17", "Open Routing", 1, 0 },
    { "routing_jpg", "Routing   13 / 17", "Next", 3, -1 },
    { "routing_jpg", "Key ranges   14 / 17", "Next", 3, -1 },
    { "main_jpg", "Master   15 / 17", "Next", 3, -1 },
    { "play_jpg", "Save   16 / 17", "Open Save dialog", 1, 0 },
    { "save_jpg", "Save   16 / 17", "Next", 3, -1 },
    { "play_jpg", "Settings   17 / 17", "Open Settings", 1, 0 },
    { "settings_final_jpg", "Settings   17 / 17", "Finish", 1, -1 },
};

// The tests index script with step numbers up to frameCount, so a step added to one table alone
// stops the build instead of reading past the end or going unchecked.
static_assert (std::size (script) == frameCount);

// The expected highlight areas of one step, in 1600 x 900 design units and in the order the step
// stores them.
struct Highlights
{
    // Zero-based index into frames, not the section number in the label: step 4 is labelled "2 /
    // 17".
    int step;
    std::vector<DesignRect> areas;
};

// Where the widget each highlight points at lies in its step's picture, as
// the editor draws it: typed separately from the table under test. Steps
// without highlights are left out.
const Highlights highlightScript[] {
    { 1, { { 124, 591, 382, 32 } } },                                                                   // preset name
    { 2, { { 86, 436, 208, 45 } } },
    { 3, { { 342, 276, 790, 44 } } },
    { 4, { { 1100, 596, 272, 22 } } },                                                                  // One Note strip
    { 5, { { 1028, 620, 214, 29 }, { 1252, 620, 51, 29 }, { 1313, 620, 109, 29 } } },                   // mood, Edit, Export MIDI
    { 6, { { 612, 587, 56, 56 }, { 714, 587, 56, 56 }, { 814, 587, 58, 56 }, { 917, 587, 55, 56 } } },  // macro knobs
    { 7, { { 70, 168, 129, 344 }, { 212, 168, 130, 344 }, { 357, 168, 129, 344 } } },                   // OSC columns
    { 8, { { 114, 182, 124, 27 }, { 70, 324, 129, 38 }, { 70, 367, 129, 30 } } },                       // mode, waveform, Edit
    { 9, { { 385, 303, 831, 173 }, { 385, 490, 223, 41 } } },
    { 10, { { 526, 212, 76, 52 }, { 532, 263, 57, 65 } } },
    { 11, { { 618, 93, 111, 30 }, { 646, 123, 56, 60 }, { 646, 181, 56, 57 }, { 643, 324, 40, 38 } } }, // ... Env Amt
    { 12, { { 998, 239, 251, 33 }, { 998, 277, 251, 125 }, { 1006, 449, 234, 47 } } },                  // tabs, graph, knobs
    { 13, { { 1272, 418, 43, 45 }, { 1324, 426, 146, 30 }, { 1479, 418, 43, 45 }, { 1457, 204, 65, 31 } } },
    { 14, { { 975, 72, 185, 102 } } },
    { 15, { { 800, 10, 202, 43 } } },
    { 16, { { 26, 124, 90, 35 }, { 279, 609, 204, 39 }, { 490, 609, 340, 39 }, { 920, 609, 466, 39 } } },
    { 17, { { 599, 10, 198, 43 } } },
    { 18, { { 112, 167, 227, 35 }, { 399, 167, 227, 35 }, { 687, 167, 226, 35 }, { 974, 167, 227, 35 },
            { 1261, 167, 227, 35 } } },                                                                 // pedal titles
    { 19, { { 1009, 10, 202, 43 } } },
    { 20, { { 15, 100, 1537, 301 }, { 1007, 216, 254, 51 }, { 1007, 276, 254, 51 } } },
    { 21, { { 181, 559, 1067, 67 }, { 181, 642, 1067, 66 }, { 1107, 454, 188, 48 } } },
    { 22, { { 1220, 15, 157, 31 }, { 1212, 107, 291, 51 }, { 1277, 108, 39, 38 } } },                   // CPU mode, meter, Output
    { 23, { { 200, 622, 110, 29 } } },                                                                  // Save
    { 24, { { 552, 295, 495, 42 }, { 552, 444, 495, 42 }, { 933, 667, 114, 44 } } },
    { 25, { { 1551, 13, 33, 38 } } },
    { 26, { { 1326, 676, 249, 31 } } },
};

// Tests both axes with strict comparisons, so rectangles that merely share an edge do not overlap:
// for x 0 to 10 beside x 10 to 15, the test 10 < 10 fails. A zero-sized rectangle strictly inside
// another does count as overlapping, so callers should pass used highlights, not empty slots.
bool overlaps (const DesignRect& a, const DesignRect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// What a slot holds when its step has no such part, such as the back button on step 0 or the
// highlights past highlightCount.
const DesignRect unused { 0, 0, 0, 0 };

// Compares a step's rectangles by position, in the order card, section, title, body, skip, back,
// primary, then the highlights. Slots beyond the given list must be empty, so a short list still
// checks the whole record. The list must not hold more than placeCount entries, as the first loop
// does not check that bound.
void expectRectangles (int step, std::initializer_list<DesignRect> expected)
{
    SCOPED_TRACE ("step " + std::to_string (step));
    // Shared by both loops: the second goes on from the slot where the list ended.
    int index = 0;

    for (const auto& rectangle : expected)
    {
        EXPECT_EQ (frames[step].rectangles[index], rectangle) << "rectangle " << index;
        ++index;
    }

    // For step 1, whose list has eight entries, this starts at index 8 and fails on a stray second
    // highlight.
    for (; index < tour::placeCount; ++index)
        EXPECT_EQ (frames[step].rectangles[index], unused) << "rectangle " << index;
}
} // namespace

TEST (TourFrames, EveryStepShowsItsPictureSectionButtonAndTarget)
{
    for (int step = 0; step < frameCount; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        // The STREQ checks compare characters. The two tables hold separate literals, so comparing
        // the pointers would prove nothing.
        EXPECT_STREQ (frames[step].image, script[step].image);
        EXPECT_STREQ (frames[step].section, script[step].section);
        EXPECT_STREQ (frames[step].primary, script[step].primary);
        EXPECT_EQ (frames[step].highlightCount, script[step].highlights);
        EXPECT_EQ (frames[step].clickTarget, script[step].target);
    }
}

TEST (TourFrames, EveryHighlightLiesOverTheWidgetItsStepTalksAbout)
{
    // Collects the steps that have a row, for the completeness check after the loop.
    std::set<int> listed;

    for (const auto& expected : highlightScript)
    {
        SCOPED_TRACE ("step " + std::to_string (expected.step));
        listed.insert (expected.step);
        const auto& frame = frames[expected.step];
        // An ASSERT, because the loop below indexes areas by highlightCount and would read past
        // the vector if the counts differed. It ends the whole test, so later rows go unchecked
        // until this one is right.
        ASSERT_EQ (frame.highlightCount, (int) expected.areas.size());

        for (int i = 0; i < frame.highlightCount; ++i)
            EXPECT_EQ (frame.highlight (i), expected.areas[(size_t) i]) << "highlight " << i;
    }

    // Checks completeness both ways: a step with highlights must have a row, and a step without
    // must have none. Otherwise a new step missing from highlightScript would simply never be
    // compared.
    for (int step = 0; step < frameCount; ++step)
        EXPECT_EQ (listed.count (step) == 1, frames[step].highlightCount > 0) << "step " << step;
}

TEST (TourFrames, NoCardCoversAHighlightOfItsStep)
{
    for (int step = 0; step < frameCount; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        const auto& frame = frames[step];

        // Testing the card alone covers its labels and buttons too, as they are laid out inside
        // it. On step 1 the card ends at y = 257 + 257 = 514 and the highlight starts at 591, so
        // they are clear of each other.
        for (int i = 0; i < frame.highlightCount; ++i)
            EXPECT_FALSE (overlaps (frame.rectangles[tour::card], frame.highlight (i))) << "highlight " << i;
    }
}

TEST (TourFrames, EveryPictureIsATourImageAndEveryTourImageIsShown)
{
    std::set<std::string> shown;

    for (const auto& frame : frames)
    {
        // The generated lookup returns null for a name it does not know, so this catches a
        // misspelt or removed picture.
        EXPECT_NE (QuarmeloTourImages::getNamedResourceOriginalFilename (frame.image), nullptr) << frame.image;
        shown.insert (frame.image);
    }

    // Equal counts are enough here: the set holds distinct names, each already found among the
    // resources, so none can be left over. A picture added to the resources without a step that
    // shows it fails this line.
    EXPECT_EQ ((int) shown.size(), QuarmeloTourImages::namedResourceListSize);
}

TEST (TourFrames, EveryCardKeepsTheSameMarginsAndButtonSizes)
{
    for (int step = 0; step < frameCount; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        const auto* r = frames[step].rectangles;
        const auto& card = r[tour::card];

        // The text width of 424 below follows from this: 478 less a margin of 27 on each side.
        EXPECT_EQ (card.w, 478);

        for (auto place : { tour::sectionLabel, tour::titleLabel, tour::bodyLabel, tour::skipButton })
            EXPECT_EQ (r[place].x, card.x + 27) << "place " << place;

        EXPECT_EQ (r[tour::sectionLabel].y, card.y + 27);
        EXPECT_EQ (r[tour::sectionLabel].h, 17);
        // The section label is 17 high, so the 32 from top to top leaves a gap of 15 above the
        // title.
        EXPECT_EQ (r[tour::titleLabel].y, r[tour::sectionLabel].y + 32);
        EXPECT_EQ (r[tour::titleLabel].w, 424);
        EXPECT_EQ (r[tour::bodyLabel].w, 424);
        // Title and body heights vary with their text, so these two lines check the order and a
        // gap, not fixed positions.
        EXPECT_GT (r[tour::bodyLabel].y, r[tour::titleLabel].y + r[tour::titleLabel].h);
        EXPECT_LT (r[tour::bodyLabel].y + r[tour::bodyLabel].h, r[tour::skipButton].y);

        EXPECT_EQ (r[tour::skipButton].w, 86);
        EXPECT_EQ (r[tour::skipButton].h, 42);
        // The card's height follows from its buttons: on step 1 the skip button's top at 450, plus
        // 42 and a margin of 22, gives 514, which is the card's top 257 plus its height 257.
        EXPECT_EQ (r[tour::skipButton].y + 42 + 22, card.y + card.h);
        EXPECT_EQ (r[tour::primaryButton].y, r[tour::skipButton].y);
        EXPECT_EQ (r[tour::primaryButton].h, 42);
        // The primary button's width depends on its text, so its right edge is what is held to the
        // margin: on step 1, 459 + 142 = 601 = 150 + 478 - 27. One unit of difference is allowed.
        EXPECT_NEAR (r[tour::primaryButton].x + r[tour::primaryButton].w, card.x + card.w - 27, 1);

        if (step == 0)
        {
            EXPECT_EQ (r[tour::backButton], unused);
        }
        else
        {
            EXPECT_EQ (r[tour::backButton].y, r[tour::skipButton].y);
            EXPECT_EQ (r[tour::backButton].w, 69);
            EXPECT_EQ (r[tour::backButton].h, 42);
            // The back button sits left of the primary one with a gap whose size is not fixed: 10
            // units on step 1, 11 on step 18.
            EXPECT_LT (r[tour::backButton].x + r[tour::backButton].w, r[tour::primaryButton].x);
        }
    }
}

TEST (TourFrames, HighlightsLieInThePictureAndUnusedOnesAreEmpty)
{
    for (int step = 0; step < frameCount; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        const auto& frame = frames[step];
        // The count is checked first because the loop below relies on it to tell used slots from
        // empty ones.
        ASSERT_GE (frame.highlightCount, 0);
        ASSERT_LE (frame.highlightCount, tour::maxHighlights);

        // Runs over the full capacity, not the step's count, so that leftovers in the unused slots
        // are seen.
        for (int i = 0; i < tour::maxHighlights; ++i)
        {
            const auto& h = frame.highlight (i);

            if (i >= frame.highlightCount)
            {
                EXPECT_EQ (h, unused) << "highlight " << i;
                continue;
            }

            EXPECT_GT (h.w, 0);
            EXPECT_GT (h.h, 0);
            EXPECT_GE (h.x, 0);
            EXPECT_GE (h.y, 0);
            // Ending exactly on the right or bottom edge of the picture is allowed.
            EXPECT_LE (h.x + h.w, 1600);
            EXPECT_LE (h.y + h.h, 900);
        }

        // A target must name a used highlight. On step 0, with no highlights, -1 < 0 still holds.
        // A value below -1 would pass here but not the comparison with script.
        EXPECT_LT (frame.clickTarget, frame.highlightCount);
    }
}

TEST (TourFrames, TextsAreWholeAndSectionsCountUpToSeventeen)
{
    // Starting from 0 forces the first numbered section to be 1, since a step may only keep the
    // number or raise it by one.
    int lastSection = 0;

    for (int step = 0; step < frameCount; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        const auto& frame = frames[step];

        for (const auto* text : { frame.section, frame.title, frame.body, frame.primary })
        {
            // Must stop the test: building a std::string from a null pointer is undefined.
            ASSERT_NE (text, nullptr);
            const std::string s (text);
            EXPECT_FALSE (s.empty());
            EXPECT_NE (s.front(), ' ');
            EXPECT_NE (s.back(), ' ');
        }

        // The opening step's section is plain "Welcome", with no counter to parse.
        if (step == 0)
            continue;

        const std::string section (frame.section);
        // Three spaces mark the counter, so the single spaces in "One Note Engine   2 / 17" are
        // passed over.
        const auto counter = section.find ("   ");
        ASSERT_NE (counter, std::string::npos);
        // std::stoi stops at the first character that is not a digit: "Presets   1 / 17" leaves "1
        // / 17", which gives 1.
        const auto number = std::stoi (section.substr (counter + 3));
        EXPECT_EQ (section.substr (section.find (" / ")), " / 17");
        // Steps of one section share a number, as steps 1 to 3 do with 1; step 4 then moves to 2.
        // Skipping a number or going back fails.
        EXPECT_TRUE (number == lastSection || number == lastSection + 1) << section;
        lastSection = number;
    }

    // The loop above would accept a tour that stops early, so the last number is checked as well.
    EXPECT_EQ (lastSection, 17);
}

TEST (TourFrames, WholeRecordsOfTheFirstSecondAndLastSteps)
{
    EXPECT_STREQ (frames[0].title, "Welcome to QUARMELO");
    EXPECT_STREQ (frames[0].body, "Start with the sound of an analog synth. Play a whole melody with one note, or find "
                                  "your sound in 500+ factory presets. This tour shows you how to play, shape and save "
                                  "a sound.");
    // The sixth slot is the back button, which the first step does not have. Seven entries are
    // given, so the highlight slots must be empty too.
    expectRectangles (0, { { 546, 296, 478, 312 }, { 573, 323, 68, 17 }, { 573, 355, 424, 36 },
                           { 573, 400, 424, 110 }, { 573, 544, 86, 42 }, unused, { 890, 544, 107, 42 } });

    EXPECT_STREQ (frames[1].title, "Find your first sound");
    EXPECT_STREQ (frames[1].body, "Above the keyboard on the left, click the preset name to open the browser.");
    expectRectangles (1, { { 150, 257, 478, 257 }, { 177, 284, 57, 17 }, { 177, 316, 424, 36 },
                           { 177, 361, 424, 55 }, { 177, 450, 86, 42 }, { 380, 450, 69, 42 },
                           { 459, 450, 142, 42 }, { 124, 591, 382, 32 } });

    EXPECT_STREQ (frames[26].title, "Replay the welcome tour");
    EXPECT_STREQ (frames[26].body, "Choose Replay welcome tour in Settings whenever you want another look. For now, "
                                   "click Finish and play.");
    // The last step has a highlight in the eighth slot, although it has no click target.
    expectRectangles (26, { { 665, 306, 478, 284 }, { 692, 333, 63, 17 }, { 692, 365, 424, 36 },
                            { 692, 410, 424, 83 }, { 692, 526, 86, 42 }, { 960, 526, 69, 42 },
                            { 1039, 526, 77, 42 }, { 1326, 676, 249, 31 } });
}

TEST (TourFrames, StepsWithManyHighlightsKeepThemInOrder)
{
    // Twelve entries: seven card parts, then five highlights from left to right. The order matters
    // because clickTarget is an index into it.
    expectRectangles (18, { { 861, 557, 478, 312 }, { 888, 584, 54, 17 }, { 888, 616, 424, 36 },
                            { 888, 661, 424, 110 }, { 888, 805, 86, 42 }, { 1165, 805, 69, 42 },
                            { 1245, 805, 67, 42 }, { 112, 167, 227, 35 }, { 399, 167, 227, 35 },
                            { 687, 167, 226, 35 }, { 974, 167, 227, 35 }, { 1261, 167, 227, 35 } });
    EXPECT_EQ (frames[13].highlight (0), (DesignRect { 1272, 418, 43, 45 }));
    EXPECT_EQ (frames[13].highlight (3), (DesignRect { 1457, 204, 65, 31 }));
    EXPECT_EQ (frames[8].highlight (2), (DesignRect { 70, 367, 129, 30 }));
    EXPECT_EQ (frames[20].highlight (0), (DesignRect { 15, 100, 1537, 301 }));
    EXPECT_EQ (frames[25].highlight (0), (DesignRect { 1551, 13, 33, 38 }));
}

TEST (TourFrames, TypographicPunctuationIsUtf8)
{
    // The bytes are spelled out so that the test does not depend on the encoding of this source
    // file. A hex escape runs on over any hex digit, and here the "s" after \x99 ends it; a letter
    // from a to f would need a split literal.
    EXPECT_NE (std::strstr (frames[2].body, "Ulvo\xe2\x80\x99s selection"), nullptr);
    EXPECT_NE (std::strstr (frames[9].body, "the sample\xe2\x80\x99s original note"), nullptr);
    EXPECT_NE (std::strstr (frames[3].body, "with \xc3\x97 and"), nullptr);
}
