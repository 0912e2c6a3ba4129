/*
 * Pins down which playback settings and samples count as valid. Settings are checked on their own
 * through validPlaybackSettings, then valid() is tried on whole samples with one property at a
 * time moved to its limit or past it. The two belong together: a sample with bad settings is
 * itself invalid.
 */
#include "DSP/OneShot/Sample.h"
#include "OneShotTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace testsupport;
using vornith::dsp::oneshot::validPlaybackSettings;

TEST (OneShotSample, PlaybackSettingsRule)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { PlaybackSettings s; bool valid; const char* what; };
    // The rule is 0 <= start < end <= 1, with start <= loopStart < loopEnd <= end, a fade up to 1
    // and a loop mode from 0 to 2. NaN in the fade is refused even with loop mode 0, where no loop
    // is played.
    const Case cases[] {
        { settings (0, 1, 0, 1, 0, false, 0), true, "defaults" },
        { settings (-0.0, 1, 0, 1, 0, false, 2), true, "negative zero start" },
        { settings (0.5, 0.5, 0.5, 0.5, 0, false, 0), false, "start equals end" },
        { settings (0, 1, 0.4, 0.4, 0, false, 1), false, "empty loop" },
        { settings (0, 0.9, 0, 1, 0, false, 1), false, "loop past end" },
        { settings (0.2, 1, 0.1, 1, 0, false, 1), false, "loop before start" },
        { settings (0, 1, 0, 1, 1.01, false, 1), false, "loop fade above 1" },
        { settings (0, 1, 0, 1, 0, false, 3), false, "unknown loop mode" },
        { settings (0, 1, 0, 1, 0, false, -1), false, "negative loop mode" },
        { settings (nan, 1, 0, 1, 0, false, 0), false, "NaN start" },
        { settings (0, 1, 0, 1, nan, false, 0), false, "NaN fade" },
        { settings (0, 1.5, 0, 1, 0, false, 0), false, "end above 1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (validPlaybackSettings (c.s), c.valid) << c.what;
}

TEST (OneShotSample, ValidityLimits)
{
    const auto two = makeAudio (2, [] (std::size_t) { return 0.5f; });
    EXPECT_TRUE (makeSample (two).valid()) << "two frames are enough";
    EXPECT_FALSE (makeSample (makeAudio (1, [] (std::size_t) { return 0.5f; })).valid());
    EXPECT_FALSE (makeSample (nullptr).valid());

    auto mismatched = std::make_shared<AudioData>();
    mismatched->left.assign (100, 0.1f);
    // One frame fewer on the right: the channels must have equal lengths unless the right one is
    // empty, which means mono.
    mismatched->right.assign (99, 0.1f);
    EXPECT_FALSE (makeSample (mismatched).valid());

    auto stereo = std::make_shared<AudioData>();
    stereo->left.assign (Sample::maxStereoFrames + 1, 0.0f);
    stereo->right.assign (Sample::maxStereoFrames + 1, 0.0f);
    EXPECT_FALSE (makeSample (stereo).valid());

    auto mono = std::make_shared<AudioData>();
    mono->left.assign (Sample::maxMonoFrames, 0.0f);
    EXPECT_TRUE (makeSample (mono).valid());
    // The sample shares this buffer, so one more frame takes the same audio from exactly the limit
    // to just past it.
    mono->left.push_back (0.0f);
    EXPECT_FALSE (makeSample (mono).valid());

    EXPECT_FALSE (makeSample (two, {}, 7999.0).valid());
    EXPECT_FALSE (makeSample (two, {}, 384001.0).valid());
    EXPECT_FALSE (makeSample (two, {}, std::numeric_limits<double>::infinity()).valid());
    EXPECT_TRUE (makeSample (two, {}, 384000.0).valid());
    // Root notes run from 0 to 127, so 128 and -1 are the nearest values outside.
    EXPECT_FALSE (makeSample (two, {}, 48000.0, 128).valid());
    EXPECT_FALSE (makeSample (two, {}, 48000.0, -1).valid());
    EXPECT_FALSE (makeSample (two, settings (0, 1, 0, 1, 0, false, 5)).valid());
}
} // namespace
