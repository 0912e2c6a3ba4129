// Rebuilding one background of an order tile archive from its tiles.
//
// Payloads are read with bounded positioned reads rather than through a
// mapping of the file: skins live in folders the user can write, and a file
// cut short while it is mapped would kill the host with SIGBUS instead of
// failing this call.

#include "UI/Skin/LosslessOrderArchive.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/IndexedWork.h"
#include "UI/Skin/SkinRefusal.h"

#include <zlib.h>

#include <cstring>
#include <mutex>

namespace vornith::skin::native
{
namespace
{
void refuseIfCancelled (const std::function<bool()>& cancel)
{
    if (cancel && cancel())
        refuse ("Obsolete order archive request");
}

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

/** The RGB picture of an RGBA canvas, refused when any pixel is not fully
    opaque (after the whole copy, so the answer does not depend on where the
    first such pixel lies). */
juce::Image opaqueImageOf (const juce::MemoryBlock& rgba, juce::Point<int> size)
{
    juce::Image image (juce::Image::RGB, size.x, size.y, false, juce::SoftwareImageType());
    bool opaque = true;

    {
        juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);
        const auto* source = static_cast<const std::uint8_t*> (rgba.getData());

        for (int y = 0; y < size.y; ++y)
        {
            auto* line = target.getLinePointer (y);

            for (int x = 0; x < size.x; ++x, source += 4)
            {
                reinterpret_cast<juce::PixelRGB*> (line + 3 * x)->setARGB (255, source[0], source[1], source[2]);
                opaque = opaque && source[3] == 255;
            }
        }
    }

    if (! opaque)
        refuse ("Order archive background must be opaque");

    return image;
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

    const auto rowBytes = (size_t) canvas.x * 4;
    juce::MemoryBlock rgba (rowBytes * (size_t) canvas.y, false);

    // Rows of tiles are rebuilt side by side, each thread with a stream of
    // its own; the cancel test is asked before every tile, one thread at a
    // time. The lowest failing tile is reported, as a plain loop would.
    std::mutex cancelMutex;
    const auto tilesDown = tilesPerImage / tilesAcross;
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

            auto* target = static_cast<std::uint8_t*> (rgba.getData()) + (size_t) y * rowBytes + (size_t) x * 4;

            for (int row = 0; row < tile.height; ++row)
                std::memcpy (target + (size_t) row * rowBytes, pixels.begin() + (size_t) row * tileRowBytes, tileRowBytes);
        }
    });

    if (failure)
        std::rethrow_exception (failure->second);

    if (kembrot::ui::runtime::artworkSha256 (rgba) != imageEntries[imageIndex].rgbaSha256)
        refuse ("Order archive reconstructed image hash mismatch");

    return opaqueImageOf (rgba, canvas);
}
} // namespace vornith::skin::native
