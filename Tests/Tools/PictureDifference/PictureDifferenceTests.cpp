/*
 * Checks differingShare, the part of a picture's pixels that differ between two images, on
 * pictures small enough to count by hand. pictureOf paints eight pixels in one colour and then
 * overrides a few. The table test changes one pixel and compares both ways round in RGB and ARGB;
 * the area tests compare clipped parts, unequal sizes and null images.
 */
#include "../../../Tools/Common/PictureDifference.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::tools::differingShare;

/** A 4 x 2 picture of `format`, every pixel `base` but those in `changed`. */
juce::Image pictureOf (juce::Image::PixelFormat format, juce::Colour base,
                       std::initializer_list<std::pair<juce::Point<int>, juce::Colour>> changed = {})
{
    // The image is created uncleared, so the clear below has to come before the single pixels are
    // set.
    juce::Image image (format, 4, 2, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), base);
    for (const auto& [at, colour] : changed)
        image.setPixelAt (at.x, at.y, colour);
    return image;
}

struct DifferenceCase
{
    const char* what;
    juce::Colour changedTo;
    int tolerance;
    double share;
};

class PictureDifference : public testing::TestWithParam<DifferenceCase>
{
};

// One pixel of eight changed from grey 100: the share counts it only when
// its red, green and blue move by more than the tolerance in sum.
TEST_P (PictureDifference, CapturesAndOtherPicturesAgree)
{
    const auto& c = GetParam();
    const auto grey = juce::Colour::fromRGB (100, 100, 100);
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        const auto a = pictureOf (format, grey);
        const auto b = pictureOf (format, grey, { { { 3, 1 }, c.changedTo } });
        EXPECT_DOUBLE_EQ (differingShare (a, b, c.tolerance), c.share) << c.what << ", format " << (int) format;
        EXPECT_DOUBLE_EQ (differingShare (b, a, c.tolerance), c.share) << c.what << " (swapped), format " << (int) format;
    }
}

// One pixel of eight is 0.125. The step to (102, 99, 101) sums to 2 + 1 + 1 = 4, which is not past
// 4; (102, 99, 102) sums to 5 and counts.
INSTANTIATE_TEST_SUITE_P (Cases, PictureDifference,
    testing::Values (DifferenceCase { "same", juce::Colour::fromRGB (100, 100, 100), 0, 0.0 },
                     DifferenceCase { "one channel by one", juce::Colour::fromRGB (101, 100, 100), 0, 0.125 },
                     DifferenceCase { "sum at the tolerance", juce::Colour::fromRGB (102, 99, 101), 4, 0.0 },
                     DifferenceCase { "sum past the tolerance", juce::Colour::fromRGB (102, 99, 102), 4, 0.125 },
                     DifferenceCase { "blue alone", juce::Colour::fromRGB (100, 100, 0), 99, 0.125 },
                     DifferenceCase { "red alone", juce::Colour::fromRGB (0, 100, 100), 100, 0.0 }));

TEST (PictureDifferenceArea, APartOfAPictureIsComparedOnItsOwn)
{
    const auto grey = juce::Colour::fromRGB (100, 100, 100);
    const auto a = pictureOf (juce::Image::RGB, grey);
    const auto b = pictureOf (juce::Image::RGB, grey, { { { 0, 0 }, juce::Colours::white }, { { 3, 1 }, juce::Colours::black } });

    // Starting at x = 1 leaves the white pixel out, and the black one is one of 3 x 2. The second
    // area holds neither.
    EXPECT_DOUBLE_EQ (differingShare (a.getClippedImage ({ 1, 0, 3, 2 }), b.getClippedImage ({ 1, 0, 3, 2 })), 1.0 / 6.0);
    EXPECT_DOUBLE_EQ (differingShare (a.getClippedImage ({ 1, 0, 2, 1 }), b.getClippedImage ({ 1, 0, 2, 1 })), 0.0);
}

TEST (PictureDifferenceArea, PicturesOfOtherSizesOrNoneDifferWholly)
{
    const auto grey = juce::Colour::fromRGB (100, 100, 100);
    // The pixels both pictures have are equal; the width of 4 against 3 alone makes the share 1.
    EXPECT_DOUBLE_EQ (differingShare (pictureOf (juce::Image::RGB, grey), pictureOf (juce::Image::RGB, grey).getClippedImage ({ 0, 0, 3, 2 })), 1.0);
    EXPECT_DOUBLE_EQ (differingShare (juce::Image(), juce::Image()), 1.0);
}
} // namespace
