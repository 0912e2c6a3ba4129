// Targets: installing a reviewed 100 MiB content library within 3 s, from
// the call to the returned Result; listing 2,000 installed items in 20
// packages within 100 ms; and the catalogue read on the message thread
// within 1 ms while refreshes run on the content workers. Measure on an
// otherwise idle machine: taskset -c 2-7.

#include "ContentBenchLibrary.h"
#include "State/Content/ContentLibrary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using vornith::state::ContentLibrary;
using namespace quarmelo::bench;

void drainWorkers()
{
    while (ContentLibrary::workers().getNumJobs() > 0)
        juce::Thread::sleep (5);
}

void installLibrary (benchmark::State& state)
{
    Scratch scratch;
    const auto plan = ContentLibrary::inspect (writeLibrary (scratch), scratch.user(), 0, {}, {});
    const auto root = ContentLibrary::rootForUser (scratch.user());

    for (auto _ : state)
    {
        const auto result = ContentLibrary::publish (*plan, 15, scratch.user(), {}, {});

        if (result.unchanged || result.presetCount + result.oneShotCount + result.wavetableCount != 250)
            state.SkipWithError ("the installation did not install the library");

        state.PauseTiming();

        for (const auto& package : root.findChildFiles (juce::File::findDirectories, false, "*"))
            if (! package.getFileName().startsWithChar ('.'))
                package.deleteRecursively();

        state.ResumeTiming();
    }
}

/** 20 package folders of 100 one-shot items each, with their receipts. */
void writeInstalledPackages (const Scratch& scratch)
{
    const auto root = ContentLibrary::rootForUser (scratch.user());

    for (int p = 0; p < 20; ++p)
    {
        const auto folder = root.getChildFile (sha256Of (juce::MemoryBlock (&p, sizeof (p))));
        juce::Array<juce::var> items, files;

        for (int n = 0; n < 100; ++n)
        {
            const auto path = "items/" + juce::String (n) + ".wav";
            const auto bytes = juce::MemoryBlock (juce::String ("audio " + juce::String (p * 100 + n)).toRawUTF8(), 12);
            scratch.write (folder.getChildFile (path), bytes);
            items.add (object ({ { "kind", 4 }, { "id", "shot-" + juce::String (n) }, { "name", "Shot " + juce::String (n) },
                                 { "path", path }, { "sha256", sha256Of (bytes) }, { "sourceSHA256", sha256Of (bytes) },
                                 { "bytes", (juce::int64) bytes.getSize() }, { "bank", "" }, { "category", "Drums" },
                                 { "author", "" }, { "comment", "" }, { "rootNote", 60 } }));
            files.add (object ({ { "path", path }, { "bytes", (juce::int64) bytes.getSize() }, { "sha256", sha256Of (bytes) } }));
        }

        const auto receipt = object ({ { "format", "QUARMELO installed content" }, { "version", 1 },
                                       { "id", "bench." + juce::String (p) }, { "name", "Bench " + juce::String (p) },
                                       { "packageVersion", "1" }, { "digest", sha256Of (juce::MemoryBlock (&p, 1)) },
                                       { "selection", sha256Of (juce::MemoryBlock (&p, 2)) }, { "items", items },
                                       { "files", files } });
        folder.getChildFile ("install.json").replaceWithText (juce::JSON::toString (receipt));
    }
}

void listInstalled (benchmark::State& state)
{
    Scratch scratch;
    writeInstalledPackages (scratch);

    for (auto _ : state)
    {
        const auto items = ContentLibrary::installed (scratch.user());

        if (items.size() != 2000)
            state.SkipWithError ("the listing did not find 2,000 items");

        benchmark::DoNotOptimize (items.data());
    }
}

void catalogDuringRefresh (benchmark::State& state)
{
    Scratch scratch;
    writeInstalledPackages (scratch);
    std::atomic<bool> running { true };

    // A refresh is asked for every millisecond, so reads keep meeting a
    // refresh that reads 2,000 items and stores its result.
    std::thread refresher ([&]
    {
        while (running)
        {
            ContentLibrary::refreshCatalog (scratch.user());
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    std::vector<double> times;
    times.reserve (4000000);

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto catalog = ContentLibrary::catalog (scratch.user());
        times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        benchmark::DoNotOptimize (catalog.get());
    }

    running = false;
    refresher.join();
    drainWorkers();

    // The slowest read also holds every preemption of a busy machine; the
    // 99.9th percentile is the read itself.
    std::sort (times.begin(), times.end());
    state.counters["p999_ms"] = times[times.size() * 999 / 1000];
    state.counters["slowest_ms"] = times.back();
}
} // namespace

BENCHMARK (installLibrary)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (listInstalled)->Unit (benchmark::kMillisecond);
BENCHMARK (catalogDuringRefresh)->Unit (benchmark::kMicrosecond);
