/*
 * Produces the glass artwork of a skin and the JSON object that refers to it. Pictures and float
 * maps are held in memory, turned into bytes, written, and hashed from those same bytes, so object
 * and files agree. The byte and file helpers at namespace level also serve the other writers.
 * Sizes are not checked against the data, which lets a caller alter a map or picture before
 * writing.
 */
#include "GlassOpticsWriter.h"

#include "PngWriter.h"

#include <stdexcept>

namespace quarmelo::test
{
namespace
{
juce::var rectangle (juce::Rectangle<int> area)
{
    return juce::Array<juce::var> { area.getX(), area.getY(), area.getWidth(), area.getHeight() };
}

// Lays the cube out as blue slices side by side, with red running across a slice and green down
// it. With size 3 the picture is 9 x 3, and texel (2, 1, 1) lands at x = 1 * 3 + 2 = 5, y = 1.
RgbaPicture lutPicture (int size)
{
    RgbaPicture picture (size * size, size, 0);

    for (int b = 0; b < size; ++b)
        for (int g = 0; g < size; ++g)
            for (int r = 0; r < size; ++r)
            {
                const auto colour = GlassOpticsWriter::texelColour (r, g, b, size);
                auto* p = picture.pixel (b * size + r, g);
                p[0] = colour.getRed();
                p[1] = colour.getGreen();
                p[2] = colour.getBlue();
                p[3] = 255;
            }

    return picture;
}

// The colour is white throughout, so only the alpha channel carries the coverage.
RgbaPicture solidMask (int width, int height, std::uint8_t alpha)
{
    RgbaPicture mask (width, height, 0);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto* p = mask.pixel (x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = alpha;
        }

    return mask;
}
} // namespace

juce::MemoryBlock floatBytes (const std::vector<float>& values)
{
    static_assert (sizeof (float) == 4, "linear maps are 32-bit floats");
    // Copies the floats as they lie in memory, without a header or conversion, four bytes each.
    return { values.data(), values.size() * sizeof (float) };
}

juce::MemoryBlock pngBytes (const RgbaPicture& picture, bool withAlpha)
{
    return PngParts::of (picture, withAlpha).bytes();
}

juce::var writeReferencedFile (const juce::File& folder, const juce::String& relativePath, const juce::MemoryBlock& bytes)
{
    const auto file = folder.getChildFile (relativePath);

    // Both steps must succeed. The exception stops the caller from getting a reference to a file
    // that was not written.
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (bytes.getData(), bytes.getSize()))
        throw std::runtime_error ("fixture file could not be written");

    // The returned var takes over this object by reference count, so nobody deletes it by hand.
    auto* reference = new juce::DynamicObject();
    reference->setProperty ("path", relativePath);
    reference->setProperty ("sha256", sha256Hex (bytes));
    return reference;
}

// Steps use integer division. For size 3 the indices 0, 1, 2 give red 20, 120, 220, green 10, 110,
// 210 and blue 5, 105, 205, so texel (2, 1, 0) is (220, 110, 5). The max() avoids dividing by zero
// when size is 1.
juce::Colour GlassOpticsWriter::texelColour (int r, int g, int b, int size)
{
    // Every texel differs, and the last one on every axis is easy to spot.
    const auto step = [size] (int index) { return (std::uint8_t) (20 + index * 200 / std::max (1, size - 1)); };
    return juce::Colour (step (r), (std::uint8_t) (step (g) - 10), (std::uint8_t) (step (b) - 15));
}

GlassOpticsWriter GlassOpticsWriter::standard()
{
    GlassOpticsWriter writer;
    // The table is painted once from the current `lutSize`. Changing that number later alters the
    // written "size" but not this picture.
    writer.lut = lutPicture (writer.lutSize);
    writer.withPlane ("display.main", { 4, 6, 12, 8 });
    writer.withPlane ("display.small", { 30, 20, 5, 3 });
    return writer;
}

GlassOpticsWriter& GlassOpticsWriter::withPlane (const juce::String& id, juce::Rectangle<int> bounds)
{
    // Three floats per pixel: a 12 x 8 plane needs 12 * 8 * 3 = 288 values in each map.
    const auto values = (size_t) bounds.getWidth() * (size_t) bounds.getHeight() * 3;
    planes.push_back ({ id, bounds, solidMask (bounds.getWidth(), bounds.getHeight(), 255),
                        std::vector<float> (values, 0.125f), std::vector<float> (values, 0.75f) });
    return *this;
}

juce::var GlassOpticsWriter::writeTo (const juce::File& folder, const juce::String& prefix) const
{
    // Paths keep the prefix, so they are relative to `folder` and not to "glass/".
    auto lutReference = writeReferencedFile (folder, prefix + "glass/lut.png", pngBytes (lut, false));
    // Points into the object that `lutReference` holds, so the keys set here appear in the final
    // "optics" object.
    auto* lutObject = lutReference.getDynamicObject();
    lutObject->setProperty ("size", lutSize);
    lutObject->setProperty ("linearMax", linearMax);
    lutObject->setProperty ("shaperStrength", shaperStrength);

    juce::Array<juce::var> planeList;

    for (const auto& plane : planes)
    {
        const auto base = prefix + "glass/" + plane.id;
        auto* object = new juce::DynamicObject();
        object->setProperty ("id", plane.id);
        object->setProperty ("bounds", rectangle (plane.bounds));
        // The mask needs its alpha channel written, unlike the table above.
        object->setProperty ("mask", writeReferencedFile (folder, base + "-mask.png", pngBytes (plane.mask, true)));
        object->setProperty ("reflection", writeReferencedFile (folder, base + "-reflection.f32", floatBytes (plane.reflection)));
        object->setProperty ("transmission",
                             writeReferencedFile (folder, base + "-transmission.f32", floatBytes (plane.transmission)));
        planeList.add (juce::var (object));
    }

    auto* optics = new juce::DynamicObject();
    optics->setProperty ("schema", "quarmelo-linear-glass/v1");
    optics->setProperty ("lut", lutReference);
    optics->setProperty ("planes", planeList);
    return optics;
}
} // namespace quarmelo::test
