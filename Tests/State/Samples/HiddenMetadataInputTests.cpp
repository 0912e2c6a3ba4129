#include "State/Samples/HiddenMetadataInput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cstddef>
#include <functional>
#include <vector>

using vornith::state::HiddenMetadataInput;

namespace
{
/** A chunked file written piece by piece, with the bytes a reader should be
    shown kept beside it. */
class ChunkedFile
{
public:
    ChunkedFile (const char* kind, const char* form, bool bigEndianLengths) : bigEndian (bigEndianLengths)
    {
        raw (kind, 4);
        raw ("\0\0\0\0", 4); // the outer length, set by bytes()
        raw (form, 4);
    }

    /** A chunk holding `body`, padded to an even length; `shownId` and
        `shownBodyStart` are what the reader should see instead. */
    void add (const char* id, const juce::MemoryBlock& body, const char* shownId = nullptr,
              const char* shownBodyStart = nullptr, int shownBodyBytes = 0)
    {
        const auto start = file.getSize();
        raw (id, 4);
        const auto length = (juce::uint32) body.getSize();
        char lengthBytes[4];

        for (int i = 0; i < 4; ++i)
            lengthBytes[i] = (char) (length >> (8 * (bigEndian ? 3 - i : i)));

        raw (lengthBytes, 4);
        file.append (body.getData(), body.getSize());
        raw ("\0", body.getSize() & 1);
        shown.push_back ({ start, shownId, 4 });
        shown.push_back ({ start + 8, shownBodyStart, shownBodyBytes });
    }

    juce::MemoryBlock bytes() const { return withOuterLength (file); }

    juce::MemoryBlock shownBytes() const
    {
        auto image = bytes();

        for (const auto& s : shown)
            if (s.bytes != nullptr)
                std::memcpy (static_cast<char*> (image.getData()) + s.at, s.bytes, (size_t) s.size);

        return image;
    }

private:
    struct Shown
    {
        size_t at;
        const char* bytes;
        int size;
    };

    bool bigEndian;
    juce::MemoryBlock file;
    std::vector<Shown> shown;

    void raw (const char* bytes, size_t size) { file.append (bytes, size); }

    juce::MemoryBlock withOuterLength (juce::MemoryBlock block) const
    {
        const auto outer = (juce::uint32) block.getSize() - 8;
        auto* length = static_cast<char*> (block.getData()) + 4;

        for (int i = 0; i < 4; ++i)
            length[i] = (char) (outer >> (8 * (bigEndian ? 3 - i : i)));

        return block;
    }
};

/** The bytes of a literal, inner zeros included, without its terminator. */
template <size_t size>
juce::MemoryBlock text (const char (&literal)[size])
{
    return { literal, size - 1 };
}

juce::MemoryBlock zeros (size_t size)
{
    juce::MemoryBlock block (size, true);
    return block;
}

/** A WAV whose XML and list chunks should be shown as JUNK. */
ChunkedFile wavWithMetadata()
{
    ChunkedFile wav ("RIFF", "WAVE", false);
    juce::MemoryOutputStream format;
    format.writeShort (1);
    format.writeShort (1);
    format.writeInt (48000);
    format.writeInt (96000);
    format.writeShort (2);
    format.writeShort (16);
    wav.add ("fmt ", format.getMemoryBlock());
    wav.add ("iXML", text ("<BWFXML/>"), "JUNK");
    wav.add ("data", zeros (40));
    wav.add ("LIST", text ("adtllabl\0\0\0\0"), "JUNK");
    wav.add ("axml", {}); // empty: shown as it is
    wav.add ("axml", text ("<a/>"), "JUNK");
    return wav;
}

/** An AIFF whose MARK, COMT and cate chunks should be shown as COMT
    chunks counting nothing. */
ChunkedFile aiffWithMetadata()
{
    ChunkedFile aiff ("FORM", "AIFF", true);
    aiff.add ("COMM", zeros (18));
    aiff.add ("MARK", text ("\xFF\xFF"), "COMT", "\0\0", 2);
    aiff.add ("SSND", zeros (48));
    aiff.add ("COMT", text ("\x01\x00\x00"), "COMT", "\0\0", 2);
    aiff.add ("cate", text ("\0\0\0\x01Ro"), "COMT", "\0\0", 2);
    aiff.add ("INST", zeros (20));
    return aiff;
}

/** Reads the whole stream by `step` bytes a read. */
juce::MemoryBlock readBy (juce::InputStream& input, int step)
{
    juce::MemoryOutputStream out;
    std::vector<char> buffer ((size_t) step);
    input.setPosition (0);

    for (int got; (got = input.read (buffer.data(), step)) > 0;)
        out.write (buffer.data(), (size_t) got);

    return out.getMemoryBlock();
}

HiddenMetadataInput overlay (const juce::MemoryBlock& bytes)
{
    return HiddenMetadataInput (std::make_unique<juce::MemoryInputStream> (bytes, false));
}
} // namespace

TEST (HiddenMetadataInput, ShowsTheDisguisedBytesWhateverTheReadsAndSeeks)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::MemoryBlock shown;
    };

    const auto wav = wavWithMetadata();
    const auto aiff = aiffWithMetadata();
    const juce::MemoryBlock other (text ("fLaC\0\0\0\x22 MARK\0\0\0\x02\xFF\xFF iXML"));
    const Case cases[] = {
        { "WAV", wav.bytes(), wav.shownBytes() },
        { "AIFF", aiff.bytes(), aiff.shownBytes() },
        { "a file of no chunks", other, other },
    };

    for (const auto& c : cases)
    {
        ASSERT_NE (c.bytes, c.shown == c.bytes ? juce::MemoryBlock() : c.shown) << c.what;

        for (int step : { 1, 2, 3, 5, 4096 })
        {
            auto input = overlay (c.bytes);
            EXPECT_EQ (readBy (input, step), c.shown) << c.what << " read by " << step;
            // A second pass over the same stream goes back before every read.
            EXPECT_EQ (readBy (input, step), c.shown) << c.what << " read again by " << step;
        }

        // Reads that jump about: every byte read alone, from the end back.
        auto input = overlay (c.bytes);
        for (auto at = (juce::int64) c.bytes.getSize() - 1; at >= 0; --at)
        {
            char byte = 0;
            ASSERT_TRUE (input.setPosition (at));
            ASSERT_EQ (input.read (&byte, 1), 1);
            ASSERT_EQ (byte, static_cast<const char*> (c.shown.getData())[at]) << c.what << " at " << at;
            ASSERT_EQ (input.getPosition(), at + 1);
        }
    }
}

TEST (HiddenMetadataInput, TheWavReaderSeesNoXmlButStillReadsTheChunksBehindIt)
{
    // The framework writes the ISRC it is given into an "axml" chunk, and
    // its reader parses it back out.
    juce::StringPairArray metadata;
    metadata.set (juce::WavAudioFormat::internationalStandardRecordingCode, "GB-ABC-26-00001");
    metadata.set ("MidiUnityNote", "48");
    juce::MemoryBlock bytes;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::MemoryOutputStream (bytes, false), 48000.0, 1, 16, metadata, 0));
        ASSERT_NE (writer, nullptr);
        const float frame[] = { 0.25f, -0.25f };
        const float* channels[] = { frame };
        ASSERT_TRUE (writer->writeFromFloatArrays (channels, 1, 2));
    }

    const auto read = [&bytes] (std::unique_ptr<juce::InputStream> input)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (input.release(), true));
        return reader == nullptr ? juce::StringPairArray() : reader->metadataValues;
    };

    const auto direct = read (std::make_unique<juce::MemoryInputStream> (bytes, false));
    ASSERT_EQ (direct.getValue (juce::WavAudioFormat::internationalStandardRecordingCode, {}), "GB-ABC-26-00001") << "the fixture carries no axml";

    const auto hidden = read (std::make_unique<HiddenMetadataInput> (std::make_unique<juce::MemoryInputStream> (bytes, false)));
    EXPECT_EQ (hidden.getValue (juce::WavAudioFormat::internationalStandardRecordingCode, "none"), "none");
    EXPECT_EQ (hidden.getValue ("MidiUnityNote", {}), "48");
}
