/*
 * Computes the colour of procedural finishes point by point and retouches images built from them.
 * Lattice hashes feed a smooth noise, which the finishes stretch, layer and turn into brightness
 * factors or colour blends. Filling an area overwrites it with opaque colour, so it has to come
 * before ink, bevel or lighting, which read the pixels back, shift their colour and keep their
 * alpha. Nothing is kept between calls: a result depends on the arguments and the image passed in.
 */
#include "SurfaceMaterials.h"

#include <algorithm>
#include <cmath>

namespace quarmelo::skinart
{
std::uint32_t hashOf (int x, int y, std::uint32_t seed) noexcept
{
    // Each input is multiplied before the XORs, since * binds tighter than ^. The casts to
    // unsigned let negative coordinates wrap with defined behaviour. All-zero input hashes to 0.
    auto h = seed * 0x9E3779B1u ^ (std::uint32_t) x * 0x85EBCA77u ^ (std::uint32_t) y * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

namespace
{
float unit (std::uint32_t h) noexcept
{
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result stays below 1:
    // the largest is 16777215 / 16777216.
    return (float) (h >> 8) * (1.0f / 16777216.0f);
}

/** Smooth value noise: lattice hashes blended with a smoothstep. */
float valueNoise (float u, float v, std::uint32_t seed) noexcept
{
    // Floor, not a plain cast, keeps the fractions in 0..1 for negative input: u = -0.25 gives
    // cell -1 and fraction 0.75.
    const auto x0 = (int) std::floor (u), y0 = (int) std::floor (v);
    const auto fx = u - (float) x0, fy = v - (float) y0;
    // The smoothstep is flat at 0 and 1, so neighbouring cells meet without a crease. A fraction
    // of 0.25 becomes 0.0625 * 2.5 = 0.156.
    const auto sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    const auto a = unit (hashOf (x0, y0, seed)), b = unit (hashOf (x0 + 1, y0, seed));
    const auto c = unit (hashOf (x0, y0 + 1, seed)), d = unit (hashOf (x0 + 1, y0 + 1, seed));
    const auto top = a + (b - a) * sx, bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

juce::PixelARGB shade (juce::Colour base, float amount) noexcept
{
    // Clamping precedes the narrowing cast because factors may exceed 1: 200 * 1.5 = 300 becomes
    // 255, where a bare cast would wrap to 44.
    const auto channel = [amount] (juce::uint8 c)
    { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround ((float) c * amount)); };
    return { 255, channel (base.getRed()), channel (base.getGreen()), channel (base.getBlue()) };
}

juce::PixelARGB mix (juce::Colour a, juce::Colour b, float t) noexcept
{
    const auto c = a.interpolatedWith (b, juce::jlimit (0.0f, 1.0f, t));
    return { 255, c.getRed(), c.getGreen(), c.getBlue() };
}

/** Streaks along u, as left by a brushing belt, over a fine grain. */
float brushed (float u, float v, std::uint32_t seed) noexcept
{
    // A noise cell of the first layer spans about 67 units along u but only 0.4 across v, which
    // draws the streaks. The weights add up to 1, so the result keeps the 0..1 range of the noise,
    // and the shifted seed stops the two layers from repeating each other.
    const auto streak = valueNoise (u * 0.015f, v * 2.5f, seed) * 0.6f + valueNoise (u * 0.06f, v * 9.0f, seed + 7) * 0.4f;
    return streak;
}
} // namespace

juce::PixelARGB Surface::at (float u, float v) const
{
    switch (material)
    {
        case Material::brushedAluminium:
            return shade (juce::Colour (0xFFC9CCCF), 0.9f + 0.14f * brushed (u, v, seed));
        case Material::satinAluminium:
            // The swapped coordinates turn the streaks to run along v.
            return shade (juce::Colour (0xFFD6D8D9), 0.94f + 0.08f * brushed (v, u, seed));
        case Material::brass:
            return shade (juce::Colour (0xFFB89A5E), 0.86f + 0.2f * brushed (u, v, seed));
        case Material::blackAnodised:
            return shade (juce::Colour (0xFF2A2C2F), 0.9f + 0.16f * valueNoise (u * 0.8f, v * 0.8f, seed));
        case Material::smokedSatin:
            return shade (juce::Colour (0xFFA6A9AC), 0.95f + 0.07f * brushed (u, v, seed));
        case Material::graphiteAnodised:
            return shade (juce::Colour (0xFF45484D), 0.9f + 0.16f * valueNoise (u * 0.8f, v * 0.8f, seed));
        case Material::verdigris:
        {
            const auto crust = 0.65f * valueNoise (u * 0.04f, v * 0.04f, seed) + 0.35f * valueNoise (u * 0.2f, v * 0.2f, seed + 5);
            const auto patina = juce::Colour (0xFF264538).interpolatedWith (juce::Colour (0xFF467A68), crust);
            // Only noise peaks above 0.78 show copper: 0.88 gives 0.5, and the blend below then
            // takes 22.5 percent copper. The clamp is needed at both ends, as noise near 1 would
            // give 1.1.
            const auto worn = juce::jlimit (0.0f, 1.0f, (valueNoise (u * 0.008f, v * 0.012f, seed + 9) - 0.78f) * 5.0f);
            const auto surface = patina.interpolatedWith (juce::Colour (0xFF7C4B31), worn * 0.45f);
            return shade (surface, 0.94f + 0.1f * valueNoise (u * 1.5f, v * 1.5f, seed + 13));
        }
        case Material::walnut:
        {
            // Growth rings along the board, wide and bent by slow noise.
            const auto bend = 26.0f * valueNoise (u * 0.0035f, v * 0.012f, seed);
            // The sine is moved into 0..1 and repeats about every 39 units of v, while the bend
            // shifts it by up to 26. Squaring the ring in the mix below favours the dark tone: 0.5
            // becomes 0.25.
            const auto ring = 0.5f + 0.5f * std::sin ((v + bend) * 0.16f + 2.5f * valueNoise (u * 0.008f, v * 0.05f, seed + 3));
            const auto pores = valueNoise (u * 0.5f, v * 4.0f, seed + 11);
            const auto wood = mix (juce::Colour (0xFF3A2416), juce::Colour (0xFF7B5033), ring * ring);
            const auto grain = 0.88f + 0.18f * pores;
            return shade (juce::Colour (wood.getRed(), wood.getGreen(), wood.getBlue()), grain);
        }
    }
    // Reached only if the material holds a value with no case above; gives opaque mid grey.
    return { 255, 128, 128, 128 };
}

bool Surface::isLight() const noexcept
{
    // A finish not listed here counts as dark and gets the light ink, so a new light material must
    // be added.
    return material == Material::brushedAluminium || material == Material::satinAluminium || material == Material::brass
        || material == Material::smokedSatin;
}

juce::Colour Surface::ink() const noexcept
{
    return isLight() ? juce::Colour (0xFF1D1E20) : juce::Colour (0xFFE9E4D8);
}

void fillSurface (juce::Image& image, juce::Rectangle<int> area, const Surface& surface, float scale)
{
    // BitmapData needs an area inside the image, so the clipping comes first. Texture points still
    // count from the image origin, which lets separately filled areas join: at scale 2, pixel 10
    // samples u = 5 whatever the area.
    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto colour = surface.at ((float) (area.getX() + x) / scale, (float) (area.getY() + y) / scale);
            pixels.setPixelColour (x, y, juce::Colour (colour.getRed(), colour.getGreen(), colour.getBlue()));
        }
}

void printInk (juce::Image& image, const juce::Image& painted, juce::Rectangle<int> area, juce::Colour ink)
{
    // Both images are read at the same coordinates, so the painted page must line up with the
    // target pixel for pixel.
    area = area.getIntersection (image.getBounds()).getIntersection (painted.getBounds());
    const juce::Image::BitmapData target (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (painted, area.getX(), area.getY(), area.getWidth(), area.getHeight());

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto paint = source.getPixelColour (x, y);
            const auto light = (0.299f * paint.getFloatRed() + 0.587f * paint.getFloatGreen() + 0.114f * paint.getFloatBlue());
            // The gain of 1.15 makes nearly black paint cover fully: brightness 0.1 gives 1.035,
            // clamped to 1, while 0.5 gives 0.575. Transparent paint leaves no ink.
            const auto cover = juce::jlimit (0.0f, 1.0f, paint.getFloatAlpha() * (1.0f - light) * 1.15f);
            if (cover <= 0.0f)
                continue;
            const auto bare = target.getPixelColour (x, y);
            target.setPixelColour (x, y, bare.interpolatedWith (ink, cover).withAlpha (bare.getAlpha()));
        }
}

void lightFromAbove (juce::Image& image, juce::Rectangle<int> housing, float lift, float fall)
{
    const auto area = housing.getIntersection (image.getBounds());
    if (area.isEmpty())
        return;
    const juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        // Measured on the unclipped housing, so one reaching past the image keeps its gradient.
        // The max avoids dividing by zero for a single row.
        const auto down = (float) (area.getY() + y - housing.getY()) / (float) std::max (1, housing.getHeight() - 1);
        // With lift 0.1 and fall 0.2 the amount runs from 0.1 at the top through -0.05 halfway to
        // -0.2 at the bottom; its sign picks white or black.
        const auto amount = lift + (-fall - lift) * down;
        const auto towards = amount > 0.0f ? juce::Colours::white : juce::Colours::black;
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            pixels.setPixelColour (x, y, c.interpolatedWith (towards, std::abs (amount)).withAlpha (c.getAlpha()));
        }
    }
}

void bevel (juce::Image& image, juce::Rectangle<int> plate, int width, float strength)
{
    const auto area = plate.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto px = area.getX() + x, py = area.getY() + y;
            // Distances count from the plate's own edges, so a plate cut off by the image border
            // gets no false edge there.
            const auto fromTopLeft = std::min (px - plate.getX(), py - plate.getY());
            const auto fromBottomRight = std::min (plate.getRight() - 1 - px, plate.getBottom() - 1 - py);
            float amount = 0.0f;
            // Ties go to the highlight, which splits the top right and bottom left corners
            // diagonally. Width 4 and strength 0.4 give 0.4, 0.3, 0.2 and 0.1 inwards. A width of
            // 0 enters neither branch, so it never divides.
            if (fromTopLeft < width && fromTopLeft <= fromBottomRight)
                amount = strength * (1.0f - (float) fromTopLeft / (float) width);
            else if (fromBottomRight < width)
                amount = -strength * (1.0f - (float) fromBottomRight / (float) width);
            if (amount == 0.0f)
                continue;
            const auto c = pixels.getPixelColour (x, y);
            const auto towards = amount > 0.0f ? juce::Colours::white : juce::Colours::black;
            pixels.setPixelColour (x, y, c.interpolatedWith (towards, std::abs (amount)).withAlpha (c.getAlpha()));
        }
}
} // namespace quarmelo::skinart
