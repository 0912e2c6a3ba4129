// Feeds glass optics to the optics reader: the input is the "optics" text, a
// zero byte, then the bytes of the linear map file both maps of a plane may
// name. The colour table and mask are written once; every digest
// placeholder in the text is replaced by the digest of the bytes written, so
// the fuzzer reaches the checks behind the digests. Optics that read are
// used to warp and light a small content picture.

#include "SkinPackageSeeds.h"
#include "../FuzzBytes.h"
#include "../../UI/LookAndFeel/Rendering.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/DisplayContent.h"
#include "UI/Skin/SkinFileReads.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
using namespace vornith::skin::native;

/** The harness's folder, with the table and mask written once. */
struct OpticsFolder
{
    OpticsFolder()
    {
        folder.createDirectory();
        folder.getChildFile ("lut.png").replaceWithData (lut.getData(), lut.getSize());
        folder.getChildFile ("mask.png").replaceWithData (mask.getData(), mask.getSize());
    }

    ~OpticsFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("quarmelo-optics-fuzz", {});
    juce::MemoryBlock lut = quarmelo::test::opticsLutPng();
    juce::MemoryBlock mask = quarmelo::test::opticsMaskPng();
};

void lightEveryPlane (const GlassOptics& optics)
{
    juce::Image content (juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
    content.clear ({ 2, 2, 8, 8 }, juce::Colours::white);

    for (const auto& plane : optics.planes)
    {
        const auto lit = applyGlassTransfer (optics, plane, content, plane.bounds.withSize (16, 16), {}, {});

        if (lit.getBounds() != plane.bounds.withZeroOrigin())
            __builtin_trap();

        // Lit again after a change, from the last lighting: the same picture
        // as lighting the changed content afresh.
        auto changed = content.createCopy();
        changed.setPixelAt (3, 3, juce::Colours::red);
        const auto relit = applyGlassTransfer (optics, plane, changed, plane.bounds.withSize (16, 16), {}, {}, { content, lit });

        if (quarmelo::looktest::differ (relit, applyGlassTransfer (optics, plane, changed, plane.bounds.withSize (16, 16), {}, {})))
            __builtin_trap();

        const auto& b = plane.bounds;
        const auto display = DisplayPlane::fromQuad (
            plane.id, { { { (double) b.getX(), (double) b.getY() }, { (double) b.getRight(), (double) b.getY() },
                          { (double) b.getRight(), (double) b.getBottom() }, { (double) b.getX(), (double) b.getBottom() } } },
            { 64, 48 });

        const auto projected = projectContent (display, content, {});

        if (projected.getBounds() != b.withZeroOrigin())
            __builtin_trap();

        if (quarmelo::looktest::differ (projectContent (display, changed, {}, { content, projected }), projectContent (display, changed, {})))
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static OpticsFolder files;

    const auto* end = static_cast<const std::uint8_t*> (std::memchr (data, 0, size));
    const auto textSize = end == nullptr ? size : (size_t) (end - data);
    const juce::MemoryBlock map (end == nullptr ? data + size : end + 1, end == nullptr ? 0 : size - textSize - 1);
    files.folder.getChildFile ("map.f32").replaceWithData (map.getData(), map.getSize());

    const auto text = quarmelo::fuzz::replacedBytes (
        quarmelo::fuzz::bytesOf (data, textSize),
        { { quarmelo::test::opticsLutDigest, kembrot::ui::runtime::artworkSha256 (files.lut).toStdString() },
          { quarmelo::test::opticsMaskDigest, kembrot::ui::runtime::artworkSha256 (files.mask).toStdString() },
          { quarmelo::test::opticsMapDigest, kembrot::ui::runtime::artworkSha256 (map).toStdString() } });

    const auto optics = parseSkinJson (quarmelo::fuzz::blockOf (text));

    try
    {
        std::uint64_t counter = 0;
        const auto read = readGlassOptics (files.folder, optics, { 64, 48 }, counter, nullptr, {});

        if (read.size < 2 || read.planes.empty() || counter > packageDecodedBudget)
            __builtin_trap();

        lightEveryPlane (read);
    }
    catch (const std::runtime_error&)
    {
    }

    return 0;
}
