/*
 * Damages One-Shot payload texts one detail at a time and checks that the decoder returns null
 * together with one exact sentence. Two good payloads are encoded once and kept as text; an Edit
 * changes the parsed JSON tree, the result is written back to text, and expectSentences decodes
 * it. Since a refusal carries a single sentence, a case must be correct in whatever is checked
 * before the rule it aims at, which is why digests and lengths are often recomputed. The sentences
 * are compared in full, so rewording one in the decoder means changing it here. The last test
 * compares the payload's own Base64 decoder with JUCE's.
 */
#include "SamplesTestSupport.h"

#include "State/Samples/OneShotPayloadAudio.h"
#include "State/Samples/OneShotPcm.h"
#include "State/Samples/OneShotState.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quarmelo::test::samples;
using vornith::state::OneShotAsset;
using vornith::state::OneShotPcm;
using vornith::state::OneShotState;

namespace
{
const char* const payloadTooLarge = "The One-Shot payload exceeds 65 MiB.";
const char* const payloadInvalid = "The One-Shot payload is invalid.";
const char* const notSupported = "This One-Shot format is not supported.";
const char* const badTable = "Invalid One-Shot audio table.";
const char* const badEntry = "Invalid One-Shot audio entry.";
const char* const badDescription = "Invalid One-Shot audio description.";
const char* const overSixteen = "A One-Shot exceeds the 16 MiB decoded audio limit.";
const char* const badBase64 = "Invalid One-Shot base64 data.";
const char* const badChecksum = "The One-Shot audio failed its bounded size or checksum check.";
const char* const notFiniteRefusal = "One-Shot audio must contain finite samples within +/-64.";
const char* const overFortyEight = "The One-Shot set exceeds 48 MiB decoded audio.";
const char* const badRoundRobin = "Use one to four round-robin samples per oscillator.";
const char* const badSample = "A One-Shot sample description is invalid.";
const char* const badReference = "The One-Shot playback settings or audio reference are invalid.";
const char* const badTuning = "One-Shot tuning, rate or playback settings are invalid.";
const char* const unreferenced = "The One-Shot payload contains unreferenced audio.";
const char* const wavetableTooLarge = "The custom wavetable payload exceeds 9 MiB.";
const char* const roundRobinInWavetables = "Round-robin sets are only supported in One-Shot mode.";
const char* const stereoWavetable = "Wavetables must be mono, with complete 2048-sample frames.";
// The literal is split after the dash bytes because a hex escape takes as many hex digits as
// follow it: joined up, the 2, 5 and 6 of 256 would become part of \x93.
const char* const badFrames =
    "Use 1\xe2\x80\x93" "256 complete mono frames of 2048 samples containing a finite, non-silent waveform.";

/** A version 2 payload: lane 0 holds 8 mono frames, lanes 1 and 2 are empty. */
const juce::String& basePayload()
{
    // Encoded on first use and then shared by the tests. Edits work on a tree parsed from this
    // text, so no case can affect another.
    static const juce::String text = OneShotState::encode (
        OneShotState::fromSamples ({ makeUserAsset (8, 1, 31, "base"), OneShotAsset {}, OneShotAsset {} }, {}));
    return text;
}

/** The same with a round-robin variation in lane 0 (version 3). */
const juce::String& roundRobinPayload()
{
    // Lane 0 holds two different sounds here, so the audio table has an entry 0 for the lane's own
    // sample and an entry 1 for the variation. The test of faulty entries in table order relies on
    // both.
    static const juce::String text = OneShotState::encode (OneShotState::fromSamples (
        { makeUserAsset (8, 1, 31, "base"), OneShotAsset {}, OneShotAsset {} },
        { std::vector<OneShotAsset> { makeUserAsset (8, 1, 32, "rr") }, {}, {} }));
    return text;
}

// Takes the four values as given, without checking that they agree, so that callers can combine a
// digest, a length and a stream that do not belong together. The returned var holds a counted
// reference to the new object, so nothing has to delete it.
juce::var audioEntry (juce::int64 frames, int channels, const juce::String& sha, const juce::String& pcm)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("frames", frames);
    entry->setProperty ("channels", channels);
    entry->setProperty ("sha256", sha);
    entry->setProperty ("pcm", pcm);
    return juce::var (entry);
}

/** An audio entry of these floats, digest and stream both correct. */
juce::var audioOf (const std::vector<float>& interleaved, int channels = 1)
{
    // The digest covers the raw float bytes, not the text stored in pcm. Frames count samples per
    // channel: 4096 floats with two channels are written as 2048 frames.
    const auto pcm = floatBytes (interleaved);
    return audioEntry ((juce::int64) interleaved.size() / channels, channels, OneShotPcm::sha256Hex (pcm), pcmBase64 (pcm));
}

// The var must hold an object, since the pointer is null for any other type. A var only refers to
// its object, so changes made through the result show up in the tree it came from, even when the
// var itself is const.
juce::DynamicObject& object (const juce::var& v)
{
    return *v.getDynamicObject();
}

// Returns the stored value itself, so callers can alter the array in place. The root must still
// have its audio property, because getVarPointer gives null for a missing name.
juce::var& table (juce::var& root)
{
    return object (root).getProperties().getVarPointer ("audio")[0];
}

juce::DynamicObject& entry0 (juce::var& root)
{
    return object (table (root)[0]);
}

// Works on version 2 text only. In version 3 a lane is an array of descriptions, so object() would
// have no object to return.
juce::DynamicObject& lane0 (juce::var& root)
{
    return object (root["lanes"][0]);
}

juce::DynamicObject& playback0 (juce::var& root)
{
    return object (lane0 (root).getProperty ("playback"));
}

using Edit = std::function<void (juce::var&)>;

// The value's type survives into the JSON: 2, 2.0 and "2" are written differently, and several
// cases differ from a good payload in nothing but that type. The captures are copies, so an Edit
// can outlive the call that made it.
Edit setRoot (const char* key, juce::var value)
{
    return [key, value] (juce::var& root) { object (root).setProperty (key, value); };
}

Edit setEntry (const char* key, juce::var value)
{
    return [key, value] (juce::var& root) { entry0 (root).setProperty (key, value); };
}

Edit setLane (const char* key, juce::var value)
{
    return [key, value] (juce::var& root) { lane0 (root).setProperty (key, value); };
}

Edit setPlayback (const char* key, juce::var value)
{
    return [key, value] (juce::var& root) { playback0 (root).setProperty (key, value); };
}

// Swaps the whole first entry, leaving the lanes untouched; lane 0 still refers to index 0 and so
// picks up the new audio.
Edit replaceAudio (juce::var entry)
{
    return [entry] (juce::var& root) { table (root).getArray()->set (0, entry); };
}

// One refused text: a label printed when the check fails, the payload, and the full sentence
// expected. The two plain pointers are not owned and must point at text that outlives the case, as
// string literals do.
struct Case
{
    const char* what;
    juce::String text;
    const char* expected;
};

void expectSentences (const std::vector<Case>& cases, bool wavetables = false)
{
    for (const auto& c : cases)
    {
        // Starts with a wrong text, so a refusal that forgets to set the error fails the
        // comparison instead of passing on a leftover.
        juce::String error = "stale";
        const auto bundle = wavetables ? OneShotState::decodeWavetables (c.text, error) : OneShotState::decode (c.text, error);
        EXPECT_EQ (bundle, nullptr) << c.what;
        // The expected text is read explicitly as UTF-8 because the sentence about wavetable
        // frames contains a dash outside ASCII.
        EXPECT_EQ (error, juce::String (juce::CharPointer_UTF8 (c.expected))) << c.what;
    }
}

juce::String edited (const Edit& edit)
{
    return editPayload (basePayload(), edit);
}
} // namespace

// The control for the cases below: both payloads decode as written, and so does one that was
// parsed and written back with no change. A refusal elsewhere therefore comes from the edit, not
// from the round trip through JSON.
TEST (OneShotPayloadErrors, BasePayloadsRead)
{
    juce::String error;
    EXPECT_NE (OneShotState::decode (basePayload(), error), nullptr) << error;
    EXPECT_NE (OneShotState::decode (roundRobinPayload(), error), nullptr) << error;
    EXPECT_NE (OneShotState::decode (edited ([] (juce::var&) {}), error), nullptr) << "re-serialised text reads";
}

TEST (OneShotPayloadErrors, TextSizeLimits)
{
    juce::String error;
    // A space is one byte in UTF-8, so this is 65 x 1024 x 1024 = 68157440 bytes. Blank text is
    // not the empty text that stands for an empty set; it goes on to the parser and is refused
    // there.
    const auto exact = juce::String::repeatedString (" ", 68157440);
    EXPECT_EQ (OneShotState::decode (exact, error), nullptr);
    EXPECT_EQ (error, payloadInvalid) << "exactly 65 MiB passes the size check";

    // Padding a real payload to exactly the limit still reads.
    const auto padded = basePayload() + juce::String::repeatedString (" ", 68157440 - (int) basePayload().getNumBytesAsUTF8());
    EXPECT_NE (OneShotState::decode (padded, error), nullptr) << error;

    // One byte more changes the sentence from invalid to too large, which fixes the limit as
    // inclusive.
    expectSentences ({ { "65 MiB + 1", exact + " ", payloadTooLarge } });

    // Wavetable payloads have their own, smaller limit: 9 x 1024 x 1024 = 9437184 bytes, again
    // inclusive.
    const auto wavetableExact = juce::String::repeatedString (" ", 9437184);
    EXPECT_EQ (OneShotState::decodeWavetables (wavetableExact, error), nullptr);
    EXPECT_EQ (error, payloadInvalid);
    expectSentences ({ { "9 MiB + 1", wavetableExact + " ", wavetableTooLarge } }, true);
}

TEST (OneShotPayloadErrors, RootShapeAndVersion)
{
    // Two sentences split the cases. A root that is not the expected shape, including a version
    // that is not an integer, is invalid; an integer version outside the known ones, or a set of
    // root properties that does not fit the version, is not supported. The 200000 nested brackets
    // would overrun the stack of a parser that recursed into each level, so they have to be
    // refused early.
    expectSentences ({
        { "not JSON", "not json at all", payloadInvalid },
        { "truncated", basePayload().dropLastCharacters (1), payloadInvalid },
        { "array root", "[1, 2, 3]", payloadInvalid },
        { "version as text", edited (setRoot ("version", "2")), payloadInvalid },
        { "version as float", edited (setRoot ("version", 2.0)), payloadInvalid },
        { "no lanes", edited ([] (juce::var& r) { object (r).removeProperty ("lanes"); }), payloadInvalid },
        { "two lanes", edited ([] (juce::var& r) { r["lanes"].getArray()->remove (2); }), payloadInvalid },
        { "lanes an object", edited (setRoot ("lanes", juce::var (new juce::DynamicObject()))), payloadInvalid },
        { "deep nesting", juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000),
          payloadInvalid },
        { "version 4", edited (setRoot ("version", 4)), notSupported },
        { "version 0", edited (setRoot ("version", 0)), notSupported },
        { "fourth root property", edited (setRoot ("extra", 1)), notSupported },
        { "version 1 with an audio table", edited (setRoot ("version", 1)), notSupported },
    });
}

TEST (OneShotPayloadErrors, AudioTableAndEntries)
{
    // Adds count - 1 references to the first entry, so the base payload's single entry becomes
    // four, one more than version 2 has lanes to use.
    auto repeatEntry = [] (int count)
    {
        return [count] (juce::var& root)
        {
            // Copied out of the table before the loop: add can move the array's storage, and a
            // reference to an element inside it would then dangle.
            const auto first = table (root)[0];
            for (int i = 1; i < count; ++i)
                table (root).getArray()->add (first);
        };
    };

    expectSentences ({
        { "version 2 with 4 entries", edited (repeatEntry (4)), badTable },
        { "version 3 with 13 entries", editPayload (roundRobinPayload(), repeatEntry (13)), badTable },
        { "empty table", edited (setRoot ("audio", juce::Array<juce::var>())), badTable },
        { "table renamed", edited ([] (juce::var& r) {
              // Stored under the new name before the old one is removed, so the root keeps three
              // properties. The count of properties is then right and the missing table is what
              // gets reported.
              object (r).setProperty ("sound", r["audio"]);
              object (r).removeProperty ("audio");
          }),
          badTable },
        { "table an object", edited (setRoot ("audio", juce::var (new juce::DynamicObject()))), badTable },
        { "fifth property", edited (setEntry ("extra", 1)), badEntry },
        { "entry a string", edited (replaceAudio ("entry")), badEntry },
        { "frames as text", edited (setEntry ("frames", "8")), badDescription },
        { "channels as float", edited (setEntry ("channels", 1.0)), badDescription },
        { "sha256 a number", edited (setEntry ("sha256", 5)), badDescription },
        { "pcm null", edited (setEntry ("pcm", juce::var())), badDescription },
    });
}

TEST (OneShotPayloadErrors, SixteenMiBAndBase64)
{
    // Cuts the 64 digits that follow the first sha256 key in the base payload, which is the digest
    // of audio entry 0.
    auto digest = [] { return basePayload().fromFirstOccurrenceOf ("\"sha256\":\"", false, false).substring (0, 64); };

    // One sentence covers the form of the digest, the frame and channel counts, the decoded size
    // and the length of the pcm text. Mono, 4194305 frames x 4 bytes are 16777220, four bytes over
    // 16 MiB. The two long pcm texts differ by one group of four characters: the longer is refused
    // by its length alone, while 22457004 characters pass that test and are refused in decoding,
    // where they would give 16842753 bytes.
    expectSentences ({
        { "upper-case digest", edited (setEntry ("sha256", digest().toUpperCase())), overSixteen },
        { "63-digit digest", edited (setEntry ("sha256", digest().substring (1))), overSixteen },
        { "one frame", edited (setEntry ("frames", 1)), overSixteen },
        { "three channels", edited (setEntry ("channels", 3)), overSixteen },
        { "no channels", edited (setEntry ("channels", 0)), overSixteen },
        { "mono frames over 16 MiB", edited (setEntry ("frames", 4194305)), overSixteen },
        { "stereo frames over 16 MiB",
          edited ([] (juce::var& r) {
              // With two channels the frame limit halves: 2097153 x 2 x 4 = 16777224 bytes, eight
              // over 16 MiB.
              entry0 (r).setProperty ("channels", 2);
              entry0 (r).setProperty ("frames", 2097153);
          }),
          overSixteen },
        { "pcm text too long", edited (setEntry ("pcm", juce::String::repeatedString ("A", 22457008))), overSixteen },
        { "not Base64", edited (setEntry ("pcm", "!!!!")), badBase64 },
        { "line break", edited (setEntry ("pcm", "QUJD\nRA==")), badBase64 },
        { "padding inside", edited (setEntry ("pcm", "QQ==QUJD")), badBase64 },
        { "incomplete quad", edited (setEntry ("pcm", "QUJ")), badBase64 },
        { "decodes past the compressed limit", edited (setEntry ("pcm", juce::String::repeatedString ("A", 22457004))),
          badBase64 },
    });
}

TEST (OneShotPayloadErrors, ChecksumsAndValues)
{
    const std::vector<float> eight { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };
    const auto eightBytes = floatBytes (eight);
    // 33 bytes against the 32 of eight floats. Used once for its digest and once for its stream,
    // so the digest and the size are each wrong on their own.
    auto withOneByteMore = eightBytes;
    withOneByteMore.append ("x", 1);

    juce::MemoryBlock compressed;
    OneShotPcm::compress (eightBytes, compressed);
    // Half of a real compressed stream, encoded as complete Base64. The text decodes without
    // complaint and the fault appears only when the stream is expanded.
    const auto truncated = juce::Base64::toBase64 (compressed.getData(), compressed.getSize() / 2);

    // The three bad values go through audioOf, which computes a matching digest and length, so the
    // check of the sample values is the only one left to refuse them.
    auto nan = eight;
    nan[3] = std::numeric_limits<float>::quiet_NaN();
    auto loud = eight;
    loud[5] = 70.0f;
    auto infinite = eight;
    infinite[0] = -std::numeric_limits<float>::infinity();

    // A digest of other bytes, a surplus byte, nine declared frames (36 bytes) for 32 stored ones
    // and a broken stream share one sentence. In the surplus byte case the digest matches the
    // first 32 bytes, so a reader that stopped at the declared size without looking for more would
    // accept it.
    expectSentences ({
        { "wrong digest", edited (replaceAudio (audioEntry (8, 1, OneShotPcm::sha256Hex (withOneByteMore), pcmBase64 (eightBytes)))),
          badChecksum },
        { "one byte more", edited (replaceAudio (audioEntry (8, 1, OneShotPcm::sha256Hex (eightBytes), pcmBase64 (withOneByteMore)))),
          badChecksum },
        { "fewer frames than stored", edited (replaceAudio (audioEntry (9, 1, OneShotPcm::sha256Hex (eightBytes), pcmBase64 (eightBytes)))),
          badChecksum },
        { "truncated stream", edited (replaceAudio (audioEntry (8, 1, OneShotPcm::sha256Hex (eightBytes), truncated))), badChecksum },
        { "not a zlib stream", edited (replaceAudio (audioEntry (8, 1, OneShotPcm::sha256Hex (eightBytes), "QUJDRA=="))), badChecksum },
        { "NaN", edited (replaceAudio (audioOf (nan))), notFiniteRefusal },
        { "70", edited (replaceAudio (audioOf (loud))), notFiniteRefusal },
        { "minus infinity", edited (replaceAudio (audioOf (infinite))), notFiniteRefusal },
    });

    // 64 itself is a usable value.
    auto edge = eight;
    // The bound is inclusive on both sides, so a comparison that refused 64 or -64 would fail
    // here.
    edge[2] = 64.0f;
    edge[4] = -64.0f;
    juce::String error;
    EXPECT_NE (OneShotState::decode (edited (replaceAudio (audioOf (edge))), error), nullptr) << error;
}

TEST (OneShotPayloadErrors, FortyEightMiBTable)
{
    // Constant audio keeps the text small: the table is over 48 MiB decoded
    // while the payload stays far below 65 MiB.
    auto constant = std::make_shared<Sample>();
    // 4194304 floats x 4 bytes are exactly 16 MiB, the most a single entry may hold, so no entry
    // is refused by itself.
    constant->audio = std::make_shared<AudioData> (AudioData { std::vector<float> (4194304, 0.375f), {} });
    const auto full = vornith::state::makeAsset (constant, "full");
    // The variations are there to get version 3 text. Version 2 refuses a table of four entries
    // for its length, before the total size could matter.
    const auto three = OneShotState::encode (OneShotState::fromSamples ({ full, OneShotAsset {}, OneShotAsset {} },
                                                                        { std::vector<OneShotAsset> { full, full }, {}, {} }));
    // Four table entries of 16 MiB each, however they are used.
    const auto four = editPayload (three, [] (juce::var& root)
    {
        // The same sound is stored once however often it is used, so the other three entries are
        // added by hand. Being identical does not exempt them: 4 x 16 = 64 MiB are counted.
        const auto entry = table (root)[0];
        for (int i = 0; i < 3; ++i)
            table (root).getArray()->add (entry);
    });
    expectSentences ({ { "four entries of 16 MiB", four, overFortyEight } });
}

TEST (OneShotPayloadErrors, LanesAndDescriptions)
{
    // Replaces lane 0 of the version 3 payload and leaves its table and other lanes as they were.
    auto roundRobinLane = [] (juce::var lane)
    {
        return editPayload (roundRobinPayload(), [lane] (juce::var& root) { root["lanes"].getArray()->set (0, lane); });
    };
    // The description of lane 0's own sample. The parsed tree is a temporary, but the copied var
    // keeps a reference to the object and so keeps it alive.
    const auto rrDescription = juce::JSON::parse (roundRobinPayload())["lanes"][0][0];
    // A version 3 lane lists its own sample together with the variations, and four is the most it
    // may hold.
    juce::Array<juce::var> five;
    for (int i = 0; i < 5; ++i)
        five.add (rrDescription);

    // The sentences follow the kind of fault: wrong names or value types in the description, then
    // the audio index, factory id and playback settings, then rate and root of the right type but
    // out of range. Two integers test narrowing: 4294967296 and 4294967356 cut to 32 bits become 0
    // and 60, both valid, so the range has to be checked on the full 64-bit value.
    expectSentences ({
        { "empty round-robin list", roundRobinLane (juce::Array<juce::var>()), badRoundRobin },
        { "five samples", roundRobinLane (five), badRoundRobin },
        { "plain object in version 3", roundRobinLane (rrDescription), badRoundRobin },
        { "seventh property", edited (setLane ("extra", 1)), badSample },
        { "empty name", edited (setLane ("name", "")), badSample },
        { "161-character name", edited (setLane ("name", juce::String::repeatedString ("n", 161))), badSample },
        { "name with LF", edited (setLane ("name", "a\nb")), badSample },
        { "name a number", edited (setLane ("name", 7)), badSample },
        { "rate as text", edited (setLane ("rate", "48000")), badSample },
        { "root as float", edited (setLane ("root", 60.0)), badSample },
        { "audio index past the table", edited (setLane ("audio", 1)), badReference },
        { "negative audio index", edited (setLane ("audio", -1)), badReference },
        { "audio index as text", edited (setLane ("audio", "0")), badReference },
        { "257-character factory id", edited (setLane ("factoryId", juce::String::repeatedString ("f", 257))), badReference },
        { "factory id with CR", edited (setLane ("factoryId", "a\rb")), badReference },
        { "factory id a number", edited (setLane ("factoryId", 3)), badReference },
        { "playback of six", edited ([] (juce::var& r) { playback0 (r).removeProperty ("loopFade"); }), badReference },
        { "playback of eight", edited (setPlayback ("extra", 0)), badReference },
        { "reverse as 0", edited (setPlayback ("reverse", 0)), badReference },
        { "loopStart equal to loopEnd", edited ([] (juce::var& r) {
              // Both points lie within the sound, so the empty span between them is the only thing
              // wrong.
              playback0 (r).setProperty ("loopStart", 0.5);
              playback0 (r).setProperty ("loopEnd", 0.5);
          }),
          badReference },
        { "loop mode 3", edited (setPlayback ("loopMode", 3)), badReference },
        { "loop mode as float", edited (setPlayback ("loopMode", 1.0)), badReference },
        { "loop mode wrapping to 0", edited (setPlayback ("loopMode", (juce::int64) 4294967296LL)), badReference },
        { "negative start", edited (setPlayback ("start", -0.1)), badReference },
        { "start as text", edited (setPlayback ("start", "0")), badReference },
        { "rate 7999", edited (setLane ("rate", 7999)), badTuning },
        { "rate 384001", edited (setLane ("rate", 384001.0)), badTuning },
        { "root 128", edited (setLane ("root", 128)), badTuning },
        { "root -1", edited (setLane ("root", -1)), badTuning },
        { "root wrapping to 60", edited (setLane ("root", (juce::int64) 4294967356LL)), badTuning },
        { "unused entry", edited ([] (juce::var& r) { table (r).getArray()->add (audioOf ({ 0.5f, 0.25f })); }), unreferenced },
    });

    juce::String error;
    // Negative zero is written with its sign, so a test for a minus sign in the text, instead of a
    // comparison with zero, would refuse it.
    EXPECT_NE (OneShotState::decode (edited (setPlayback ("start", -0.0)), error), nullptr) << "negative zero is zero";
    // The limit on nesting must skip quoted text, or 150 opening brackets in a name would look
    // like 150 levels.
    EXPECT_NE (OneShotState::decode (edited (setLane ("name", juce::String::repeatedString ("[", 150))), error), nullptr)
        << "brackets inside names do not count as nesting";
}

TEST (OneShotPayloadErrors, WavetableSentences)
{
    // A slow sine, finite and not silent, so the waveform itself gives no reason for a refusal.
    auto monoFrames = [] (std::size_t count)
    {
        std::vector<float> v (count);
        for (std::size_t i = 0; i < count; ++i)
            v[i] = (float) std::sin (0.01 * (double) i);
        return v;
    };
    // 4096 floats over two channels give 2048 frames, a complete length, which leaves the second
    // channel as the only fault.
    const auto stereo = editPayload (basePayload(), replaceAudio (audioOf (monoFrames (4096), 2)));

    expectSentences ({
        { "round-robin set", roundRobinPayload(), roundRobinInWavetables },
        { "stereo", stereo, stereoWavetable },
        { "8 frames", basePayload(), badFrames },
        { "not JSON", "{", payloadInvalid },
    }, true);

    juce::String error;
    // 2048 mono samples make one complete wavetable frame, the smallest set the sentence allows.
    const auto good = editPayload (basePayload(), replaceAudio (audioOf (monoFrames (2048))));
    EXPECT_NE (OneShotState::decodeWavetables (good, error), nullptr) << error;
}

// "The One-Shot set exceeds its supported limits." is the reader's last line
// of defence: every rule the set builder applies (names, factory ids, sample
// checks, the 48 MiB of distinct audio) is already checked, with its own
// sentence, while the payload is read, so no payload reaches it.

TEST (OneShotPayloadErrors, TheFirstFaultyAudioEntryInTableOrderSpeaks)
{
    // The entries of a set are decoded side by side; the sentence must still
    // be the one reading them in order meets first.
    const auto entryWith = [] (int index, const char* key, juce::var value)
    {
        // Unlike setEntry this takes an index, so a fault can be placed in the second table entry
        // as well.
        return [index, key, value] (juce::var& root) { object (table (root)[index]).setProperty (key, value); };
    };
    // Applies the two edits to the same tree in turn. Entry 1 exists only in the round-robin
    // payload, which is why that one is the base.
    const auto both = [] (Edit first, Edit second)
    {
        return editPayload (roundRobinPayload(), [first, second] (juce::var& root)
        {
            first (root);
            second (root);
        });
    };
    // The right length and only hex digits, so it passes the check of its form and fails when
    // compared with the digest of the audio.
    const auto badDigest = juce::String::repeatedString ("0", 64);
    // The first two cases swap the same pair of faults. In an entry, bad Base64 shows up before a
    // checksum can be computed, so in the first case entry 1 may fail sooner, yet entry 0 must be
    // the one reported.
    expectSentences ({
        { "checksum first, Base64 second", both (entryWith (0, "sha256", badDigest), entryWith (1, "pcm", "!!!!")), badChecksum },
        { "Base64 first, checksum second", both (entryWith (0, "pcm", "!!!!"), entryWith (1, "sha256", badDigest)), badBase64 },
        { "second entry malformed", both (entryWith (1, "frames", "eight"), [] (juce::var&) {}), badDescription },
    });
}

TEST (OneShotPayloadErrors, StoredBase64ReadsAsJuceReadsIt)
{
    // Every tail length, and padded groups whose dropped bits are not zero:
    // the bytes must be exactly those juce::Base64 gives.
    juce::Random random (7);
    // QR== and QUJ= differ from QQ== and QUI= only in bits that padding discards; a strict decoder
    // would refuse them, but here they must be accepted as JUCE accepts them. The fixed seed keeps
    // the generated texts the same on each run.
    std::vector<juce::String> texts { "", "QUJD", "QUI=", "QQ==", "QR==", "QUJ=", "////", "+/+/AA==" };
    // Lengths 0 to 39 pass through the three remainders of a division by three, so texts with no,
    // one and two padding characters all occur.
    for (int length = 0; length < 40; ++length)
    {
        juce::MemoryBlock bytes ((std::size_t) length);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        texts.push_back (juce::Base64::toBase64 (bytes.getData(), bytes.getSize()));
    }

    for (const auto& text : texts)
    {
        juce::MemoryBlock expected;
        juce::MemoryOutputStream out (expected, false);
        ASSERT_TRUE (juce::Base64::convertFromBase64 (out, text)) << text;
        // The stream may reserve more room than it has written; flushing trims the block to the
        // real size, without which the comparison below could fail on length.
        out.flush();

        juce::MemoryBlock decoded;
        ASSERT_TRUE (vornith::state::OneShotPayloadAudio::decodeBase64 (text, decoded)) << text;
        EXPECT_EQ (decoded, expected) << text;
    }
}
