#include "engine/Catalogue.h"
#include "engine/PhraseChoice.h"
#include "engine/PhraseCompiler.h"
#include "OpeningMinorThird.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace vornith::onenote;

namespace
{
struct NoVoice
{
};
using RenderPrepared = BasicPrepared<NoVoice>;

struct Example
{
    int mood;
    int key;        // 1..24: odd major, even minor; tonic (key - 1) / 2
    int heldKey;    // the key the player holds
};

/** The root a phrase plays at when the player holds heldKey, as playback places it: the key's
    tonic offset added to the held key (holding C plays the named key), then fitted by
    octaves onto the keyboard. */
int playedRoot (const Session& session, const RenderPrepared& p, int heldKey)
{
    return PhraseCompiler::fitRoot (p.performance, p.lowPitch, p.highPitch, heldKey + (session.resolvedKey - 1) / 2);
}
} // namespace

// A few phrases per mood, dealt from the bag as a player would get them, played in several
// keys at several held keys: every note is a MIDI note in the key's scale, and every part sounds.
TEST (RenderedExamples, PhrasesOfEveryMoodPlayInKeyOnTheKeyboard)
{
    const Example examples[] { { 0, 2, 48 }, { 0, 11, 96 }, { 1, 5, 60 }, { 2, 12, 30 }, { 3, 17, 72 },
                               { 4, 24, 64 }, { 5, 8, 20 }, { 6, 13, 110 }, { 6, 4, 57 } };
    static constexpr bool majorScale[12] { true, false, true, false, true, true, false, true, false, true, false, true };
    static constexpr bool minorScale[12] { true, false, true, true, false, true, false, true, true, false, true, false };

    for (const auto& example : examples)
    {
        auto session = std::make_unique<Session> (0x5EED0000u + (unsigned) example.mood);
        session->mood = example.mood;
        session->key = example.key;
        auto prepared = std::make_unique<RenderPrepared>();
        for (int deal = 0; deal < 4; ++deal)
        {
            PhraseChoice::chooseNext (*session);
            for (auto& sound : session->sounds)
                sound = session->index;
            compileSession (*session, *prepared, [] (int, int, NoVoice&) { return false; });
            ASSERT_EQ (session->resolvedKey, example.key);

            const bool major = example.key % 2 == 1;
            const int root = playedRoot (*session, *prepared, example.heldKey);
            ASSERT_EQ (((root - example.heldKey) % 12 + 12) % 12, (example.key - 1) / 2);
            ASSERT_GT (prepared->noteCount, 0) << session->index;
            for (int i = 0; i < prepared->noteCount; ++i)
            {
                const int note = root + prepared->notes[i].pitch;
                ASSERT_GE (note, 0) << session->index;
                ASSERT_LE (note, 127) << session->index;
                const int degree = ((note - root) % 12 + 12) % 12;
                if (! isOpeningMinorThird (session->index, major, prepared->notes[i]))
                {
                    ASSERT_TRUE (major ? majorScale[degree] : minorScale[degree])
                        << "index " << session->index << " key " << example.key << " note " << note;
                }
            }

            std::set<int> parts;
            for (int i = 0; i < prepared->noteCount; ++i)
                parts.insert (prepared->notes[i].part);
            if (! Catalogue::isAuthored (session->index) || Catalogue::isCinematic (session->index))
            {
                EXPECT_EQ (parts.size(), 3u) << "a silent part in " << session->index;
            }
        }
    }
}
