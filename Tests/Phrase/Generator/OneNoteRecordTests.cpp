/*
 * Pins the values that new session and playback records start with. Code that builds a record and
 * sets only some fields, as the phrase choice tests do, depends on the rest, so a changed default
 * alters results without any change at the caller.
 */
#include "OneNote/OneNoteRecords.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vornith::onenote;

TEST (OneNoteRecords, SessionDefaults)
{
    auto session = std::make_unique<Session> (0xABCDull);
    EXPECT_FALSE (session->enabled);
    EXPECT_EQ (session->index, 0);
    EXPECT_EQ (session->root, 60);
    EXPECT_EQ (session->mood, 0);
    EXPECT_EQ (session->genre, -1);
    EXPECT_EQ (session->soundBankVersion, 2);
    // -1 marks no preset, because 0 is a preset that index % 10 can give.
    for (int part = 0; part < 3; ++part)
        EXPECT_EQ (session->soundPresets[part], -1);
    // Matches the version that shuffle records, so a new session does not look outdated.
    EXPECT_EQ (session->catalogueVersion, 17);
    // Odd keys are major and even ones minor, with tonic (key - 1) / 2, so 2 is C minor.
    EXPECT_EQ (session->key, 2);
    EXPECT_EQ (session->resolvedKey, 2);
    EXPECT_EQ (session->complexity, 1);
    EXPECT_EQ (session->performanceVersion, 1);
    EXPECT_EQ (session->random, 0xABCDull);
    EXPECT_EQ (session->bag[1023], 0);
}

TEST (OneNoteRecords, PreparedDefaultsMarkAnEmptyMidiOnlyPhrase)
{
    struct VoiceStandIn
    {
        // A non-zero default shows that the nested voice records are really initialised.
        int marker = 7;
    };
    auto prepared = std::make_unique<BasicPrepared<VoiceStandIn>>();
    EXPECT_FALSE (prepared->enabled);
    EXPECT_TRUE (prepared->midiOnly);
    EXPECT_TRUE (prepared->performance);
    EXPECT_EQ (prepared->resolvedKey, 2);
    // The bounds start crossed, so the first note can set both.
    EXPECT_EQ (prepared->lowPitch, 127);
    EXPECT_EQ (prepared->highPitch, -127);
    EXPECT_EQ (prepared->presetNumbers[2], -1);
    EXPECT_EQ (prepared->presetSounds[1].marker, 7);
    EXPECT_EQ (std::size (prepared->events), 4160u);
    EXPECT_EQ (std::size (prepared->notes), 2048u);
    EXPECT_EQ (prepared->events[0].kind, -1);
}

TEST (OneNoteRecords, SmallRecordDefaults)
{
    const AuthoredBend bend;
    EXPECT_EQ (bend.sample, 0);
    EXPECT_EQ (bend.channel, 1);
    // The centre of MIDI's 14-bit pitch bend range, meaning no bend.
    EXPECT_EQ (bend.value, 8192);
    const Held held;
    EXPECT_EQ (held.count, 0);
    EXPECT_EQ (sizeof (held.count), 2u);
}
