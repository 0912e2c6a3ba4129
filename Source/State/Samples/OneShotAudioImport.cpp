#include "State/Samples/OneShotAudioImport.h"

#include "State/Files/FileStatus.h"
#include "State/Samples/AudioChunkLengths.h"
#include "State/Samples/HiddenMetadataInput.h"
#include "State/Samples/OneShotPcm.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace vornith::state
{
namespace
{
constexpr const char* unreadableFile = "Choose a readable audio file no larger than 64 MiB.";
constexpr const char* outsideLimits =
    "Use mono or stereo audio within the 16 MiB decoded One-Shot limit (about 43 seconds stereo at 48 kHz).";
constexpr const char* notFinite = "The One-Shot file could not be decoded into finite audio.";
constexpr const char* notPrepared = "The One-Shot audio could not be prepared.";
constexpr const char* chunkPastTheEnd =
    "The audio file is damaged: one of its chunks claims more bytes than the file holds.";
constexpr const char* unreadableFormat = "The audio file is damaged: its format chunk cannot be read.";
constexpr const char* chunkTooShort = "The audio file is damaged: one of its chunks is too short for its own fields.";
constexpr const char* cutShort =
    "The audio file is damaged: its sample data runs past the end of the file.";
constexpr const char* unreadableSampleSize =
    "The audio file's sample size cannot be read: use 8, 16, 24 or 32-bit samples.";
constexpr std::size_t maxNameLength = 160;

/** The sentence for a file whose chunks the framework's reader must not be
    given, checked before it sees a byte; null when they may be read. */
const char* chunkRefusal (juce::InputStream& input)
{
    switch (checkChunks (input))
    {
        case ChunkVerdict::claimsPastTheEnd: return chunkPastTheEnd;
        case ChunkVerdict::formatTrapsTheReader: return unreadableFormat;
        case ChunkVerdict::tooShortForItsFields: return chunkTooShort;
        case ChunkVerdict::dataPastTheEnd: return cutShort;
        case ChunkVerdict::readable: break;
    }

    return nullptr;
}

/** Bytes that may hold the start of a "fmt " chunk with its format tag and
    channel count. */
constexpr std::size_t formatHeadBytes = 12;

/** True unless a "fmt " chunk declares the extensible format (0xFFFE) with a
    channel count other than one or two. The framework's WAV reader turns the
    extensible channel mask into a layout by counting channel types up from a
    fixed value once per channel the mask leaves out, which runs past the
    valid types for large counts before any limit of ours can see the
    reader. Every offset is tried, so no chunk walk can be steered past one. */
bool extensibleChannelCountsWithinLimits (const unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i + formatHeadBytes <= size; ++i)
    {
        if (std::memcmp (bytes + i, "fmt ", 4) != 0)
            continue;

        const auto length = juce::ByteOrder::littleEndianInt (bytes + i + 4);
        const auto format = juce::ByteOrder::littleEndianShort (bytes + i + 8);
        const auto channels = juce::ByteOrder::littleEndianShort (bytes + i + 10);

        if (format == 0xFFFE && length >= 40 && channels != 1 && channels != 2)
            return false;
    }

    return true;
}

bool extensibleChannelCountsWithinLimits (const juce::File& file)
{
    juce::FileInputStream input (file);

    if (! input.openedOk())
        return false;

    // Blocks overlap by one header less a byte, so no header is split unseen.
    constexpr int blockBytes = 1 << 20;
    constexpr int overlap = (int) formatHeadBytes - 1;
    juce::HeapBlock<unsigned char> block (blockBytes + overlap);
    int kept = 0;

    while (! input.isExhausted())
    {
        const auto read = input.read (block.get() + kept, blockBytes);

        if (read <= 0)
            break;

        const auto filled = kept + read;

        if (! extensibleChannelCountsWithinLimits (block.get(), (std::size_t) filled))
            return false;

        kept = std::min (overlap, filled);
        std::memmove (block.get(), block.get() + filled - kept, (std::size_t) kept);
    }

    return ! input.getStatus().failed();
}

bool readableSize (const juce::File& file)
{
    if (! FileStatus::isRegularFile (file))
        return false;
    const auto size = file.getSize();
    return size >= 1 && size <= OneShotAudioImport::maxFileBytes;
}

bool withinLimits (const juce::AudioFormatReader& reader)
{
    const auto channels = (juce::int64) reader.numChannels;
    const auto frames = reader.lengthInSamples;
    const double rate = reader.sampleRate;
    return (channels == 1 || channels == 2) && frames >= 2 && std::isfinite (rate) && rate >= 8000.0
        && rate <= 384000.0 && frames <= (juce::int64) OneShotPcm::maxPcmBytes / (4 * channels);
}

/** The framework's WAV and AIFF readers copy samples of 8, 16, 24 and 32
    bits only. Any other size comes out as silence, and a frame wider than
    their 5,760-byte read buffer never moves their read loop on. */
bool sampleSizeReadable (const juce::AudioFormatReader& reader)
{
    const auto format = reader.getFormatName();

    if (format != juce::WavAudioFormat().getFormatName() && format != juce::AiffAudioFormat().getFormatName())
        return true;

    const auto bits = reader.bitsPerSample;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

/** Whether reading the sample frames ran out of bytes, and which sign of
    that the format's reader gives. */
struct ShortReadWatch
{
    enum class Sign
    {
        none,
        /** A read ends before the bytes asked for. */
        shortRead,
        /** The decoder asks for more bytes once the stream is exhausted. */
        endReached
    };

    Sign sign = Sign::none;
    bool cameShort = false;
};

/** The audio bytes as a reader sees them, noting the format's sign of a
    file that ends before its frames do. The framework's WAV, AIFF and FLAC
    readers take the frame count from the file's own claim and fill what the
    file lacks with silence, reporting success, so this sign is all that
    tells a cut or lying file. */
class WatchedInput final : public juce::InputStream
{
public:
    WatchedInput (std::unique_ptr<juce::InputStream> bytes, ShortReadWatch& shortReads)
        : source (std::move (bytes)), watch (shortReads)
    {
    }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override
    {
        const auto exhausted = source->isExhausted();

        if (watch.sign == ShortReadWatch::Sign::endReached && exhausted)
            watch.cameShort = true;

        return exhausted;
    }

    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override
    {
        // The FLAC decoder starts over from the first byte after counting the
        // frames of a stream of unknown length, which runs to its end.
        if (position == 0 && watch.sign == ShortReadWatch::Sign::endReached)
            watch.cameShort = false;

        return source->setPosition (position);
    }

    int read (void* destination, int bytes) override
    {
        const auto got = source->read (destination, bytes);

        if (watch.sign == ShortReadWatch::Sign::shortRead && got < bytes)
            watch.cameShort = true;

        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    ShortReadWatch& watch;
};

/** How the format's reader shows frames the file lacks. WAV and AIFF
    readers fetch exactly the declared frames, so a short read means the file
    lacks them. The FLAC decoder reads ahead and ends short on every sound
    file, but it asks whether the stream is exhausted only when it needs
    bytes for another frame, which a whole file never does before its
    declared frames are decoded. Other decoders give no sign. */
ShortReadWatch::Sign signOfMissingFrames (juce::AudioFormat& format)
{
    if (dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr
        || dynamic_cast<juce::AiffAudioFormat*> (&format) != nullptr)
        return ShortReadWatch::Sign::shortRead;

    if (dynamic_cast<juce::FlacAudioFormat*> (&format) != nullptr)
        return ShortReadWatch::Sign::endReached;

    return ShortReadWatch::Sign::none;
}

/** Reads every frame straight into the sample's channels in one call. */
std::shared_ptr<dsp::oneshot::AudioData> readAll (juce::AudioFormatReader& reader)
{
    const auto frames = (std::size_t) reader.lengthInSamples;
    const int channels = (int) reader.numChannels;
    auto audio = std::make_shared<dsp::oneshot::AudioData>();
    audio->left.resize (frames);
    if (channels == 2)
        audio->right.resize (frames);

    float* destinations[2] = { audio->left.data(), channels == 2 ? audio->right.data() : nullptr };
    if (! reader.read (destinations, channels, 0, (int) frames))
        return nullptr;
    return audio;
}
} // namespace

int OneShotAudioImport::rootNoteFromMetadata (const juce::String& midiUnityNote, int fallback)
{
    const auto text = midiUnityNote.trim();
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return fallback;

    // Past its leading zeros a usable note has three digits at most; a longer
    // number must not wrap round into a valid note when it is converted.
    const auto significant = text.trimCharactersAtStart ("0");
    if (significant.length() > 3)
        return fallback;
    const int value = significant.getIntValue();
    return value <= 127 ? value : fallback;
}

namespace
{
/** The first reader that a format offered this file name opens, in the
    order a file of that name is offered to them; each try gets fresh bytes
    from `open`. The watch is armed when the format gives a sign of missing
    frames. */
std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::String& fileName,
                                                    const std::function<std::unique_ptr<juce::InputStream>()>& open,
                                                    ShortReadWatch& watch)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const juce::File named (juce::File::getCurrentWorkingDirectory().getChildFile (fileName));

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        auto bytes = format->canHandleFile (named) ? open() : nullptr;

        if (bytes == nullptr)
            continue;

        // A FLAC cut inside its header blocks meets its end while the reader
        // is made, so that sign is watched from the first byte.
        const auto sign = signOfMissingFrames (*format);
        watch = { sign == ShortReadWatch::Sign::endReached ? sign : ShortReadWatch::Sign::none, false };

        if (std::unique_ptr<juce::AudioFormatReader> reader (
                format->createReaderFor (
                    new WatchedInput (std::make_unique<HiddenMetadataInput> (std::move (bytes)), watch), true));
            reader != nullptr)
        {
            watch.sign = sign;
            return reader;
        }
    }

    return nullptr;
}

std::shared_ptr<const dsp::oneshot::Sample> sampleFromReader (juce::AudioFormatReader* reader,
                                                              const ShortReadWatch& watch, int rootNote,
                                                              juce::String& error)
{
    if (reader == nullptr || ! withinLimits (*reader))
    {
        error = outsideLimits;
        return nullptr;
    }

    if (! sampleSizeReadable (*reader))
    {
        error = unreadableSampleSize;
        return nullptr;
    }

    auto audio = readAll (*reader);
    if (watch.cameShort)
    {
        error = cutShort;
        return nullptr;
    }

    if (audio == nullptr || ! OneShotPcm::validAudio (*audio))
    {
        error = notFinite;
        return nullptr;
    }

    auto sample = std::make_shared<dsp::oneshot::Sample>();
    sample->audio = std::move (audio);
    sample->sampleRate = reader->sampleRate;
    sample->rootNote = OneShotAudioImport::rootNoteFromMetadata (reader->metadataValues.getValue ("MidiUnityNote", {}),
                                                                 std::clamp (rootNote, 0, 127));
    if (! sample->valid())
    {
        error = notPrepared;
        return nullptr;
    }
    return sample;
}
} // namespace

std::shared_ptr<const dsp::oneshot::Sample> OneShotAudioImport::inspectFile (const juce::File& file, int rootNote,
                                                                            juce::String& error)
{
    error.clear();
    if (! readableSize (file))
    {
        error = unreadableFile;
        return nullptr;
    }

    if (! extensibleChannelCountsWithinLimits (file))
    {
        error = outsideLimits;
        return nullptr;
    }

    if (juce::FileInputStream input (file); const auto* refusal = input.openedOk() ? chunkRefusal (input) : unreadableFile)
    {
        error = refusal;
        return nullptr;
    }

    ShortReadWatch watch;
    const auto reader = readerFor (file.getFileName(), [&file]
    {
        auto input = std::make_unique<juce::FileInputStream> (file);
        return input->openedOk() ? std::unique_ptr<juce::InputStream> (std::move (input)) : nullptr;
    }, watch);
    return sampleFromReader (reader.get(), watch, rootNote, error);
}

std::shared_ptr<const dsp::oneshot::Sample> OneShotAudioImport::inspectBytes (const juce::MemoryBlock& bytes,
                                                                             const juce::String& fileName,
                                                                             int rootNote, juce::String& error)
{
    error.clear();
    if (bytes.getSize() < 1 || (juce::int64) bytes.getSize() > maxFileBytes)
    {
        error = unreadableFile;
        return nullptr;
    }

    if (! extensibleChannelCountsWithinLimits (static_cast<const unsigned char*> (bytes.getData()), bytes.getSize()))
    {
        error = outsideLimits;
        return nullptr;
    }

    if (juce::MemoryInputStream input (bytes, false); const auto* refusal = chunkRefusal (input))
    {
        error = refusal;
        return nullptr;
    }

    ShortReadWatch watch;
    const auto reader = readerFor (fileName, [&bytes]
    {
        return std::make_unique<juce::MemoryInputStream> (bytes, false);
    }, watch);
    return sampleFromReader (reader.get(), watch, rootNote, error);
}

OneShotAsset OneShotAudioImport::decodeFile (const juce::File& file, int rootNote, juce::String& error)
{
    auto sample = inspectFile (file, rootNote, error);
    if (sample == nullptr)
        return {};

    auto asset = makeAsset (std::move (sample), file.getFileName().substring (0, (int) maxNameLength));
    if (asset.sample == nullptr)
    {
        error = notPrepared;
        return {};
    }
    return asset;
}
} // namespace vornith::state
