/*
 * Exports saved sessions as MIDI files and checks the bytes that come out. exportState writes one
 * to a temporary file and reads it back twice, with the local parseSmf and with juce::MidiFile, so
 * the two readers can be held against each other. Both results are reduced to sorted note rows by
 * notesOf and compared with expectedNotes, which works the rows out from the decoded session.
 * Other tests look at tempo, key signature, track names, the end of each track, refused exports
 * and repeatability.
 */
#include "ControllerRig.h"

#include "engine/Catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>

using namespace onenote_test;
using vornith::onenote::Catalogue;
using vornith::onenote::Session;
using Kind = Controller::MidiExport;

namespace
{
/** A Standard MIDI File reader of its own, sharing nothing with the writer: running status,
    meta and system-exclusive events, variable-length numbers. */
struct SmfEvent
{
    // Absolute position from the start of the track, summed from the delta times in the file.
    long tick = 0;
    int status = 0;            // 0xFF for meta events
    // Stays -1 for anything but a meta event, so a search by meta type cannot hit a note.
    int metaType = -1;
    // The payload alone, without the status, meta type or length bytes.
    std::vector<std::uint8_t> data;
};

struct SmfFile
{
    int format = -1;
    int division = 0;
    std::vector<std::vector<SmfEvent>> tracks;
};

// Returns nothing as soon as a chunk name, length or event does not fit. Bytes after the last
// announced track are ignored.
std::optional<SmfFile> parseSmf (const std::vector<std::uint8_t>& bytes)
{
    size_t at = 0;
    // u16 and u32 do not check bounds themselves, so need must cover their bytes first.
    auto need = [&] (size_t n) { return at + n <= bytes.size(); };
    auto u16 = [&] { const int v = (bytes[at] << 8) | bytes[at + 1]; at += 2; return v; };
    auto u32 = [&] { const long v = ((long) bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]; at += 4; return v; };
    // Reads a variable-length number: seven bits per byte, highest first, with the top bit set on
    // all but the last. The bytes 0x87 0x40 give (7 << 7) | 64 = 960. It fails if the chunk ends
    // first or the fourth byte still asks for more.
    auto vlq = [&] (size_t end) -> std::optional<long>
    {
        long v = 0;
        for (int i = 0; i < 4 && at < end; ++i)
        {
            const int b = bytes[at++];
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                return v;
        }
        return std::nullopt;
    };

    SmfFile file;
    // The header takes 14 bytes: a four-byte name, a four-byte length and six bytes of data.
    if (! need (14) || std::string (bytes.begin(), bytes.begin() + 4) != "MThd")
        return std::nullopt;
    at = 4;
    if (u32() != 6)
        return std::nullopt;
    file.format = u16();
    const int trackCount = u16();
    file.division = u16();

    for (int t = 0; t < trackCount; ++t)
    {
        if (! need (8) || std::string (bytes.begin() + (long) at, bytes.begin() + (long) at + 4) != "MTrk")
            return std::nullopt;
        at += 4;
        const size_t length = (size_t) u32();
        // Events are held to the end of their own chunk, so a bad length inside one track cannot
        // run into the next.
        const size_t end = at + length;
        if (end > bytes.size())
            return std::nullopt;

        std::vector<SmfEvent> track;
        long tick = 0;
        int running = 0;
        while (at < end)
        {
            const auto delta = vlq (end);
            // A delta time must be followed by an event, so a chunk that stops right after one is
            // rejected.
            if (! delta || at >= end)
                return std::nullopt;
            tick += *delta;
            SmfEvent event;
            event.tick = tick;
            int status = bytes[at];
            // A set top bit marks a status byte, which is consumed. Otherwise this is already the
            // first data byte, so it stays unread and the previous status applies: after 90 3C 64,
            // the bytes 60 3C 00 mean note 60 again, 96 ticks later, with velocity 0.
            if (status & 0x80)
                ++at;
            else if (running != 0)
                status = running;
            else
                return std::nullopt;
            event.status = status;

            if (status == 0xFF || status == 0xF0 || status == 0xF7)
            {
                if (status == 0xFF)
                    event.metaType = bytes[at++];
                const auto size = vlq (end);
                if (! size || at + (size_t) *size > end)
                    return std::nullopt;
                event.data.assign (bytes.begin() + (long) at, bytes.begin() + (long) at + *size);
                at += (size_t) *size;
                // Meta and system-exclusive events cancel running status, so the next event must
                // bring its own status byte.
                running = 0;
            }
            else
            {
                // Program change and channel pressure carry one data byte, the other channel
                // messages two.
                const size_t size = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 1 : 2;
                if (at + size > end)
                    return std::nullopt;
                event.data.assign (bytes.begin() + (long) at, bytes.begin() + (long) (at + size));
                at += size;
                running = status;
            }
            track.push_back (event);
        }
        file.tracks.push_back (track);
    }
    return file;
}

/** (tick, channel, note, velocity; 0 for a note-off) of every note message. */
using NoteRow = std::tuple<long, int, int, int>;

// A note-on with velocity 0 and a real note-off give the same row, since MIDI treats both as a
// release; release velocity is dropped. Sorting across tracks makes the result independent of how
// the notes were spread over them.
std::vector<NoteRow> notesOf (const SmfFile& file)
{
    std::vector<NoteRow> rows;
    for (const auto& track : file.tracks)
        for (const auto& e : track)
            if ((e.status & 0xF0) == 0x90 || (e.status & 0xF0) == 0x80)
                rows.emplace_back (e.tick, (e.status & 0x0F) + 1, e.data[0], (e.status & 0xF0) == 0x90 ? e.data[1] : 0);
    std::sort (rows.begin(), rows.end());
    return rows;
}

// Gives rows in the same form as the overload above. JUCE keeps ticks as doubles, hence the
// rounding, and its isNoteOn is false for velocity 0.
std::vector<NoteRow> notesOf (const juce::MidiFile& file)
{
    std::vector<NoteRow> rows;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack (t))
        {
            const auto& m = holder->message;
            if (m.isNoteOnOrOff())
                rows.emplace_back (juce::roundToInt (m.getTimeStamp()), m.getChannel(), m.getNoteNumber(),
                                   m.isNoteOn() ? m.getVelocity() : 0);
        }
    std::sort (rows.begin(), rows.end());
    return rows;
}

// Returns the first name found; a track without one and a track with an empty one look the same
// here.
std::string trackName (const std::vector<SmfEvent>& track)
{
    for (const auto& e : track)
        if (e.metaType == 3)
            return std::string (e.data.begin(), e.data.end());
    return {};
}

// The pointer leads into the given track, so the parsed file must outlive it.
const SmfEvent* firstMeta (const std::vector<SmfEvent>& track, int type)
{
    for (const auto& e : track)
        if (e.metaType == type)
            return &e;
    return nullptr;
}

// One export in three forms: the raw bytes and what each of the two readers made of them.
struct Exported
{
    juce::MemoryBlock bytes;
    SmfFile smf;
    juce::MidiFile juceFile;
};

class MidiExport : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each gets its own path, and JUCE deletes
    // the file when the fixture goes. Exports within one test share the path and overwrite each
    // other.
    juce::TemporaryFile temporary { ".mid" };

    std::unique_ptr<Exported> exportState (const juce::String& state, Kind kind, double bpm = 120.0)
    {
        const auto file = temporary.getFile();
        // Checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
        // After a failure the caller still gets an object, perhaps with no tracks in it.
        EXPECT_TRUE (Controller::exportStateMidi (state, file, bpm, true, kind));
        auto result = std::make_unique<Exported>();
        EXPECT_TRUE (file.loadFileAsData (result->bytes));
        const auto* data = static_cast<const std::uint8_t*> (result->bytes.getData());
        auto parsed = parseSmf (std::vector<std::uint8_t> (data, data + result->bytes.getSize()));
        EXPECT_TRUE (parsed.has_value());
        if (parsed)
            result->smf = *parsed;
        // The stream reads the block in place without a copy, so result->bytes must not change
        // while it is in use.
        juce::MemoryInputStream stream (result->bytes, false);
        int fileType = -1;
        // The true asks JUCE to add missing note-offs. An unreleased note in the file would then
        // show up as an extra row when the two readers are compared.
        EXPECT_TRUE (result->juceFile.readFrom (stream, true, &fileType));
        EXPECT_EQ (fileType, result->smf.format);
        return result;
    }

    /** The notes the phrase of a saved state should give, at the root playback would use. */
    static std::vector<NoteRow> expectedNotes (const juce::String& state, int onlyPart, bool mergeToChannelOne)
    {
        // Decoding, preparing and fitting the root go through the Controller's own functions, so a
        // comparison with these rows tests how the notes are written rather than those steps.
        auto session = std::make_unique<Session>();
        EXPECT_TRUE (Controller::decode (state, *session));
        auto p = std::make_unique<Controller::Prepared>();
        Controller::prepareSession (*session, *p);
        const int root = Controller::fit (*p, session->root);
        std::vector<NoteRow> rows;
        for (int i = 0; i < p->noteCount; ++i)
        {
            const auto& n = p->notes[i];
            // Leaves out other parts when one is asked for, muted parts, and notes outside the
            // MIDI range: a root of 60 with a pitch of 70 gives 130 and no rows.
            if ((onlyPart >= 0 && n.part != onlyPart) || p->mute[n.part] || root + n.pitch < 0 || root + n.pitch > 127)
                continue;
            // Parts count from 0 and channels from 1, so the lead, part 2, stays on channel 3 even
            // when exported alone.
            const int channel = mergeToChannelOne ? 1 : n.part + 1;
            rows.emplace_back (n.start, channel, root + n.pitch, n.velocity);
            // The release is a row of its own with velocity 0, the form notesOf gives it.
            rows.emplace_back (n.start + n.length, channel, root + n.pitch, 0);
        }
        std::sort (rows.begin(), rows.end());
        return rows;
    }

    // The end marker must come last, appear once, and sit at the loop's end or at the last event
    // if that is later. With a loop of 3840 ticks, a last event at 3800 puts it at 3840, and one
    // at 3900 puts it at 3900.
    static void expectEndOfTrackLast (const std::vector<SmfEvent>& track, long loopTicks)
    {
        // In this helper a failed ASSERT leaves only the helper; the calling test goes on.
        ASSERT_FALSE (track.empty());
        EXPECT_EQ (track.back().metaType, 0x2F);
        long latest = 0;
        for (size_t i = 0; i + 1 < track.size(); ++i)
        {
            EXPECT_NE (track[i].metaType, 0x2F);
            latest = std::max (latest, track[i].tick);
        }
        EXPECT_EQ (track.back().tick, std::max (loopTicks, latest));
    }
};

// Mood 0 is the default of StateText, and the track name test confirms that it is called Dark.
StateText darkState()
{
    StateText state;
    state.root = 50;
    return state;
}
} // namespace

TEST_F (MidiExport, TracksPerPartFile)
{
    const auto state = darkState().text();
    const auto out = exportState (state, Kind::tracksPerPart, 140.0);
    const auto& smf = out->smf;
    EXPECT_EQ (smf.format, 1);
    EXPECT_EQ (smf.division, 960);
    ASSERT_EQ (smf.tracks.size(), 4u);

    const auto& conductor = smf.tracks[0];
    EXPECT_EQ (trackName (conductor), "");
    const auto* tempo = firstMeta (conductor, 0x51);
    ASSERT_NE (tempo, nullptr);
    // The tempo is stored as microseconds per quarter note in three bytes, highest first:
    // 60,000,000 / 140 is 428,571 after rounding.
    EXPECT_EQ ((tempo->data[0] << 16) | (tempo->data[1] << 8) | tempo->data[2], 428571);
    const auto* time = firstMeta (conductor, 0x58);
    ASSERT_NE (time, nullptr);
    EXPECT_EQ (time->data[0], 4);
    EXPECT_EQ (time->data[1], 2);   // a quarter note as a power of two
    ASSERT_NE (firstMeta (conductor, 0x59), nullptr);

    auto session = std::make_unique<Session>();
    ASSERT_TRUE (Controller::decode (state, *session));
    auto p = std::make_unique<Controller::Prepared>();
    Controller::prepareSession (*session, *p);
    const auto mood = std::string (Controller::moodName (Catalogue::addressAt (p->index).mood));
    ASSERT_EQ (mood, "Dark");
    EXPECT_EQ (trackName (smf.tracks[1]), "Dark Chords");
    EXPECT_EQ (trackName (smf.tracks[2]), "Dark Bass");
    EXPECT_EQ (trackName (smf.tracks[3]), "Dark Lead");
    for (size_t t = 1; t < 4; ++t)
    {
        expectEndOfTrackLast (smf.tracks[t], p->loopTicks);
        for (const auto& e : smf.tracks[t])
        {
            // Statuses from 0xF0 up are meta or system events and carry no channel. For the rest,
            // the track number equals the channel, since track 0 is the conductor.
            if (e.status < 0xF0)
            {
                EXPECT_EQ ((e.status & 0x0F) + 1, (int) t);
            }
        }
    }

    // Compares the local reader with the expected rows, then JUCE with the local reader. The last
    // check is needed because two empty lists would also be equal.
    EXPECT_EQ (notesOf (smf), expectedNotes (state, -1, false));
    EXPECT_EQ (notesOf (out->juceFile), notesOf (smf));
    EXPECT_FALSE (notesOf (smf).empty());
}

TEST_F (MidiExport, SingleTrackKinds)
{
    auto base = darkState();
    // Mutes the bass, so its rows must be missing from the merged file too and the bass-only file
    // must hold no notes at all.
    base.mute[1] = true;
    const auto state = base.text();

    struct Case { Kind kind; const char* name; int part; };
    const Case cases[] { { Kind::allLayers, "QUARMELO All Layers", -1 }, { Kind::chordsOnly, "QUARMELO Chords", 0 },
                         { Kind::bassOnly, "QUARMELO Bass", 1 }, { Kind::leadOnly, "QUARMELO Lead", 2 } };
    for (const auto& c : cases)
    {
        const auto out = exportState (state, c.kind);
        ASSERT_EQ (out->smf.tracks.size(), 1u) << c.name;
        EXPECT_EQ (out->smf.format, 0);
        EXPECT_EQ (out->smf.division, 960);
        const auto& track = out->smf.tracks[0];
        EXPECT_EQ (trackName (track), c.name);
        // trackName stops at the first name, so the names are counted to catch a second one.
        int names = 0;
        for (const auto& e : track)
            names += e.metaType == 3 ? 1 : 0;
        EXPECT_EQ (names, 1) << "no per-part names in a single track";
        ASSERT_NE (firstMeta (track, 0x51), nullptr);
        ASSERT_NE (firstMeta (track, 0x58), nullptr);
        ASSERT_NE (firstMeta (track, 0x59), nullptr);

        // Only the merged kind moves everything to channel 1; the single-part kinds keep their
        // part's channel.
        const auto expected = expectedNotes (state, c.part, c.kind == Kind::allLayers);
        EXPECT_EQ (notesOf (out->smf), expected) << c.name;
        EXPECT_EQ (notesOf (out->juceFile), expected) << c.name;
        if (c.kind == Kind::bassOnly)
            EXPECT_TRUE (expected.empty());   // the Bass is muted
        else
            EXPECT_FALSE (expected.empty());

        auto session = std::make_unique<Session>();
        ASSERT_TRUE (Controller::decode (state, *session));
        auto p = std::make_unique<Controller::Prepared>();
        Controller::prepareSession (*session, *p);
        // Holds for the muted bass as well: a track without notes must still last the whole loop.
        expectEndOfTrackLast (track, p->loopTicks);
    }
}

TEST_F (MidiExport, TempoOutsideTheRangePlaysAt120)
{
    // Zero and 500 lie outside the range on either side. NaN is listed because every ordered
    // comparison with it is false, so a plain check for too low or too high would let it through.
    for (double bpm : { 0.0, 500.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        const auto out = exportState (darkState().text(), Kind::leadOnly, bpm);
        const auto* tempo = firstMeta (out->smf.tracks[0], 0x51);
        ASSERT_NE (tempo, nullptr);
        // 60,000,000 / 120 = 500,000 microseconds per quarter note.
        EXPECT_EQ ((tempo->data[0] << 16) | (tempo->data[1] << 8) | tempo->data[2], 500000) << bpm;
    }
}

TEST_F (MidiExport, KeySignatureOfTheResolvedKey)
{
    struct Case { int resolvedKey; int sharps; bool minor; };
    // Even keys are minor, odd ones major, and the tonic is (resolvedKey - 1) / 2. So 2 is C minor
    // with three flats, 3 is D flat major with five, 20 is A minor with none and 15 is G major
    // with one sharp.
    for (const auto c : { Case { 2, -3, true }, Case { 3, -5, false }, Case { 20, 0, true }, Case { 15, 1, false } })
    {
        StateText state;
        state.format = 4;   // performance version 0: the key comes from the session
        state.catalogueVersion = 16;
        state.key = state.resolvedKey = c.resolvedKey;
        const auto out = exportState (state.text(), Kind::tracksPerPart);
        const auto* key = firstMeta (out->smf.tracks[0], 0x59);
        ASSERT_NE (key, nullptr);
        // Flats are stored as a negative signed byte: three flats arrive as 0xFD, which reads as
        // 253 without the cast and as -3 with it.
        EXPECT_EQ ((int) (std::int8_t) key->data[0], c.sharps) << c.resolvedKey;
        EXPECT_EQ (key->data[1], c.minor ? 1 : 0) << c.resolvedKey;
    }
}

TEST_F (MidiExport, RefusalsLeaveTheFileAlone)
{
    auto controller = makeController();
    const auto file = temporary.getFile();
    // Known content shows whether a refused export touched the file, even just to empty it.
    ASSERT_TRUE (file.replaceWithText ("keep me"));
    EXPECT_FALSE (controller->exportMidi (file, 120.0, false, Kind::leadOnly));
    EXPECT_FALSE (controller->exportMidi (file, 120.0, true, static_cast<Kind> (5)));
    // This state names its format and nothing else, so the refusal comes from reading the session.
    EXPECT_FALSE (Controller::exportStateMidi ("{\"format\":5}", file, 120.0, true, Kind::leadOnly));
    EXPECT_EQ (file.loadFileAsString(), "keep me");

    // The same path accepts a valid export, so the refusals above were not caused by a file that
    // could not be written.
    EXPECT_TRUE (controller->exportMidi (file, 120.0, true, Kind::leadOnly));
    EXPECT_NE (file.loadFileAsString(), "keep me");
}

TEST_F (MidiExport, TheSameStateGivesTheSameBytes)
{
    const auto state = darkState().text();
    const auto first = exportState (state, Kind::tracksPerPart);
    // Overwrites the first export on disk, but each result holds its own copy of the bytes.
    const auto second = exportState (state, Kind::tracksPerPart);
    EXPECT_EQ (first->bytes, second->bytes);
}

TEST_F (MidiExport, TheRunningControllerExportsWhatItPlays)
{
    auto controller = makeController (31);
    controller->setMood (2);
    controller->setEnabled (true);
    const auto file = temporary.getFile();
    ASSERT_TRUE (controller->exportMidi (file, 120.0, true, Kind::tracksPerPart));
    const auto viaState = exportState (controller->saveState(), Kind::tracksPerPart);
    juce::MemoryBlock direct;
    ASSERT_TRUE (file.loadFileAsData (direct));
    EXPECT_EQ (direct, viaState->bytes);
}
