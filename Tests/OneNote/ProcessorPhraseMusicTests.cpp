#include "PhraseKeyCheck.h"

#include <gtest/gtest.h>

#include <set>

using namespace onenote_test;

// Phrases rendered through the instrument are music, not noise: every note a phrase plays
// lies in the key it was asked for, and no note ever leaves the MIDI range, whatever key
// is held.

TEST (OneNotePhraseMusic, EveryMoodPlaysInsideItsKeyInMajorAndMinor)
{
    for (int mood = 0; mood <= 6; ++mood)
    {
        for (const bool major : { true, false })
        {
            StateText state;
            state.mood = mood;   // the mood's first entry; Cinematic's is its first arrangement
            state.key = state.resolvedKey = major ? 1 : 2;   // C major, C minor
            SCOPED_TRACE (juce::String (vornith::onenote::Controller::moodName (mood)) + (major ? " major" : " minor"));

            const auto loop = playOneLoop (state, 48);
            const auto onsets = noteOnsOf (loop.midi);
            ASSERT_FALSE (onsets.empty());
            EXPECT_EQ (loop.root % 12, 0);
            EXPECT_GT (loop.peak, 0.01f);
            for (const auto& n : onsets)
                EXPECT_TRUE (n.channel() >= 1 && n.channel() <= 3);

            // The first cinematic arrangement holds the minor third of its opening in a major key too.
            std::set<int> outside;
            for (const auto& note : notesOutsideKey (loop, major))
                if (! (mood == 6 && isOpeningMinorThird (note, loop)))
                    outside.insert ((note.note - loop.root + 120) % 12);
            EXPECT_TRUE (outside.empty()) << "pitch classes outside the key: " << outside.size() << " first "
                                          << (outside.empty() ? -1 : *outside.begin());
        }
    }
}

TEST (OneNotePhraseMusic, NotesStayInsideTheMidiRangeWhateverKeyIsHeld)
{
    for (int held : { 0, 1, 11, 60, 116, 127 })
    {
        SCOPED_TRACE (held);
        const auto loop = playOneLoop (StateText {}, held);
        const auto onsets = noteOnsOf (loop.midi);
        ASSERT_FALSE (onsets.empty());
        // The root moves by whole octaves only, and every note keeps its place in the phrase:
        // a note pushed past the range is never folded back into it.
        EXPECT_EQ (((loop.root - held) % 12 + 12) % 12, 0);
        EXPECT_GE (loop.root + loop.lowPitch, 0);
        EXPECT_LE (loop.root + loop.highPitch, 127);
        for (const auto& n : onsets)
        {
            EXPECT_GE (n.bytes[1] - loop.root, loop.lowPitch);
            EXPECT_LE (n.bytes[1] - loop.root, loop.highPitch);
        }
    }
}
