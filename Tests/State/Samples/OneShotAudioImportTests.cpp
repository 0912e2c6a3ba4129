/*
 * Feeds small audio fixtures to the one-shot importer and checks that each is either decoded with
 * the expected audio or refused with one exact message. Fixtures come from the shared writers or
 * are assembled here byte by byte: format and chunk helpers fill a body, and riffFile or formFile
 * wraps it with a matching outer size, so a false claim stays confined to the field under test.
 * The later tables run through helpers that inspect the same bytes twice, once from a temporary
 * file and once from memory, and expect the same outcome. Error strings often start as "stale", so
 * a success has to clear them. The message constants are compared as whole strings, so rewording
 * one in the importer means changing it here too.
 */
#include "SamplesTestSupport.h"

#include "State/Samples/OneShotAudioImport.h"
#include "State/Samples/OneShotState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

using namespace quarmelo::test::samples;
using vornith::state::OneShotAudioImport;
using vornith::state::OneShotState;

namespace
{
// Expected for a path that fails before any decoding: a file above 64 MiB, an empty one, a folder
// or a missing path. An empty memory block gets it too.
const juce::String unreadable = "Choose a readable audio file no larger than 64 MiB.";
// The 43 seconds follow from 16 MiB of 4-byte samples: 16777216 / (2 channels * 4 bytes) = 2097152
// frames, and 2097152 / 48000 is about 43.7 seconds. Content that no reader accepts gets this same
// message, so it does not prove that a size limit was hit.
const juce::String outsideLimits =
    "Use mono or stereo audio within the 16 MiB decoded One-Shot limit (about 43 seconds stereo at 48 kHz).";
// Also the answer to finite samples that are too large, such as 70.0, and not just to NaN and
// infinity.
const juce::String notFinite = "The One-Shot file could not be decoded into finite audio.";

// Inspects the file with a caller root of 60 and returns the message. On the way it checks the
// importer's contract that a null sample and a non-empty error come together, so callers need only
// compare the text.
juce::String inspectError (const juce::File& file)
{
    // A leftover text that no importer message equals. If a successful inspection left the string
    // alone, the check below would see a sample together with an error and fail.
    juce::String error = "stale";
    const auto sample = OneShotState::inspectFile (file, 60, error);
    EXPECT_EQ (sample == nullptr, error.isNotEmpty()) << file.getFileName();
    return error;
}

// Gives a file an exact length without writing its content; the bytes added by growing it read as
// zero. That makes a 64 MiB fixture cheap, but it holds no audio header.
void makeSizedFile (const juce::File& file, std::uintmax_t bytes)
{
    // resize_file works on an existing file and throws otherwise, so the file has to be created
    // first.
    file.create();
    std::filesystem::resize_file (file.getFullPathName().toStdString(), bytes);
}
/** The body (from its "WAVE" tag on) in a RIFF chunk of the body's size. */
juce::MemoryBlock riffFile (const juce::MemoryOutputStream& body)
{
    juce::MemoryOutputStream file;
    file.write ("RIFF", 4);
    // A RIFF size leaves out the eight bytes of tag and size but counts the "WAVE" tag, which is
    // why the body starts there. For 100 mono 16-bit frames the body is 4 + 24 + 8 + 200 = 236
    // bytes and the file 244.
    file.writeInt ((int) body.getDataSize());
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

/** A 16-bit extensible WAV with `channels` channels, the given channel mask
    and four silent frames, its format chunk after an optional junk chunk. */
juce::MemoryBlock extensibleWav (std::uint16_t channels, std::uint32_t mask, bool junkFirst = false)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);

    if (junkFirst)
    {
        body.write ("JUNK", 4);
        body.writeInt (6);
        // The junk payload itself starts with the format chunk's tag. Code that searches for the
        // tag instead of stepping from chunk to chunk by size would land here and read nonsense.
        // Six bytes is an even length, so no padding byte is needed.
        body.write ("fmt fm", 6);
    }

    body.write ("fmt ", 4);
    // The 16 bytes of a plain format chunk, a 2-byte extension length and the 22 bytes it
    // announces: valid bits (2), channel mask (4) and subformat (16).
    body.writeInt (40);
    body.writeShort ((short) 0xFFFE);
    body.writeShort ((short) channels);
    body.writeInt (48000);
    body.writeInt ((int) (48000LL * 2 * channels)); // wraps, as a crafted header may, without overflowing
    // The frame size field has 16 bits, so large channel counts are cut: 65535 channels give
    // 131070, stored as 0xFFFE.
    body.writeShort ((short) (2 * channels));
    body.writeShort (16);
    body.writeShort (22);
    body.writeShort (16);
    body.writeInt ((int) mask);
    const unsigned char pcm[] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71 };
    body.write (pcm, sizeof (pcm));
    // Four frames of two bytes per channel, really written below, so the data chunk is truthful
    // even for 65535 channels (524280 bytes) and cannot be the reason for a refusal.
    const auto dataBytes = 4 * 2 * (int) channels;
    body.write ("data", 4);
    body.writeInt (dataBytes);
    body.writeRepeatedByte (0, (size_t) dataBytes);

    return riffFile (body);
}
} // namespace

// Pins the size check at exactly 64 * 1024 * 1024 = 67108864 bytes, inclusive. The two sized files
// differ by one byte and get different messages: the smaller one gets as far as looking for a
// reader, the larger one is stopped earlier.
TEST (OneShotAudioImport, FileSizeLimits)
{
    TempFolder temp;
    makeSizedFile (temp.file ("exact.wav"), 67108864);
    makeSizedFile (temp.file ("over.wav"), 67108865);
    temp.file ("empty.wav").create();
    // A directory with an audio extension exists on disk, so an existence test alone would let it
    // through.
    temp.file ("folder.wav").createDirectory();

    EXPECT_EQ (inspectError (temp.file ("exact.wav")), outsideLimits) << "passes the size check, then has no reader";
    EXPECT_EQ (inspectError (temp.file ("over.wav")), unreadable);
    EXPECT_EQ (inspectError (temp.file ("empty.wav")), unreadable);
    EXPECT_EQ (inspectError (temp.file ("folder.wav")), unreadable);
    EXPECT_EQ (inspectError (temp.file ("missing.wav")), unreadable);
}

// Walks both sides of the reader limits: at most two channels, at least two frames, and a rate
// from 8000 to 384000 Hz with both ends included.
TEST (OneShotAudioImport, ReaderLimitsTable)
{
    TempFolder temp;
    const std::vector<float> ramp { 0.1f, 0.2f, 0.3f, 0.4f };

    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> channels;
        std::uint32_t rate;
        bool accepted;
    };
    // Each refused row breaks a single limit. The rate rows use the four-frame ramp, which
    // satisfies the frame minimum, so the rate alone decides them.
    const Case cases[] = {
        { "three-channels.wav", { ramp, ramp, ramp }, 48000, false },
        { "one-frame.wav", { { 0.5f } }, 48000, false },
        { "two-frames.wav", { { 0.5f, -0.5f } }, 48000, true },
        { "rate-7999.wav", { ramp }, 7999, false },
        { "rate-8000.wav", { ramp }, 8000, true },
        { "rate-384000.wav", { ramp, ramp }, 384000, true },
        { "rate-384001.wav", { ramp }, 384001, false },
    };

    for (const auto& c : cases)
    {
        const auto file = temp.file (c.name);
        ASSERT_TRUE (writeFloatWav (file, c.channels, c.rate)) << c.name;
        const auto error = inspectError (file);
        EXPECT_EQ (error, c.accepted ? juce::String() : outsideLimits) << c.name;
    }

    // Plain text under an audio name is neither empty nor too large, so it passes the size check
    // and then finds no reader, which yields the limits message and not the unreadable one.
    const auto garbage = temp.file ("garbage.wav");
    garbage.replaceWithText ("this is not audio at all");
    EXPECT_EQ (inspectError (garbage), outsideLimits);
}

// Checks that the limit counts decoded bytes and not frames or file bytes. Stereo 2097152 * 2 * 4
// and mono 4194304 * 4 both come to 16777216, and one more frame of either is refused.
TEST (OneShotAudioImport, LongestFilesAndOneFrameMore)
{
    TempFolder temp;
    struct Case
    {
        std::size_t frames;
        int channels;
        bool accepted;
    };
    const Case cases[] = { { 2097152, 2, true }, { 2097153, 2, false }, { 4194304, 1, true }, { 4194305, 1, false } };

    for (const auto& c : cases)
    {
        AudioData audio;
        audio.left.assign (c.frames, 0.125f);
        if (c.channels == 2)
            audio.right.assign (c.frames, -0.125f);
        const auto file = temp.file ("long.wav");
        // At 16 bits the longest files take about 8 MiB on disk, far below the 64 MiB file limit,
        // so a refusal here can only concern the decoded size.
        ASSERT_TRUE (writeAudioFile (file, audio, 48000.0, 16));

        juce::String error;
        const auto sample = OneShotState::inspectFile (file, 60, error);
        EXPECT_EQ (sample != nullptr, c.accepted) << c.frames << " x " << c.channels;
        EXPECT_EQ (error, c.accepted ? juce::String() : outsideLimits);
        if (sample != nullptr)
        {
            EXPECT_EQ (sample->audio->left.size(), c.frames);
            // Mono audio leaves the right channel empty; it is not a copy of the left one.
            EXPECT_EQ (sample->audio->right.size(), c.channels == 2 ? c.frames : 0u);
        }
    }
}

// The accepted range is -64 to 64 with both ends included. 70.0 shows that a finite value can be
// refused, and it is refused with the same message as NaN and infinity.
TEST (OneShotAudioImport, ValuesMustBeFiniteAndWithinSixtyFour)
{
    TempFolder temp;
    struct Case
    {
        float value;
        bool accepted;
    };
    const Case cases[] = { { 64.0f, true },
                           { -64.0f, true },
                           { 70.0f, false },
                           { std::numeric_limits<float>::quiet_NaN(), false },
                           { -std::numeric_limits<float>::infinity(), false } };

    for (const auto& c : cases)
    {
        const auto file = temp.file ("values.wav");
        // The value under test sits between two ordinary samples, so a check of just the first or
        // last frame would miss it.
        ASSERT_TRUE (writeFloatWav (file, { { 0.0f, c.value, 0.5f } }, 48000));
        juce::String error;
        const auto sample = OneShotState::inspectFile (file, 60, error);
        EXPECT_EQ (sample != nullptr, c.accepted) << c.value;
        EXPECT_EQ (error, c.accepted ? juce::String() : notFinite) << c.value;
        if (sample != nullptr)
        {
            // An exact comparison: float samples beyond full scale come through unchanged, neither
            // clamped nor normalised.
            EXPECT_EQ (sample->audio->left[1], c.value);
        }
    }
}

// A unity note from 0 to 127 in the file wins over the caller's root. When the file has none, or
// one out of range, the caller's root is used, itself held to 0..127: -5 becomes 0 and 200 becomes
// 127.
TEST (OneShotAudioImport, UnityNoteFromTheFileOverridesTheCallersRoot)
{
    TempFolder temp;
    const auto tagged = temp.file ("tagged.wav");
    ASSERT_TRUE (writeFloatWav (tagged, { { 0.1f, 0.2f, 0.3f } }, 44100, 48));
    const auto high = temp.file ("high.wav");
    ASSERT_TRUE (writeFloatWav (high, { { 0.1f, 0.2f, 0.3f } }, 44100, 128));
    const auto huge = temp.file ("huge.wav");
    // The low byte of this value is 48, a plausible note. Cutting the word to eight bits would
    // therefore return 48, where the test expects the caller's 30.
    ASSERT_TRUE (writeFloatWav (huge, { { 0.1f, 0.2f, 0.3f } }, 44100, 4294967088LL)); // -208 as a signed word
    const auto plain = temp.file ("plain.wav");
    ASSERT_TRUE (writeFloatWav (plain, { { 0.1f, 0.2f, 0.3f } }, 44100));

    struct Case
    {
        juce::File file;
        int callerRoot;
        int expected;
    };
    // The tagged file is tried with a caller root of -5 as well, which shows that the file's note
    // is taken before the caller's root is limited.
    const Case cases[] = {
        { tagged, 72, 48 }, { tagged, -5, 48 }, { high, 72, 72 }, { huge, 30, 30 },
        { plain, 72, 72 },  { plain, -5, 0 },   { plain, 200, 127 },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto sample = OneShotState::inspectFile (c.file, c.callerRoot, error);
        ASSERT_NE (sample, nullptr) << error;
        EXPECT_EQ (sample->rootNote, c.expected) << c.file.getFileName() << " caller " << c.callerRoot;
        EXPECT_EQ (sample->sampleRate, 44100.0);
        EXPECT_TRUE (vornith::dsp::oneshot::validPlaybackSettings (sample->playback));
        EXPECT_EQ (sample->playback.end, 1.0);
    }
}

// Metadata arrives as text. Surrounding whitespace and leading zeros are allowed; otherwise the
// text must consist of digits and give 0 to 127. Signs, decimals, trailing letters and empty text
// fall back to the given root.
TEST (OneShotAudioImport, UnityNoteTextRule)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    // 4294967344 is 2^32 + 48 and would pass as 48 if it wrapped in 32 bits. The long run of zeros
    // before 127 is the opposite trap: a limit on the number of digits would reject a valid note.
    const Case cases[] = { { "48", 48 },   { " 48 ", 48 },     { "\t0\n", 0 },   { "127", 127 },
                           { "0048", 48 }, { "128", 60 },      { "-1", 60 },     { "48a", 60 },
                           { "", 60 },     { "4.8", 60 },      { "+48", 60 },    { "4294967344", 60 },
                           { "000000000000000000127", 127 } };

    for (const auto& c : cases)
        EXPECT_EQ (OneShotAudioImport::rootNoteFromMetadata (c.text, 60), c.expected) << "'" << c.text << "'";
}

// Takes one generated stereo sound through each supported extension and compares the decoded
// samples with the source, along with the asset fields that decodeFile adds to what an inspection
// returns.
TEST (OneShotAudioImport, EveryReadableFormatImportsFromFilesWrittenHere)
{
    TempFolder temp;
    auto audio = makeAudio (4000, 2, 3);

    struct Case
    {
        const char* name;
        int bits;
        int quality;
        float tolerance;
    };
    // Tolerances follow the sample size. One 16-bit step is about 3.1e-5 and one 24-bit step about
    // 1.2e-7, so the limits leave room for a few steps. The 32-bit file must match exactly, while
    // the lossy Ogg file is allowed 0.05.
    const Case cases[] = {
        { "tone16.wav", 16, 0, 1.0e-4f },    { "tone24.wav", 24, 0, 1.0e-6f }, { "tone32.wav", 32, 0, 0.0f },
        { "tone.aiff", 24, 0, 1.0e-6f },     { "tone.aif", 16, 0, 1.0e-4f },   { "tone.flac", 24, 0, 1.0e-6f },
        { "tone.ogg", 16, 5, 0.05f },
    };

    for (const auto& c : cases)
    {
        const auto file = temp.file (c.name);
        ASSERT_TRUE (writeAudioFile (file, *audio, 48000.0, c.bits, {}, c.quality)) << c.name;

        juce::String error;
        const auto asset = OneShotState::decodeFile (file, 60, error);
        ASSERT_NE (asset.sample, nullptr) << c.name << ": " << error;
        EXPECT_TRUE (error.isEmpty());
        EXPECT_EQ (asset.name, c.name);
        EXPECT_TRUE (asset.factoryId.isEmpty());
        EXPECT_EQ (asset.sample->sampleRate, 48000.0);
        // These length checks must stop the test on failure, because the loop below indexes the
        // decoded channels by the source's length and would read past a shorter one.
        ASSERT_EQ (asset.sample->audio->left.size(), audio->left.size()) << c.name;
        ASSERT_EQ (asset.sample->audio->right.size(), audio->right.size()) << c.name;
        // Compares the pointers: the resource and the sample share one audio object and do not
        // hold two equal copies.
        EXPECT_EQ (asset.resource->audio, asset.sample->audio);
        ASSERT_NE (asset.preview, nullptr);

        float worst = 0.0f;
        for (std::size_t i = 0; i < audio->left.size(); ++i)
            worst = std::max ({ worst, std::abs (asset.sample->audio->left[i] - audio->left[i]),
                                std::abs (asset.sample->audio->right[i] - audio->right[i]) });
        EXPECT_LE (worst, c.tolerance) << c.name;
    }
}

// The long name has 196 letters and a four-character extension, 200 in all. Cut to 160 it is
// nothing but letters, so the extension survives only in names short enough to fit, such as
// kick.wav.
TEST (OneShotAudioImport, AssetNameKeepsTheExtensionAndIsCutTo160Characters)
{
    TempFolder temp;
    const auto longName = juce::String::repeatedString ("k", 196) + ".wav";
    const auto file = temp.file (longName);
    ASSERT_TRUE (writeFloatWav (file, { { 0.1f, 0.2f } }, 48000));

    juce::String error;
    const auto asset = OneShotState::decodeFile (file, 60, error);
    ASSERT_NE (asset.sample, nullptr) << error;
    EXPECT_EQ (asset.name, longName.substring (0, 160));

    const auto kick = temp.file ("kick.wav");
    ASSERT_TRUE (writeFloatWav (kick, { { 0.1f, 0.2f } }, 48000));
    EXPECT_EQ (OneShotState::decodeFile (kick, 60, error).name, "kick.wav");
}

// Equality here is identity of the pointers. The first asset is still held while the second is
// decoded, so the second call has a live resource to find and share.
TEST (OneShotAudioImport, TheSameFileTwiceSharesOneResource)
{
    TempFolder temp;
    const auto file = temp.file ("twice.flac");
    ASSERT_TRUE (writeAudioFile (file, *makeAudio (3000, 1, 77), 44100.0, 24));

    juce::String error;
    const auto first = OneShotState::decodeFile (file, 60, error);
    const auto second = OneShotState::decodeFile (file, 60, error);
    ASSERT_NE (first.resource, nullptr);
    EXPECT_EQ (first.resource, second.resource);
    EXPECT_EQ (first.sample->audio, second.sample->audio);
}

// A failed inspection must leave both the sample and the resource null and hand its message on
// unchanged.
TEST (OneShotAudioImport, DecodeFilePassesInspectionErrorsOn)
{
    TempFolder temp;
    juce::String error;
    const auto asset = OneShotState::decodeFile (temp.file ("nothing.wav"), 60, error);
    EXPECT_EQ (asset.sample, nullptr);
    EXPECT_EQ (asset.resource, nullptr);
    EXPECT_EQ (error, unreadable);
}

// The in-memory road has no path to look at, so the name passed along stands in for it and its
// extension picks the reader. Samples are compared exactly, since both roads decode the same
// bytes.
TEST (OneShotAudioImport, BytesInMemoryDecodeAsTheFileWouldUnderItsName)
{
    TempFolder temp;
    auto audio = makeAudio (4000, 2, 3);

    for (const auto* name : { "tone.wav", "tone.aiff", "tone.flac", "tone.ogg" })
    {
        const auto file = temp.file (name);
        ASSERT_TRUE (writeAudioFile (file, *audio, 48000.0, 16, {}, 5)) << name;
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));

        juce::String fileError, bytesError;
        const auto fromFile = OneShotAudioImport::inspectFile (file, 61, fileError);
        const auto fromBytes = OneShotAudioImport::inspectBytes (bytes, name, 61, bytesError);
        ASSERT_NE (fromBytes, nullptr) << name << ": " << bytesError;
        ASSERT_NE (fromFile, nullptr) << name;
        EXPECT_EQ (fromBytes->audio->left, fromFile->audio->left) << name;
        EXPECT_EQ (fromBytes->audio->right, fromFile->audio->right) << name;
        EXPECT_EQ (fromBytes->rootNote, fromFile->rootNote);
        EXPECT_EQ (fromBytes->sampleRate, fromFile->sampleRate);

        // A name whose extension no reader claims decodes nothing, as a file
        // of that name would not.
        EXPECT_EQ (OneShotAudioImport::inspectBytes (bytes, "tone.txt", 61, bytesError), nullptr);
        // The error string was last used by a successful call, so the text found here was set by
        // this refusal.
        EXPECT_EQ (bytesError, outsideLimits);
    }

    juce::String error;
    // An empty block is treated like an empty file and gets the unreadable message, although its
    // name has a valid extension.
    EXPECT_EQ (OneShotAudioImport::inspectBytes ({}, "empty.wav", 60, error), nullptr);
    EXPECT_EQ (error, unreadable);
}

// Tries channel counts and masks that do and do not agree. A mask that matches its count does not
// rescue three channels, and a mono file with all 32 mask bits set is still accepted, so the count
// decides and not the mask.
TEST (OneShotAudioImport, ExtensibleChannelCountsAreCheckedBeforeTheReaderSeesThem)
{
    TempFolder temp;

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool accepted;
    };
    const Case cases[] = {
        { "three hundred channels, no mask", extensibleWav (300, 0), false },
        { "65535 channels behind a junk chunk", extensibleWav (0xFFFF, 0, true), false },
        { "three channels, front three", extensibleWav (3, 7), false },
        { "stereo, front pair", extensibleWav (2, 3), true },
        { "mono, every mask bit", extensibleWav (1, 0xFFFFFFFFu), true },
    };

    for (const auto& c : cases)
    {
        const auto file = temp.file ("extensible.wav");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_EQ (inspectError (file), c.accepted ? juce::String() : outsideLimits) << c.what;

        juce::String error = "stale";
        const auto fromBytes = OneShotAudioImport::inspectBytes (c.bytes, "extensible.wav", 60, error);
        EXPECT_EQ (fromBytes != nullptr, c.accepted) << c.what;
        EXPECT_EQ (error, c.accepted ? juce::String() : outsideLimits) << c.what;
    }
}

namespace
{
// Expected when a sample data chunk, or the frame count a FLAC declares, asks for more than the
// bytes deliver.
const juce::String cutShort = "The audio file is damaged: its sample data runs past the end of the file.";

/** The 16-bit ramp every damaged-audio fixture holds: it climbs by 100 a
    frame and starts over every 300 frames, so long files stay in range. */
short rampValue (int frame)
{
    // Frame 0 gives 100, frame 299 gives 30000 and frame 300 gives 100 again, so values fit in 16
    // bits. None is zero and neighbours differ, so a last frame that was lost or replaced by
    // silence shows up.
    return (short) (100 * (frame % 300 + 1));
}

/** "WAVE" and a mono PCM "fmt " chunk of these fields. */
void writeWaveFormat (juce::MemoryOutputStream& body, int sampleRate = 48000, int bytesPerSecond = 96000,
                      int bitsPerSample = 16)
{
    body.write ("WAVE", 4);
    body.write ("fmt ", 4);
    // The fields below add up to 16 bytes: tag 1 for PCM, one channel, rate, bytes per second,
    // frame size and bits per sample. The frame size stays at 2 even when a caller passes other
    // bits, so a test can vary just the fields it names.
    body.writeInt (16);
    body.writeShort (1);
    body.writeShort (1);
    body.writeInt (sampleRate);
    body.writeInt (bytesPerSecond);
    body.writeShort (2);
    body.writeShort ((short) bitsPerSample);
}

/** A mono 16-bit 48 kHz WAV holding `frames` frames of a ramp, its data
    chunk claiming `claimedBytes`, and `after` (whole chunks) behind it. */
juce::MemoryBlock pcmWav (int frames, std::uint32_t claimedBytes, const juce::MemoryBlock& after = {})
{
    juce::MemoryOutputStream body;
    writeWaveFormat (body);
    body.write ("data", 4);
    // The claim is written as given, independent of the frames that follow. With 100 frames and a
    // claim of 202, the chunk asks for one frame more than the file has.
    body.writeInt ((int) claimedBytes);

    for (int i = 0; i < frames; ++i)
        body.writeShort (rampValue (i));

    body << after;
    return riffFile (body);
}

/** A mono 16-bit 48 kHz RF64 file holding `frames` frames of the ramp,
    its "ds64" chunk claiming `claimedBytes` of data. */
juce::MemoryBlock pcmRf64 (int frames, std::int64_t claimedBytes)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    body.write ("ds64", 4);
    // Three 64-bit fields and one 32-bit field, 8 + 8 + 8 + 4 = 28 bytes. The last two are the
    // sample count, left at 0, and the length of a table that is not there.
    body.writeInt (28);
    body.writeInt64 (4 + 36 + 24 + 8 + 2 * frames); // the RIFF size: "WAVE" and the chunks
    body.writeInt64 (claimedBytes);
    body.writeInt64 (0);
    body.writeInt (0);
    juce::MemoryOutputStream format;
    writeWaveFormat (format);
    body.write (static_cast<const char*> (format.getData()) + 4, format.getDataSize() - 4); // without "WAVE"
    body.write ("data", 4);
    // In RF64 a 32-bit size of all ones means that the real size is in the "ds64" chunk. The outer
    // size below is written the same way.
    body.writeInt (-1);

    for (int i = 0; i < frames; ++i)
        body.writeShort (rampValue (i));

    juce::MemoryOutputStream file;
    file.write ("RF64", 4);
    file.writeInt (-1);
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

/** "AIFF" and a mono 48 kHz COMM chunk claiming `frames` frames of this
    sample size. */
void writeAiffCommon (juce::MemoryOutputStream& body, int frames, int bitsPerSample)
{
    body.write ("AIFF", 4);
    body.write ("COMM", 4);
    // Channels (2), frames (4), bits per sample (2) and the 10-byte rate make 18 bytes. AIFF
    // numbers are big-endian, hence the other set of write calls.
    body.writeIntBigEndian (18);
    body.writeShortBigEndian (1);
    body.writeIntBigEndian (frames);
    body.writeShortBigEndian ((short) bitsPerSample);
    const unsigned char rate48000[10] = { 0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0 };
    body.write (rate48000, sizeof (rate48000));
}

/** An SSND chunk header for `bytes` bytes of sound data. */
void writeSoundDataHeader (juce::MemoryOutputStream& body, int bytes)
{
    body.write ("SSND", 4);
    // The chunk size includes the two 32-bit words after it, offset and block size, so 200 bytes
    // of sound are declared as 208.
    body.writeIntBigEndian (8 + bytes);
    body.writeIntBigEndian (0);
    body.writeIntBigEndian (0);
}

/** The body (from its "AIFF" tag on) in a FORM chunk of the body's size. */
juce::MemoryBlock formFile (const juce::MemoryOutputStream& body)
{
    juce::MemoryOutputStream file;
    file.write ("FORM", 4);
    // The same rule as for RIFF, but big-endian: the count starts at the "AIFF" tag.
    file.writeIntBigEndian ((int) body.getDataSize());
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

/** A mono 16-bit 48 kHz AIFF holding `frames` frames, its COMM chunk
    claiming `claimedFrames` and its SSND chunk as many bytes as those. */
juce::MemoryBlock pcmAiff (int frames, int claimedFrames, const juce::MemoryBlock& after = {})
{
    juce::MemoryOutputStream body;
    // Both chunks are given the same claimed length so that they agree with each other. With 100
    // frames and a claim of 101, the only contradiction is with the end of the file.
    writeAiffCommon (body, claimedFrames, 16);
    writeSoundDataHeader (body, 2 * claimedFrames);

    for (int i = 0; i < frames; ++i)
        body.writeShortBigEndian (rampValue (i));

    body << after;
    return formFile (body);
}

/** A 16-bit 48 kHz FLAC holding `frames` frames of the ramp on every
    channel, encoded at `quality` (1 codes blocks of 1152 frames, 5 blocks of
    4096). */
juce::MemoryBlock rampFlac (int frames, int channels, int quality)
{
    // Whole numbers reach the writer exactly, where floats may lose a step.
    std::vector<int> ramp ((std::size_t) frames);
    // JUCE writers take integer samples aligned to the top of 32 bits, so a 16-bit value is
    // multiplied by 65536. The largest one, 30000 * 65536 = 1966080000, still fits in an int.
    for (int i = 0; i < frames; ++i)
        ramp[(std::size_t) i] = rampValue (i) * 65536;
    // The writer expects a list of channel pointers ended by a null. For mono the second entry is
    // already that null; for stereo both channels read the same ramp.
    const int* channelData[] = { ramp.data(), channels == 2 ? ramp.data() : nullptr, nullptr };

    juce::MemoryBlock bytes;
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, (unsigned int) channels, 16, {},
                              quality));
    if (writer == nullptr || ! writer->write (channelData, frames))
        ADD_FAILURE() << "the FLAC fixture could not be written";
    // The writer has to go before the bytes are returned: its destructor encodes the last block,
    // completes the stream header and releases the memory stream, which then trims the block to
    // the length written.
    writer.reset();
    return bytes;
}

/** The first `size` bytes of `bytes`. */
juce::MemoryBlock cutTo (const juce::MemoryBlock& bytes, std::size_t size)
{
    // Asking for more than there is returns the whole block and does not read past its end.
    return { bytes.getData(), std::min (size, bytes.getSize()) };
}

/** The FLAC with its stream header declaring `frames` frames; 0 declares
    the length unknown. The 36-bit count ends the stream header's fixed part,
    behind the four-byte marker, the block header and 14 bytes of sizes. */
juce::MemoryBlock declaringFrames (juce::MemoryBlock flac, std::uint64_t frames)
{
    // Byte 21 is shared: its upper four bits belong to the field before the count and are kept,
    // its lower four are the top of the count. 10002 is 0x2712, so the last two bytes become 0x27
    // and 0x12. The block must reach at least 26 bytes. It is taken by value, so the caller's copy
    // stays intact.
    auto* count = static_cast<unsigned char*> (flac.getData()) + 21;
    count[0] = (unsigned char) ((count[0] & 0xF0) | ((frames >> 32) & 0x0F));
    for (int i = 1; i <= 4; ++i)
        count[i] = (unsigned char) (frames >> (8 * (4 - i)));
    return flac;
}

/** Audio bytes under a file name, and the frames a sound reading gives
    (0 when the bytes must be refused). */
struct AudioCase
{
    const char* what;
    // The extension matters, because it chooses the reader on both roads.
    const char* name;
    juce::MemoryBlock bytes;
    int acceptedFrames;
};

/** Inspects the bytes as a file of that name and from memory: both roads
    accept with every frame of the ramp, or both refuse with `refusal`. */
void expectInspectedBothWays (const TempFolder& temp, const AudioCase& c, const juce::String& refusal)
{
    const auto file = temp.file (c.name);
    ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.what;

    // Both strings start stale, so each road has to clear its own on success or replace it on
    // refusal.
    juce::String fileError = "stale", bytesError = "stale";
    const auto fromFile = OneShotAudioImport::inspectFile (file, 60, fileError);
    const auto fromBytes = OneShotAudioImport::inspectBytes (c.bytes, c.name, 60, bytesError);
    const auto expected = c.acceptedFrames > 0 ? juce::String() : refusal;
    EXPECT_EQ (fileError, expected) << c.what;
    EXPECT_EQ (bytesError, expected) << c.what;

    for (const auto& sample : { fromFile, fromBytes })
    {
        // A failed ASSERT leaves just this helper, so the caller's loop still goes on to its next
        // case.
        ASSERT_EQ (sample != nullptr, c.acceptedFrames > 0) << c.what;

        if (sample != nullptr)
        {
            // The length must match before the last sample is looked at; since the accepted count
            // is above zero here, back() then has an element to return.
            ASSERT_EQ ((int) sample->audio->left.size(), c.acceptedFrames) << c.what;
            // Checking the last frame shows that decoding reached the end. For 100 frames that is
            // rampValue (99) = 10000, or 10000 / 32768, about 0.305.
            EXPECT_FLOAT_EQ (sample->audio->left.back(), (float) rampValue (c.acceptedFrames - 1) / 32768.0f)
                << c.what;
        }
    }
}
} // namespace

TEST (OneShotAudioImport, SampleDataRunningPastTheEndOfTheFileIsDamaged)
{
    TempFolder temp;
    const auto threeBlocks = rampFlac (3 * 1152, 1, 1);
    // The first two blocks of a longer ramp code to the same bytes, so its
    // length is where the third block of the longer file starts.
    const auto twoBlocks = rampFlac (2 * 1152, 1, 1);
    // Neither length is a multiple of 4096, so both files end in a partial block: 48000 = 11 *
    // 4096 + 2944 and 10001 = 2 * 4096 + 1809.
    const auto stereo = rampFlac (48000, 2, 5);
    const auto shortLastBlock = rampFlac (10001, 1, 5);

    // Truthful files stand beside ones that differ by a single frame or byte. The cut at a block
    // boundary leaves whole blocks behind, so only the declared frame count reveals the loss. A
    // declared count of 0 means unknown and is accepted, while 10002 for 10001 frames is not. The
    // largest 64-bit claim would overflow if it were simply added to a position in the file.
    const AudioCase cases[] = {
        { "WAV holding all it claims", "honest.wav", pcmWav (100, 200), 100 },
        { "WAV claiming one frame more", "one-more.wav", pcmWav (100, 202), 0 },
        { "1 KiB one-shot claiming 4,000,000 bytes", "one-shot.wav", pcmWav (490, 4000000), 0 },
        { "244 bytes of 100 frames claiming a table of 8 x 2048", "table.wav", pcmWav (100, 32768), 0 },
        { "RF64 holding all it claims", "honest.rf64.wav", pcmRf64 (100, 200), 100 },
        { "RF64 claiming one frame more", "one-more.rf64.wav", pcmRf64 (100, 202), 0 },
        { "RF64 claiming the most bytes a length can give", "most.rf64.wav",
          pcmRf64 (100, std::numeric_limits<std::int64_t>::max()), 0 },
        { "AIFF holding all it claims", "honest.aiff", pcmAiff (100, 100), 100 },
        { "AIFF claiming one frame more", "one-more.aiff", pcmAiff (100, 101), 0 },
        { "whole mono FLAC of three 1152-frame blocks", "blocks.flac", threeBlocks, 3 * 1152 },
        { "whole stereo FLAC of 48,000 frames", "stereo.flac", stereo, 48000 },
        { "whole mono FLAC ending in a short block", "short-block.flac", shortLastBlock, 10001 },
        { "whole FLAC of unknown length", "unknown.flac", declaringFrames (shortLastBlock, 0), 10001 },
        { "whole FLAC declaring one frame more", "one-more.flac", declaringFrames (shortLastBlock, 10002), 0 },
        { "stereo FLAC cut to half its bytes", "half.flac", cutTo (stereo, stereo.getSize() / 2), 0 },
        { "FLAC cut where its last block starts", "boundary.flac", cutTo (threeBlocks, twoBlocks.getSize()), 0 },
        { "FLAC cut inside its header blocks", "header.flac", cutTo (threeBlocks, 60), 0 },
        { "FLAC missing its last byte", "last-byte.flac", cutTo (stereo, stereo.getSize() - 1), 0 },
        { "FLAC missing its last byte of a short block", "short-cut.flac",
          cutTo (shortLastBlock, shortLastBlock.getSize() - 1), 0 },
    };

    for (const auto& c : cases)
        expectInspectedBothWays (temp, c, cutShort);
}

namespace
{
// For chunks other than the sample data, which has its own message above.
const juce::String chunkPastTheEnd = "The audio file is damaged: one of its chunks claims more bytes than the file holds.";
const juce::String unreadableFormat = "The audio file is damaged: its format chunk cannot be read.";

/** A chunk header claiming `claimed` bytes, followed by `held` zero bytes. */
juce::MemoryBlock chunk (const char* id, std::uint32_t claimed, int held, bool bigEndian = false)
{
    // Unlike chunkOf further down, this takes the declared size and the real payload separately
    // and adds no padding, so a caller who wants an even length must ask for it through `held`.
    juce::MemoryOutputStream out;
    out.write (id, 4);

    if (bigEndian)
        out.writeIntBigEndian ((int) claimed);
    else
        out.writeInt ((int) claimed);

    out.writeRepeatedByte (0, (size_t) held);
    return out.getMemoryBlock();
}
} // namespace

// The sound in these files is complete and truthful, so a refusal comes from the extra chunk
// behind it. That chunk is the last one, so 65 bytes claimed with 64 held runs exactly one byte
// past the end, and 0xFFFF0000 asks for nearly 4 GiB.
TEST (OneShotAudioImport, ChunksClaimingMoreThanTheFileHoldsAreRefusedBeforeTheReaderAllocates)
{
    TempFolder temp;

    const AudioCase cases[] = {
        { "bext holding what it claims", "bext.wav", pcmWav (100, 200, chunk ("bext", 64, 64)), 100 },
        { "bext claiming one byte more", "bext-one.wav", pcmWav (100, 200, chunk ("bext", 65, 64)), 0 },
        { "bext claiming 4 GiB", "bext-huge.wav", pcmWav (100, 200, chunk ("bext", 0xFFFF0000u, 8)), 0 },
        { "smpl claiming 4 GiB", "smpl.wav", pcmWav (100, 200, chunk ("smpl", 0xFFFF0000u, 8)), 0 },
        { "inst claiming 4 GiB", "inst.wav", pcmWav (100, 200, chunk ("inst", 0xFFFF0000u, 8)), 0 },
        { "upper-case INST claiming 4 GiB", "inst-upper.wav", pcmWav (100, 200, chunk ("INST", 0xFFFF0000u, 8)), 0 },
        { "cue claiming 4 GiB", "cue.wav", pcmWav (100, 200, chunk ("cue ", 0xFFFF0000u, 8)), 0 },
        { "AIFF INST holding what it claims", "inst.aiff", pcmAiff (100, 100, chunk ("INST", 20, 20, true)), 100 },
        { "AIFF INST claiming 4 GiB", "inst-huge.aiff", pcmAiff (100, 100, chunk ("INST", 0xFFFF0000u, 20, true)), 0 },
    };

    for (const auto& c : cases)
        expectInspectedBothWays (temp, c, chunkPastTheEnd);
}

/** A WAV of the ramp whose "fmt " chunk gives these fields; past 64 bits per
    sample the framework's reader divides the bytes per second by the rate. */
juce::MemoryBlock wavWithFormat (int sampleRate, int bytesPerSecond, int bitsPerSample)
{
    juce::MemoryOutputStream body;
    writeWaveFormat (body, sampleRate, bytesPerSecond, bitsPerSample);
    body.write ("data", 4);
    // Matches the 100 two-byte frames written below, leaving the format fields as the one thing
    // that can be wrong.
    body.writeInt (200);

    for (int i = 0; i < 100; ++i)
        body.writeShort (rampValue (i));

    return riffFile (body);
}

// The lowest int divided by -1 would be 2147483648, one more than an int can hold, and some
// processors stop the program on that division. 65 is the first sample size above 64 bits, and -3
// becomes a huge number once taken as unsigned, so both lead to the dividing branch.
TEST (OneShotAudioImport, AFormatChunkThatWouldTrapTheReadersDivisionIsRefused)
{
    TempFolder temp;
    constexpr auto lowest = std::numeric_limits<int>::min();

    const AudioCase cases[] = {
        { "plain 16-bit format", "plain.wav", wavWithFormat (48000, 96000, 16), 100 },
        { "the lowest bytes per second over a rate of -1", "trap.wav", wavWithFormat (-1, lowest, 65), 0 },
        { "the same with negative bits per sample", "trap-negative.wav", wavWithFormat (-1, lowest, -3), 0 },
    };

    for (const auto& c : cases)
        expectInspectedBothWays (temp, c, unreadableFormat);
}

namespace
{
// Distinct from a chunk that runs past the file: here the bytes are present, but the declared size
// does not cover the chunk's fixed fields.
const juce::String chunkTooShort = "The audio file is damaged: one of its chunks is too short for its own fields.";

/** A whole chunk holding `body`, padded to an even length. */
juce::MemoryBlock chunkOf (const char* id, const juce::MemoryBlock& body, bool bigEndian = false)
{
    juce::MemoryOutputStream out;
    out.write (id, 4);

    // The declared size is that of the body without its padding, as both RIFF and AIFF require.
    if (bigEndian)
        out.writeIntBigEndian ((int) body.getSize());
    else
        out.writeInt ((int) body.getSize());

    out << body;
    // Chunks start at even positions. A five-byte body is declared as 5 and followed by one zero;
    // without it, the tag of the next chunk would be read one byte off.
    out.writeRepeatedByte (0, body.getSize() & 1);
    return out.getMemoryBlock();
}

// Builds a large text from a short pattern: "<a>" repeated 100,000 times gives 300,000 bytes with
// no closing tag. Zero repeats leave just the prefix and suffix.
juce::MemoryBlock textOf (const juce::String& prefix, const juce::String& repeated, int times,
                          const juce::String& suffix = {})
{
    juce::MemoryOutputStream out;
    out << prefix;

    for (int i = 0; i < times; ++i)
        out << repeated;

    out << suffix;
    return out.getMemoryBlock();
}

// Puts blocks one after another in the order given and adds nothing between them, so each chunk
// must already be padded.
juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryOutputStream out;

    for (const auto& part : parts)
        out << part;

    return out.getMemoryBlock();
}

/** A WAV "smpl" chunk giving this unity note and no loops. */
juce::MemoryBlock unityNoteChunk (int note)
{
    juce::MemoryOutputStream body;
    // Three 32-bit fields come before the unity note and five after it, 36 bytes in all. The zeros
    // include the loop count.
    body.writeRepeatedByte (0, 12);
    body.writeInt (note);
    body.writeRepeatedByte (0, 20);
    return chunkOf ("smpl", body.getMemoryBlock());
}

/** An AIFF "INST" chunk giving this base note. */
juce::MemoryBlock baseNoteChunk (int note)
{
    juce::MemoryOutputStream body;
    body.writeByte ((char) note);
    // The note is the first byte; 19 zeros bring the chunk to the 20 bytes an "INST" chunk holds.
    body.writeRepeatedByte (0, 19);
    return chunkOf ("INST", body.getMemoryBlock(), true);
}

/** A "LIST" of cue labels whose declared lengths are too short for their
    identifiers, which the reader takes as "read to the end of the file". */
juce::MemoryBlock cueLabelsReadToTheEnd (int labels)
{
    juce::MemoryOutputStream body;
    body.write ("adtl", 4);

    for (int i = 0; i < labels; ++i)
    {
        body.write ("labl", 4);
        // A length of zero cannot cover the label's identifier. With 100,000 labels of eight
        // bytes, reading to the end for each would cover about 400 KB on average, some 40 GB in
        // total, from a file under 1 MB.
        body.writeInt (0);
    }

    return chunkOf ("LIST", body.getMemoryBlock());
}

/** `chunks` AIFF chunks of two bytes each counting the most entries a
    count can give, which the reader reads on past the chunk. */
juce::MemoryBlock countFlood (const char* id, int chunks)
{
    juce::MemoryOutputStream body;
    // Stored as two bytes of ones, the count 65535. Each chunk takes 10 bytes, so 20,000 of them
    // fit in 200,000 bytes while announcing about 1.3 billion entries.
    body.writeShortBigEndian ((short) 0xFFFF);
    const auto one = chunkOf (id, body.getMemoryBlock(), true);
    juce::MemoryOutputStream out;

    for (int i = 0; i < chunks; ++i)
        out << one;

    return out.getMemoryBlock();
}

// Pairs a file carrying troublesome metadata with its plain twin. The tests require equal results,
// so the metadata must be passed over without refusing the file.
struct MetadataCase
{
    const char* what;
    const char* name;
    juce::MemoryBlock bytes;
    /** The same sound without the metadata the instrument does not read. */
    juce::MemoryBlock plain;
};

/** Inspected from a file and from memory, the bytes read as the plain file
    does: every frame and the file's root note. */
void expectReadAsThePlainFile (const TempFolder& temp, const MetadataCase& c)
{
    const auto file = temp.file (c.name);
    ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.what;
    juce::String plainError, fileError, bytesError;
    // The plain twin is decoded first as the reference. If it fails there is nothing to compare
    // with, so the helper stops.
    const auto plain = OneShotAudioImport::inspectBytes (c.plain, c.name, 60, plainError);
    ASSERT_NE (plain, nullptr) << c.what << ": " << plainError;

    const auto fromFile = OneShotAudioImport::inspectFile (file, 60, fileError);
    const auto fromBytes = OneShotAudioImport::inspectBytes (c.bytes, c.name, 60, bytesError);

    for (const auto& [sample, error] : { std::pair { fromFile, fileError }, std::pair { fromBytes, bytesError } })
    {
        ASSERT_NE (sample, nullptr) << c.what << ": " << error;
        EXPECT_EQ (sample->audio->left, plain->audio->left) << c.what;
        EXPECT_EQ (sample->rootNote, plain->rootNote) << c.what;
        // Equality alone would also hold if both readings missed their note and fell back to the
        // caller's 60. Fixtures must therefore use another note, as 48 and 50 do.
        EXPECT_NE (sample->rootNote, 60) << c.what << ": the root note chunk behind the metadata was not read";
    }
}
} // namespace

// These files must still import, unlike those in the refusal tables: the sound and root note are
// kept although the metadata around them is not parsed. In most rows the note chunk follows the
// metadata, so it is found only if the importer steps over the metadata by its exact length.
TEST (OneShotAudioImport, MetadataTheReaderParsesUnsafelyNeverReachesIt)
{
    TempFolder temp;
    const auto note = unityNoteChunk (48);
    const auto inst = baseNoteChunk (50);

    // The cut list claims 1000 bytes and holds four, yet it is accepted, whereas a "bext" chunk
    // with too large a claim is refused. Its note chunk comes first, since nothing can be located
    // behind a chunk that runs past the end.
    const MetadataCase cases[] = {
        { "iXML nested 100,000 deep", "deep.wav",
          pcmWav (100, 200, joined ({ chunkOf ("iXML", textOf ("", "<a>", 100000)), note })), pcmWav (100, 200, note) },
        { "axml holding a million entities", "entities.wav",
          pcmWav (100, 200, joined ({ chunkOf ("axml", textOf ("<a b=\"", "&amp;", 1000000, "\"/>")), note })),
          pcmWav (100, 200, note) },
        { "a readable iXML and an empty axml", "plain-xml.wav",
          pcmWav (100, 200, joined ({ chunkOf ("iXML", textOf ("<BWFXML>", "", 0, "</BWFXML>")),
                                      chunkOf ("axml", {}), note })),
          pcmWav (100, 200, note) },
        { "100,000 cue labels each read to the end of the file", "labels.wav",
          pcmWav (100, 200, joined ({ cueLabelsReadToTheEnd (100000), note })), pcmWav (100, 200, note) },
        { "a list of cue labels claiming more than the file holds", "labels-cut.wav",
          pcmWav (100, 200, joined ({ note, chunk ("LIST", 1000, 0), textOf ("adtl", "", 0) })),
          pcmWav (100, 200, note) },
        { "20,000 MARK chunks counting 65,535 markers each", "markers.aiff",
          pcmAiff (100, 100, joined ({ countFlood ("MARK", 20000), inst })), pcmAiff (100, 100, inst) },
        { "a cate chunk ending in the first letter of a tag", "category.aiff",
          pcmAiff (100, 100, joined ({ chunkOf ("cate", joined ({ juce::MemoryBlock (4, true), juce::MemoryBlock ("R", 1) }), true), inst })),
          pcmAiff (100, 100, inst) },
        { "2,000 COMT chunks counting 65,535 notes each before 1 MB", "comments.aiff",
          pcmAiff (100, 100, joined ({ countFlood ("COMT", 2000), inst, chunk ("APPL", 1 << 20, 1 << 20, true) })),
          pcmAiff (100, 100, inst) },
    };

    for (const auto& c : cases)
        expectReadAsThePlainFile (temp, c);
}

// Shows the smallest sizes accepted: two bytes for "MARK" and four for "cate". One byte is too few
// for "COMT".
TEST (OneShotAudioImport, AiffChunksTooShortForTheirFieldsAreRefused)
{
    TempFolder temp;

    // Odd claims are given one byte more than they declare, because chunk adds no padding itself.
    // The bytes therefore stay inside the file, and the short declared size is the only reason to
    // refuse.
    const AudioCase cases[] = {
        { "MARK holding its count", "mark.aiff", pcmAiff (100, 100, chunk ("MARK", 2, 2, true)), 100 },
        { "MARK without a count", "mark-empty.aiff", pcmAiff (100, 100, chunk ("MARK", 0, 0, true)), 0 },
        { "COMT of one byte", "comt-one.aiff", pcmAiff (100, 100, chunk ("COMT", 1, 2, true)), 0 },
        { "cate holding its header", "cate.aiff", pcmAiff (100, 100, chunk ("cate", 4, 4, true)), 100 },
        { "cate of three bytes", "cate-three.aiff", pcmAiff (100, 100, chunk ("cate", 3, 4, true)), 0 },
    };

    for (const auto& c : cases)
        expectInspectedBothWays (temp, c, chunkTooShort);
}

namespace
{
// Expected both for sizes that would decode to silence and for a frame size too large to read.
const juce::String unreadableSampleSize =
    "The audio file's sample size cannot be read: use 8, 16, 24 or 32-bit samples.";

/** A mono 48 kHz WAV of this format tag, sample size and frame size (the
    reader takes the frame size from the bytes per second past 64 bits),
    holding `frames` frames of 0x10 bytes. */
juce::MemoryBlock wavOfSampleSize (int formatTag, int bitsPerSample, int bytesPerFrame, int frames)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    body.write ("fmt ", 4);
    body.writeInt (16);
    body.writeShort ((short) formatTag);
    body.writeShort (1);
    body.writeInt (48000);
    // Kept consistent with the frame size, so a reader that divides this by the rate gets the same
    // bytes per frame back.
    body.writeInt (48000 * bytesPerFrame);
    body.writeShort ((short) bytesPerFrame);
    body.writeShort ((short) bitsPerSample);
    body.write ("data", 4);
    body.writeInt (frames * bytesPerFrame);
    // Filled with a non-zero byte so that a failed copy, which leaves zeros, can be told from real
    // samples. Even as a 32-bit float, four such bytes give a tiny value that is not zero.
    body.writeRepeatedByte (0x10, (size_t) (frames * bytesPerFrame));
    return riffFile (body);
}

/** A mono 48 kHz AIFF of this sample size claiming `frames` frames, with a
    sound data chunk holding them as 0x10 bytes, framed as the reader frames
    them (whole bytes, rounded down), unless `withSoundData` is false. */
juce::MemoryBlock aiffOfSampleSize (int bitsPerSample, int frames, bool withSoundData = true)
{
    // Whole bytes per sample: 12 bits give one byte, so 100 frames take 100 bytes. A negative
    // sample size makes this negative, -240 bits and 2 frames giving -60, so such a file has to be
    // built without sound data.
    const auto bytes = frames * (bitsPerSample / 8);
    juce::MemoryOutputStream body;
    writeAiffCommon (body, frames, bitsPerSample);

    if (withSoundData)
    {
        writeSoundDataHeader (body, bytes);
        body.writeRepeatedByte (0x10, (size_t) bytes);
    }

    return formFile (body);
}
} // namespace

// Guards against files that seem to import but contain nothing. A 12-bit file has a valid header
// and enough data, so the sample size itself has to be checked before decoding.
TEST (OneShotAudioImport, SampleSizesTheReaderCannotCopyAreRefused)
{
    TempFolder temp;

    struct Case
    {
        const char* what;
        const char* name;
        juce::MemoryBlock bytes;
        bool readable;
    };

    const Case cases[] = {
        { "16-bit WAV", "16.wav", wavOfSampleSize (1, 16, 2, 100), true },
        { "24-bit WAV", "24.wav", wavOfSampleSize (1, 24, 3, 100), true },
        { "32-bit float WAV", "32f.wav", wavOfSampleSize (3, 32, 4, 100), true },
        { "12-bit WAV, read as silence", "12.wav", wavOfSampleSize (1, 12, 2, 100), false },
        { "16-bit AIFF", "16.aiff", aiffOfSampleSize (16, 100), true },
        { "32-bit AIFF", "32.aiff", aiffOfSampleSize (32, 100), true },
        { "12-bit AIFF, read as silence", "12.aiff", aiffOfSampleSize (12, 100), false },
        // A sample size of -240 is read as 2^32 - 240 bits, frames of half a
        // gigabyte, and without a sound data chunk nothing caps the frames.
        { "frames wider than the read buffer, which never advance", "wide.aiff",
          aiffOfSampleSize (-240, 2, false), false },
    };

    for (const auto& c : cases)
    {
        const auto file = temp.file (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.what;
        juce::String fileError = "stale", bytesError = "stale";
        const auto fromFile = OneShotAudioImport::inspectFile (file, 60, fileError);
        const auto fromBytes = OneShotAudioImport::inspectBytes (c.bytes, c.name, 60, bytesError);
        const auto expected = c.readable ? juce::String() : unreadableSampleSize;
        EXPECT_EQ (fileError, expected) << c.what;
        EXPECT_EQ (bytesError, expected) << c.what;

        for (const auto& sample : { fromFile, fromBytes })
        {
            if (sample != nullptr)
            {
                // An accepted file must also carry sound: with no error reported, zeros in place
                // of the 0x10 fill would otherwise go unnoticed.
                EXPECT_NE (sample->audio->left.front(), 0.0f) << c.what << ": read as silence";
            }
        }
    }
}
