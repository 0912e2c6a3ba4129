// The PNG decoder the skin art goes through gives the same pixels as the
// framework's for every kind of sound file, and an invalid image, not a
// crash, for a damaged one.

#include "SkinFormatFiles.h"

#include "UI/Skin/PngDecode.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;

/** A PNG of raw scanline bytes (filter 0 added per row). */
juce::MemoryBlock pngOf (int width, int height, int bitDepth, int colourType, int bytesPerPixel,
                         std::vector<PngChunk> before = {})
{
    ByteWriter rows;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::uint32_t state = 99;

    for (int y = 0; y < height; ++y)
    {
        rows.integer (0, 1);

        // bytesPerPixel has to agree with the bit depth and colour type, or the rows have the
        // wrong length: 16-bit RGB takes 3 samples of 2 bytes, so 6.
        for (int i = 0; i < width * bytesPerPixel; ++i)
        {
            // The product wraps at 32 bits on purpose. The top byte is used because the low bits
            // of such a generator repeat after a short period.
            state = state * 1664525u + 1013904223u;
            rows.integer (state >> 24, 1);
        }
    }

    PngParts parts;
    parts.chunks.push_back ({ "IHDR", PngParts::header ((std::uint32_t) width, (std::uint32_t) height, bitDepth, colourType), {} });

    // These chunks go between IHDR and IDAT, where PNG requires PLTE and tRNS to stand.
    for (auto& chunk : before)
        parts.chunks.push_back (std::move (chunk));

    parts.chunks.push_back ({ "IDAT", zlibCompress (rows.block()), {} });
    parts.chunks.push_back ({ "IEND", {}, {} });
    return parts.bytes();
}

juce::Image frameworkDecode (const juce::MemoryBlock& png)
{
    // The stream reads the block in place (false means no copy), so the block must outlive it.
    juce::MemoryInputStream input (png, false);
    return juce::PNGImageFormat().decodeImage (input);
}

void expectSameImages (const juce::Image& ours, const juce::Image& theirs)
{
    // A failed ASSERT leaves only this helper; the caller goes on with its next file.
    ASSERT_TRUE (ours.isValid());
    ASSERT_TRUE (theirs.isValid());
    EXPECT_EQ (ours.getFormat(), theirs.getFormat());
    ASSERT_EQ (ours.getBounds(), theirs.getBounds());

    for (int y = 0; y < ours.getHeight(); ++y)
        for (int x = 0; x < ours.getWidth(); ++x)
            ASSERT_EQ (ours.getPixelAt (x, y).getARGB(), theirs.getPixelAt (x, y).getARGB()) << x << "," << y;
}

TEST (PngDecode, GivesTheFrameworksPixelsForEveryKindOfSoundFile)
{
    // 256 entries, so any random byte is a valid palette index. Entry 40 is 40, 215, 24, since 280
    // wraps to 24.
    juce::MemoryBlock palette;
    for (int i = 0; i < 256; ++i)
        palette.append (std::array<std::uint8_t, 3> { (std::uint8_t) i, (std::uint8_t) (255 - i), (std::uint8_t) (i * 7) }.data(), 3);

    const std::pair<const char*, juce::MemoryBlock> files[] = {
        { "RGB", pngOf (7, 5, 8, 2, 3) },
        { "RGBA with every alpha", pngOf (16, 16, 8, 6, 4) },
        { "16-bit RGB", pngOf (5, 4, 16, 2, 6) },
        { "grey", pngOf (6, 3, 8, 0, 1) },
        { "grey and alpha", pngOf (6, 3, 8, 4, 2) },
        { "palette", pngOf (9, 2, 8, 3, 1, { { "PLTE", palette, {} } }) },
        { "RGB with a transparent colour", pngOf (8, 8, 8, 2, 3, { { "tRNS", juce::MemoryBlock (6, true), {} } }) },
    };

    for (const auto& [what, png] : files)
    {
        SCOPED_TRACE (what);
        expectSameImages (vornith::skin::decodePng (png.getData(), png.getSize()), frameworkDecode (png));
    }
}

TEST (PngDecode, ReturnsAnInvalidImageForADamagedFile)
{
    auto damaged = PngParts::of ({ 8, 8, 1 });
    // The chunks stay in their places; only the compressed data cannot be inflated.
    damaged.chunk ("IDAT").data = juce::MemoryBlock ("no zlib stream in here", 22);
    const auto corrupt = damaged.bytes();

    auto cut = PngParts::of ({ 40, 40, 2 }).bytes();
    // Shrinking keeps the leading bytes, so this file starts well and ends part-way.
    cut.setSize (cut.getSize() / 2);

    const juce::MemoryBlock cases[] = { corrupt, cut, juce::MemoryBlock ("not a png", 9), juce::MemoryBlock() };

    for (const auto& bytes : cases)
        EXPECT_FALSE (vornith::skin::decodePng (bytes.getData(), bytes.getSize()).isValid()) << bytes.getSize();
}
} // namespace
