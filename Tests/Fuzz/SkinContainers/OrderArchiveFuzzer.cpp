// Feeds arbitrary bytes to the order tile archive as a whole file. The
// harness writes the digest of the bytes at the header's index range into
// the header and passes it, and expects the canvas the metadata names, so
// the fuzzer reaches the index, record and reference checks and the
// rebuild of small backgrounds. A rebuilt background must have the canvas
// size.

#include "Text/OutsideJson.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/LosslessOrderArchive.h"

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace
{
std::uint64_t littleEndian64 (const std::uint8_t* bytes)
{
    std::uint64_t value = 0;

    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];

    return value;
}

/** The index bytes as the header places them, or an empty block. */
juce::MemoryBlock indexOf (const juce::MemoryBlock& file)
{
    if (file.getSize() < 64)
        return {};

    const auto* bytes = static_cast<const std::uint8_t*> (file.getData());
    const auto offset = littleEndian64 (bytes + 16);

    if (offset < 64 || offset > file.getSize())
        return {};

    return { bytes + offset, file.getSize() - (size_t) offset };
}

/** The canvas the metadata names, so that the harness expects it. */
juce::Point<int> canvasOf (const juce::MemoryBlock& index)
{
    if (index.getSize() < 4)
        return {};

    const auto* bytes = static_cast<const std::uint8_t*> (index.getData());
    const auto length = (size_t) (bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)) + ((size_t) bytes[3] << 24);

    if (length > 262144 || 4 + length > index.getSize())
        return {};

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 4), (int) length);

    // juce::var's operator[] on a value that is no array dereferences null.
    const auto value = vornith::text::parseOutsideJson (text, 64).getProperty ("canvas", {});
    const auto* canvas = value.getArray();

    if (canvas == nullptr || canvas->size() != 2)
        return {};

    return { (int) canvas->getReference (0), (int) canvas->getReference (1) };
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using vornith::skin::native::LosslessOrderArchive;

    juce::MemoryBlock bytes (data, size);
    const auto index = indexOf (bytes);
    const auto digest = kembrot::ui::runtime::artworkSha256 (index);

    if (size >= 64)
    {
        juce::MemoryBlock raw;
        raw.loadFromHexString (digest);
        bytes.copyFrom (raw.getData(), 32, 32);
    }

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("quarmelo-fuzz-order-archive-" + juce::String ((int) ::getpid()) + ".kwdtile");
    file.replaceWithData (bytes.getData(), bytes.getSize());

    try
    {
        const auto canvas = canvasOf (index);
        const LosslessOrderArchive archive (file, digest, canvas, {});
        const auto images = std::min<size_t> (archive.entries().size(), 4);

        for (size_t i = 0; i < images && (std::int64_t) canvas.x * canvas.y <= 1 << 20; ++i)
        {
            try
            {
                const auto image = archive.decode (i, {});

                if (image.getWidth() != canvas.x || image.getHeight() != canvas.y)
                    __builtin_trap();
            }
            catch (const std::runtime_error&)
            {
            }
        }
    }
    catch (const std::runtime_error&)
    {
    }

    file.deleteFile();
    return 0;
}
