/*
 * Builds one small content package from fixed arguments, and runs content review on a source while
 * checking what the review returns and leaves on disk. The package files and the manifest are
 * generated separately, by the same calls, so the sizes and digests in the manifest match the
 * files only while both places use the same preset name, frame counts and seeds. A broken
 * expectation ends in a trap, which the fuzzer records as a crash.
 */
#include "ContentFuzzPackage.h"

#include "DefaultPresetContent.h"
#include "State/Content/ContentLibrary.h"
#include "State/Files/Sha256Hex.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace quarmelo::fuzz
{
juce::String ContentFuzzPackage::presetText (const juce::String& name)
{
    return vornith::state::presetText (*vornith::state::makePresetElement (quarmelo::test::defaultPresetContent (name, "PAD")));
}

// Renders a mono 24-bit WAV at 48 kHz holding a sine whose phase restarts every 2048 samples. 4096
// samples therefore give two identical stretches of 2048, the frame size and count the manifest
// states for Glass.wav.
juce::MemoryBlock ContentFuzzPackage::wav (int frames, int seed)
{
    juce::MemoryBlock block;
    juce::AudioBuffer<float> buffer (1, frames);

    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.01f * (float) seed * (float) (i % 2048) + 0.3f));

    auto* stream = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream, 48000.0, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    // The writer owns the stream and completes the WAV header when it is destroyed, so it must go
    // before the block is handed out.
    writer.reset();
    return block;
}

void ContentFuzzPackage::writeFiles (const juce::File& folder)
{
    // Made once per process: a fuzz target writes the package for every input.
    static const auto preset = presetText ("Air");
    static const auto kick = wav (4800, 1);
    static const auto glass = wav (4096, 2);

    folder.createDirectory();
    folder.getChildFile ("Air.quarmelopreset").replaceWithData (preset.toRawUTF8(), preset.getNumBytesAsUTF8());
    folder.getChildFile ("Kick.wav").replaceWithData (kick.getData(), kick.getSize());
    folder.getChildFile ("Glass.wav").replaceWithData (glass.getData(), glass.getSize());
}

juce::String ContentFuzzPackage::manifest()
{
    const auto sha = [] (const juce::MemoryBlock& bytes)
    { return vornith::state::sha256Hex (bytes); };
    const auto preset = presetText ("Air");
    const juce::MemoryBlock presetBytes (preset.toRawUTF8(), preset.getNumBytesAsUTF8());
    const auto kick = wav (4800, 1);
    const auto glass = wav (4096, 2);

    const auto row = [] (const juce::String& path, const juce::MemoryBlock& bytes, const juce::String& digest)
    {
        // The path is inserted unescaped, so it must contain no quote or backslash.
        return "{\"path\": \"" + path + "\", \"bytes\": " + juce::String ((juce::int64) bytes.getSize())
             + ", \"sha256\": \"" + digest + "\"}";
    };

    // The digest of Kick.wav stands both in the file list and in the preset's dependency, whose id
    // must also match the one-shot entry.
    return "{\n  \"format\": \"QUARMELO content library\",\n  \"version\": 1,\n  \"id\": \"fuzz.library\",\n"
           "  \"packageVersion\": \"1.0\",\n  \"name\": \"Fuzz Library\",\n  \"minimumProductVersion\": \"1.2.0\",\n"
           "  \"files\": [" + row ("Air.quarmelopreset", presetBytes, sha (presetBytes)) + ", "
         + row ("Kick.wav", kick, sha (kick)) + ", " + row ("Glass.wav", glass, sha (glass)) + "],\n"
           "  \"presets\": [{\"id\": \"air\", \"name\": \"Air\", \"path\": \"Air.quarmelopreset\", \"dependencies\": "
           "[{\"kind\": \"oneShots\", \"id\": \"kick\", \"sha256\": \"" + sha (kick) + "\", \"lane\": 0}]}],\n"
           "  \"oneShots\": [{\"id\": \"kick\", \"name\": \"Kick\", \"path\": \"Kick.wav\", \"category\": \"DRUMS\", "
           "\"rootNote\": 36}],\n"
           "  \"wavetables\": [{\"id\": \"glass\", \"name\": \"Glass\", \"path\": \"Glass.wav\", \"frameSize\": 2048, "
           "\"frameCount\": 2, \"normalization\": \"peak-0.98\"}]\n}\n";
}

void reviewAndCheck (const juce::File& source, const juce::File& userFolder, unsigned int audioKind)
{
    using vornith::state::ContentLibrary;
    const auto root = ContentLibrary::rootForUser (userFolder);

    try
    {
        auto plan = ContentLibrary::inspect (source, userFolder, audioKind, {}, {});

        if (plan->items.empty() || plan->stage == nullptr || ! plan->stage->folder.isDirectory())
            __builtin_trap();
    }
    catch (const std::exception& failure)
    {
        if (juce::String (failure.what()).isEmpty())
            __builtin_trap();
    }

    // The plan went out of scope with the try block. Emptying the worker pool first keeps a job
    // that is still running from deciding whether staging is found below.
    for (int waited = 0; ContentLibrary::workers().getNumJobs() > 0; ++waited)
        juce::Thread::sleep (1);

    if (root.findChildFiles (juce::File::findFilesAndDirectories, false, ".inspect-*").size() != 0)
        __builtin_trap();
}
} // namespace quarmelo::fuzz
