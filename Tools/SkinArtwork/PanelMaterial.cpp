/*
 * Paints panel surfaces pixel by pixel from a seed and holds the fixed colours that go with each
 * material. materialSurface builds noise grids or streaks from one Noise, then fill asks a
 * per-material formula for each pixel, which in the end shades a base colour lighter or darker.
 * The generator is shared state, so the order in which grids are built and pixels visited is part
 * of the result: reordering draws changes the picture for the same seed. legendInk picks its ink
 * by measuring both candidates against materialTone with contrastRatio.
 */
#include "PanelMaterial.h"

#include <cmath>
#include <vector>

namespace quarmelo::skinart
{
namespace
{
/** splitmix64: a small generator whose sequence is fixed by its seed on every
    platform (std:: distributions are not). */
struct Noise
{
    std::uint64_t state;
    // Keeps the top 24 bits of the mixed value, which a float holds exactly, and divides by 2^24.
    // The largest result is 16777215/16777216, so 1 is never returned.
    float next() // 0..1
    {
        auto z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (float) ((z ^ (z >> 31)) >> 40) / (float) (1ull << 24);
    }
};

/** A grid of random values, smoothly interpolated: low-frequency variation. */
struct ValueNoise
{
    ValueNoise (Noise& noise, int columns, int rows) : columns (columns), rows (rows)
    {
        // Values sit on the corners of the cells, so each direction needs one more than its cell
        // count: 6 by 3 cells take 28 values, and as many draws from the generator.
        values.resize ((size_t) ((columns + 1) * (rows + 1)));
        for (auto& v : values)
            v = noise.next();
    }
    float at (float u, float v) const // u, v in 0..1
    {
        // Stopping just short of the last corner keeps x0 + 1 inside the grid: with 6 columns, u =
        // 1 gives x = 5.999, x0 = 5 and a right neighbour of 6, the last one stored.
        const auto x = juce::jlimit (0.0f, (float) columns - 0.001f, u * (float) columns);
        const auto y = juce::jlimit (0.0f, (float) rows - 0.001f, v * (float) rows);
        const int x0 = (int) x, y0 = (int) y;
        const auto fx = smooth (x - (float) x0), fy = smooth (y - (float) y0);
        const auto value = [this] (int cx, int cy) { return values[(size_t) (cy * (columns + 1) + cx)]; };
        const auto top = value (x0, y0) + (value (x0 + 1, y0) - value (x0, y0)) * fx;
        const auto bottom = value (x0, y0 + 1) + (value (x0 + 1, y0 + 1) - value (x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    }
    // Has zero slope at 0 and 1, so neighbouring cells meet without a visible crease; 0.25 becomes
    // 0.15625.
    static float smooth (float t) { return t * t * (3.0f - 2.0f * t); }
    int columns, rows;
    std::vector<float> values;
};

/** Each row's random values averaged over a long horizontal window: the
    streaks a brushing belt leaves. */
std::vector<float> brushedStreaks (Noise& noise, int width, int height, int radius)
{
    std::vector<float> streaks ((size_t) width * (size_t) height);
    std::vector<float> row ((size_t) width);
    for (int y = 0; y < height; ++y)
    {
        for (auto& v : row)
            v = noise.next();
        // One offset for the whole row, from -0.3 to 0.3, makes neighbouring rows differ even
        // where their averages agree.
        const auto rowShade = (noise.next() - 0.5f) * 0.6f;
        float sum = 0.0f;
        int count = 0;
        // Slides a window of up to 2 * radius + 1 values along the row, adding one and dropping
        // one a step, so the cost does not grow with the radius. Starting at -radius fills the
        // window before the first pixel is written. With radius 2 and width 10, x = 0 averages
        // values 0 to 2, x = 2 averages 0 to 4, and x = 3 drops value 0. Near the edges count
        // shrinks with the window, but it never reaches 0 for a written pixel, since the window
        // holds x itself.
        for (int x = -radius; x < width; ++x)
        {
            if (x + radius < width) { sum += row[(size_t) (x + radius)]; ++count; }
            if (x - radius - 1 >= 0) { sum -= row[(size_t) (x - radius - 1)]; --count; }
            if (x >= 0)
                streaks[(size_t) y * (size_t) width + (size_t) x] = (sum / (float) count - 0.5f) * 3.0f + rowShade;
        }
    }
    return streaks;
}

juce::Colour shade (juce::Colour base, float amount)
{
    // Scales each channel by the same factor and clamps it, so 169 at an amount of 0.1 becomes
    // 186. The result is opaque whatever the base's alpha.
    const auto scale = [amount] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c * (1.0f + amount))); };
    return juce::Colour (scale (base.getRed()), scale (base.getGreen()), scale (base.getBlue()));
}

void fill (juce::Image& image, const std::function<juce::Colour (int, int)>& colourAt)
{
    // Visits pixels row by row from the top left. Callers whose colourAt draws from a Noise depend
    // on this order for repeatable pixels.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            pixels.setPixelColour (x, y, colourAt (x, y));
}
} // namespace

juce::Colour materialTone (PanelMaterial material)
{
    switch (material)
    {
        case PanelMaterial::brushedAluminium: return juce::Colour (0xFFA9ADB0u);
        case PanelMaterial::walnutWithBrass:  return juce::Colour (0xFF5E3E29u);
        case PanelMaterial::blackAnodised:    return juce::Colour (0xFF1E2022u);
        case PanelMaterial::patinatedCopper:  return juce::Colour (0xFF355D50u);
    }
    // Reached only by a value outside the enumerators, which is treated as brushed aluminium.
    return juce::Colour (0xFFA9ADB0u);
}

juce::Colour legendInk (PanelMaterial material)
{
    const juce::Colour dark (0xFF303330u), light (0xFFDDD8CDu);
    const auto tone = materialTone (material);
    // A tie goes to the dark ink. On brushed aluminium the dark ink reaches about 5.7 and the
    // light one about 1.6, so dark is chosen.
    return contrastRatio (dark, tone) >= contrastRatio (light, tone) ? dark : light;
}

juce::Colour capMetal (PanelMaterial material)
{
    switch (material)
    {
        case PanelMaterial::brushedAluminium: return juce::Colour (0xFFC9CDD0u);
        case PanelMaterial::walnutWithBrass:  return juce::Colour (0xFFC8A45Au);
        case PanelMaterial::blackAnodised:    return juce::Colour (0xFF3A3D41u);
        case PanelMaterial::patinatedCopper:  return juce::Colour (0xFFB87B55u);
    }
    return juce::Colour (0xFFC9CDD0u);
}

juce::Colour displayScreen (PanelMaterial material)
{
    switch (material)
    {
        case PanelMaterial::brushedAluminium: return juce::Colour (0xFF1A1F23u);
        case PanelMaterial::walnutWithBrass:  return juce::Colour (0xFF1B1712u);
        case PanelMaterial::blackAnodised:    return juce::Colour (0xFF0C0E10u);
        case PanelMaterial::patinatedCopper:  return juce::Colour (0xFF10201Bu);
    }
    return juce::Colour (0xFF1A1F23u);
}

juce::Image materialSurface (PanelMaterial material, std::uint64_t seed, int width, int height, float pixelsPerUnit)
{
    // The image starts uncleared because fill writes every pixel of it.
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    Noise noise { seed };
    const auto tone = materialTone (material);

    switch (material)
    {
        case PanelMaterial::brushedAluminium:
        {
            // The radius is 40 page units in pixels, 10 at 0.25 pixels per unit and never below 2,
            // so streaks keep their length on the page at each scale.
            const auto streaks = brushedStreaks (noise, width, height, juce::jmax (2, juce::roundToInt (40.0f * pixelsPerUnit)));
            const ValueNoise sheen (noise, 6, 3);
            fill (image, [&] (int x, int y) {
                const auto s = streaks[(size_t) y * (size_t) width + (size_t) x];
                const auto light = (sheen.at ((float) x / (float) width, (float) y / (float) height) - 0.5f) * 0.16f;
                return shade (tone, s * 0.09f + light);
            });
            break;
        }
        case PanelMaterial::walnutWithBrass:
        {
            const ValueNoise warp (noise, 12, 40);
            const ValueNoise figure (noise, 5, 9);
            // The fibres have a stream of their own, apart from the one that built the two grids.
            Noise fibres { seed ^ 0xF1B7E5ull };
            fill (image, [&] (int x, int y) {
                const auto u = (float) x / (float) width, v = (float) y / (float) height;
                // Counts grain bands: one for every 20 page units down the panel, bent by up to
                // 1.6 bands of warp and 0.7 of figure.
                const auto t = (float) y / pixelsPerUnit * 0.05f + 1.6f * warp.at (u, v) + 0.7f * figure.at (u, v);
                // Cubing narrows the light bands and widens the dark ones: the midpoint 0.5 falls
                // to 0.125 while 1 stays 1.
                const auto grain = std::pow (0.5f + 0.5f * std::sin (t * juce::MathConstants<float>::twoPi), 3.0f);
                return shade (tone, grain * 0.32f - 0.12f + (fibres.next() - 0.5f) * 0.06f);
            });
            break;
        }
        case PanelMaterial::blackAnodised:
        {
            const ValueNoise cloud (noise, 20, 12);
            fill (image, [&] (int x, int y) {
                const auto u = (float) x / (float) width, v = (float) y / (float) height;
                const auto grit = (noise.next() - 0.5f) * 0.16f;
                // The last term is a vertical gradient, from 5 percent lighter at the top to about
                // 5 percent darker at the bottom.
                return shade (tone, grit + (cloud.at (u, v) - 0.5f) * 0.12f + (0.5f - v) * 0.1f);
            });
            break;
        }
        case PanelMaterial::patinatedCopper:
        {
            // Blooms of patina, a few page units across, over a slower wear
            // pattern: where the wear is deepest the copper shows through.
            const ValueNoise bloom (noise, juce::jmax (4, juce::roundToInt ((float) width / (24.0f * pixelsPerUnit))),
                                    juce::jmax (3, juce::roundToInt ((float) height / (24.0f * pixelsPerUnit))));
            // Five speckle cells span each bloom cell, so the two stay in proportion when the
            // panel size changes the bloom grid.
            const ValueNoise speckle (noise, bloom.columns * 5, bloom.rows * 5);
            const ValueNoise wear (noise, 11, 6);
            const juce::Colour deepPatina (0xFF264538u), palePatina (0xFF467A68u), copper (0xFF7C4B31u);
            fill (image, [&] (int x, int y) {
                const auto u = (float) x / (float) width, v = (float) y / (float) height;
                const auto crust = 0.65f * bloom.at (u, v) + 0.35f * speckle.at (u, v);
                const auto patina = deepPatina.interpolatedWith (palePatina, crust);
                // Copper appears only where wear exceeds 0.78. A wear of 0.88 gives a mix of
                // 0.225, and from 0.98 it stays at 0.45, so patina always keeps more than half.
                const auto bare = juce::jlimit (0.0f, 1.0f, (wear.at (u, v) - 0.78f) * 5.0f) * 0.45f;
                return shade (patina.interpolatedWith (copper, bare), (noise.next() - 0.5f) * 0.14f);
            });
            break;
        }
    }
    return image;
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    // Undoes the sRGB curve for each channel before weighting; the weights add up to 1, so white
    // has luminance 1 and black 0.
    const auto luminance = [] (juce::Colour c) {
        const auto channel = [] (juce::uint8 value) {
            const auto s = value / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    // The lighter colour goes on top, so argument order does not matter; black against white gives
    // 1.05 / 0.05 = 21.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}
} // namespace quarmelo::skinart
