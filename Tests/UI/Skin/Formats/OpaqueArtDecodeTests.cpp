// Decoding an art package: pictures come back bit-exact over one shared
// mapping; every decode refusal from one change, in check order; the thread
// count rule; cancellation between rows with every thread ended.

#include "SkinFormatFiles.h"

#include "UI/Skin/MappedArtStorage.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

namespace
{
using namespace quarmelo::test;
using kembrot::ui::runtime::ArtPackage;
using kembrot::ui::runtime::MappedArtPixelData;

// The written package and the opened one both end with this call, so the images returned must hold
// on to their storage by themselves. An empty cancel function means that nobody asks to stop.
ArtPackage::Decoded decodeAll (const ArtPackageLayout& layout, const std::function<bool()>& cancel = {})
{
    const WrittenArtPackage written (layout);
    return written.open()->decodeOpaque (cancel);
}

juce::String decodeRefusal (const ArtPackageLayout& layout, const std::function<bool()>& cancel = {})
{
    const WrittenArtPackage written (layout);
    // Opening stays outside refusalOf, so a layout that is already rejected on opening ends the
    // test with an exception and is never mistaken for a decode refusal.
    const auto package = written.open();
    return refusalOf ([&] { package->decodeOpaque (cancel); });
}

TEST (OpaqueArtDecode, GivesEveryPictureBackBitExactOverOneSharedMapping)
{
    const auto writer = smallArtPackage();
    const WrittenArtPackage written (writer.layout());
    const auto decoded = written.open()->decodeOpaque ({});

    ASSERT_EQ (decoded.images.size(), 3u);
    EXPECT_EQ (decoded.packageSha256, written.sha256);
    // Counted at four bytes a pixel: 35 + 48 + 36 = 119 pixels make 476 bytes, although the images
    // themselves hold three bytes a pixel.
    EXPECT_EQ (decoded.decodedBytes, (std::uint64_t) (7 * 5 + 16 * 3 + 4 * 9) * 4);
    // Four assets over three pictures: images are indexed by chunk, and an asset finds its picture
    // through its chunk number.
    EXPECT_EQ (decoded.assets.size(), 4u);
    EXPECT_EQ (decoded.assets.at ("background").chunk, 1u);
    EXPECT_GE (decoded.decodeMilliseconds, 0.0);

    for (size_t i = 0; i < decoded.images.size(); ++i)
    {
        const auto& image = decoded.images[i];
        EXPECT_EQ (image.getFormat(), juce::Image::RGB);
        // The cast succeeds only for pixels in mapped storage; an ordinary JUCE image holding the
        // same colours would fail here.
        EXPECT_NE (dynamic_cast<MappedArtPixelData*> (image.getPixelData()), nullptr);
        EXPECT_EQ (picturePixels (image).bytes, RgbaPicture (writer.payloads[i].width, writer.payloads[i].height, (std::uint32_t) i + 1).bytes);
    }
}

TEST (OpaqueArtDecode, AcceptsAnRgbaPngWhoseEveryPixelIsOpaque)
{
    ArtPackageWriter writer;
    const RgbaPicture picture (9, 6, 4);
    // An alpha channel is no reason for refusal in itself; the table below shows that a single
    // pixel under 255 is.
    writer.addPicture (picture, true);
    writer.addAssetPerChunk();

    const auto decoded = decodeAll (writer.layout());
    EXPECT_EQ (picturePixels (decoded.images[0]).bytes, picture.bytes);
}

// The package is a function, not a finished layout, so it is built when its test runs and not
// while the static table is being set up.
struct DecodeCase
{
    const char* what;
    std::function<ArtPackageLayout()> package;
    const char* refusal;
};

// GoogleTest finds this by argument type and names the case with it; otherwise it would print the
// raw bytes of the struct.
void PrintTo (const DecodeCase& c, std::ostream* out)
{
    *out << c.what;
}


// Starts from a package that decodes, so the one change made is the only cause of a refusal.
ArtPackageLayout smallLayoutWith (const std::function<void (ArtPackageLayout&)>& change)
{
    auto layout = smallArtPackage().layout();
    change (layout);
    return layout;
}

// The PNG and the claim are given apart: the index promises the size and pixels of the claimed
// picture, whatever the PNG really holds. The payload digest still fits the PNG, so the refusal
// comes from a later check.
ArtPackageLayout singlePayload (juce::MemoryBlock png, const RgbaPicture& claimed)
{
    ArtPackageWriter writer;
    writer.addPayload (std::move (png), claimed.width, claimed.height, claimed.block());
    writer.addAssetPerChunk();
    return writer.layout();
}

// 64 hex digits, the length of a real SHA-256, so it differs in value and not in form.
const juce::String otherDigest = juce::String::repeatedString ("ab", 32);

class OpaqueArtDecodeRefusal : public testing::TestWithParam<DecodeCase>
{
};

TEST_P (OpaqueArtDecodeRefusal, RefusesWithTheSentenceOfTheFirstFailedProof)
{
    EXPECT_EQ (decodeRefusal (GetParam().package()), GetParam().refusal) << GetParam().what;
}

// The rows stand in the order of the checks, and each must pass those above it to reach its own
// sentence. A new check needs its row at the matching place.
const DecodeCase decodeCases[] = {
    { "payload digest",
      [] { return smallLayoutWith ([] (auto& p) { ArtPackageLayout::set (p.chunk (2), "payload_sha256", otherDigest); }); },
      "Art PNG payload checksum differs" },
    { "payload not a PNG", [] { return singlePayload ({ "GIF89a and then some more bytes to pass 33", 42 }, { 2, 2, 1 }); },
      "Art payload is not PNG" },
    { "IHDR of another size", [] { return singlePayload (PngParts::of ({ 3, 2, 1 }).bytes(), { 2, 2, 1 }); },
      "Art PNG precision or dimensions differ" },
    { "tRNS with every pixel opaque",
      []
      {
          // In an RGB PNG this chunk holds one colour as three two-byte samples, hence six bytes,
          // and it must come before the pixel data. Its presence alone is refused.
          auto png = PngParts::of ({ 2, 2, 1 });
          png.insertBefore ("IDAT", { "tRNS", juce::MemoryBlock (6, true), {} });
          return singlePayload (png.bytes(), { 2, 2, 1 });
      },
      "Unsupported art PNG color/alpha/animation metadata" },
    { "pixel data the decoder cannot read",
      []
      {
          // Signature and header stay as they were, so the earlier checks pass and the decoder is
          // the first to meet the bad data.
          auto png = PngParts::of ({ 8, 8, 1 });
          png.chunk ("IDAT").data = juce::MemoryBlock ("this is not a zlib stream at all", 32);
          return singlePayload (png.bytes(), { 8, 8, 1 });
      },
      "Native art PNG decode failed" },
    { "one pixel of alpha 254",
      []
      {
          RgbaPicture picture (5, 5, 1);
          // 254 is the nearest value to opaque, and it sits away from the first pixel, so a check
          // with some tolerance or one that looks only at the start would miss it. The claim is
          // made from the same changed picture, so no digest differs.
          picture.pixel (3, 4)[3] = 254;
          return singlePayload (PngParts::of (picture, true).bytes(), picture);
      },
      "Replacement art asset must be fully opaque" },
    { "RGBA digest",
      [] { return smallLayoutWith ([] (auto& p) { ArtPackageLayout::set (p.chunk (1), "rgba_sha256", otherDigest); }); },
      "Native art RGBA pixels differ" },
    { "canonical digest",
      []
      {
          return smallLayoutWith ([] (auto& p)
          {
              // The digest is held by the chunk and by an asset. Both get the same wrong value, so
              // they still agree with each other and only the comparison with the pixels can fail.
              ArtPackageLayout::set (p.chunk (2), "canonical_pixel_sha256", otherDigest);
              ArtPackageLayout::set (p.asset (3), "canonical_pixel_sha256", otherDigest);
          });
      },
      "Native canonical art pixel checksum differs" },
};

// The generated test names end in the row number, so a row inserted in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P (CheckOrder, OpaqueArtDecodeRefusal, testing::ValuesIn (decodeCases));

TEST (OpaqueArtDecode, PixelsThatDifferFromTheIndexFailEvenWhenThePngIsSound)
{
    // The payload digest is right for the PNG, but the PNG holds another
    // picture than the one the index promises.
    const auto layout = singlePayload (PngParts::of ({ 4, 4, 1 }).bytes(), { 4, 4, 2 });
    EXPECT_EQ (decodeRefusal (layout), "Native art RGBA pixels differ");
}

TEST (OpaqueArtDecode, RowsTakeThreeBytesAPixelRoundedUpToFour)
{
    // Widths 1, 4 and 5 need 3, 12 and 15 bytes a row, which round up to 4, 12 and 16: one padded,
    // one exact, one just past a multiple.
    ArtPackageWriter writer;
    writer.addPicture ({ 1, 3, 1 });
    writer.addPicture ({ 4, 3, 2 });
    writer.addPicture ({ 5, 3, 3 });
    writer.addAssetPerChunk();
    const auto decoded = decodeAll (writer.layout());

    const juce::Image::BitmapData first (decoded.images[0], juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (decoded.images[1], juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData third (decoded.images[2], juce::Image::BitmapData::readOnly);

    EXPECT_EQ (first.lineStride, 4);
    EXPECT_EQ (second.lineStride, 12);
    EXPECT_EQ (third.lineStride, 16);
    EXPECT_EQ (first.pixelStride, 3);

    // One after another in chunk order, without gaps.
    EXPECT_EQ (second.data - first.data, 3 * 4);
    // Three rows of 12 bytes, so 36. Such a distance has meaning only because the pictures lie in
    // one block of memory.
    EXPECT_EQ (third.data - second.data, 3 * 12);
}

// Only the sizes are filled in, since the thread count is worked out without decoding; that lets
// the table use pictures far too large for a quick test.
std::vector<ArtPackage::Chunk> chunksOf (size_t count, int width, int height)
{
    ArtPackage::Chunk chunk;
    chunk.width = width;
    chunk.height = height;
    // The cast comes first, so the whole product is worked out in 64 bits.
    chunk.decodedLength = (std::int64_t) width * height * 4;
    return std::vector<ArtPackage::Chunk> (count, chunk);
}

TEST (OpaqueArtDecode, ThreadCountFollowsChunksMemoryProcessorsAndTheSetting)
{
    struct Case
    {
        const char* what;
        size_t chunks;
        int side;
        int processors;
        const char* setting;
        int workers;
    };

    // Four is the ceiling, and 31 chunks stay on one thread whatever the setting. Each worker
    // needs room for two pictures in 128 MiB, or 134217728 bytes: at side 2364 six pictures take
    // 134123904 and allow three workers, at 2365 they take 134237400 and leave two. A setting
    // below 1 or not a number is ignored, and a larger one never exceeds the processors.
    const Case cases[] = {
        { "31 chunks", 31, 16, 8, nullptr, 1 },
        { "31 chunks, setting 4", 31, 16, 8, "4", 1 },
        { "40 chunks", 40, 16, 8, nullptr, 4 },
        { "setting 2", 40, 16, 8, "2", 2 },
        { "setting 1", 40, 16, 8, "1", 1 },
        { "setting 8", 40, 16, 8, "8", 4 },
        { "setting 0", 40, 16, 8, "0", 4 },
        { "setting a word", 40, 16, 8, "many", 4 },
        { "setting -2", 40, 16, 8, "-2", 4 },
        { "setting 3 on 2 processors", 40, 16, 2, "3", 2 },
        { "2 processors", 40, 16, 2, nullptr, 2 },
        { "no processor count", 40, 16, 0, nullptr, 1 },
        { "8192 squared", 40, 8192, 8, nullptr, 1 },
        { "4096 squared: two pictures fill 128 MiB", 40, 4096, 8, nullptr, 1 },
        { "2896 squared: four pictures fit", 40, 2896, 8, nullptr, 2 },
        { "2364 squared: six pictures fit", 40, 2364, 8, nullptr, 3 },
        { "2365 squared: six do not", 40, 2365, 8, nullptr, 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ArtPackage::decodeWorkerCount (chunksOf (c.chunks, c.side, c.side), c.processors, c.setting), c.workers)
            << c.what;
}

ArtPackageLayout manyChunks (int count, int width, int height)
{
    ArtPackageWriter writer;

    // Each picture gets its own number, so one that ends up in the wrong place is noticed.
    for (int i = 0; i < count; ++i)
        writer.addPicture ({ width, height, (std::uint32_t) i + 1 });

    writer.addAssetPerChunk();
    return writer.layout();
}

TEST (OpaqueArtDecode, TheSettingCanKeepTheDecodeOnTheCallingThread)
{
    const ScopedEnvironment oneWorker ("QUARMELO_ART_DECODE_WORKERS", "1");
    // Filled without a lock, which holds only while every question comes from this one thread.
    std::set<std::thread::id> askedOn;
    const std::function<bool()> cancel = [&askedOn] { askedOn.insert (std::this_thread::get_id()); return false; };

    const auto decoded = decodeAll (manyChunks (40, 6, 4), cancel);
    EXPECT_EQ (decoded.images.size(), 40u);
    EXPECT_EQ (askedOn, std::set<std::thread::id> { std::this_thread::get_id() });
}

TEST (OpaqueArtDecode, SeveralThreadsGiveTheSamePictures)
{
    const auto layout = manyChunks (40, 12, 7);
    // 40 chunks are enough for several workers, but how many run depends on the processors of the
    // machine. The pictures must come back in chunk order however the work was shared out.
    const auto decoded = decodeAll (layout);

    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (picturePixels (decoded.images[(size_t) i]).bytes, RgbaPicture (12, 7, (std::uint32_t) i + 1).bytes) << i;
}

TEST (OpaqueArtDecode, ACancelStopsAPictureAtTheNextRow)
{
    // One tall picture on the calling thread: the test is asked once before
    // the chunk and once before every row; the answer true ends the decode
    // at once, with no question after it.
    ArtPackageWriter writer;
    writer.addPicture ({ 8, 300, 5 });
    writer.addAssetPerChunk();
    int asked = 0;
    // True once only, at question 11: one before the chunk and ten before rows, so nine rows were
    // read. A decode that asked again would hear false and raise the count to 12.
    const std::function<bool()> cancel = [&asked] { return ++asked == 11; };

    EXPECT_EQ (decodeRefusal (writer.layout(), cancel), "Art ready-set request superseded");
    EXPECT_EQ (asked, 11);
}

TEST (OpaqueArtDecode, ACancelOnManyThreadsEndsEveryThread)
{
    // 48 pictures of 60 rows make 2880 row questions, so a cancel after 200 falls in the middle of
    // the work.
    const auto layout = manyChunks (48, 40, 60);
    const WrittenArtPackage written (layout);
    const auto package = written.open();
    const auto before = runningThreads();

    // Several workers call the test at the same time, so its count and flag change under a lock.
    std::mutex mutex;
    int asked = 0;
    // Stays true once set, so every worker that asks later gets the same answer and stops as well.
    bool cancelled = false;
    const std::function<bool()> cancel = [&]
    {
        const std::lock_guard<std::mutex> lock (mutex);
        cancelled = cancelled || ++asked > 200;
        return cancelled;
    };

    EXPECT_EQ (refusalOf ([&] { package->decodeOpaque (cancel); }), "Art ready-set request superseded");
    const auto askedWhenDone = asked;
    EXPECT_EQ (runningThreadsSettlingTo (before), before);

    // The first true answer, then at most one more question from each
    // other thread, which stops at its next row or chunk.
    EXPECT_GE (askedWhenDone, 201);
    EXPECT_LE (askedWhenDone, 201 + 3);
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (asked, askedWhenDone);
}

TEST (OpaqueArtDecode, AFailedPictureFailsTheDecodeWithEveryThreadEnded)
{
    auto layout = manyChunks (48, 20, 20);
    // A chunk in the middle, so there is work both before and after the one that fails.
    ArtPackageLayout::set (layout.chunk (30), "rgba_sha256", otherDigest);
    const WrittenArtPackage written (layout);
    const auto package = written.open();
    const auto before = runningThreads();

    // The failure may happen on a worker, yet it has to reach the caller as the same exception
    // with its sentence intact.
    EXPECT_EQ (refusalOf ([&] { package->decodeOpaque ({}); }), "Native art RGBA pixels differ");
    EXPECT_EQ (runningThreadsSettlingTo (before), before);
}

TEST (OpaqueArtDecode, DrawingIntoAReturnedImageChangesTheSharedStoreAndAClonedOneDoesNot)
{
    ArtPackageWriter writer;
    writer.addPicture ({ 10, 10, 1 });
    writer.addPicture ({ 10, 10, 2 });
    writer.addAssetPerChunk();

    // Both images are declared outside the block so that they outlive the decode result.
    juce::Image kept;
    juce::Image privateCopy;
    {
        auto decoded = decodeAll (writer.layout());
        // Copying a juce::Image copies a reference to the pixels, so both handles show the same
        // memory.
        juce::Image handedOut = decoded.images[0];
        {
            // The inner block ends the Graphics object before the pixels are read back.
            juce::Graphics g (handedOut);
            g.fillAll (juce::Colour (0xff102030));
        }
        EXPECT_EQ (decoded.images[0].getPixelAt (4, 4), juce::Colour (0xff102030));

        // createCopy moves the pixels into ordinary memory, which is what a caller needs before
        // drawing: the white fill below leaves the decoded picture as it was.
        privateCopy = decoded.images[1].createCopy();
        EXPECT_EQ (dynamic_cast<MappedArtPixelData*> (privateCopy.getPixelData()), nullptr);
        EXPECT_EQ (picturePixels (privateCopy).bytes, RgbaPicture (10, 10, 2).bytes);
        {
            juce::Graphics g (privateCopy);
            g.fillAll (juce::Colours::white);
        }
        EXPECT_EQ (picturePixels (decoded.images[1]).bytes, RgbaPicture (10, 10, 2).bytes);
        // Takes the image that was never drawn on, so its original pixels can still be checked
        // after the block.
        kept = decoded.images[1];
    }

    // The package and the decode result are gone; the image keeps the
    // storage it lies in.
    EXPECT_EQ (picturePixels (kept).bytes, RgbaPicture (10, 10, 2).bytes);
    EXPECT_EQ (privateCopy.getPixelAt (3, 3), juce::Colours::white);
}
} // namespace
