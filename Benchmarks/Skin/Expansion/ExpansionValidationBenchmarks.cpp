// Reports the time of validate on an expansion derived from the generated
// built-in root (a 64 x 48 main page with a 32-state keyboard, a 300 x 96
// effects board with five pedals at five slots and 120 PNG order
// backgrounds; about 900 listed files):
// - the full check (all four other pedal orders selected, every order
//   background decoded, the files verified twice);
// - the short check the editor's reload runs (no order backgrounds);
// - the cached path: the validation key (one walk, every file hashed on a
//   file system whose status is not trusted) and the list lookup.
// Run pinned, e.g. taskset -c 2-7.

#include "GeneratedSkinRoot.h"

#include "UI/Skin/ExpansionSkinPackage.h"

#include <benchmark/benchmark.h>

namespace
{
using quarmelo::test::GeneratedExpansion;
using quarmelo::test::GeneratedSkinRoot;
using vornith::skin::native::ExpansionSkinPackage;

/** A scratch folder holding the root and one installed expansion, removed
    when the program ends. */
struct InstalledExpansion
{
    InstalledExpansion()
        : scratch (juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("quarmelo-expansion-bench", {})),
          root (scratch.getChildFile ("skins"))
    {
        GeneratedExpansion (root).writeTo (scratch.getChildFile ("User/Bank/.quarmelo-skin"));
        package = ExpansionSkinPackage::read (scratch.getChildFile ("User/Bank/.quarmelo-skin"));
    }

    ~InstalledExpansion() { scratch.deleteRecursively(); }

    juce::File scratch;
    GeneratedSkinRoot root;
    ExpansionSkinPackage package;
};

InstalledExpansion& installed()
{
    static InstalledExpansion expansion;
    return expansion;
}

void validate (benchmark::State& state, bool checkAllOrders)
{
    auto& skin = installed();

    for (auto _ : state)
        skin.package.validate (skin.root.root, false, {}, nullptr, checkAllOrders);

    state.counters["files"] = (double) skin.package.files.size();
}

void BM_ExpansionValidateFull (benchmark::State& state) { validate (state, true); }
void BM_ExpansionValidateShort (benchmark::State& state) { validate (state, false); }

void BM_ExpansionValidationKeyLookup (benchmark::State& state)
{
    auto& skin = installed();

    for (auto _ : state)
    {
        const auto key = skin.package.validationKey (skin.root.root, false, {});
        benchmark::DoNotOptimize (ExpansionSkinPackage::wasValidated (key));
    }
}

BENCHMARK (BM_ExpansionValidateFull)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
BENCHMARK (BM_ExpansionValidateShort)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
BENCHMARK (BM_ExpansionValidationKeyLookup)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
} // namespace
