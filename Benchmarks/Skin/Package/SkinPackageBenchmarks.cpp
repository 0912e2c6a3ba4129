// Targets, on a generated skin the size of a built-in one (a 3072 x 1744
// packed background, 40 rotaries of 129 frames of 112 x 112, all in one art
// package, six glass planes and a keyboard of 32 pictures of 2688 x 290):
// a cold load within 2.5 s on a machine with at least four cores,
// and a reload of a digest whose package is still alive within 20 ms. Run
// pinned, e.g. taskset -c 2-7.

#include "BuiltInSizedSkin.h"

#include "UI/Skin/Package.h"
#include "UI/Skin/PackageLoader.h"

#include <benchmark/benchmark.h>

#include <thread>
#include <unistd.h>

namespace
{
using vornith::skin::native::Package;
using vornith::skin::native::PackageLoader;

const quarmelo::bench::BuiltInSizedSkin& skin()
{
    return quarmelo::bench::builtInSizedSkin();
}

void BM_ColdLoad (benchmark::State& state)
{
    const auto& written = skin();

    for (auto _ : state)
    {
        auto package = Package::load (written.manifestFile, written.sha256, {});
        benchmark::DoNotOptimize (package);

        // Outside the timing: the package must be whole, and everything it
        // held (the keyboard the keyboard cache would hand out again) freed
        // on the destruction thread before the next cold load.
        state.PauseTiming();

        if (package->keyboard == nullptr || package->optics.planes.size() != 6
            || package->controls.size() != (size_t) quarmelo::bench::builtInRotaries)
            state.SkipWithError ("the generated skin did not load whole");

        std::weak_ptr<const vornith::skin::native::KeyboardArt> keyboard = package->keyboard;
        package.reset();

        while (! keyboard.expired())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        state.ResumeTiming();
    }
}
BENCHMARK (BM_ColdLoad)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

void BM_ReloadLiveDigest (benchmark::State& state)
{
    const auto& written = skin();
    const auto shown = Package::loadShared (written.manifestFile, written.sha256, {});
    PackageLoader loader;

    for (auto _ : state)
    {
        loader.loadAsync (written.manifestFile, written.sha256, shown);
        std::shared_ptr<PackageLoader::Completion> completion;

        while ((completion = loader.takeLatest()) == nullptr)
            std::this_thread::yield();

        if (completion->package != shown)
            state.SkipWithError ("the live package was not reused");
    }
}
BENCHMARK (BM_ReloadLiveDigest)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_SharedLoadOfLiveDigest (benchmark::State& state)
{
    const auto& written = skin();
    const auto shown = Package::loadShared (written.manifestFile, written.sha256, {});

    for (auto _ : state)
        if (Package::loadShared (written.manifestFile, written.sha256, {}) != shown)
            state.SkipWithError ("the live package was not shared");
}
BENCHMARK (BM_SharedLoadOfLiveDigest)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
