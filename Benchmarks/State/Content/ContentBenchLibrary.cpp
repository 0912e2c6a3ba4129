/*
 * Generates the files that the content benchmarks work on and the scratch folder that holds them.
 * Scratch comes first: it points the preset folders into a temporary folder and deletes that
 * folder at the end. writeLibrary then fills a Library folder beside the user folder with presets
 * and WAVs made in memory, and records the size and SHA-256 of each as it is written. The manifest
 * is written last, because it holds those records. The contents depend only on an item's number,
 * so every run builds the same library.
 */
#include "ContentBenchLibrary.h"

#include "DefaultPresetContent.h"
#include "State/Content/ContentLibrary.h"
#include "State/Files/Sha256Hex.h"
#include "State/Presets/PresetManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace quarmelo::bench
{
using vornith::state::ContentLibrary;
using vornith::state::PresetManager;

// The number decides the name, the category and one parameter value, so no two presets have the
// same text: preset 0 has the value 100 and preset 199 has 299.
juce::String presetText (int n)
{
    auto content = quarmelo::test::defaultPresetContent ("Preset " + juce::String (n),
                                                         PresetManager::userCategories[n % PresetManager::userCategories.size()]);
    content.values[28] = 100.0f + (float) n;
    return vornith::state::presetText (*vornith::state::makePresetElement (content));
}

// Makes a mono 24-bit WAV at 48 kHz holding a sine of at most half scale. The phase starts again
// every 2048 samples, so in a wavetable of 2048-sample frames all frames are alike. The seed
// scales the pitch, which gives files of equal length different bytes and digests.
juce::MemoryBlock wav (int frames, int seed)
{
    juce::MemoryBlock block;
    juce::AudioBuffer<float> buffer (1, frames);

    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.003f * (float) seed * (float) (i % 2048) + 0.1f));

    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        new juce::MemoryOutputStream (block, false), 48000.0, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return block;
}

juce::String sha256Of (const juce::MemoryBlock& bytes)
{
    return vornith::state::sha256Hex (bytes);
}

// The returned var holds a counted reference to the new object, which frees it with the last var.
// A key given twice keeps the later value.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* made = new juce::DynamicObject();

    for (const auto& [key, value] : properties)
        made->setProperty (key, value);

    return juce::var (made);
}

Scratch::Scratch()
    : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getChildFile ("quarmelo-content-bench-" + juce::String (::getpid())))
{
    // Creates the scratch root as well, as the user folder lies two levels below it.
    user().createDirectory();
    ::setenv ("QUARMELO_PRESET_USER_FOLDER", user().getFullPathName().toRawUTF8(), 1);
    ::setenv ("QUARMELO_PRESET_FACTORY_FOLDER", root.getChildFile ("NoFactory").getFullPathName().toRawUTF8(), 1);
    // Zero stands for an unknown amount of free space, so the space check does not refuse. The
    // probe stays set after this object is gone, which works because the lambda captures nothing.
    ContentLibrary::freeSpaceProbe() = [] (const juce::File&) { return juce::int64 { 0 }; };
}

Scratch::~Scratch()
{
    root.deleteRecursively();
}

void Scratch::write (const juce::File& file, const juce::MemoryBlock& bytes) const
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

/** 200 presets (about 5 MiB), 40 one-shots of about 2.3 MiB each and ten
    64-frame wavetables: about 100 MiB. */
juce::File writeLibrary (const Scratch& scratch)
{
    const auto folder = scratch.root.getChildFile ("Library");
    juce::Array<juce::var> ledger, presets, oneShots, wavetables;

    // Writing and recording happen together, so the ledger describes exactly the bytes on disk.
    // Paths are relative to the library folder.
    const auto add = [&] (const juce::String& path, const juce::MemoryBlock& bytes)
    {
        scratch.write (folder.getChildFile (path), bytes);
        ledger.add (object ({ { "path", path }, { "bytes", (juce::int64) bytes.getSize() }, { "sha256", sha256Of (bytes) } }));
    };

    for (int n = 0; n < 200; ++n)
    {
        const auto text = presetText (n);
        const auto path = "Presets/" + juce::String (n) + ".quarmelopreset";
        // The UTF-8 byte count leaves out the terminating zero, so none ends up in the file or its
        // digest.
        add (path, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        presets.add (object ({ { "id", "preset-" + juce::String (n) }, { "name", "Preset " + juce::String (n) }, { "path", path } }));
    }

    for (int n = 0; n < 40; ++n)
    {
        const auto path = "OneShots/" + juce::String (n) + ".wav";
        // 800,000 samples of 3 bytes make 2,400,000 bytes, about 2.3 MiB. Seeds start at 1, since
        // seed 0 would give a constant signal.
        add (path, wav (800000, n + 1));
        oneShots.add (object ({ { "id", "shot-" + juce::String (n) }, { "name", "Shot " + juce::String (n) }, { "path", path } }));
    }

    for (int n = 0; n < 10; ++n)
    {
        const auto path = "Wavetables/" + juce::String (n) + ".wav";
        // The length must agree with the frameSize and frameCount declared below: 64 x 2048 is
        // 131,072 samples. Seeds 50 to 59 stay clear of the one-shots' 1 to 40.
        add (path, wav (64 * 2048, n + 50));
        wavetables.add (object ({ { "id", "table-" + juce::String (n) }, { "name", "Table " + juce::String (n) },
                                  { "path", path }, { "frameSize", 2048 }, { "frameCount", 64 },
                                  { "normalization", "peak-0.98" } }));
    }

    const auto manifest = object ({ { "format", "QUARMELO content library" }, { "version", 1 }, { "id", "bench.library" },
                                    { "packageVersion", "1" }, { "name", "Bench Library" }, { "files", ledger },
                                    { "presets", presets }, { "oneShots", oneShots }, { "wavetables", wavetables } });
    // Written after all 250 files are in the ledger; the manifest itself is not listed there.
    folder.getChildFile ("library.json").replaceWithText (juce::JSON::toString (manifest), false, false, "\n");
    return folder;
}

} // namespace quarmelo::bench
