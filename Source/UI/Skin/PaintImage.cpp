/*
 * Copies a picture into an image of the platform's native type, unless it is null or already of
 * that type. The pixel layouts of the two images decide whether whole rows or single colours are
 * copied.
 */
#include "UI/Skin/PaintImage.h"

#include <cstring>

namespace vornith::skin::native
{
namespace
{
bool isNativeType (const juce::Image& image)
{
    // On Linux the native type makes software pixels, so "native" is whatever
    // type an image made by NativeImageType reports.
    static const auto nativeTypeId = juce::Image (juce::Image::ARGB, 1, 1, false, juce::NativeImageType())
                                         .getPixelData()->createType()->getTypeID();
    return image.getPixelData()->createType()->getTypeID() == nativeTypeId;
}
} // namespace

juce::Image prepareImmutablePaintImage (const juce::Image& image)
{
    // The null test has to come first: isNativeType reads the pixel data, which a null image
    // lacks.
    if (image.isNull() || isNativeType (image))
        return image;

    juce::Image prepared (image.getFormat(), image.getWidth(), image.getHeight(), false, juce::NativeImageType());
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (prepared, juce::Image::BitmapData::writeOnly);

    // Rows are copied one at a time since the two images may pad their lines differently.
    if (source.pixelStride == target.pixelStride && source.pixelFormat == target.pixelFormat)
    {
        for (int y = 0; y < source.height; ++y)
            std::memcpy (target.getLinePointer (y), source.getLinePointer (y), (size_t) (source.width * source.pixelStride));

        return prepared;
    }

    // With differing layouts, such as 3 bytes a pixel against 4, each colour is converted singly.
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            target.setPixelColour (x, y, source.getPixelColour (x, y));

    return prepared;
}
} // namespace vornith::skin::native
