/*
 * Supplies the sample tests with repeatable audio, samples and assets in memory, and with files
 * and payload text to load. The in-memory builders stack: an asset wraps a sample, which wraps
 * generated audio, so equal arguments give equal data. One file writer goes through the JUCE
 * formats and the other lays out the WAV chunks itself, and both report failure by returning
 * false. The payload helpers edit JSON text or turn raw float bytes into compressed Base64.
 */
#include "SamplesTestSupport.h"

#include <unistd.h> // getpid: parallel test processes need distinct scratch folders

#include "State/Samples/OneShotPcm.h"

#include <cmath>

namespace quarmelo::test::samples
{
std::shared_ptr<AudioData> makeAudio (std::size_t frames, int channels, int seed)
{
    auto audio = std::make_shared<AudioData>();
    audio->left.resize (frames);
    // The seed changes both frequency and offset. Seed + 1 keeps seed 0 from being silent, and the
    // offset makes even a single frame differ: frame 0 is 0.001 for seed 1 and 0.002 for seed 2.
    for (std::size_t i = 0; i < frames; ++i)
        audio->left[i] = 0.5f * (float) std::sin (0.01 * (double) (seed + 1) * (double) i) + 0.001f * (float) seed;
    // The right channel is an inverted quarter of the left, so swapped or duplicated channels show
    // up. Other channel counts leave it empty, which means mono.
    if (channels == 2)
    {
        audio->right.resize (frames);
        for (std::size_t i = 0; i < frames; ++i)
            audio->right[i] = -0.25f * audio->left[i];
    }
    return audio;
}

std::shared_ptr<const Sample> makeSample (std::size_t frames, int channels, int seed, double rate, int root)
{
    auto sample = std::make_shared<Sample>();
    sample->audio = makeAudio (frames, channels, seed);
    sample->sampleRate = rate;
    sample->rootNote = root;
    return sample;
}

vornith::state::OneShotAsset makeUserAsset (std::size_t frames, int channels, int seed, const juce::String& name)
{
    return vornith::state::makeAsset (makeSample (frames, channels, seed), name);
}

std::array<vornith::state::OneShotAsset, 3> lanes (std::vector<vornith::state::OneShotAsset> assets)
{
    std::array<vornith::state::OneShotAsset, 3> result;
    // Assets past the third are dropped.
    for (std::size_t i = 0; i < assets.size() && i < 3; ++i)
        result[i] = std::move (assets[i]);
    return result;
}

TempFolder::TempFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quarmelo-samples-" + juce::String ((int) ::getpid()) + "-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}

bool writeAudioFile (const juce::File& file, const AudioData& audio, double rate, int bitsPerSample,
                     const juce::StringPairArray& metadata, int quality)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return false;

    // FileOutputStream appends to an existing file, so old content has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;

    const int channels = audio.right.empty() ? 1 : 2;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned int) channels, bitsPerSample, metadata, quality));
    if (writer == nullptr)
        return false;
    // The writer owns the stream once it has been created. Releasing earlier would leak the stream
    // when createWriterFor fails, and not releasing would delete it twice.
    stream.release();

    const float* sources[2] = { audio.left.data(), channels == 2 ? audio.right.data() : nullptr };
    return writer->writeFromFloatArrays (sources, channels, (int) audio.left.size());
}

bool writeFloatWav (const juce::File& file, const std::vector<std::vector<float>>& channels, std::uint32_t rate,
                    std::int64_t unityNote)
{
    const auto channelCount = (std::uint16_t) channels.size();
    // The first channel sets the frame count, so the others must be at least as long.
    const auto frames = (std::uint32_t) (channels.empty() ? 0 : channels[0].size());
    const std::uint32_t dataBytes = frames * channelCount * 4;

    juce::MemoryOutputStream out;
    auto chunk = [&out] (const char* id, std::uint32_t size)
    {
        out.write (id, 4);
        out.writeInt ((int) size);
    };

    const std::uint32_t smplBytes = unityNote >= 0 ? 36 : 0;
    // The RIFF size leaves out its own 8-byte header. Two mono frames give 4 + 24 + 8 + 8 = 44,
    // and a smpl chunk adds another 44.
    chunk ("RIFF", 4 + 8 + 16 + 8 + dataBytes + (smplBytes > 0 ? 8 + smplBytes : 0));
    out.write ("WAVE", 4);
    chunk ("fmt ", 16);
    out.writeShort (3); // IEEE float
    out.writeShort ((short) channelCount);
    out.writeInt ((int) rate);
    out.writeInt ((int) (rate * channelCount * 4));
    out.writeShort ((short) (channelCount * 4));
    out.writeShort (32);
    if (smplBytes > 0)
    {
        chunk ("smpl", smplBytes);
        // Three fields, the note and five more make nine 4-byte values, the 36 bytes announced
        // above.
        for (int i = 0; i < 3; ++i)
            out.writeInt (0); // manufacturer, product, sample period
        // The 64-bit parameter lets a negative value mean "no chunk" while every unsigned 32-bit
        // note can still be written.
        out.writeInt ((int) (std::uint32_t) unityNote);
        for (int i = 0; i < 5; ++i)
            out.writeInt (0); // pitch fraction, SMPTE, loops, sampler data
    }
    chunk ("data", dataBytes);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (const auto& channel : channels)
            out.writeFloat (channel[f]);

    return file.replaceWithData (out.getData(), out.getDataSize());
}

juce::String editPayload (const juce::String& payload, const std::function<void (juce::var&)>& edit)
{
    auto root = juce::JSON::parse (payload);
    edit (root);
    return juce::JSON::toString (root, true, 15);
}

juce::String pcmBase64 (const juce::MemoryBlock& pcm)
{
    juce::MemoryBlock compressed;
    vornith::state::OneShotPcm::compress (pcm, compressed);
    return juce::Base64::toBase64 (compressed.getData(), compressed.getSize());
}

juce::MemoryBlock floatBytes (const std::vector<float>& interleaved)
{
    return juce::MemoryBlock (interleaved.data(), interleaved.size() * sizeof (float));
}
} // namespace quarmelo::test::samples
