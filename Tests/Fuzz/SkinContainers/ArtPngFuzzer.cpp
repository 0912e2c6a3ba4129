// Feeds arbitrary bytes to the structural test of art PNG payloads: the
// first four bytes give the expected width and height (16-bit
// little-endian), the rest is the payload. A payload that passes is decoded
// too, when its size is small, through the decoder the art packages use.

#include "UI/Skin/ArtPackage.h"
#include "UI/Skin/PngDecode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;

    const int width = data[0] | (data[1] << 8);
    const int height = data[2] | (data[3] << 8);
    const juce::MemoryBlock payload (data + 4, size - 4);

    try
    {
        kembrot::ui::runtime::ArtPackage::requirePng (payload, width, height);
    }
    catch (const std::runtime_error&)
    {
        return 0;
    }

    if ((std::int64_t) width * height <= 1 << 20)
    {
        const auto image = vornith::skin::decodePng (payload.getData(), payload.getSize());

        if (image.isValid() && (image.getWidth() != width || image.getHeight() != height))
            __builtin_trap();
    }

    return 0;
}
