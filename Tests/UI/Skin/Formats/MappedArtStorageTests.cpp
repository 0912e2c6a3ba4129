// The shared pixel storage of decoded art and the RGB picture type over it.

#include "SkinFormatFiles.h"

#include "UI/Skin/MappedArtStorage.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using kembrot::ui::runtime::MappedArtPixelData;
using kembrot::ui::runtime::MappedArtStorage;

// Both refusals come from constructors, so no storage or picture object is left behind by a
// refused request.
TEST (MappedArtStorage, RefusesAnEmptyMappingAndSpansOutsideIt)
{
    EXPECT_EQ (refusalOf ([] { MappedArtStorage storage (0); }), "Empty artwork pixel storage");

    const auto storage = std::make_shared<MappedArtStorage> (3 * 16);

    struct Span
    {
        std::shared_ptr<MappedArtStorage> storage;
        size_t offset;
        int width, height;
        const char* refusal;
    };

    // A row of 5 pixels takes 15 bytes and is padded to 16. From offset 16, two rows end at 48,
    // exactly the storage, while three would end at 64. Offset 49 lies past the end, where an
    // unsigned 48 - 49 would wrap to a huge remainder.
    const Span spans[] = {
        { storage, 0, 5, 3, "" },            // 3 rows of 16 bytes: exactly the storage
        { storage, 16, 5, 2, "" },
        { storage, 16, 5, 3, "Artwork pixel span exceeds storage" },
        { storage, 48, 1, 1, "Artwork pixel span exceeds storage" },
        { storage, 49, 1, 1, "Artwork pixel span exceeds storage" },
        { storage, 0, 0, 1, "Artwork pixel span exceeds storage" },
        { storage, 0, 1, -1, "Artwork pixel span exceeds storage" },
        { nullptr, 0, 1, 1, "Artwork pixel span exceeds storage" },
    };

    for (const auto& span : spans)
        EXPECT_EQ (refusalOf ([&] { MappedArtPixelData data (span.storage, span.offset, span.width, span.height); }), span.refusal)
            << span.offset << " " << span.width << "x" << span.height;
}

TEST (MappedArtStorage, BitmapsPointIntoTheStorageAtTheirPixel)
{
    const auto storage = std::make_shared<MappedArtStorage> (1000);
    // The picture takes 4 rows of 16 bytes, from byte 100 up to 164.
    juce::Image image (juce::ImagePixelData::Ptr (new MappedArtPixelData (storage, 100, 5, 4)));

    const juce::Image::BitmapData whole (image, juce::Image::BitmapData::readOnly);
    EXPECT_EQ (whole.data, storage->base + 100);
    EXPECT_EQ (whole.size, 16u * 4u);
    EXPECT_EQ (whole.lineStride, 16);
    EXPECT_EQ (whole.pixelStride, 3);
    EXPECT_EQ (whole.pixelFormat, juce::Image::RGB);

    const juce::Image::BitmapData part (image, 2, 1, 3, 3, juce::Image::BitmapData::writeOnly);
    // Pixel (2, 1) lies one row of 16 bytes and two pixels of 3 bytes further on, 22 bytes into
    // the picture.
    EXPECT_EQ (part.data, storage->base + 100 + 16 + 6);
    // The size counts what is left of the picture from that pixel, 64 - 22 = 42 bytes, not just
    // the 3x3 part.
    EXPECT_EQ (part.size, 16u * 4u - 22u);

    image.setPixelAt (2, 1, juce::Colour (0xff0a0b0c));
    EXPECT_EQ (storage->base[100 + 16 + 6 + 2], 0x0a); // red is the last byte of a pixel here
    // The picture reports JUCE's software image type.
    EXPECT_EQ (image.getPixelData()->createType()->getTypeID(), juce::SoftwareImageType().getTypeID());
}
} // namespace
