#pragma once

#include "SkinPictures.h"

#include <optional>
#include <vector>

namespace quarmelo::test
{
/** One PNG chunk before it is framed: its type and data. Written with its
    length and CRC unless told otherwise. */
struct PngChunk
{
    juce::String type;
    juce::MemoryBlock data;
    /** When set, written instead of the data's true length. */
    std::optional<std::uint32_t> declaredLength;
};

/** A PNG file as a list of chunks, so a test can add, change or remove any
    chunk or field (tRNS, iCCP, acTL, bit depth, colour type, IEND data,
    trailing bytes) and still get a file whose other chunks are sound. */
struct PngParts
{
    /** Signature, IHDR, one IDAT of the picture's rows and IEND; colour type 6
        (RGBA) when `withAlpha`, else 2 (RGB) and the alpha bytes unused. */
    static PngParts of (const RgbaPicture& picture, bool withAlpha = false);

    /** The IHDR data of a picture of this size and format. */
    static juce::MemoryBlock header (std::uint32_t width, std::uint32_t height, int bitDepth, int colourType);

    PngChunk& chunk (const juce::String& type);
    void insertBefore (const juce::String& type, PngChunk extra);

    juce::MemoryBlock bytes() const;

    std::vector<PngChunk> chunks;
    juce::MemoryBlock trailing;
};
} // namespace quarmelo::test
