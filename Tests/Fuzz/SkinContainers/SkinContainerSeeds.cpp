/*
 * Builds the seeds of the three skin container targets in memory, through the writers that lay out
 * packages, PNGs and archives. A builder is filled first and turned into bytes last, and the
 * result goes into a list of names and blocks. Most broken seeds alter one detail of a small
 * picture, so a run starts close to input the readers accept.
 */
#include "SkinContainerSeeds.h"

#include "ArtPackageWriter.h"
#include "OrderArchiveWriter.h"

namespace quarmelo::test
{
Seeds artPackageSeeds()
{
    ArtPackageWriter writer;
    writer.addPicture ({ 5, 3, 1 });
    writer.addPicture ({ 2, 6, 2 }, true);
    writer.addAsset ("background", 0);
    writer.addAsset ("frame.000", 1);
    writer.addAsset ("frame.001", 1);

    Seeds seeds;
    seeds.emplace_back ("two-pictures.qoblirn", writer.layout().bytes());

    // Works on a copy, so the change of gap goes into this seed alone and the pictures and assets
    // stay the same as in the one before.
    auto gaps = writer;
    gaps.payloads[1].gapBefore = 24;
    seeds.emplace_back ("gap.qoblirn", gaps.layout().bytes());

    ArtPackageWriter transparent;
    RgbaPicture picture (3, 3, 4);
    // One pixel, the centre of a 3 by 3 picture, gets alpha 254, a single step below opaque 255.
    picture.pixel (1, 1)[3] = 254;
    transparent.addPicture (picture, true);
    transparent.addAssetPerChunk();
    seeds.emplace_back ("alpha-254.qoblirn", transparent.layout().bytes());

    // Six bytes is the length tRNS has in a truecolour PNG, three 16-bit samples, and PNG wants
    // the chunk ahead of IDAT.
    auto extraChunk = PngParts::of ({ 4, 4, 5 });
    extraChunk.insertBefore ("IDAT", { "tRNS", juce::MemoryBlock (6, true), {} });
    ArtPackageWriter withTrns;
    withTrns.addPayload (extraChunk.bytes(), 4, 4, RgbaPicture (4, 4, 5).block());
    withTrns.addAssetPerChunk();
    seeds.emplace_back ("trns.qoblirn", withTrns.layout().bytes());
    return seeds;
}

Seeds artPngSeeds()
{
    // Puts the size in front as ArtPngFuzzer reads it: 6 by 4 becomes the bytes 06 00 04 00, then
    // the PNG.
    const auto framed = [] (int width, int height, const juce::MemoryBlock& png)
    {
        juce::MemoryBlock seed;
        appendLittleEndian (seed, (std::uint64_t) width, 2);
        appendLittleEndian (seed, (std::uint64_t) height, 2);
        seed.append (png.getData(), png.getSize());
        return seed;
    };

    Seeds seeds;
    seeds.emplace_back ("rgb.png", framed (6, 4, PngParts::of ({ 6, 4, 1 }).bytes()));
    seeds.emplace_back ("rgba.png", framed (3, 7, PngParts::of ({ 3, 7, 2 }, true).bytes()));

    auto interlaced = PngParts::of ({ 9, 9, 3 });
    // Byte 12 of IHDR is the interlace method, and 1 means Adam7. Only the header changes; the
    // pixel data keeps its order.
    interlaced.chunk ("IHDR").data[12] = 1;
    seeds.emplace_back ("interlaced-header.png", framed (9, 9, interlaced.bytes()));

    auto metadata = PngParts::of ({ 2, 2, 4 });
    // The explicit length of 5 keeps both zero bytes, which a plain C string would lose.
    metadata.insertBefore ("IDAT", { "iCCP", juce::MemoryBlock ("icc\0\0", 5), {} });
    seeds.emplace_back ("iccp.png", framed (2, 2, metadata.bytes()));

    auto trailing = PngParts::of ({ 2, 2, 4 });
    trailing.trailing = juce::MemoryBlock ("x", 1);
    seeds.emplace_back ("trailing.png", framed (2, 2, trailing.bytes()));
    return seeds;
}

Seeds orderArchiveSeeds()
{
    Seeds seeds;
    const auto orders = OrderArchiveWriter::allEngineOrders();

    OrderArchiveWriter version1 (1, 70, 40, 32);
    version1.addImage ({ orders[0], "", RgbaPicture (70, 40, 1) });
    version1.addImage ({ orders[5], "", RgbaPicture (70, 40, 2) });
    seeds.emplace_back ("version1.kwdtile", version1.layout().bytes());

    OrderArchiveWriter version2 (2, 33, 33, 32);
    const RgbaPicture shared (33, 33, 3);

    // Every order appears once for each skin with the same picture, so many entries describe
    // identical pixels.
    for (const auto* skin : { "silver-console", "ember-walnut" })
        for (const auto& order : orders)
            version2.addImage ({ order, skin, shared });

    seeds.emplace_back ("version2.kwdtile", version2.layout().bytes());

    RgbaPicture translucent (40, 40, 6);
    translucent.pixel (39, 39)[3] = 254;
    OrderArchiveWriter alpha (1, 40, 40, 64);
    alpha.addImage ({ orders[9], "", translucent });
    seeds.emplace_back ("alpha-254.kwdtile", alpha.layout().bytes());
    return seeds;
}
} // namespace quarmelo::test
