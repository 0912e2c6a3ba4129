/*
 * Draws content onto a display plane and lights it through glass, pixel by pixel in software. The
 * projection maps each result pixel back into the content and blends four content pixels there.
 * The lighting turns content into linear light, applies the glass's transmission and reflection
 * maps, and looks the result up in a colour table. Both can take an earlier input and result:
 * where the content pixels involved are unchanged, the old result pixel is copied. The public
 * functions check that the earlier pictures fit, and otherwise compute everything anew.
 */
#include "UI/Skin/DisplayContent.h"

#include "UI/Skin/PixelArithmetic.h"
#include "UI/Skin/SkinRefusal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vornith::skin::native
{
namespace
{
// Divisors closer to zero than this are treated as zero, and the pixel stays transparent.
constexpr double smallestProjectiveDenominator = 1e-12;

// The picture starts fully transparent, which the pixel loops rely on: they simply skip pixels
// that receive nothing.
juce::Image clearedResult (juce::Rectangle<int> bounds)
{
    return juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());
}

bool insideUnitSquare (double u, double v) noexcept
{
    // Both edges belong to the square; footprintAt clamps them onto real pixels.
    return std::isfinite (u) && std::isfinite (v) && u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0;
}

/** Each channel byte as the fraction n / 255 the framework's colours give. */
const std::array<float, 256>& channelFractions()
{
    static const auto table = []
    {
        std::array<float, 256> fractions {};

        for (int n = 0; n < 256; ++n)
            fractions[(size_t) n] = (float) n / 255.0f;

        return fractions;
    }();

    return table;
}

/** The four content pixels a fractional content position blends, and how
    far it lies between them. */
struct Footprint
{
    int x0, y0, x1, y1;
    float fx, fy;
};

Footprint footprintAt (const juce::Image::BitmapData& content, double u, double v) noexcept
{
    const auto width = content.width;
    const auto height = content.height;
    // Pixel centres lie at half positions, hence the 0.5. With a width of 4, u = 0.5 gives 1.5, an
    // even blend of columns 1 and 2. At u = 0 the result of -0.5 is clamped to 0, so the border
    // pixel is used unblended.
    const auto sx = std::clamp (u * width - 0.5, 0.0, (double) (width - 1));
    const auto sy = std::clamp (v * height - 0.5, 0.0, (double) (height - 1));
    const auto x0 = (int) sx, y0 = (int) sy;
    // In the last column or row the second pixel is the first one again, so no read passes the
    // edge.
    return { x0, y0, std::min (width - 1, x0 + 1), std::min (height - 1, y0 + 1), (float) (sx - x0), (float) (sy - y0) };
}

/** The content colour (unpremultiplied) over a footprint, blended the way
    the framework blends colours. */
juce::PixelARGB sampleBilinear (const juce::Image::BitmapData& content, const Footprint& at) noexcept
{
    const auto top = interpolated (colourAt (content, at.x0, at.y0), colourAt (content, at.x1, at.y0), at.fx);
    const auto bottom = interpolated (colourAt (content, at.x0, at.y1), colourAt (content, at.x1, at.y1), at.fx);
    return interpolated (top, bottom, at.fy);
}

/** The pixel's bytes are the same in both pictures, which share a format:
    then so is every colour read from it. */
bool samePixel (const juce::Image::BitmapData& a, const juce::Image::BitmapData& b, int x, int y) noexcept
{
    jassert (a.pixelFormat == b.pixelFormat);

    // Four-byte pixels are compared as one integer; memcpy makes that load valid whatever the
    // pointer's alignment.
    if (a.pixelStride == 4)
    {
        std::uint32_t left, right;
        std::memcpy (&left, a.getPixelPointer (x, y), sizeof (left));
        std::memcpy (&right, b.getPixelPointer (x, y), sizeof (right));
        return left == right;
    }

    return std::memcmp (a.getPixelPointer (x, y), b.getPixelPointer (x, y), (size_t) a.pixelStride) == 0;
}

/** The four pixels of a footprint are the same in both pictures. */
bool sameFootprint (const juce::Image::BitmapData& a, const juce::Image::BitmapData& b, const Footprint& at) noexcept
{
    return samePixel (a, b, at.x0, at.y0) && samePixel (a, b, at.x1, at.y0) && samePixel (a, b, at.x0, at.y1)
           && samePixel (a, b, at.x1, at.y1);
}

/** The colour table as the lighting reads it: texel (r, g, b) at column
    b * N + r, row g, each channel 0..1. */
class ColourTable
{
public:
    ColourTable (const juce::Image& picture, int sizeToUse)
        : pixels (picture, juce::Image::BitmapData::readOnly), size (sizeToUse)
    {
    }

    std::array<float, 3> texel (int r, int g, int b) const
    {
        // The blue slices lie side by side: with N = 4, the texel r = 1, g = 3, b = 2 is at column
        // 9, row 3.
        const auto colour = colourAt (pixels, b * size + r, g);
        return { fractions[colour.getRed()], fractions[colour.getGreen()], fractions[colour.getBlue()] };
    }

    /** The trilinear blend of the eight texels around p (each 0..N-1). */
    std::array<float, 3> blend (const std::array<float, 3>& p) const
    {
        int lo[3], hi[3];
        float f[3];

        for (int k = 0; k < 3; ++k)
        {
            lo[k] = (int) std::floor (p[(size_t) k]);
            // At p = N - 1 there is no higher texel, so the same one is used twice; its fraction
            // is 0, and the result is that texel's value.
            hi[k] = std::min (size - 1, lo[k] + 1);
            f[k] = p[(size_t) k] - (float) lo[k];
        }

        std::array<float, 3> sum { 0.0f, 0.0f, 0.0f };

        // Corner order: red fastest, then green, then blue.
        for (int corner = 0; corner < 8; ++corner)
        {
            const bool upperR = (corner & 1) != 0, upperG = (corner & 2) != 0, upperB = (corner & 4) != 0;
            // Each channel gives its fraction for the upper texel and the rest for the lower.
            // Corner 5 has bits 1 and 4 set, so it takes upper red, lower green and upper blue,
            // with weight f[0] * (1 - f[1]) * f[2]. The eight weights add up to 1, apart from
            // rounding.
            const auto weight = (upperR ? f[0] : 1.0f - f[0]) * (upperG ? f[1] : 1.0f - f[1])
                                * (upperB ? f[2] : 1.0f - f[2]);
            const auto value = texel (upperR ? hi[0] : lo[0], upperG ? hi[1] : lo[1], upperB ? hi[2] : lo[2]);

            for (size_t k = 0; k < 3; ++k)
                sum[k] += weight * value[k];
        }

        return sum;
    }

private:
    const juce::Image::BitmapData pixels;
    const int size;
    const std::array<float, 256>& fractions = channelFractions();
};

/** The emitted scene-linear light of a content pixel (transparent black
    outside the content). */
std::array<float, 3> emittedLight (const juce::Image::BitmapData& content, int x, int y)
{
    if (x < 0 || y < 0 || x >= content.width || y >= content.height)
        return { 0.0f, 0.0f, 0.0f };

    const auto colour = colourAt (content, x, y);
    const auto& decode = decodedChannels();
    const auto alpha = channelFractions()[colour.getAlpha()];
    // The channels are decoded to linear light first and then scaled by alpha; scaling the encoded
    // bytes instead would give a different brightness.
    return { decode[colour.getRed()] * alpha, decode[colour.getGreen()] * alpha, decode[colour.getBlue()] * alpha };
}

void requireCompositionInput (const GlassOptics& optics, const GlassTransfer& transfer, const juce::Image& content,
                              juce::Rectangle<int> contentRect)
{
    // Optics and planes built in code rather than read from a skin could
    // disagree with their own pictures; reading past them is never allowed.
    const auto tableFits = optics.lut.getWidth() == optics.size * optics.size && optics.lut.getHeight() == optics.size;
    // A picture's bounds start at 0, 0 while the plane's may lie anywhere, so only the sizes have
    // to agree.
    const auto maskFits = transfer.mask.getBounds() == transfer.bounds.withZeroOrigin();

    if (optics.size < 2 || ! optics.lut.isValid() || ! content.isValid() || ! tableFits || ! maskFits)
        refuse ("Invalid glass composition input");

    // Three floats per pixel, one for each colour channel. The lighting loop indexes both maps
    // without further checks and depends on this.
    const auto values = (size_t) transfer.bounds.getWidth() * (size_t) transfer.bounds.getHeight() * 3;

    if (transfer.reflection.size() != values || transfer.transmission.size() != values)
        refuse ("Invalid glass map dimensions");

    if (content.getBounds() != contentRect.withZeroOrigin())
        refuse ("Glass emission bounds differ");
}

// Works backwards from each result pixel to its place in the content, so enlarging leaves no
// holes. An earlier projection must have been made with the same plane, since a copied pixel is
// correct only if it maps to the same footprint.
juce::Image warpIntoPlane (const DisplayPlane& plane, const juce::Image& content, const CancelTest& cancel,
                           const EarlierProjection* earlier)
{
    throwIfObsolete (cancel);

    if (! content.isValid() || plane.bounds.getWidth() <= 0 || plane.bounds.getHeight() <= 0)
        refuse ("Invalid display content");

    auto result = clearedResult (plane.bounds);
    const juce::Image::BitmapData source (content, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (result, juce::Image::BitmapData::writeOnly);
    // Without an earlier projection these stand for an empty picture and
    // are never read.
    const juce::Image::BitmapData earlierSource (earlier != nullptr ? earlier->content : content,
                                                 juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData earlierResult (earlier != nullptr ? earlier->projected : result,
                                                 juce::Image::BitmapData::readOnly);
    // The matrix is stored row by row: entries 0 to 2 give u, 3 to 5 give v, and 6 to 8 the
    // divisor w for both.
    const auto& m = plane.inverse;

    for (int i = 0; i < target.height; ++i)
    {
        // Testing once per row lets an obsolete job stop early without paying for the test at each
        // pixel.
        throwIfObsolete (cancel);
        // The half moves the sample to the pixel's centre, in the coordinates of the plane's
        // bounds rather than of the result picture.
        const auto y = plane.bounds.getY() + i + 0.5;

        for (int j = 0; j < target.width; ++j)
        {
            const auto x = plane.bounds.getX() + j + 0.5;
            const auto w = m[6] * x + m[7] * y + m[8];

            // Skipped before the division, which would otherwise yield huge or non-finite
            // positions.
            if (std::abs (w) < smallestProjectiveDenominator)
                continue;

            const auto u = (m[0] * x + m[1] * y + m[2]) / w;
            const auto v = (m[3] * x + m[4] * y + m[5]) / w;

            if (! insideUnitSquare (u, v))
                continue;

            const auto footprint = footprintAt (source, u, v);

            // The blend depends on nothing but these four pixels and the position between them, so
            // equal pixels give an equal result. This must use the footprint of the current pixel,
            // which is why it is worked out first.
            if (earlier != nullptr && sameFootprint (source, earlierSource, footprint))
            {
                argbPixelAt (target, j, i) = argbPixelAt (earlierResult, j, i);
                continue;
            }

            auto colour = sampleBilinear (source, footprint);
            // Blending was done on unpremultiplied colours, while an ARGB picture stores
            // premultiplied ones.
            colour.premultiply();
            argbPixelAt (target, j, i) = colour;
        }
    }

    return result;
}

/** The content pixel behind a result pixel is the same in both pictures
    (outside the content both emit nothing). */
bool sameEmission (const juce::Image::BitmapData& content, const juce::Image::BitmapData& earlier, int x, int y)
{
    if (x < 0 || y < 0 || x >= content.width || y >= content.height)
        return true;

    return samePixel (content, earlier, x, y);
}

// For each pixel the mask covers, finds the content behind it, adds up transmitted and reflected
// light, and reads the final colour from the table. Any earlier lighting must come from the same
// optics, transfer, content rectangle and offset, because only the content pixels are compared
// here.
juce::Image lightThroughGlass (const GlassOptics& optics, const GlassTransfer& transfer, const juce::Image& content,
                               juce::Rectangle<int> contentRect, juce::Point<int> offset, const CancelTest& cancel,
                               const EarlierLighting* earlier)
{
    throwIfObsolete (cancel);
    requireCompositionInput (optics, transfer, content, contentRect);

    const auto& bounds = transfer.bounds;
    auto result = clearedResult (bounds);
    const juce::Image::BitmapData mask (transfer.mask, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData source (content, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (result, juce::Image::BitmapData::writeOnly);
    const ColourTable table (optics.lut, optics.size);

    // Without an earlier lighting these stand for an empty picture and are
    // never read.
    const juce::Image::BitmapData earlierSource (earlier != nullptr ? earlier->content : content,
                                                 juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData earlierLit (earlier != nullptr ? earlier->lit : result,
                                              juce::Image::BitmapData::readOnly);

    // The normaliser is computed in single precision like every shaped
    // value, so the calibrated maximum itself shapes to exactly 1.
    const auto strength = optics.shaperStrength;
    const auto norm = std::log2 (1.0f + strength * optics.linearMax);
    const auto lastIndex = (float) (optics.size - 1);
    const auto width = bounds.getWidth();
    const auto& fractions = channelFractions();

    for (int i = 0; i < bounds.getHeight(); ++i)
    {
        throwIfObsolete (cancel);

        for (int j = 0; j < width; ++j)
        {
            const auto coverage = fractions[colourAt (mask, j, i).getAlpha()];

            // Pixels outside the mask stay transparent, and neither the content nor the maps are
            // read for them.
            if (coverage <= 0.0f)
                continue;

            // Converts a result column to a content column. With bounds at 10, j = 5, an offset of
            // 3 and the content at 8, the column is 10. Positions outside the content are allowed:
            // they emit nothing but can still show reflection.
            const auto x = bounds.getX() + j + offset.x - contentRect.getX();
            const auto y = bounds.getY() + i + offset.y - contentRect.getY();

            // Transmission and reflection belong to the glass and not to the content, so an
            // unchanged content pixel means unchanged light.
            if (earlier != nullptr && sameEmission (source, earlierSource, x, y))
            {
                argbPixelAt (target, j, i) = argbPixelAt (earlierLit, j, i);
                continue;
            }

            const auto emitted = emittedLight (source, x, y);
            // The maps run row by row with three values per pixel: at a width of 100, row 2 and
            // column 5 start at 615.
            const auto n = 3 * ((size_t) i * (size_t) width + (size_t) j);
            std::array<float, 3> position {};

            for (size_t k = 0; k < 3; ++k)
            {
                const auto light = emitted[k] * transfer.transmission[n + k] + transfer.reflection[n + k];
                // The logarithm gives dark tones a larger share of the table. With strength 1 and
                // a maximum of 3, norm is 2, so light of 1 shapes to 0.5 and lands at position 16
                // of a table of 33. The clamp keeps brighter light on the last texel, as blend
                // needs positions within the table.
                const auto shaped = std::clamp (std::log2 (1.0f + strength * light) / norm, 0.0f, 1.0f);
                position[k] = shaped * lastIndex;
            }

            const auto colour = table.blend (position);
            // Coverage enters only here, as the alpha of the finished colour; the light
            // calculation itself does not depend on it.
            argbPixelAt (target, j, i) = premultipliedFromFractions (colour[0], colour[1], colour[2], coverage);
        }
    }

    return result;
}
} // namespace

// Maps each sRGB byte to linear light from 0 to 1. The table is built on the first call and shared
// afterwards.
const std::array<float, 256>& decodedChannels()
{
    static const auto table = []
    {
        std::array<float, 256> decoded {};

        for (int n = 0; n < 256; ++n)
        {
            const auto c = (float) n / 255.0f;
            // The sRGB curve is straight near black and a power curve above: byte 10 (0.0392) is
            // divided by 12.92, byte 11 (0.0431) takes the power branch, and byte 128 decodes to
            // about 0.216.
            decoded[(size_t) n] = c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
        }

        return decoded;
    }();

    return table;
}

juce::Image projectContent (const DisplayPlane& plane, const juce::Image& content, const CancelTest& cancel)
{
    return warpIntoPlane (plane, content, cancel, nullptr);
}

juce::Image projectContent (const DisplayPlane& plane, const juce::Image& content, const CancelTest& cancel,
                            const EarlierProjection& earlier)
{
    // An earlier projection of another size or format is ignored, not refused, and the whole
    // picture is drawn again. The equal formats are also what samePixel needs to compare raw
    // bytes.
    const auto fits = earlier.content.isValid() && earlier.content.getBounds() == content.getBounds()
                      && earlier.content.getFormat() == content.getFormat()
                      && earlier.projected.getFormat() == juce::Image::ARGB
                      && earlier.projected.getBounds() == plane.bounds.withZeroOrigin();
    return warpIntoPlane (plane, content, cancel, fits ? &earlier : nullptr);
}

juce::Image applyGlassTransfer (const GlassOptics& optics, const GlassTransfer& transfer, const juce::Image& content,
                                juce::Rectangle<int> contentRect, juce::Point<int> offset, const CancelTest& cancel)
{
    return lightThroughGlass (optics, transfer, content, contentRect, offset, cancel, nullptr);
}

juce::Image applyGlassTransfer (const GlassOptics& optics, const GlassTransfer& transfer, const juce::Image& content,
                                juce::Rectangle<int> contentRect, juce::Point<int> offset, const CancelTest& cancel,
                                const EarlierLighting& earlier)
{
    // The lit picture must match the glass bounds and the old content the new one in size and
    // format, because the loop reads both at the current pixel's coordinates. On a mismatch
    // everything is lit afresh.
    const auto fits = earlier.content.isValid() && earlier.content.getBounds() == content.getBounds()
                      && earlier.content.getFormat() == content.getFormat() && earlier.lit.getFormat() == juce::Image::ARGB
                      && earlier.lit.getBounds() == transfer.bounds.withZeroOrigin();
    return lightThroughGlass (optics, transfer, content, contentRect, offset, cancel, fits ? &earlier : nullptr);
}
} // namespace vornith::skin::native
