// Pixel readings the capture tests compare pictures by.

#include "PictureChecks.h"

#include <cstdlib>

namespace quarmelo::test
{
juce::Image paintedPicture (int width, int height, float scale, const std::function<void (juce::Graphics&)>& paint)
{
    // Cleared on creation, so pixels that `paint` leaves alone read as alpha 0.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // The scale applies to the drawing, not the picture: at 0.5 a picture 200 pixels wide shows
    // 400 units of what `paint` draws.
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

int largestAlphaIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int largest = 0;
    // An area wholly outside the picture becomes empty here, and the result is 0.
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            largest = std::max (largest, static_cast<int> (image.getPixelAt (x, y).getAlpha()));

    return largest;
}

int largestAlpha (const juce::Image& image)
{
    return largestAlphaIn (image, image.getBounds());
}

int pixelsDifferingBeyond (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // Pixels cannot be paired across sizes, so both pictures count in full: 10 x 10 against 10 x 5
    // gives 150.
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight() + b.getWidth() * b.getHeight();

    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            // The tolerance itself still passes: at 2, channels 100 and 102 match while 100 and
            // 103 differ.
            const auto far = [tolerance] (int u, int v) { return std::abs (u - v) > tolerance; };

            if (far (p.getAlpha(), q.getAlpha()) || far (p.getRed(), q.getRed()) || far (p.getGreen(), q.getGreen())
                || far (p.getBlue(), q.getBlue()))
                ++differing;
        }

    return differing;
}

bool samePictures (const juce::Image& a, const juce::Image& b)
{
    return pixelsDifferingBeyond (a, b, 0) == 0;
}

juce::Colour mostOpaqueColour (const juce::Image& image)
{
    juce::Colour most = juce::Colours::transparentBlack;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // The strict comparison keeps the first of equally opaque pixels in row order, and a
            // fully transparent picture returns transparentBlack.
            if (pixel.getAlpha() > most.getAlpha())
                most = pixel;
        }

    return most;
}
} // namespace quarmelo::test
