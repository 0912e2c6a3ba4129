// The welcome tour's step table: every step checked against a second table
// typed from the tour's script, the card's layout rules every step keeps, and
// whole records of a few steps.

#include "UI/Resources/TourImages.h"
#include "UI/Tour/TourFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace vornith::ui::tour
{
// Found by the test macros through the rectangle's own namespace.
bool operator== (const DesignRect& a, const DesignRect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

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

struct Script
{
    const char* image;
    const char* section;
    const char* primary;
    int highlights;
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

static_assert (std::size (script) == frameCount);

const DesignRect unused { 0, 0, 0, 0 };

void expectRectangles (int step, std::initializer_list<DesignRect> expected)
{
    SCOPED_TRACE ("step " + std::to_string (step));
    int index = 0;

    for (const auto& rectangle : expected)
    {
        EXPECT_EQ (frames[step].rectangles[index], rectangle) << "rectangle " << index;
        ++index;
    }

    for (; index < tour::placeCount; ++index)
        EXPECT_EQ (frames[step].rectangles[index], unused) << "rectangle " << index;
}
} // namespace

TEST (TourFrames, EveryStepShowsItsPictureSectionButtonAndTarget)
{
    for (int step = 0; step < frameCount; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        EXPECT_STREQ (frames[step].image, script[step].image);
        EXPECT_STREQ (frames[step].section, script[step].section);
        EXPECT_STREQ (frames[step].primary, script[step].primary);
        EXPECT_EQ (frames[step].highlightCount, script[step].highlights);
        EXPECT_EQ (frames[step].clickTarget, script[step].target);
    }
}

TEST (TourFrames, EveryPictureIsATourImageAndEveryTourImageIsShown)
{
    std::set<std::string> shown;

    for (const auto& frame : frames)
    {
        EXPECT_NE (QuarmeloTourImages::getNamedResourceOriginalFilename (frame.image), nullptr) << frame.image;
        shown.insert (frame.image);
    }

    EXPECT_EQ ((int) shown.size(), QuarmeloTourImages::namedResourceListSize);
}

TEST (TourFrames, EveryCardKeepsTheSameMarginsAndButtonSizes)
{
    for (int step = 0; step < frameCount; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        const auto* r = frames[step].rectangles;
        const auto& card = r[tour::card];

        EXPECT_EQ (card.w, 478);

        for (auto place : { tour::sectionLabel, tour::titleLabel, tour::bodyLabel, tour::skipButton })
            EXPECT_EQ (r[place].x, card.x + 27) << "place " << place;

        EXPECT_EQ (r[tour::sectionLabel].y, card.y + 27);
        EXPECT_EQ (r[tour::sectionLabel].h, 17);
        EXPECT_EQ (r[tour::titleLabel].y, r[tour::sectionLabel].y + 32);
        EXPECT_EQ (r[tour::titleLabel].w, 424);
        EXPECT_EQ (r[tour::bodyLabel].w, 424);
        EXPECT_GT (r[tour::bodyLabel].y, r[tour::titleLabel].y + r[tour::titleLabel].h);
        EXPECT_LT (r[tour::bodyLabel].y + r[tour::bodyLabel].h, r[tour::skipButton].y);

        EXPECT_EQ (r[tour::skipButton].w, 86);
        EXPECT_EQ (r[tour::skipButton].h, 42);
        EXPECT_EQ (r[tour::skipButton].y + 42 + 22, card.y + card.h);
        EXPECT_EQ (r[tour::primaryButton].y, r[tour::skipButton].y);
        EXPECT_EQ (r[tour::primaryButton].h, 42);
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
        ASSERT_GE (frame.highlightCount, 0);
        ASSERT_LE (frame.highlightCount, tour::maxHighlights);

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
            EXPECT_LE (h.x + h.w, 1600);
            EXPECT_LE (h.y + h.h, 900);
        }

        EXPECT_LT (frame.clickTarget, frame.highlightCount);
    }
}

TEST (TourFrames, TextsAreWholeAndSectionsCountUpToSeventeen)
{
    int lastSection = 0;

    for (int step = 0; step < frameCount; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        const auto& frame = frames[step];

        for (const auto* text : { frame.section, frame.title, frame.body, frame.primary })
        {
            ASSERT_NE (text, nullptr);
            const std::string s (text);
            EXPECT_FALSE (s.empty());
            EXPECT_NE (s.front(), ' ');
            EXPECT_NE (s.back(), ' ');
        }

        if (step == 0)
            continue;

        const std::string section (frame.section);
        const auto counter = section.find ("   ");
        ASSERT_NE (counter, std::string::npos);
        const auto number = std::stoi (section.substr (counter + 3));
        EXPECT_EQ (section.substr (section.find (" / ")), " / 17");
        EXPECT_TRUE (number == lastSection || number == lastSection + 1) << section;
        lastSection = number;
    }

    EXPECT_EQ (lastSection, 17);
}

TEST (TourFrames, WholeRecordsOfTheFirstSecondAndLastSteps)
{
    EXPECT_STREQ (frames[0].title, "Welcome to QUARMELO");
    EXPECT_STREQ (frames[0].body, "Start with the sound of an analog synth. Play a whole melody with one note, or find "
                                  "your sound in 500+ factory presets. This tour shows you how to play, shape and save "
                                  "a sound.");
    expectRectangles (0, { { 546, 296, 478, 312 }, { 573, 323, 68, 17 }, { 573, 355, 424, 36 },
                           { 573, 400, 424, 110 }, { 573, 544, 86, 42 }, unused, { 890, 544, 107, 42 } });

    EXPECT_STREQ (frames[1].title, "Find your first sound");
    EXPECT_STREQ (frames[1].body, "Above the keyboard on the left, click the preset name to open the browser.");
    expectRectangles (1, { { 150, 257, 478, 257 }, { 177, 284, 57, 17 }, { 177, 316, 424, 36 },
                           { 177, 361, 424, 55 }, { 177, 450, 86, 42 }, { 380, 450, 69, 42 },
                           { 459, 450, 142, 42 }, { 145, 545, 375, 34 } });

    EXPECT_STREQ (frames[26].title, "Replay the welcome tour");
    EXPECT_STREQ (frames[26].body, "Choose Replay welcome tour in Settings whenever you want another look. For now, "
                                   "click Finish and play.");
    expectRectangles (26, { { 665, 306, 478, 284 }, { 692, 333, 63, 17 }, { 692, 365, 424, 36 },
                            { 692, 410, 424, 83 }, { 692, 526, 86, 42 }, { 960, 526, 69, 42 },
                            { 1039, 526, 77, 42 }, { 1326, 516, 249, 31 } });
}

TEST (TourFrames, StepsWithManyHighlightsKeepThemInOrder)
{
    expectRectangles (18, { { 861, 557, 478, 312 }, { 888, 584, 54, 17 }, { 888, 616, 424, 36 },
                            { 888, 661, 424, 110 }, { 888, 805, 86, 42 }, { 1165, 805, 69, 42 },
                            { 1245, 805, 67, 42 }, { 153, 142, 130, 33 }, { 426, 142, 133, 33 },
                            { 703, 142, 134, 33 }, { 981, 142, 133, 33 }, { 1256, 142, 134, 33 } });
    EXPECT_EQ (frames[13].highlight (0), (DesignRect { 1254, 373, 43, 72 }));
    EXPECT_EQ (frames[13].highlight (3), (DesignRect { 1417, 190, 64, 31 }));
    EXPECT_EQ (frames[8].highlight (2), (DesignRect { 106, 336, 125, 28 }));
    EXPECT_EQ (frames[20].highlight (0), (DesignRect { 15, 100, 1537, 301 }));
    EXPECT_EQ (frames[25].highlight (0), (DesignRect { 1551, 13, 33, 38 }));
}

TEST (TourFrames, TypographicPunctuationIsUtf8)
{
    EXPECT_NE (std::strstr (frames[2].body, "Ulvo\xe2\x80\x99s selection"), nullptr);
    EXPECT_NE (std::strstr (frames[9].body, "the sample\xe2\x80\x99s original note"), nullptr);
    EXPECT_NE (std::strstr (frames[3].body, "with \xc3\x97 and"), nullptr);
}
