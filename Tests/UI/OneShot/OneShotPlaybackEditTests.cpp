/*
 * Checks the arithmetic behind the playback controls without a panel or a model. Moving one
 * position yields a new set of settings in which the markers stay ordered and inside 0 to 1. One
 * test traces chosen moves by number, another sweeps many moves through the validity check, and
 * the rest cover equality and slider captions.
 */
#include "UI/Panels/OneShotPlaybackEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using vornith::dsp::oneshot::PlaybackSettings;
using namespace vornith::ui;

// Builds settings from positions given as fractions of the sample. The loop mode defaults to 1, so
// a loop is set unless a test says otherwise; the reverse flag keeps its default.
PlaybackSettings make (double s, double e, double ls, double le, double fade = 0.0, int mode = 1)
{
    PlaybackSettings p;
    p.start = s;
    p.end = e;
    p.loopStart = ls;
    p.loopEnd = le;
    p.loopFade = fade;
    p.loopMode = mode;
    return p;
}

// The moved marker is clamped first, and the loop markers then give way where they would fall
// outside start and end. They are not dragged along otherwise: moving the end from 0.5 to 1 leaves
// the loop end at 0.5. Moving a loop marker does not shift the start or the end. The smallest
// distance between a pair is 0.00001, so a start of 0.9 against an end of 0.6 becomes 0.59999.
TEST (OneShotPlaybackEdit, MovesKeepTheMarkersInOrder)
{
    struct Case
    {
        const char* what;
        PlaybackSettings before;
        std::size_t position;
        double value;
        PlaybackSettings expected;
    };
    const Case cases[] {
        { "end under the loop end pulls the loop end", make (0, 1, 0.2, 0.8), endPosition, 0.5, make (0, 0.5, 0.2, 0.5) },
        { "end under the loop start pulls both", make (0, 1, 0.6, 0.8), endPosition, 0.5,
          make (0, 0.5, 0.5 - 0.00001, 0.5) },
        { "start past the end stops below it", make (0.1, 0.6, 0.2, 0.5), startPosition, 0.9,
          make (0.6 - 0.00001, 0.6, 0.6 - 0.00001, 0.6) },
        { "end before the start stops above it", make (0.3, 0.9, 0.4, 0.8), endPosition, 0.1,
          make (0.3, 0.3 + 0.00001, 0.3, 0.3 + 0.00001) },
        { "start above the loop start pushes it", make (0, 1, 0.2, 0.8), startPosition, 0.3, make (0.3, 1, 0.3, 0.8) },
        { "negative start is 0", make (0.2, 1, 0.2, 1), startPosition, -0.5, make (0, 1, 0.2, 1) },
        { "end past 1 is 1", make (0, 0.5, 0, 0.5), endPosition, 1.7, make (0, 1, 0, 0.5) },
        { "loop start below the start stops at it", make (0.2, 0.9, 0.4, 0.6), loopStartPosition, 0.1,
          make (0.2, 0.9, 0.2, 0.6) },
        { "loop start past the loop end", make (0.2, 0.9, 0.4, 0.6), loopStartPosition, 0.7,
          make (0.2, 0.9, 0.6 - 0.00001, 0.6) },
        { "loop end past the end stops at it", make (0.2, 0.9, 0.4, 0.6), loopEndPosition, 0.95,
          make (0.2, 0.9, 0.4, 0.9) },
        { "loop end below the loop start", make (0.2, 0.9, 0.4, 0.6), loopEndPosition, 0.3,
          make (0.2, 0.9, 0.4, 0.4 + 0.00001) },
        { "fade above 1 moves no marker", make (0.2, 0.9, 0.4, 0.6), loopFadePosition, 1.5,
          make (0.2, 0.9, 0.4, 0.6, 1.0) },
        { "fade below 0 moves no marker", make (0.2, 0.9, 0.4, 0.6, 0.3), loopFadePosition, -2.0,
          make (0.2, 0.9, 0.4, 0.6, 0.0) },
        { "a span smaller than the gap is kept, not pushed open", make (0.5, 0.500001, 0.5, 0.500001), endPosition,
          0.2, make (0.5, 0.500001, 0.5, 0.500001) },
    };
    for (const auto& c : cases)
    {
        // The markers are compared with a tolerance because sums such as 0.6 - 0.00001 may round
        // differently. The fade is clamped or passed through unchanged, so it has to match
        // exactly.
        const auto got = withPlaybackPosition (c.before, c.position, c.value);
        EXPECT_NEAR (got.start, c.expected.start, 1e-12) << c.what;
        EXPECT_NEAR (got.end, c.expected.end, 1e-12) << c.what;
        EXPECT_NEAR (got.loopStart, c.expected.loopStart, 1e-12) << c.what;
        EXPECT_NEAR (got.loopEnd, c.expected.loopEnd, 1e-12) << c.what;
        EXPECT_EQ (got.loopFade, c.expected.loopFade) << c.what;
        EXPECT_EQ (got.loopMode, c.before.loopMode) << c.what;
    }
}

// Makes 3 x 5 x 9 = 135 single moves, one from each start, position and value. The values include
// -1 and 2, which lie out of range, and points exactly one gap from both ends; the last start has
// a span of just two gaps.
TEST (OneShotPlaybackEdit, EveryMoveOfValidSettingsStaysValid)
{
    const double values[] { -1.0, 0.0, 0.00001, 0.25, 0.5, 0.75, 0.99999, 1.0, 2.0 };
    const PlaybackSettings starts[] { make (0, 1, 0, 1), make (0.2, 0.8, 0.3, 0.7), make (0.4, 0.40002, 0.4, 0.40002) };
    for (const auto& before : starts)
        for (std::size_t position = 0; position < 5; ++position)
            for (double v : values)
                EXPECT_TRUE (vornith::dsp::oneshot::validPlaybackSettings (withPlaybackPosition (before, position, v)))
                    << "position " << position << " value " << v;
}

// Equality is exact, so even the next representable double after 0.9 counts as a change. A rounded
// comparison would make small edits look like no edit.
TEST (OneShotPlaybackEdit, SettingsCompareExactlyFieldByField)
{
    const PlaybackSettings base = make (0.1, 0.9, 0.2, 0.8, 0.5, 1);
    EXPECT_TRUE (base == make (0.1, 0.9, 0.2, 0.8, 0.5, 1));
    const double tiny = std::nextafter (0.9, 1.0);
    EXPECT_FALSE (base == make (0.1, tiny, 0.2, 0.8, 0.5, 1)) << "no tolerance";
    auto reversed = base;
    reversed.reverse = true;
    EXPECT_FALSE (base == reversed);
    EXPECT_FALSE (base == make (0.1, 0.9, 0.2, 0.8, 0.5, 2));
    EXPECT_FALSE (base == make (0.1, 0.9, 0.2, 0.8, 0.6, 1));
    // Even the same object differs from itself once a field is NaN, as floating-point comparison
    // demands. Code that waits for two settings to become equal would wait forever on such a
    // value.
    auto withNan = base;
    withNan.loopFade = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE (withNan == withNan) << "a NaN never matches";
    EXPECT_TRUE (base != reversed);
}

// The fraction is shown as a percentage with two decimals after two spaces: 0.33333 gives 33.333,
// printed as 33.33%.
TEST (OneShotPlaybackEdit, SliderCaptions)
{
    EXPECT_EQ (playbackSliderCaption (startPosition, 0.125), "START  12.50%");
    EXPECT_EQ (playbackSliderCaption (endPosition, 1.0), "END  100.00%");
    EXPECT_EQ (playbackSliderCaption (loopStartPosition, 0.0), "LOOP START  0.00%");
    EXPECT_EQ (playbackSliderCaption (loopEndPosition, 0.33333), "LOOP END  33.33%");
    EXPECT_EQ (playbackSliderCaption (loopFadePosition, 0.5), "LOOP FADE  50.00%");
}
} // namespace
