// Targets, on a generated skin the size of a built-in one (a 3072 x 1744
// packed background, 40 rotaries of 129 frames of 112 x 112, all in one art
// package, six glass planes and a keyboard of 32 pictures of 2688 x 290):
// a cold load within 2.5 s on a machine with at least four cores,
// and a reload of a digest whose package is still alive within 20 ms. Run
// pinned, e.g. taskset -c 2-7.

#include "ArtPackageWriter.h"
#include "GlassOpticsWriter.h"
#include "KeyboardWriter.h"

#include "UI/Skin/Package.h"
#include "UI/Skin/PackageLoader.h"

#include <benchmark/benchmark.h>

#include <thread>
#include <unistd.h>

namespace
{
using namespace quarmelo::test;
using vornith::skin::native::Package;
using vornith::skin::native::PackageLoader;

constexpr int rotaries = 40;
constexpr int framesPerRotary = 129;
constexpr int frameSide = 112;

void set (const juce::var& object, const juce::String& key, const juce::var& value)
{
    object.getDynamicObject()->setProperty (key, value);
}

juce::var asset (const juce::String& id)
{
    juce::var reference (new juce::DynamicObject());
    set (reference, "assetId", id);
    return reference;
}

juce::var rotary (int index)
{
    const auto x = 16 + (index % 20) * 150, y = 200 + (index / 20) * 400;
    juce::Array<juce::var> frames;

    for (int f = 0; f < framesPerRotary; ++f)
    {
        auto frame = asset ("knob" + juce::String (index) + "." + juce::String (f));
        set (frame, "value", (double) f / (framesPerRotary - 1));
        frames.add (frame);
    }

    juce::var control (new juce::DynamicObject());
    set (control, "id", "knob" + juce::String (index));
    set (control, "bounds", juce::Array<juce::var> { x, y, frameSide, frameSide });
    set (control, "parameterIds", juce::Array<juce::var>());
    set (control, "frames", frames);
    return control;
}

/** The skin folder, written once and removed when the program ends. */
struct BuiltInSizedSkin
{
    BuiltInSizedSkin()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("quarmelo-bench-skin-" + juce::String ((int) ::getpid())))
    {
        folder.createDirectory();
        ArtPackageWriter writer;
        writer.addAsset ("background", writer.addPicture ({ 3072, 1744, 1 }));
        juce::Array<juce::var> controls;

        for (int r = 0; r < rotaries; ++r)
        {
            for (int f = 0; f < framesPerRotary; ++f)
                writer.addAsset ("knob" + juce::String (r) + "." + juce::String (f),
                                 writer.addPicture ({ frameSide, frameSide, (std::uint32_t) (r * 1000 + f + 2) }));

            controls.add (rotary (r));
        }

        juce::var art (new juce::DynamicObject());
        set (art, "path", "art.qoblirn");
        set (art, "sha256", writer.layout().writeTo (folder.getChildFile ("art.qoblirn")));

        juce::var manifest (new juce::DynamicObject());
        set (manifest, "optics", glassPlanes().writeTo (folder, "glass/"));
        set (manifest, "keyboard", keyboard());
        set (manifest, "schema", "quarmelo-native-skin-package/v1");
        set (manifest, "id", "bench-skin");
        set (manifest, "sourceSceneSha256", juce::String::repeatedString ("b", 64));
        set (manifest, "proofOnly", false);
        set (manifest, "canvas", juce::Array<juce::var> { 3072, 1744 });
        set (manifest, "artPackage", art);
        set (manifest, "background", asset ("background"));
        set (manifest, "controls", controls);
        set (manifest, "displays", juce::Array<juce::var>());

        const auto text = juce::JSON::toString (manifest, true);
        manifestFile.replaceWithText (text, false, false, nullptr);
        juce::MemoryBlock bytes;
        manifestFile.loadFileAsData (bytes);
        sha256 = sha256Hex (bytes);
    }

    ~BuiltInSizedSkin() { folder.deleteRecursively(); }

    /** Six screens of 320 x 120 along the top, clear of the rotaries. */
    static GlassOpticsWriter glassPlanes()
    {
        auto optics = GlassOpticsWriter::standard();
        optics.planes.clear();

        for (int p = 0; p < 6; ++p)
            optics.withPlane ("screen" + juce::String (p), { 40 + p * 480, 40, 320, 120 });

        return optics;
    }

    /** 32 pictures of 2688 x 290 below the rotaries, 16 strips of five keys. */
    juce::var keyboard() const
    {
        KeyboardWriter writer;
        writer.canvas = { 3072, 1744 };
        writer.bounds = { 192, 1400, 2688, 290 };
        writer.firstNote = 21;
        writer.lastNote = 100;
        writer.strips.clear();

        // Opaque noise: harder to decode than photographs of keys.
        for (size_t mask = 0; mask < writer.frames.size(); ++mask)
            writer.frames[mask] = { writer.bounds.getWidth(), writer.bounds.getHeight(), (std::uint32_t) (900000 + mask) };

        for (int k = 0; k < 16; ++k)
            writer.strips.push_back ({ k * 168, 168, 21 + 5 * k });

        const auto written = writer.writeTo (folder, "keys/");
        juce::var reference (new juce::DynamicObject());
        set (reference, "path", written.manifestPath);
        set (reference, "sha256", written.sha256);
        return reference;
    }

    juce::File folder;
    juce::File manifestFile { folder.getChildFile ("skin.json") };
    juce::String sha256;
};

const BuiltInSizedSkin& skin()
{
    static const BuiltInSizedSkin written;
    return written;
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
            || package->controls.size() != (size_t) rotaries)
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
