/*
 * Turns a picture into PNG chunks and frames them as a file. The chunk list stays editable between
 * the two steps, and lengths and CRCs are computed only when the bytes are requested. Edited chunk
 * data therefore gets a matching CRC without further work.
 */
#include "PngWriter.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace quarmelo::test
{
namespace
{
void appendBigEndian32 (juce::MemoryBlock& bytes, std::uint32_t value)
{
    const std::uint8_t out[4] = { (std::uint8_t) (value >> 24), (std::uint8_t) (value >> 16), (std::uint8_t) (value >> 8),
                                  (std::uint8_t) value };
    bytes.append (out, 4);
}

juce::MemoryBlock scanlines (const RgbaPicture& picture, bool withAlpha)
{
    const auto channels = withAlpha ? 4 : 3;
    std::vector<std::uint8_t> rows;
    // Each row takes one filter byte plus its pixels: 10 pixels of RGB need 31 bytes.
    rows.reserve ((size_t) picture.height * (size_t) (picture.width * channels + 1));

    for (int y = 0; y < picture.height; ++y)
    {
        rows.push_back (0); // no filter

        // Source pixels are always four bytes apart; copying only the first three drops alpha.
        for (int x = 0; x < picture.width; ++x)
            rows.insert (rows.end(), picture.pixel (x, y), picture.pixel (x, y) + channels);
    }

    return { rows.data(), rows.size() };
}
} // namespace

juce::MemoryBlock PngParts::header (std::uint32_t width, std::uint32_t height, int bitDepth, int colourType)
{
    juce::MemoryBlock data;
    appendBigEndian32 (data, width);
    appendBigEndian32 (data, height);
    // The three zeros select deflate, the standard filter set and no interlacing, which completes
    // the 13 bytes of IHDR.
    const std::uint8_t rest[5] = { (std::uint8_t) bitDepth, (std::uint8_t) colourType, 0, 0, 0 };
    data.append (rest, 5);
    return data;
}

PngParts PngParts::of (const RgbaPicture& picture, bool withAlpha)
{
    PngParts parts;
    parts.chunks.push_back ({ "IHDR", header ((std::uint32_t) picture.width, (std::uint32_t) picture.height, 8, withAlpha ? 6 : 2), {} });
    parts.chunks.push_back ({ "IDAT", zlibCompress (scanlines (picture, withAlpha)), {} });
    parts.chunks.push_back ({ "IEND", {}, {} });
    return parts;
}

// Returns the first match. The reference points into the vector, so adding or removing chunks can
// invalidate it.
PngChunk& PngParts::chunk (const juce::String& type)
{
    for (auto& candidate : chunks)
        if (candidate.type == type)
            return candidate;

    throw std::logic_error ("no such PNG chunk");
}

void PngParts::insertBefore (const juce::String& type, PngChunk extra)
{
    for (auto it = chunks.begin(); it != chunks.end(); ++it)
    {
        if (it->type == type)
        {
            // Inserting invalidates the iterator, so the loop must end here.
            chunks.insert (it, std::move (extra));
            return;
        }
    }

    throw std::logic_error ("no such PNG chunk");
}

juce::MemoryBlock PngParts::bytes() const
{
    static constexpr std::uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    juce::MemoryBlock out (signature, 8);

    for (const auto& chunk : chunks)
    {
        // The length counts the data alone, not type or CRC. An override changes just this field;
        // all the data is still written.
        appendBigEndian32 (out, chunk.declaredLength.value_or ((std::uint32_t) chunk.data.getSize()));
        juce::MemoryBlock typed (chunk.type.toRawUTF8(), 4);
        typed.append (chunk.data.getData(), chunk.data.getSize());
        out.append (typed.getData(), typed.getSize());
        // The CRC covers type and data but not the length, so it stays correct even under an
        // overridden length.
        appendBigEndian32 (out, (std::uint32_t) crc32 (0, static_cast<const Bytef*> (typed.getData()), (uInt) typed.getSize()));
    }

    out.append (trailing.getData(), trailing.getSize());
    return out;
}
} // namespace quarmelo::test
