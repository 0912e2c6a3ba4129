// Rebuilding one background of an order tile archive from its tiles.
//
// Payloads are read with bounded positioned reads rather than through a
// mapping of the file: skins live in folders the user can write, and a file
// cut short while it is mapped would kill the host with SIGBUS instead of
// failing this call.

#include "UI/Skin/LosslessOrderArchive.h"

#include "Crypto/Sha256.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/IndexedWork.h"
#include "UI/Skin/SkinRefusal.h"

#include <zlib.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace vornith::skin::native
{
namespace
{
/** Inflates one zlib stream into `pixels`, which must come out exactly full
    with the stream at its end. The buffer has one spare byte so that a
    stream holding more than the tile is caught instead of being cut. */
void inflateTile (const juce::MemoryBlock& payload, juce::MemoryBlock& pixels, size_t expected)
{
    pixels.setSize (expected + 1, false);

    z_stream stream {};

    if (inflateInit (&stream) != Z_OK)
        refuse ("Invalid compressed order archive tile");

    stream.next_in = static_cast<Bytef*> (const_cast<void*> (payload.getData()));
    stream.avail_in = (uInt) payload.getSize();
    stream.next_out = static_cast<Bytef*> (pixels.getData());
    stream.avail_out = (uInt) pixels.getSize();

    const auto result = inflate (&stream, Z_FINISH);
    const auto produced = stream.total_out;
    inflateEnd (&stream);

    if (result != Z_STREAM_END || produced != expected)
        refuse ("Invalid compressed order archive tile");

    pixels.setSize (expected, false);
}

/** The payload bytes of one tile, read where the record says they lie. */
void readPayload (juce::FileInputStream& stream, std::uint64_t offset, std::uint32_t length, juce::MemoryBlock& payload)
{
    payload.setSize (length, false);

    if (! stream.setPosition ((juce::int64) offset) || stream.read (payload.getData(), (int) length) != (int) length)
        refuse ("Order archive payload truncated");
}

/** The alpha of one band of tiles, kept only for a band where some pixel
    is not fully opaque: elsewhere every alpha is 255, and the picture's
    RGBA bytes follow from its RGB ones. */
using BandAlpha = std::vector<std::uint8_t>;

/** SHA-256 of the canvas as RGBA rows, rebuilt row by row from the RGB
    picture and the alpha kept for bands that are not opaque. */
juce::String rgbaDigestOf (const juce::Image& image, const std::vector<BandAlpha>& bandAlpha, int bandHeight)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::vector<std::uint8_t> row ((size_t) pixels.width * 4);
    vornith::crypto::Sha256 digest;

    for (int y = 0; y < pixels.height; ++y)
    {
        const auto& alpha = bandAlpha[(size_t) (y / bandHeight)];
        const auto* alphaRow = alpha.empty() ? nullptr : alpha.data() + (size_t) (y % bandHeight) * (size_t) pixels.width;
        const auto* line = pixels.getLinePointer (y);

        for (int x = 0; x < pixels.width; ++x)
        {
            const auto* pixel = reinterpret_cast<const juce::PixelRGB*> (line + 3 * x);
            row[(size_t) x * 4] = pixel->getRed();
            row[(size_t) x * 4 + 1] = pixel->getGreen();
            row[(size_t) x * 4 + 2] = pixel->getBlue();
            row[(size_t) x * 4 + 3] = alphaRow != nullptr ? alphaRow[x] : 255;
        }

        digest.update (row.data(), row.size());
    }

    return juce::String (vornith::crypto::toHex (digest.final()));
}
/** Writes one RGBA tile's colours into the picture at (x, y), the top of
    its band of tiles. A tile with any pixel not fully opaque also leaves its
    alpha in the band's alpha, made (all 255) at the first such tile. */
void writeTile (const std::uint8_t* rgba, int width, int height, int x, int y, const juce::Image::BitmapData& target,
                int bandHeight, BandAlpha& alpha)
{
    bool opaque = true;

    for (int row = 0; row < height; ++row)
    {
        const auto* source = rgba + (size_t) row * (size_t) width * 4;
        auto* line = target.getPixelPointer (x, y + row);

        for (int column = 0; column < width; ++column, source += 4)
        {
            reinterpret_cast<juce::PixelRGB*> (line + 3 * column)->setARGB (255, source[0], source[1], source[2]);
            opaque = opaque && source[3] == 255;
        }
    }

    if (opaque)
        return;

    if (alpha.empty())
        alpha.assign ((size_t) bandHeight * (size_t) target.width, 255);

    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            alpha[(size_t) row * (size_t) target.width + (size_t) (x + column)] = rgba[((size_t) row * (size_t) width + (size_t) column) * 4 + 3];
}
} // namespace

juce::Image LosslessOrderArchive::decode (size_t imageIndex, const std::function<bool()>& cancel) const
{
    if (imageIndex >= imageEntries.size())
        refuse ("Order archive image index out of range");

    refuseIfCancelled (cancel);

    {
        juce::FileInputStream stream (file);

        if (! stream.openedOk() || (std::uint64_t) stream.getTotalLength() < indexOffset + index.getSize())
            refuse ("Order archive payload truncated");
    }

    // Tiles are written straight into the RGB picture that is kept; the
    // canvas's RGBA digest is then taken from it, with the alpha of any band
    // that is not fully opaque kept aside for it.
    juce::Image image (juce::Image::RGB, canvas.x, canvas.y, false, juce::SoftwareImageType());
    const juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);
    const auto tilesDown = tilesPerImage / tilesAcross;
    std::vector<BandAlpha> bandAlpha (tilesDown);

    // Rows of tiles are rebuilt side by side, each thread with a stream of
    // its own; the cancel test is asked before every tile, one thread at a
    // time. The lowest failing tile is reported, as a plain loop would.
    std::mutex cancelMutex;
    const auto failure = runIndexedWork (tilesDown, extraThreadsForPixels ((size_t) canvas.x * (size_t) canvas.y),
                                         [&] (size_t tileRow)
    {
        juce::FileInputStream stream (file);
        juce::MemoryBlock payload, pixels;

        for (auto cell = (std::uint32_t) tileRow * tilesAcross; cell < ((std::uint32_t) tileRow + 1) * tilesAcross; ++cell)
        {
            {
                const std::lock_guard<std::mutex> lock (cancelMutex);
                refuseIfCancelled (cancel);
            }

            const auto tile = record (reference ((std::uint64_t) imageIndex * tilesPerImage + cell));
            const auto x = (int) ((cell % tilesAcross) * tileSize);
            const auto y = (int) ((cell / tilesAcross) * tileSize);

            if (tile.width != std::min (canvas.x - x, (int) tileSize) || tile.height != std::min (canvas.y - y, (int) tileSize))
                refuse ("Order archive tile geometry differs");

            const auto tileRowBytes = (size_t) tile.width * 4;
            readPayload (stream, tile.payloadOffset, tile.compressedLength, payload);
            inflateTile (payload, pixels, tileRowBytes * (size_t) tile.height);

            if (kembrot::ui::runtime::artworkSha256 (pixels) != juce::String::toHexString (tile.pixelDigest, 32, 0))
                refuse ("Order archive tile pixel hash mismatch");

            writeTile (static_cast<const std::uint8_t*> (pixels.getData()), tile.width, tile.height, x, y, target,
                       (int) tileSize, bandAlpha[tileRow]);
        }
    });

    if (failure)
        std::rethrow_exception (failure->second);

    if (rgbaDigestOf (image, bandAlpha, (int) tileSize) != imageEntries[imageIndex].rgbaSha256)
        refuse ("Order archive reconstructed image hash mismatch");

    // Refused only after the digest, so the answer does not depend on where
    // the first such pixel lies.
    for (const auto& alpha : bandAlpha)
        if (! alpha.empty())
            refuse ("Order archive background must be opaque");

    return image;
}
} // namespace vornith::skin::native
