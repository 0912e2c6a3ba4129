// Target: the 32 pictures of a keyboard the size of a built-in skin's
// (2688 x 290 each) decode at least 2.5 times faster on four threads than on
// one, on a machine with at least four cores. Run pinned, e.g. taskset -c 2-7,
// and compare the two KeyboardFrameDecode rows.

#include "KeyboardWriter.h"

#include "UI/Skin/KeyboardArtReading.h"
#include "UI/Skin/SkinFileReads.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace
{
using namespace quarmelo::test;
using namespace vornith::skin::native;

constexpr std::uint64_t packageBudget = std::uint64_t (512) * 1024 * 1024;

/** A keyboard of photograph-like pictures, written once into a folder that
    is removed when the benchmark program ends. */
struct BenchKeyboard
{
    BenchKeyboard()
    {
        KeyboardWriter writer;
        writer.canvas = { 3072, 1744 };
        writer.bounds = { 192, 1400, 2688, 290 };
        writer.firstNote = 24;
        writer.lastNote = 103;
        writer.qualified = true;
        writer.strips.clear();

        for (int k = 0; k < 16; ++k)
            writer.strips.push_back ({ k * 168, 168, 24 + 5 * k });

        for (int mask = 0; mask < KeyboardArt::frameCount; ++mask)
            writer.frames[(size_t) mask] = RgbaPicture (2688, 290, (std::uint32_t) mask + 1);

        written = writer.writeTo (folder);
        const auto manifest = parseSkinJson (*readWholeSkinFile (written.manifest, 1, largestKeyboardManifestBytes));
        frames = keyboard::fileFramesByMask (manifest["frames"], {});
    }

    ~BenchKeyboard() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quarmelo-bench-keyboard-" + juce::String ((int) ::getpid()));
    WrittenKeyboard written;
    keyboard::FramesByMask frames;
};

const BenchKeyboard& benchKeyboard()
{
    static const BenchKeyboard keyboard;
    return keyboard;
}

void keyboardFrameDecode (benchmark::State& state)
{
    if (juce::SystemStats::getNumCpus() < 4)
    {
        state.SkipWithError ("needs at least four cores");
        return;
    }

    const auto& bench = benchKeyboard();
    const auto threads = (int) state.range (0);
    state.counters["threads"] = threads;

    for (auto _ : state)
        benchmark::DoNotOptimize (
            keyboard::decodeFrames (bench.folder, bench.frames, { 2688, 290 }, threads, {})[31].getWidth());
}

void keyboardLoad (benchmark::State& state)
{
    const auto& bench = benchKeyboard();

    // Nothing holds the keyboard between iterations, so every load decodes.
    for (auto _ : state)
        benchmark::DoNotOptimize (KeyboardArt::load (bench.written.manifest, bench.written.sha256, packageBudget, {})->decodedBytes);
}
} // namespace

BENCHMARK (keyboardFrameDecode)->Arg (1)->Arg (4)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (keyboardLoad)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
