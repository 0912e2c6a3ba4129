#include "PhraseKeyCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace onenote_test;

// The cinematic set is major material. Its first arrangement (chords 0 with their partner lead,
// cinematic 20) is played through the instrument in C major and in A minor, the two keys of the
// same scale: every note of the chords, the bass drawn from them and the lead is in the key,
// apart from the minor third the opening borrows in a major key, and nothing plays the major
// third against that.

namespace
{
struct KeyCase
{
    const char* name;
    int resolvedKey;   // odd major, even minor; tonic (resolvedKey - 1) / 2
    bool major;
};

std::string describeNotes (const std::vector<SoundingNote>& notes, const PlayedLoop& loop)
{
    std::string text;
    for (const auto& n : notes)
        text += " {channel " + std::to_string (n.channel) + " pitch " + std::to_string (n.note - loop.root) + " ticks "
                + std::to_string (n.start / PlayedLoop::samplesPerTick) + ".." + std::to_string (n.end / PlayedLoop::samplesPerTick) + "}";
    return text;
}
} // namespace

TEST (CinematicArrangementKey, FirstArrangementAndItsLeadPlayInsideCMajorAndAMinor)
{
    for (const auto& key : { KeyCase { "C major", 1, true }, KeyCase { "A minor", 20, false } })
    {
        SCOPED_TRACE (key.name);
        StateText state;
        state.mood = 6;
        state.index = 3436;
        state.key = state.resolvedKey = key.resolvedKey;

        const auto loop = playOneLoop (state, 48);
        ASSERT_EQ (loop.root % 12, (key.resolvedKey - 1) / 2);
        const auto notes = soundingNotes (loop);
        for (int channel = 1; channel <= 3; ++channel)
            ASSERT_TRUE (std::any_of (notes.begin(), notes.end(), [channel] (const auto& n) { return n.channel == channel; }))
                << "channel " << channel << " is silent";

        auto outside = notesOutsideKey (loop, key.major);
        if (key.major)
        {
            const auto borrowed = std::find_if (outside.begin(), outside.end(), [&loop] (const auto& n) { return isOpeningMinorThird (n, loop); });
            ASSERT_NE (borrowed, outside.end()) << "the opening lost its minor third";
            for (const auto& n : notes)
            {
                const bool majorThird = ((n.note - loop.root) % 12 + 12) % 12 == 4;
                EXPECT_FALSE (majorThird && n.overlaps (*borrowed)) << "major third against the opening's minor third:"
                                                                    << describeNotes ({ n }, loop);
            }
            outside.erase (borrowed);
        }
        EXPECT_TRUE (outside.empty()) << "outside the key:" << describeNotes (outside, loop);
    }
}
