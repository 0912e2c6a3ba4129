// Feeds arbitrary bytes to the art package reader as a whole package file.
// The harness passes the input's own digest, so the fuzzer reaches the
// header and index checks behind the whole-file hash, and a small budget,
// so every package it accepts decodes in little memory. A crash, hang,
// sanitizer report or unbounded allocation is a finding; so is a read that
// returns other bytes than the file holds at that range.

#include "UI/Skin/ArtPackage.h"
#include "UI/Skin/ArtworkDigest.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace
{
constexpr size_t fuzzBudget = 1024 * 1024;

juce::File scratchFile()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("quarmelo-fuzz-art-package-" + juce::String ((int) ::getpid()) + ".qoblirn");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using kembrot::ui::runtime::ArtPackage;

    const juce::MemoryBlock bytes (data, size);
    const auto file = scratchFile();
    file.replaceWithData (data, size);

    try
    {
        ArtPackage package (file, kembrot::ui::runtime::artworkSha256 (bytes), {}, fuzzBudget);

        for (const auto& chunk : package.getChunks())
        {
            const auto payload = package.read (chunk.offset, chunk.length);

            if (payload.getSize() != (size_t) chunk.length
                || std::memcmp (payload.getData(), data + chunk.offset, payload.getSize()) != 0)
                __builtin_trap();
        }

        const auto decoded = package.decodeOpaque ({});

        if (decoded.images.size() != package.getChunks().size())
            __builtin_trap();
    }
    catch (const std::runtime_error&)
    {
    }

    file.deleteFile();
    return 0;
}
