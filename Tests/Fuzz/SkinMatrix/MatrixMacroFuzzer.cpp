// Feeds macro knob manifests to the artwork reader. The one picture every
// frame may name is written once and the digest placeholder replaced by its
// digest, so the fuzzer reaches every rule behind the digests: positions,
// paths, sizes, the budget and the decode. The frames placeholder stands for
// a whole standard list of 129 frames, so inputs stay a few hundred bytes.
// The reader runs in full for every frame; only the disk read and the decode
// of that one unchanging picture are done once and handed back from then on
// (any other file or bytes go through the real read and decoder), which
// makes a run of four full macros take milliseconds instead of a second.

#include "MatrixMacroSeeds.h"
#include "../FuzzBytes.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/MatrixMacroArtwork.h"

#include <cstddef>
#include <cstdint>

namespace
{
using vornith::skin::native::MatrixMacroArtwork;

struct MacroFolder
{
    MacroFolder()
    {
        folder.createDirectory();
        picture.replaceWithData (frame.getData(), frame.getSize());
    }

    ~MacroFolder() { folder.deleteRecursively(); }

    /** The real disk read and decoder, except for the one picture. */
    MatrixMacroArtwork::FrameAccess access() const
    {
        const auto real = MatrixMacroArtwork::FrameAccess::fromDisk();
        return { [this, real] (const juce::File& file)
                 { return file == picture ? std::optional<juce::MemoryBlock> (frame) : real.read (file); },
                 [this, real] (const juce::MemoryBlock& bytes) { return bytes == frame ? decoded : real.decode (bytes); } };
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("quarmelo-matrix-macro-fuzz", {});
    juce::File picture = folder.getChildFile ("frame.png");
    juce::MemoryBlock frame = quarmelo::test::matrixFramePng();
    juce::String digest = vornith::state::sha256Hex (frame);
    juce::Image decoded = MatrixMacroArtwork::FrameAccess::fromDisk().decode (frame);
    std::string standardFrames = quarmelo::fuzz::bytesOf (juce::JSON::toString (quarmelo::test::standardMatrixFrames (digest), true));
};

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
    static const MacroFolder files;

    const auto text = quarmelo::fuzz::replacedBytes (quarmelo::fuzz::bytesOf (data, size),
                                                     { { quarmelo::test::matrixFramesPlaceholder, files.standardFrames },
                                                       { quarmelo::test::matrixFrameDigest, files.digest.toStdString() } });
    const auto manifest = files.folder.getChildFile ("macros.json");
    manifest.replaceWithData (text.data(), text.size());

    try
    {
        requireSoundArtwork (*MatrixMacroArtwork::load (manifest, true, {}, files.access()));
    }
    catch (const std::runtime_error& refusal)
    {
        // Every refusal carries its sentence.
        if (juce::String (refusal.what()).isEmpty())
            __builtin_trap();
    }

    return 0;
}
