// Target: SHA-256 at 1 GB/s or more on a processor with SHA instructions,
// for the artwork digests that every skin load takes over its whole files.
// Measured three ways: the helper over one block, the artwork stream digest
// in its 64 KiB pieces, and a whole file from the page cache.

#include "Crypto/Sha256.h"
#include "UI/Skin/ArtworkDigest.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace
{
constexpr size_t benchmarkBytes = 64 * 1024 * 1024;

const juce::MemoryBlock& artworkBytes()
{
    static const auto block = [] {
        juce::MemoryBlock bytes (benchmarkBytes);
        juce::Random random (0x5A17);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        return bytes;
    }();
    return block;
}

void blockDigest (benchmark::State& state)
{
    const auto& bytes = artworkBytes();

    for (auto _ : state)
        benchmark::DoNotOptimize (vornith::crypto::Sha256::of (bytes.getData(), bytes.getSize()));

    state.SetBytesProcessed (state.iterations() * static_cast<std::int64_t> (bytes.getSize()));
}

void streamDigest (benchmark::State& state)
{
    const auto& bytes = artworkBytes();

    for (auto _ : state)
    {
        juce::MemoryInputStream stream (bytes, false);
        benchmark::DoNotOptimize (kembrot::ui::runtime::artworkSha256 (stream));
    }

    state.SetBytesProcessed (state.iterations() * static_cast<std::int64_t> (bytes.getSize()));
}

void fileDigest (benchmark::State& state)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("quarmelo-sha256-bench-" + juce::String (::getpid()) + ".bin");
    const auto& bytes = artworkBytes();

    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
    {
        state.SkipWithError ("cannot write the benchmark file");
        return;
    }

    kembrot::ui::runtime::artworkFileSha256 (file); // into the page cache

    for (auto _ : state)
        benchmark::DoNotOptimize (kembrot::ui::runtime::artworkFileSha256 (file));

    state.SetBytesProcessed (state.iterations() * static_cast<std::int64_t> (bytes.getSize()));
    file.deleteFile();
}
} // namespace

BENCHMARK (blockDigest)->Unit (benchmark::kMillisecond);
BENCHMARK (streamDigest)->Unit (benchmark::kMillisecond);
BENCHMARK (fileDigest)->Unit (benchmark::kMillisecond);
