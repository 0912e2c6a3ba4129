#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace quarmelo::skinart
{
/** The finishes the built-in consoles are made of. */
enum class Material
{
    brushedAluminium,
    satinAluminium,
    walnut,
    brass,
    blackAnodised,
    /** A darker satin finish, for plates that must carry dark ink on a
        black console without reading as a bright stripe. */
    smokedSatin,
    /** Anodised a shade lighter than the black board, so housings stand
        off it. */
    graphiteAnodised,
    /** Copper under a mottled green patina, the copper showing where the
        patina has worn thin. */
    verdigris
};

/** A seeded, resolution-independent surface: the same seed and texture
    coordinates give the same pixel on every run and every machine. */
struct Surface
{
    Material material = Material::brushedAluminium;
    std::uint32_t seed = 1;

    /** The colour at texture point (u, v), in page units. */
    juce::PixelARGB at (float u, float v) const;
    /** Whether legends engraved on it are dark (light finishes) or light. */
    bool isLight() const noexcept;
    /** The colour of legends printed on it. */
    juce::Colour ink() const noexcept;
};

/** Fills `area` of an ARGB image, opaque, with a surface whose texture
    origin is the image origin, `scale` pixels per page unit. */
void fillSurface (juce::Image& image, juce::Rectangle<int> area, const Surface& surface, float scale);

/** Lays the dark parts of a painted page over an image as ink of `ink`:
    white paint leaves the surface bare, black paint covers it. */
void printInk (juce::Image& image, const juce::Image& painted, juce::Rectangle<int> area, juce::Colour ink);

/** Lightens the top and left edges and darkens the bottom and right ones of
    a raised plate, `width` pixels deep. */
void bevel (juce::Image& image, juce::Rectangle<int> plate, int width, float strength);

/** Light falling on a raised housing from above: its top lifted towards
    white by `lift`, its bottom darkened by `fall`, evenly in between. */
void lightFromAbove (juce::Image& image, juce::Rectangle<int> housing, float lift, float fall);

/** A deterministic 32-bit hash of two integers and a seed. */
std::uint32_t hashOf (int x, int y, std::uint32_t seed) noexcept;
} // namespace quarmelo::skinart
