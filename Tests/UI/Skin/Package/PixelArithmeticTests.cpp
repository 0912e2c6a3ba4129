// The inline pixel arithmetic of the display lighting gives exactly what the
// framework's own per-pixel calls give.

#include "UI/Skin/PixelArithmetic.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace vornith::skin::native;

/** A colour's unpremultiplied pixel, as the colour holds it. */
juce::PixelARGB unpremultiplied (juce::Colour colour)
{
    // Copies the channels as they are, alpha first. The colour's own getPixelARGB() would multiply
    // red, green and blue by alpha, which is not the input the blend expects.
    return { colour.getAlpha(), colour.getRed(), colour.getGreen(), colour.getBlue() };
}

juce::Colour randomColour (std::mt19937& random)
{
    // Opaque and fully transparent pixels are the common ones; a third of
    // the alphas are one of the two.
    const auto alphaPick = random() % 6;
    // A pick of 0 gives alpha 0, a pick of 1 gives 255, and picks 2 to 5 draw a fresh alpha from 0
    // to 255. The casts below keep the low eight bits of each draw.
    const auto alpha = alphaPick == 0 ? 0 : alphaPick == 1 ? 255 : (int) (random() % 256);
    return juce::Colour ((juce::uint8) random(), (juce::uint8) random(), (juce::uint8) random(), (juce::uint8) alpha);
}

TEST (PixelArithmetic, ReadsEveryFormatAsTheFrameworkDoes)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel })
    {
        // Seeding inside the loop gives each format the same colours, and the fixed seed makes a
        // failure repeatable.
        std::mt19937 random (7);
        juce::Image image (format, 37, 23, true, juce::SoftwareImageType());
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                pixels.setPixelColour (x, y, randomColour (random));

        // Both sides read the stored pixel, not the colour that was written, because storing can
        // lose information: RGB keeps no alpha and a single channel keeps nothing else.
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                ASSERT_EQ (colourAt (pixels, x, y).getNativeARGB(), pixels.getPixelColour (x, y).getARGB())
                    << "format " << (int) format << " at " << x << "," << y;
    }
}

TEST (PixelArithmetic, BlendsAsColourInterpolation)
{
    std::mt19937 random (11);
    // Both ends and beyond them, the rounding edge of a 256th, and random
    // proportions.
    std::vector<float> proportions { -0.5f, 0.0f, 0.5f / 255.0f, 0.5f, 1.0f - 0.5f / 255.0f, 1.0f, 1.5f };

    // With the seven fixed values this makes 71 proportions, each tried on all 2000 colour pairs.
    for (int i = 0; i < 64; ++i)
        proportions.push_back (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));

    for (int pair = 0; pair < 2000; ++pair)
    {
        const auto from = randomColour (random);
        const auto to = randomColour (random);

        for (const auto proportion : proportions)
        {
            // The expected value is the framework's unpremultiplied ARGB. Proportions below 0 or
            // above 1 have to match it too, so the inline blend must treat them as the framework
            // does.
            const auto expected = from.interpolatedWith (to, proportion).getARGB();
            ASSERT_EQ (interpolated (unpremultiplied (from), unpremultiplied (to), proportion).getNativeARGB(),
                       expected)
                << from.toString() << " to " << to.toString() << " by " << proportion;
        }
    }
}

TEST (PixelArithmetic, WritesFractionsAsAFloatColourIsWritten)
{
    std::mt19937 random (13);
    std::uniform_real_distribution<float> fraction (-0.25f, 1.25f);
    const std::vector<float> edges { -1.0f, 0.0f, 0.5f / 255.0f, 0.5f, 254.5f / 255.0f, 1.0f, 2.0f };

    // Both sides are premultiplied pixels. A failed ASSERT leaves only this lambda, so the loops
    // below go on to the remaining samples.
    const auto check = [] (float r, float g, float b, float a)
    {
        ASSERT_EQ (premultipliedFromFractions (r, g, b, a).getNativeARGB(),
                   juce::Colour::fromFloatRGBA (r, g, b, a).getPixelARGB().getNativeARGB())
            << r << " " << g << " " << b << " " << a;
    };

    // Green mirrors the edge, so one call leaves the range on both sides: an edge of 2 gives red
    // and alpha 2 and green -1.
    for (const auto edge : edges)
        check (edge, 1.0f - edge, 0.3f, edge);

    // About a third of the draws from -0.25 to 1.25 fall outside 0 to 1, so clamping is tested
    // together with rounding.
    for (int i = 0; i < 100000; ++i)
        check (fraction (random), fraction (random), fraction (random), fraction (random));
}
} // namespace
