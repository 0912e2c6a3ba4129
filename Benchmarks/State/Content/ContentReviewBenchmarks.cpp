// Targets: reviewing a 100 MiB content library (200 presets, 40 one-shot
// WAVs, 10 wavetables) within 3 s, and a 1024-preset bank within 4 s, each
// from the call to the returned plan. Every byte is hashed several times
// (fingerprint before and after, the copy and its proof, the ledger, the
// item digests), so the SHA-256 implementation decides most of the time.
// Measure on an otherwise idle machine: taskset -c 2-7.

#include "ContentBenchLibrary.h"
#include "State/Content/ContentLibrary.h"

#include <benchmark/benchmark.h>

namespace
{
using vornith::state::ContentLibrary;
using namespace quarmelo::bench;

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
    Scratch scratch;
    const auto library = writeLibrary (scratch);
    review (state, scratch, library, 250);
}

void reviewBank (benchmark::State& state)
{
    Scratch scratch;
    const auto bank = writeBank (scratch);
    review (state, scratch, bank, 1024);
}
} // namespace

BENCHMARK (reviewLibrary)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (reviewBank)->Unit (benchmark::kMillisecond)->Iterations (3);
