// Targets: reviewing a 100 MiB content library (200 presets, 40 one-shot
// WAVs, 10 wavetables) within 3 s, and a 1024-preset bank within 4 s, each
// from the call to the returned plan. Every byte is hashed several times
// (fingerprint before and after, the copy and its proof, the ledger, the
// item digests), so the SHA-256 implementation decides most of the time.
// Measure on an otherwise idle machine: taskset -c 2-7.

#include "ContentBenchmarkScratch.h"
#include "DefaultPresetContent.h"
#include "State/Content/ContentLibrary.h"
#include "State/Presets/PresetManager.h"
#include "State/Files/Sha256Hex.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace
{
using vornith::state::ContentLibrary;
using vornith::state::PresetManager;
using quarmelo::bench::object;
using Scratch = quarmelo::bench::ContentScratch;

juce::String presetText (int n)
{
    auto content = quarmelo::test::defaultPresetContent ("Preset " + juce::String (n),
                                                         PresetManager::userCategories[n % PresetManager::userCategories.size()]);
    content.values[28] = 100.0f + (float) n;
    return vornith::state::presetText (*vornith::state::makePresetElement (content));
}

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

/** 200 presets (about 5 MiB), 40 one-shots of about 2.3 MiB each and ten
    64-frame wavetables: about 100 MiB. */
juce::File writeLibrary (const Scratch& scratch)
{
    const auto folder = scratch.root.getChildFile ("Library");
    juce::Array<juce::var> ledger, presets, oneShots, wavetables;

    const auto add = [&] (const juce::String& path, const juce::MemoryBlock& bytes)
    {
        scratch.write (folder.getChildFile (path), bytes);
        ledger.add (object ({ { "path", path }, { "bytes", (juce::int64) bytes.getSize() }, { "sha256", sha256Of (bytes) } }));
    };

    for (int n = 0; n < 200; ++n)
    {
        const auto text = presetText (n);
        const auto path = "Presets/" + juce::String (n) + ".quarmelopreset";
        add (path, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        presets.add (object ({ { "id", "preset-" + juce::String (n) }, { "name", "Preset " + juce::String (n) }, { "path", path } }));
    }

    for (int n = 0; n < 40; ++n)
    {
        const auto path = "OneShots/" + juce::String (n) + ".wav";
        add (path, wav (800000, n + 1));
        oneShots.add (object ({ { "id", "shot-" + juce::String (n) }, { "name", "Shot " + juce::String (n) }, { "path", path } }));
    }

    for (int n = 0; n < 10; ++n)
    {
        const auto path = "Wavetables/" + juce::String (n) + ".wav";
        add (path, wav (64 * 2048, n + 50));
        wavetables.add (object ({ { "id", "table-" + juce::String (n) }, { "name", "Table " + juce::String (n) },
                                  { "path", path }, { "frameSize", 2048 }, { "frameCount", 64 },
                                  { "normalization", "peak-0.98" } }));
    }

    const auto manifest = object ({ { "format", "QUARMELO content library" }, { "version", 1 }, { "id", "bench.library" },
                                    { "packageVersion", "1" }, { "name", "Bench Library" }, { "files", ledger },
                                    { "presets", presets }, { "oneShots", oneShots }, { "wavetables", wavetables } });
    folder.getChildFile ("library.json").replaceWithText (juce::JSON::toString (manifest), false, false, "\n");
    return folder;
}

juce::File writeBank (const Scratch& scratch)
{
    juce::ZipFile::Builder builder;
    juce::Array<juce::var> listed;

    for (int n = 0; n < 1024; ++n)
    {
        const auto text = presetText (n);
        const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
        const auto path = "presets/" + juce::String (n).paddedLeft ('0', 4) + ".quarmelopreset";
        builder.addEntry (new juce::MemoryInputStream (bytes, true), 9, path, juce::Time::getCurrentTime());
        listed.add (object ({ { "path", path }, { "sha256", sha256Of (bytes) } }));
    }

    const auto manifest = juce::JSON::toString (object ({ { "format", "QUARMELO preset bank" }, { "version", 1 },
                                                          { "name", "Bench Bank" }, { "presets", listed } }));
    builder.addEntry (new juce::MemoryInputStream (manifest.toRawUTF8(), manifest.getNumBytesAsUTF8(), true), 9,
                      "bank.json", juce::Time::getCurrentTime());

    const auto file = scratch.root.getChildFile ("Bench.quarmelobank");
    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
    return file;
}

void review (benchmark::State& state, const Scratch& scratch, const juce::File& source, size_t expectedItems)
{
    for (auto _ : state)
    {
        auto plan = ContentLibrary::inspect (source, scratch.user(), 0, {}, {});

        if (plan->items.size() != expectedItems)
            state.SkipWithError ("the review found other items");

        state.PauseTiming();
        plan.reset();

        while (ContentLibrary::workers().getNumJobs() > 0)
            juce::Thread::sleep (5);

        state.ResumeTiming();
    }
}

void reviewLibrary (benchmark::State& state)
{
    Scratch scratch ("content");
    const auto library = writeLibrary (scratch);
    review (state, scratch, library, 250);
}

void reviewBank (benchmark::State& state)
{
    Scratch scratch ("content");
    const auto bank = writeBank (scratch);
    review (state, scratch, bank, 1024);
}
} // namespace

BENCHMARK (reviewLibrary)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (reviewBank)->Unit (benchmark::kMillisecond)->Iterations (3);
