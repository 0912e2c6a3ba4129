// Feeds keyboard manifests to the keyboard reader. The one picture every
// frame names and the qualification file are written once; the digest
// placeholders in the manifest are replaced by their digests and the
// manifest is passed with its own digest, so the fuzzer reaches every rule
// behind the digests: masks, paths, budgets, the four decoding threads and
// the strips.

#include "SkinPackageSeeds.h"
#include "../FuzzBytes.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/KeyboardArt.h"

#include <cstddef>
#include <cstdint>

namespace
{
struct KeyboardFolder
{
    KeyboardFolder()
    {
        folder.getChildFile ("frames").createDirectory();
        folder.getChildFile ("frames/frame.png").replaceWithData (frame.getData(), frame.getSize());
        folder.getChildFile ("keyboard-qualification.json").replaceWithData (qualification.getData(), qualification.getSize());
    }

    ~KeyboardFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("quarmelo-keyboard-fuzz", {});
    juce::MemoryBlock frame = quarmelo::test::keyboardFramePng();
    juce::MemoryBlock qualification = quarmelo::test::keyboardQualificationJson();
};

/** Small enough that a fuzzed keyboard never decodes much. */
constexpr std::uint64_t fuzzBudget = 4 * 1024 * 1024;
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static KeyboardFolder files;

    const auto manifest = quarmelo::fuzz::blockOf (quarmelo::fuzz::replacedBytes (
        quarmelo::fuzz::bytesOf (data, size),
        { { quarmelo::test::keyboardFrameDigest, kembrot::ui::runtime::artworkSha256 (files.frame).toStdString() },
          { quarmelo::test::keyboardQualificationDigest,
            kembrot::ui::runtime::artworkSha256 (files.qualification).toStdString() } }));
    const auto file = files.folder.getChildFile ("keyboard.json");
    file.replaceWithData (manifest.getData(), manifest.getSize());

    try
    {
        const auto keyboard = vornith::skin::native::KeyboardArt::load (
            file, kembrot::ui::runtime::artworkSha256 (manifest), fuzzBudget, {});

        if (keyboard->decodedBytes > fuzzBudget || keyboard->strips.empty())
            __builtin_trap();

        // Every strip must lie inside the keyboard, and every picture be its size.
        for (const auto& strip : keyboard->strips)
            if (strip.x < 0 || strip.width < 1 || strip.x + strip.width > keyboard->bounds.getWidth())
                __builtin_trap();

        for (const auto& frame : keyboard->frames)
            if (frame.getBounds() != keyboard->bounds.withZeroOrigin())
                __builtin_trap();

        juce::Image canvas (juce::Image::ARGB, keyboard->canvas.x, keyboard->canvas.y, true, juce::SoftwareImageType());
        juce::Graphics g (canvas);
        vornith::skin::native::KeyboardArt::HeldNotes held {};
        held[(size_t) keyboard->firstNote] = true;
        keyboard->draw (g, held);
    }
    catch (const std::runtime_error&)
    {
    }

    return 0;
}
