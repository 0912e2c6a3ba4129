#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::skin::native
{
/** The framework's per-pixel colour arithmetic, inline and with the
    picture's format looked at by the caller's loop rather than a call per
    pixel. Each gives exactly what the framework call named beside it
    gives, so a display lit through them is the picture the framework's
    calls would make; they exist because a live display is warped and lit
    pixel by pixel many times a second, where those calls cost more than
    the work itself. */

/** A pixel's unpremultiplied colour, as Image::BitmapData::getPixelColour
    gives it (transparent black for a format it does not know). */
inline juce::PixelARGB colourAt (const juce::Image::BitmapData& data, int x, int y) noexcept
{
    const auto* pixel = data.getPixelPointer (x, y);

    switch (data.pixelFormat)
    {
        case juce::Image::ARGB:
            return reinterpret_cast<const juce::PixelARGB*> (pixel)->getUnpremultiplied();
        case juce::Image::RGB:
        {
            const auto& rgb = *reinterpret_cast<const juce::PixelRGB*> (pixel);
            return { 255, rgb.getRed(), rgb.getGreen(), rgb.getBlue() };
        }
        case juce::Image::SingleChannel:
        {
            const auto alpha = reinterpret_cast<const juce::PixelAlpha*> (pixel)->getAlpha();
            return { alpha, alpha, alpha, alpha };
        }
        case juce::Image::UnknownFormat:
        default:
            return { 0, 0, 0, 0 };
    }
}

/** `from` blended towards `to` (both unpremultiplied) by `proportion`, as
    Colour::interpolatedWith blends: in premultiplied form, in 256ths. */
inline juce::PixelARGB interpolated (juce::PixelARGB from, juce::PixelARGB to, float proportion) noexcept
{
    if (proportion <= 0.0f)
        return from;

    if (proportion >= 1.0f)
        return to;

    from.premultiply();
    to.premultiply();
    from.tween (to, (juce::uint32) juce::roundToInt (proportion * 255.0f));
    from.unpremultiply();
    return from;
}

/** A channel fraction as a byte, rounded, 0 and 255 beyond its ends: the
    rounding Colour::fromFloatRGBA applies. */
inline juce::uint8 byteOfFraction (float fraction) noexcept
{
    return fraction <= 0.0f ? 0 : (fraction >= 1.0f ? 255 : (juce::uint8) juce::roundToInt (fraction * 255.0f));
}

/** The premultiplied pixel that setPixelColour writes into an ARGB picture
    for Colour::fromFloatRGBA (red, green, blue, alpha). */
inline juce::PixelARGB premultipliedFromFractions (float red, float green, float blue, float alpha) noexcept
{
    juce::PixelARGB pixel (byteOfFraction (alpha), byteOfFraction (red), byteOfFraction (green), byteOfFraction (blue));
    pixel.premultiply();
    return pixel;
}

/** Where an ARGB picture's pixel is written, as setPixelColour writes it. */
inline juce::PixelARGB& argbPixelAt (const juce::Image::BitmapData& data, int x, int y) noexcept
{
    jassert (data.pixelFormat == juce::Image::ARGB);
    return *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
}
} // namespace vornith::skin::native
