// Reports the time of one reload job body on the generated built-in root
// (a 64 x 48 main page, a 300 x 96 effects board with 120 order
// backgrounds) with one installed expansion derived from it:
// - the built-in road for "silver-console" (target: at most 100 ms);
// - the expansion road with the editor's last validation key, so only the
//   key is computed (target: at most 50 ms); the counter coldValidationMs
//   is the first reload of that expansion, which validates it.
// Run pinned, e.g. taskset -c 2-7.

#include "GeneratedSkinRoot.h"

#include "UI/Skin/ExpansionBankSkinChecks.h"
#include "UI/SkinReload/SkinReloadJob.h"

#include <benchmark/benchmark.h>

namespace
{
using quarmelo::test::GeneratedExpansion;
using quarmelo::test::GeneratedSkinRoot;
using vornith::skin::SkinReloadJob;
using vornith::skin::SkinReloadRequest;

/** A scratch folder holding the root and a user folder with one bank skin,
    removed when the program ends. */
struct ReloadScene
{
    ReloadScene()
        : scratch (juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("quarmelo-reload-bench", {})),
          root (scratch.getChildFile ("skins"))
    {
        vornith::skin::native::ExpansionBankSkinChecks::installForProcess();
        GeneratedExpansion (root, "expansion.bench").writeAsBankSkin (user(), "Bank");
    }

    ~ReloadScene() { scratch.deleteRecursively(); }

    juce::File user() const { return scratch.getChildFile ("User"); }

    SkinReloadRequest request (const juce::String& selected) const
    {
        SkinReloadRequest made;
        made.generation = 1;
        made.token = std::make_shared<std::atomic<std::uint64_t>> (1);
        made.skinRoot = root.root.getFullPathName();
        made.userFolder = user();
        made.selectedSkinId = selected;
        return made;
    }

    juce::File scratch;
    GeneratedSkinRoot root;
};

ReloadScene& scene()
{
    static ReloadScene made;
    return made;
}

void requireResolved (benchmark::State& state, const vornith::skin::SkinReloadResult& result, const char* id)
{
    if (result.errorText.isNotEmpty() || result.resolvedSkinId != id)
        state.SkipWithError ((result.resolvedSkinId + ": " + result.errorText).toRawUTF8());
}

void BM_BuiltInReloadJob (benchmark::State& state)
{
    const auto request = scene().request ("silver-console");

    for (auto _ : state)
    {
        const auto result = SkinReloadJob::resolve (request);
        requireResolved (state, result, "silver-console");
        benchmark::DoNotOptimize (result.manifestSha256);
    }
}

void BM_ExpansionReloadWithValidatedKey (benchmark::State& state)
{
    auto request = scene().request ("expansion.bench");

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto cold = SkinReloadJob::resolve (request);
    state.counters["coldValidationMs"] = juce::Time::getMillisecondCounterHiRes() - started;
    requireResolved (state, cold, "expansion.bench");
    request.lastValidatedExpansionKey = cold.validationKey;

    for (auto _ : state)
    {
        const auto result = SkinReloadJob::resolve (request);
        requireResolved (state, result, "expansion.bench");
        benchmark::DoNotOptimize (result.manifestSha256);
    }
}

BENCHMARK (BM_BuiltInReloadJob)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (20);
BENCHMARK (BM_ExpansionReloadWithValidatedKey)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (20);
} // namespace
