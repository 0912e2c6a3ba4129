// Feeds macro knob manifests to the artwork reader. The one picture every
// frame may name is written once and the digest placeholder replaced by its
// digest, so the fuzzer reaches every rule behind the digests: positions,
// paths, sizes, the budget and the decode.

#include "MatrixMacroSeeds.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/MatrixMacroArtwork.h"

#include <cstddef>
#include <cstdint>

namespace
{
struct MacroFolder
{
    MacroFolder() { folder.getChildFile ("frame.png").replaceWithData (frame.getData(), frame.getSize()); }
    ~MacroFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("quarmelo-matrix-macro-fuzz", {});
    juce::MemoryBlock frame = quarmelo::test::matrixFramePng();
    juce::String digest = vornith::state::sha256Hex (frame);
};

using vornith::skin::native::MatrixMacroArtwork;

void requireSoundArtwork (const MatrixMacroArtwork& artwork)
{
    if (artwork.decodedBytes > MatrixMacroArtwork::decodedBudget || artwork.sourceSceneSha256.length() != 64)
        __builtin_trap();

    for (const auto& frames : artwork.frames)
    {
        if (frames.size() != (size_t) MatrixMacroArtwork::framesPerControl)
            __builtin_trap();

        for (size_t k = 0; k < frames.size(); ++k)
        {
            const auto& image = frames[k].image;

            if (! image.hasAlphaChannel() || image.getBounds() != frames.front().image.getBounds()
                || image.getWidth() > MatrixMacroArtwork::largestFrameEdge
                || image.getHeight() > MatrixMacroArtwork::largestFrameEdge
                || std::abs (frames[k].position - (float) k / 128.0f) > 1.0e-5f)
                __builtin_trap();
        }
    }

    juce::Image canvas (juce::Image::ARGB, 24, 24, true, juce::SoftwareImageType());
    juce::Graphics g (canvas);

    for (int index = 0; index < MatrixMacroArtwork::controlCount; ++index)
        if (! artwork.drawFrame (g, index, 0.37, canvas.getBounds()))
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static MacroFolder files;

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size)
                          .replace (quarmelo::test::matrixFrameDigest, files.digest);
    const auto manifest = files.folder.getChildFile ("macros.json");
    manifest.replaceWithText (text, false, false, nullptr);

    try
    {
        requireSoundArtwork (*MatrixMacroArtwork::load (manifest, true, {}));
    }
    catch (const std::runtime_error& refusal)
    {
        // Every refusal carries its sentence.
        if (juce::String (refusal.what()).isEmpty())
            __builtin_trap();
    }

    return 0;
}
