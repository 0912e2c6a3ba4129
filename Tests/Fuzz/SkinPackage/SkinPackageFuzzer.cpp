// Feeds a skin folder to the main-page skin reader: "skin.json" plus a few
// files (SkinPackageFuzzInput.h). The harness writes the files into a
// scratch folder and puts the true digest of every file the manifest names
// into its reference, and the manifest's own digest into the call, so the
// fuzzer reaches the checks behind the digests. A crash, hang, sanitizer
// report or unbounded allocation is a finding; so is a package that breaks
// the rules the reader promises.

#include "SkinPackageFuzzInput.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/Package.h"
#include "UI/Skin/SkinFileReads.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace
{
/** PNG files declaring more pixels than this are not tried: a package may
    decode 512 MiB, more than a fuzzing run should spend per input. */
constexpr std::uint64_t mostPngPixels = 1 << 22;

juce::File scratchFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("quarmelo-fuzz-skin-package-" + juce::String ((int) ::getpid()));
}

bool declaresHugePng (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());

    if (bytes.getSize() < 24 || std::memcmp (data + 1, "PNG", 3) != 0)
        return false;

    const auto field = [data] (int at)
    { return (std::uint64_t (data[at]) << 24) | (std::uint64_t (data[at + 1]) << 16) | (std::uint64_t (data[at + 2]) << 8) | data[at + 3]; };
    return field (16) * field (20) > mostPngPixels;
}

void requireSound (const vornith::skin::native::Package& package)
{
    const auto broken = package.background.getWidth() != package.canvas.x
                     || package.background.getHeight() != package.canvas.y
                     || package.decodedBytes > vornith::skin::native::Package::decodedBudget
                     || (! package.proofOnly && ! package.missingControlIds.isEmpty());

    if (broken)
        __builtin_trap();

    for (const auto& control : package.controls)
        if (control.frames.size() < 2 || control.frames.front().value != 0.0f || control.frames.back().value != 1.0f)
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto files = quarmelo::test::decodeSkinFiles (data, size);

    if (! files)
        return 0;

    for (const auto& [name, bytes] : *files)
        if (declaresHugePng (bytes))
            return 0;

    const auto folder = scratchFolder();
    folder.deleteRecursively();
    folder.createDirectory();

    for (const auto& [name, bytes] : *files)
    {
        const auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // The digests are made true only in a manifest the reader's own bounded
    // JSON parse accepts; any other manifest reaches the reader byte for byte.
    const auto manifest = folder.getChildFile ("skin.json");
    juce::MemoryBlock manifestBytes;
    manifest.loadFileAsData (manifestBytes);
    const auto parsed = vornith::skin::native::parseSkinJson (manifestBytes);

    if (parsed.getDynamicObject() != nullptr)
    {
        quarmelo::test::recomputeFileDigests (parsed, folder, { "path" });
        manifest.replaceWithText (juce::JSON::toString (parsed, true));
    }

    try
    {
        if (manifest.existsAsFile())
            requireSound (*vornith::skin::native::Package::load (
                manifest, kembrot::ui::runtime::artworkFileSha256 (manifest), {}));
    }
    catch (const std::runtime_error&)
    {
    }

    folder.deleteRecursively();
    return 0;
}
