// The order tile archive: opening refusals in check order, each from one
// change to a sound archive; the grid at the canvas edges; rebuilding
// backgrounds bit-exactly, and every way a rebuild is refused.

#include "SkinFormatFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using namespace quarmelo::test;
using vornith::skin::native::LosslessOrderArchive;

// Other tests depend on these numbers: one open case replaces the text "[100, 70]" in the
// metadata, another expects 100 x 71 to differ, and the alpha test writes to pixel (99, 69), the
// last one.
constexpr juce::Point<int> smallCanvas { 100, 70 };

/** Three backgrounds of a 100 x 70 canvas in 32-pixel tiles (4 x 3 cells,
    the last column 4 and the last row 6 pixels): two share most tiles. */
OrderArchiveWriter smallArchive (int version = 1)
{
    OrderArchiveWriter writer (version, smallCanvas.x, smallCanvas.y, 32);
    const auto orders = OrderArchiveWriter::allEngineOrders();
    const juce::String skin = version == 2 ? "silver-console" : "";

    // Tiles are stored once however often they are used. The first background brings 12 tiles, the
    // second one more and the third 12 of its own, so the archive holds 25 tiles for 36
    // references. Tiles 0 to 11 are the cells of the first background, row by row.
    RgbaPicture shared (smallCanvas.x, smallCanvas.y, 11);
    auto variant = shared;
    // Exactly one cell is covered, column 1 of row 1, so the variant differs from the shared
    // picture in cell 5 alone. A paste off the 32-pixel grid would touch up to four cells.
    variant.paste (RgbaPicture (32, 32, 12), 32, 32);

    // The three orders must differ, because a version 1 archive that repeats an order is refused
    // on opening.
    writer.addImage ({ orders[0], skin, shared });
    writer.addImage ({ orders[7], skin, variant });
    writer.addImage ({ orders[119], skin, RgbaPicture (smallCanvas.x, smallCanvas.y, 13) });
    return writer;
}

/** A version 2 archive: all 120 orders for both skin families, every
    background built from a few shared tiles. */
OrderArchiveWriter fullVersion2Archive (juce::Point<int> canvas, int tileSize)
{
    OrderArchiveWriter writer (2, canvas.x, canvas.y, tileSize);
    const RgbaPicture patterns[] = { { canvas.x, canvas.y, 1 }, { canvas.x, canvas.y, 2 }, { canvas.x, canvas.y, 3 } };
    // This runs on across both skins and shifts which pattern a cell starts with: cell 0 comes
    // from pattern 0 in picture 0 and from pattern 1 in picture 1. Since 120 divides by 3, an
    // order has the same pixels under both skins.
    int number = 0;

    for (const auto* skin : { "silver-console", "ember-walnut" })
    {
        for (const auto& order : OrderArchiveWriter::allEngineOrders())
        {
            // Every background takes its cells from the three patterns in a
            // rotation of its own, so few distinct tiles make 240 pictures.
            RgbaPicture picture (canvas.x, canvas.y, 0);
            // Counts row by row and starts again for each picture, so the rotation comes from the
            // picture number and not from how many cells came before.
            int cell = 0;

            for (int y = 0; y < canvas.y; y += tileSize)
                for (int x = 0; x < canvas.x; x += tileSize, ++cell)
                {
                    const auto& source = patterns[(cell + number) % 3];
                    // Clips the last column and row to the canvas. With 150 x 90 and tiles of 64,
                    // the widths are 64, 64 and 22 and the heights 64 and 26.
                    const auto w = std::min (tileSize, canvas.x - x);
                    const auto h = std::min (tileSize, canvas.y - y);

                    // The pixels of a cell are not contiguous in a picture wider than the cell, so
                    // each row is copied by itself, at four bytes a pixel.
                    for (int row = 0; row < h; ++row)
                        std::memcpy (picture.pixel (x, y + row), source.pixel (x, y + row), (size_t) w * 4);
                }

            writer.addImage ({ order, skin, picture });
            ++number;
        }
    }

    return writer;
}

// One way to spoil an archive that would open, and the exact sentence expected for it. The change
// edits the layout before it is written out, so it can also set header fields that contradict the
// rest.
struct OpenCase
{
    const char* what;
    std::function<void (OrderArchiveLayout&)> change;
    const char* refusal;
};

// GoogleTest finds this by argument-dependent lookup and shows the case by name. Without it a
// failure would print the raw bytes of the struct.
void PrintTo (const OpenCase& c, std::ostream* out)
{
    *out << c.what;
}


// Adds nothing of its own; it only ties the parameter type to the test suite.
class OrderArchiveOpening : public testing::TestWithParam<OpenCase>
{
};

TEST_P (OrderArchiveOpening, RefusesWithTheSentenceOfTheFirstBrokenRule)
{
    // Each case builds its own layout, because the change edits it in place and must not leak into
    // the next case.
    auto layout = smallArchive().layout();
    GetParam().change (layout);
    const WrittenOrderArchive archive (layout, smallCanvas);
    EXPECT_EQ (archive.openRefusal(), GetParam().refusal) << GetParam().what;
}

// The archive is opened with the digest of the index as written, so edited metadata passes the
// digest checks and reaches the later rules. Some values sit right at a limit: 262145 is one over
// 256 KiB, while 1 << 17 is below it and fails only for being longer than the index. A spare byte
// after tile 2 makes the next record start in the wrong place; after the last tile no record
// follows, so the gap before the index is reported instead. A reference equal to the tile count is
// the first one out of range.
const OpenCase openCases[] = {
    { "magic", [] (auto& a) { a.magic[0] = 'X'; }, "Unsupported order archive header" },
    { "version 3", [] (auto& a) { a.version = 3; }, "Unsupported order archive header" },
    { "flags 1", [] (auto& a) { a.flags = 1; }, "Unsupported order archive header" },
    { "index offset 63", [] (auto& a) { a.indexOffset = 63; }, "Invalid order archive index bounds" },
    { "index length 3", [] (auto& a) { a.indexLength = 3; }, "Invalid order archive index bounds" },
    { "index length one short", [] (auto& a) { a.indexLength = a.indexBytes().getSize() - 1; }, "Invalid order archive index bounds" },
    { "index offset past the end", [] (auto& a) { a.indexOffset = std::uint64_t (1) << 63; }, "Invalid order archive index bounds" },
    { "header digest of other bytes", [] (auto& a) { a.headerDigest = juce::MemoryBlock (32, true); },
      "Order archive index identity differs" },
    { "metadata length 0", [] (auto& a) { a.metadataLength = 0; }, "Invalid order archive metadata length" },
    { "metadata length past the index", [] (auto& a) { a.metadataLength = 1u << 17; }, "Invalid order archive metadata length" },
    { "metadata length over 256 KiB", [] (auto& a) { a.metadataLength = 262145; }, "Invalid order archive metadata length" },
    { "metadata not JSON", [] (auto& a) { a.metadataText = "{\"schema\": quarmelo"; }, "Unsupported order archive schema" },
    { "metadata nested too deep",
      [] (auto& a) { a.metadataText = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000); },
      "Unsupported order archive schema" },
    { "schema of version 2", [] (auto& a) { OrderArchiveLayout::set (a.metadata, "schema", "quarmelo-lossless-order-prototype/v2"); },
      "Unsupported order archive schema" },
    { "canvas of three numbers", [] (auto& a) { OrderArchiveLayout::set (a.metadata, "canvas", juce::Array<juce::var> { 100, 70, 1 }); },
      "Invalid order archive canvas" },
    { "canvas of reals",
      [] (auto& a)
      {
          // The change is made in the JSON text, which then takes the place of the metadata
          // object. The assertion catches a change in how the array is printed: the replacement
          // would then find nothing, and the archive would open as if sound.
          const auto text = juce::JSON::toString (a.metadata, true);
          jassert (text.contains ("[100, 70]"));
          a.metadataText = text.replace ("[100, 70]", "[100.0, 70.0]");
      },
      "Invalid order archive canvas" },
    { "canvas other than expected", [] (auto& a) { OrderArchiveLayout::set (a.metadata, "canvas", juce::Array<juce::var> { 100, 71 }); },
      "Order archive canvas differs" },
    { "tile size as text", [] (auto& a) { OrderArchiveLayout::set (a.metadata, "tileSize", "32"); }, "Invalid order archive tile metadata" },
    { "tile count missing", [] (auto& a) { a.metadata.getDynamicObject()->removeProperty ("tileCount"); },
      "Invalid order archive tile metadata" },
    { "tile size 96", [] (auto& a) { OrderArchiveLayout::set (a.metadata, "tileSize", 96); }, "Invalid order archive tile counts" },
    { "tile count 0", [] (auto& a) { OrderArchiveLayout::set (a.metadata, "tileCount", 0); }, "Invalid order archive tile counts" },
    { "no images", [] (auto& a) { OrderArchiveLayout::set (a.metadata, "images", juce::Array<juce::var>()); },
      "Invalid order archive image count" },
    { "one reference too many", [] (auto& a) { a.references.push_back (0); }, "Order archive index shape differs" },
    { "tile count one less", [] (auto& a) { OrderArchiveLayout::set (a.metadata, "tileCount", (int) a.tiles.size() - 1); },
      "Order archive index shape differs" },
    { "spare byte between two payloads", [] (auto& a) { a.tiles[2].spareBytesAfter = 1; }, "Invalid order archive tile record" },
    { "spare byte before the index", [] (auto& a) { a.tiles.back().spareBytesAfter = 1; }, "Order archive payload gap" },
    { "first record not at 64", [] (auto& a) { a.tiles[0].recordOffset = 65; }, "Invalid order archive tile record" },
    { "tile width 0", [] (auto& a) { a.tiles[1].width = 0; }, "Invalid order archive tile record" },
    { "tile wider than the tile size", [] (auto& a) { a.tiles[1].width = 33; }, "Invalid order archive tile record" },
    { "compressed length 0", [] (auto& a) { a.tiles[1].recordLength = 0; }, "Invalid order archive tile record" },
    { "compressed length over w*h*4+128",
      [] (auto& a)
      {
          const auto& tile = a.tiles[1];
          // Tile 1 is a full 32 x 32 cell, so its limit is 4096 + 128 = 4224 bytes and this
          // payload has 4225. The added bytes need not form a valid stream, since the record is
          // refused before anything is inflated.
          a.tiles[1].payload.setSize ((size_t) (tile.width * tile.height * 4 + 129), true);
      },
      "Invalid order archive tile record" },
    { "engine order of four", [] (auto& a) { OrderArchiveLayout::set (a.image (1), "engineOrder", juce::Array<juce::var> { 0, 1, 2, 3 }); },
      "Order archive engine order missing" },
    { "engine order missing", [] (auto& a) { a.image (1).getDynamicObject()->removeProperty ("engineOrder"); },
      "Order archive engine order missing" },
    { "engine order repeats", [] (auto& a) { OrderArchiveLayout::set (a.image (1), "engineOrder", juce::Array<juce::var> { 0, 1, 2, 3, 3 }); },
      "Invalid order archive engine order" },
    { "engine 5", [] (auto& a) { OrderArchiveLayout::set (a.image (1), "engineOrder", juce::Array<juce::var> { 0, 1, 2, 3, 5 }); },
      "Invalid order archive engine order" },
    { "engine as real", [] (auto& a) { OrderArchiveLayout::set (a.image (1), "engineOrder", juce::Array<juce::var> { 0, 1, 2, 3, 4.0 }); },
      "Invalid order archive engine order" },
    { "version 1 image with a skin", [] (auto& a) { OrderArchiveLayout::set (a.image (0), "skin", "silver-console"); },
      "Invalid order archive skin" },
    { "same order twice", [] (auto& a) { OrderArchiveLayout::set (a.image (2), "engineOrder", a.image (0)["engineOrder"]); },
      "Duplicate order archive engine order" },
    { "upper-case source digest",
      [] (auto& a) { OrderArchiveLayout::set (a.image (2), "sourceSha256", a.image (2)["sourceSha256"].toString().toUpperCase()); },
      "Invalid order archive image hash" },
    { "short RGBA digest", [] (auto& a) { OrderArchiveLayout::set (a.image (2), "rgbaSha256", "00"); }, "Invalid order archive image hash" },
    { "reference past the records", [] (auto& a) { a.references.back() = (std::uint32_t) a.tiles.size(); },
      "Invalid order archive tile reference" },
};

INSTANTIATE_TEST_SUITE_P (CheckOrder, OrderArchiveOpening, testing::ValuesIn (openCases));

TEST (OrderArchive, OpensASoundArchiveAndListsItsBackgrounds)
{
    const auto writer = smallArchive();
    const WrittenOrderArchive written (writer.layout(), smallCanvas);
    const auto archive = written.open();

    // Stops the test here if the count is wrong, because the lines below index up to entry 2.
    ASSERT_EQ (archive->entries().size(), 3u);
    EXPECT_EQ (archive->entries()[1].engineOrder, writer.images[1].engineOrder);
    EXPECT_EQ (archive->entries()[1].skin, "");
    EXPECT_EQ (archive->entries()[2].rgbaSha256, sha256Hex (writer.images[2].picture.block()));
    EXPECT_EQ (archive->getCanvas(), smallCanvas);
}

TEST (OrderArchive, RefusesMissingTinyAndHugeFilesAndSupersededRequests)
{
    ScratchFolder scratch;
    // None of the calls below gets as far as comparing this digest, so one value serves them all.
    const auto digest = juce::String::repeatedString ("0", 64);
    const auto open = [&] (const juce::File& file, std::function<bool()> cancel = {})
    { return refusalOf ([&] { LosslessOrderArchive (file, digest, smallCanvas, cancel); }); };

    EXPECT_EQ (open (scratch.child ("missing")), "Invalid order archive length");
    EXPECT_EQ (open (scratch.folder()), "Invalid order archive length");

    const auto tiny = scratch.child ("tiny");
    // The magic, then zeros up to 63 bytes.
    juce::MemoryBlock tinyBytes (63, true);
    // With the right magic in place, the length is what must refuse the file: 63 bytes are one
    // short of the 64 that come before the first tile record.
    tinyBytes.copyFrom ("KWDTILE", 0, 7);
    tiny.replaceWithData (tinyBytes.getData(), tinyBytes.getSize());
    EXPECT_EQ (open (tiny), "Invalid order archive length");

    // A sparse file one byte over 1 GiB takes no disk space.
    const auto huge = scratch.child ("huge");
    // The file has to exist first, because truncate changes the length of an existing file and
    // does not create one.
    huge.create();
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) LosslessOrderArchive::largestFileSize + 1), 0);
    EXPECT_EQ (open (huge), "Invalid order archive length");

    const WrittenOrderArchive written (smallArchive().layout(), smallCanvas);
    // The digest passed here is not the one of this archive, so the answer also shows that
    // cancellation is asked about before the digest is compared.
    EXPECT_EQ (open (written.file, [] { return true; }), "Obsolete order archive request");
}

TEST (OrderArchive, TheDigestMustMatchTheHeaderAndTheIndexBytes)
{
    auto layout = smallArchive().layout();
    const WrittenOrderArchive sound (layout, smallCanvas);
    const auto open = [&] (const juce::File& file, const juce::String& digest)
    { return refusalOf ([&] { LosslessOrderArchive (file, digest, smallCanvas, {}); }); };

    // The comparison is strict: the same digest in capitals, or with its first character missing,
    // is refused although the file is sound.
    EXPECT_EQ (open (sound.file, sound.indexSha256.toUpperCase()), "Order archive index identity differs");
    EXPECT_EQ (open (sound.file, sound.indexSha256.substring (1)), "Order archive index identity differs");

    // The header carries the digest of the index the manifest names, but
    // the index written is another one.
    juce::MemoryBlock namedDigest;
    namedDigest.loadFromHexString (sound.indexSha256);
    layout.headerDigest = namedDigest;
    // Still a valid tile number, so the index keeps its shape and only its bytes differ from those
    // the digest was taken of. Header and caller agree on the digest, which leaves the hash of the
    // index itself to find the change.
    layout.references.front() = 1;
    const WrittenOrderArchive changed (layout, smallCanvas);
    EXPECT_EQ (open (changed.file, sound.indexSha256), "Order archive index hash mismatch");

    // A digest that is that of the index bytes, while the header names
    // another index.
    layout.headerDigest = juce::MemoryBlock (32, true);
    const WrittenOrderArchive unnamed (layout, smallCanvas);
    EXPECT_EQ (open (unnamed.file, unnamed.indexSha256), "Order archive index identity differs");
}

TEST (OrderArchive, CancellationIsAskedEvery1024Records)
{
    // The canvas has 2 columns and 66 rows of tiles, which makes 132 records, provided no two
    // tiles are alike. The assertion below makes sure of that.
    OrderArchiveWriter writer (1, 64, 64 * 33, 32);
    writer.addImage ({ { 0, 1, 2, 3, 4 }, "", RgbaPicture (64, 64 * 33, 3) });
    const auto layout = writer.layout();
    ASSERT_EQ (layout.tiles.size(), 2u * 2u * 33u);
    const WrittenOrderArchive written (layout, { 64, 64 * 33 });

    // Once before opening, once before record 0: 132 records need no more.
    int asked = 0;
    written.open ([&asked] { ++asked; return false; });
    EXPECT_EQ (asked, 2);

    asked = 0;
    // The second question is the one asked at record 0, so this stops the opening after the first
    // question let it through.
    EXPECT_EQ (refusalOf ([&] { written.open ([&asked] { return ++asked == 2; }); }), "Obsolete order archive request");
}

TEST (OrderArchive, ImageCountsAndSkinsFollowTheVersion)
{
    const juce::Point<int> canvas { 40, 20 };

    {
        auto writer = fullVersion2Archive (canvas, 32);
        const WrittenOrderArchive all (writer.layout(), canvas);
        EXPECT_EQ (all.openRefusal(), "");

        // With 239 of the 240 backgrounds left, a version 2 archive is refused: it may not leave
        // out an order of either skin.
        writer.images.pop_back();
        const WrittenOrderArchive missingOne (writer.layout(), canvas);
        EXPECT_EQ (missingOne.openRefusal(), "Invalid order archive image count");
    }

    auto layout = fullVersion2Archive (canvas, 32).layout();
    OrderArchiveLayout::set (layout.image (5), "skin", "black-console");
    EXPECT_EQ (WrittenOrderArchive (layout, canvas).openRefusal(), "Invalid order archive skin");

    // Image 5 holds order 5 of the first skin. Under the second skin it collides with image 125,
    // which has the same order. The layout keeps its edits from step to step, but each step
    // overwrites or removes the same property.
    OrderArchiveLayout::set (layout.image (5), "skin", "ember-walnut");
    EXPECT_EQ (WrittenOrderArchive (layout, canvas).openRefusal(), "Duplicate order archive engine order");

    layout.image (5).getDynamicObject()->removeProperty ("skin");
    EXPECT_EQ (WrittenOrderArchive (layout, canvas).openRefusal(), "Invalid order archive skin");

    OrderArchiveWriter version1 (1, canvas.x, canvas.y, 32);
    const auto orders = OrderArchiveWriter::allEngineOrders();

    // Image 120 wraps round to order 0 and so is also a duplicate, yet the count is what gets
    // reported, because it is checked first. Dropping that image leaves 120 different orders,
    // which open.
    for (int i = 0; i < 121; ++i)
        version1.addImage ({ orders[(size_t) (i % 120)], "", RgbaPicture (canvas.x, canvas.y, 1) });

    EXPECT_EQ (WrittenOrderArchive (version1.layout(), canvas).openRefusal(), "Invalid order archive image count");

    version1.images.pop_back();
    EXPECT_EQ (WrittenOrderArchive (version1.layout(), canvas).openRefusal(), "");

    auto emptySkin = version1.layout();
    // In version 1 an empty skin written out in the metadata is accepted; a skin with a name is
    // refused.
    OrderArchiveLayout::set (emptySkin.image (3), "skin", "");
    EXPECT_EQ (WrittenOrderArchive (emptySkin, canvas).openRefusal(), "");
}

TEST (OrderArchive, ASharedOrderIsAcceptedInVersion2WhenTheSkinsDiffer)
{
    const juce::Point<int> canvas { 40, 20 };
    const auto layout = fullVersion2Archive (canvas, 32).layout();
    const WrittenOrderArchive written (layout, canvas);
    const auto archive = written.open();

    ASSERT_EQ (archive->entries().size(), 240u);
    // The second skin starts at entry 120, so entry 123 is its order number 3.
    EXPECT_EQ (archive->entries()[3].engineOrder, archive->entries()[123].engineOrder);
    EXPECT_EQ (archive->entries()[3].skin, "silver-console");
    EXPECT_EQ (archive->entries()[123].skin, "ember-walnut");
}

TEST (OrderArchive, EdgeCellsOfA1000By700CanvasIn256PixelTiles)
{
    const juce::Point<int> canvas { 1000, 700 };
    OrderArchiveWriter writer (1, canvas.x, canvas.y, 256);
    const RgbaPicture picture (canvas.x, canvas.y, 21);
    writer.addImage ({ { 4, 3, 2, 1, 0 }, "", picture });
    auto layout = writer.layout();

    ASSERT_EQ (layout.references.size(), 12u); // 4 across, 3 down
    // 1000 is 3 x 256 + 232 and 700 is 2 x 256 + 188. A tile number is row x 4 + column as long as
    // no two cells are alike: 3 ends the top row, 8 starts the bottom row and 11 is the corner,
    // clipped both ways.
    EXPECT_EQ (layout.tiles[3].width, 232);
    EXPECT_EQ (layout.tiles[3].height, 256);
    EXPECT_EQ (layout.tiles[8].width, 256);
    EXPECT_EQ (layout.tiles[8].height, 188);
    EXPECT_EQ (layout.tiles[11].width, 232);
    EXPECT_EQ (layout.tiles[11].height, 188);

    const WrittenOrderArchive written (layout, canvas);
    const auto image = written.open()->decode (0, {});
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);
    EXPECT_EQ (picturePixels (image).bytes, picture.bytes);

    // A record that claims a full tile for the last column: its payload is
    // sound, but it does not fit the cell.
    OrderArchiveWriter wrong (1, canvas.x, canvas.y, 256);
    wrong.addImage ({ { 4, 3, 2, 1, 0 }, "", picture });
    layout = wrong.layout();
    const RgbaPicture fullTile (256, 256, 5);
    // Width, payload and pixel digest are changed together so that the record agrees with itself.
    // At 256 it is within the tile size and the archive opens; only the rebuild compares it with
    // the cell, which is 232 wide.
    layout.tiles[3].width = 256;
    layout.tiles[3].payload = zlibCompress (fullTile.block());
    layout.tiles[3].pixelDigest.loadFromHexString (sha256Hex (fullTile.block()));
    const WrittenOrderArchive misfit (layout, canvas);
    const auto archive = misfit.open();
    EXPECT_EQ (refusalOf ([&] { archive->decode (0, {}); }), "Order archive tile geometry differs");
}

TEST (OrderArchive, RebuildsEveryBackgroundOfA240ImageArchiveBitExactly)
{
    const juce::Point<int> canvas { 150, 90 };
    const auto writer = fullVersion2Archive (canvas, 64);
    const auto layout = writer.layout();
    EXPECT_LE (layout.tiles.size(), 3u * 6u); // three patterns of six cells
    const WrittenOrderArchive written (layout, canvas);
    const auto archive = written.open();

    // Stops at the first background that differs, since a mismatch prints 54000 bytes of pixels
    // and could otherwise do so 240 times.
    for (size_t i = 0; i < writer.images.size(); ++i)
        ASSERT_EQ (picturePixels (archive->decode (i, {})).bytes, writer.images[i].picture.bytes) << i;
}

// Like OpenCase, but the change must leave an archive that still opens, because the refusal is
// expected from the rebuild.
struct RebuildCase
{
    const char* what;
    std::function<void (OrderArchiveLayout&)> change;
    const char* refusal;
};

void PrintTo (const RebuildCase& c, std::ostream* out)
{
    *out << c.what;
}


class OrderArchiveRebuild : public testing::TestWithParam<RebuildCase>
{
};

TEST_P (OrderArchiveRebuild, RefusesWithTheSentenceOfTheFault)
{
    auto layout = smallArchive().layout();
    GetParam().change (layout);
    const WrittenOrderArchive written (layout, smallCanvas);
    // Opened outside refusalOf, so a change that is already refused at opening fails the test
    // instead of passing for a rebuild refusal.
    const auto archive = written.open();
    // Background 1 is the variant, which still takes tile 0 from the first background. Damage to
    // tile 0 therefore reaches it, and its own metadata is what the digest case edits.
    EXPECT_EQ (refusalOf ([&] { archive->decode (1, {}); }), GetParam().refusal) << GetParam().what;
}

// Takes what the stream inflates to and what the digest is computed from separately, so a tile can
// have a wrong length and still carry the digest of the right pixels.
void replaceTile (OrderArchiveLayout& layout, size_t tile, const juce::MemoryBlock& inflated, const juce::MemoryBlock& digested)
{
    layout.tiles[tile].payload = zlibCompress (inflated);
    layout.tiles[tile].pixelDigest.loadFromHexString (sha256Hex (digested));
}

// The unchanged case comes first and shows that background 1 does rebuild, so the refusals after
// it come from the changes.
const RebuildCase rebuildCases[] = {
    { "sound", [] (auto&) {}, "" },
    { "tile inflates one byte too many",
      [] (auto& a)
      {
          // A full tile is 32 x 32 x 4 = 4096 bytes; this case inflates to 4097 and the next to
          // 4095. The digest is that of the 4096 bytes, and the refusal names the compressed data,
          // not the digest.
          auto pixels = RgbaPicture (32, 32, 11).block();
          auto longer = pixels;
          longer.append ("x", 1);
          replaceTile (a, 0, longer, pixels);
      },
      "Invalid compressed order archive tile" },
    { "tile inflates one byte short",
      [] (auto& a)
      {
          auto pixels = RgbaPicture (32, 32, 11).block();
          auto shorter = pixels;
          shorter.setSize (pixels.getSize() - 1);
          replaceTile (a, 0, shorter, pixels);
      },
      "Invalid compressed order archive tile" },
    { "tile stream cut before its end",
      [] (auto& a)
      {
          // A zlib stream ends in a four-byte checksum of the data. Cutting it off leaves the
          // compressed pixels whole, so this checks that the stream is read to its proper end and
          // not just until the tile is full.
          a.tiles[0].payload.setSize (a.tiles[0].payload.getSize() - 4);
      },
      "Invalid compressed order archive tile" },
    { "tile that is not zlib", [] (auto& a) { a.tiles[0].payload = juce::MemoryBlock ("raw bytes, no stream", 20); },
      "Invalid compressed order archive tile" },
    { "tile pixel digest", [] (auto& a) { a.tiles[0].pixelDigest = juce::MemoryBlock (32, true); },
      "Order archive tile pixel hash mismatch" },
    { "background digest", [] (auto& a) { OrderArchiveLayout::set (a.image (1), "rgbaSha256", juce::String::repeatedString ("0", 64)); },
      "Order archive reconstructed image hash mismatch" },
};

INSTANTIATE_TEST_SUITE_P (Faults, OrderArchiveRebuild, testing::ValuesIn (rebuildCases));

TEST (OrderArchive, ABackgroundWithAnyAlphaBelow255IsRefusedThoughItsDigestsMatch)
{
    OrderArchiveWriter writer (1, smallCanvas.x, smallCanvas.y, 32);
    RgbaPicture picture (smallCanvas.x, smallCanvas.y, 4);
    // The last byte of the last pixel, one step below opaque. It is set before the picture is
    // added, so the digests are computed from the changed pixels and only the opacity rule can
    // refuse the background.
    picture.pixel (99, 69)[3] = 254;
    writer.addImage ({ { 0, 1, 2, 3, 4 }, "", picture });
    const WrittenOrderArchive written (writer.layout(), smallCanvas);
    const auto archive = written.open();

    EXPECT_EQ (refusalOf ([&] { archive->decode (0, {}); }), "Order archive background must be opaque");
}

TEST (OrderArchive, RefusesIndexesPastTheEntriesAndSupersededRebuilds)
{
    const WrittenOrderArchive written (smallArchive().layout(), smallCanvas);
    const auto archive = written.open();

    // The archive has entries 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ (refusalOf ([&] { archive->decode (3, {}); }), "Order archive image index out of range");

    int asked = 0;
    // The fifth question comes before cell 3, so the rebuild is given up partway through, with
    // three cells done.
    EXPECT_EQ (refusalOf ([&] { archive->decode (0, [&asked] { return ++asked == 5; }); }), "Obsolete order archive request");
    EXPECT_EQ (asked, 5); // before the rebuild, then before each cell

    asked = 0;
    archive->decode (0, [&asked] { ++asked; return false; });
    EXPECT_EQ (asked, 1 + 12);
}

TEST (OrderArchive, AFileCutShortAfterOpeningFailsTheRebuildInsteadOfCrashing)
{
    const WrittenOrderArchive written (smallArchive().layout(), smallCanvas);
    const auto archive = written.open();

    // The sizes go down, because each cut works on the file the previous one left. The first takes
    // a single byte, from the index behind the payloads, and the rebuild is refused even though
    // the payloads are still whole.
    for (const auto size : { written.file.getSize() - 1, (juce::int64) 100, (juce::int64) 0 })
    {
        ASSERT_EQ (::truncate (written.file.getFullPathName().toRawUTF8(), (off_t) size), 0);
        EXPECT_EQ (refusalOf ([&] { archive->decode (1, {}); }), "Order archive payload truncated") << size;
    }
}

TEST (OrderArchive, APayloadChangedOnDiskIsCaughtByItsDigests)
{
    const auto layout = smallArchive().layout();
    const WrittenOrderArchive written (layout, smallCanvas);
    const auto archive = written.open();

    auto bytes = layout.bytes();
    // Payloads start at byte 64, so this flips one bit ten bytes into tile 0, which background 0
    // uses. The file keeps its length, so the length check cannot notice the change.
    bytes[64 + 10] = (char) (bytes[64 + 10] ^ 0x40);
    written.file.replaceWithData (bytes.getData(), bytes.getSize());

    const auto refusal = refusalOf ([&] { archive->decode (0, {}); });
    // Where the flipped bit lands in the compressed data decides whether the stream fails to
    // inflate or yields wrong pixels, so either sentence is accepted.
    EXPECT_TRUE (refusal == "Invalid compressed order archive tile" || refusal == "Order archive tile pixel hash mismatch")
        << refusal;
}
} // namespace
