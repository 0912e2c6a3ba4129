#pragma once

// Reading the preset browser's pictures the way a person would: where ink
// lands, in which colour, and whether a text reads as the expected one.
// Expected texts are laid out plainly with JUCE's glyph arrangement, not
// with the code under test.

#include "TextMeasure.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <functional>

namespace quarmelo::presetpaint
{
/** Sets the active skin's menu accent for one test and puts it back. */
struct ScopedAccent
{
    explicit ScopedAccent (juce::Colour colour) : saved (palette().menuAccent) { palette().menuAccent = colour; }
    ~ScopedAccent() { palette().menuAccent = saved; }

    static vornith::skin::native::SkinPalette& palette() { return vornith::skin::ActiveSkinPalette::storage().palette; }

    juce::Colour saved;
};

/** A `width` x `height` picture filled with `ground`, then painted at 1:1. */
inline juce::Image paintOn (int width, int height, juce::Colour ground,
                            const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (ground);
    paint (g);
    return image;
}

/** The largest difference of one channel (alpha included). */
inline int distance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}

inline bool near (juce::Colour got, juce::Colour wanted, int tolerance = 3)
{
    return distance (got, wanted) <= tolerance;
}

/** The pixels of a region that differ from `ground` by more than
    `threshold`, as a bounding box (empty when there are none). */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> region, juce::Colour ground,
                                       int threshold = 40)
{
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    region = region.getIntersection (image.getBounds());

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (distance (image.getPixelAt (x, y), ground) > threshold)
            {
                left = std::min (left, x);
                right = std::max (right, x + 1);
                top = std::min (top, y);
                bottom = std::max (bottom, y + 1);
            }

    return left > right ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left, bottom - top);
}

/** The pixel of a region that differs most from `ground`: the colour of the
    ink where it covers a pixel fully. */
inline juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> region, juce::Colour ground)
{
    juce::Colour best = ground;
    region = region.getIntersection (image.getBounds());

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (distance (image.getPixelAt (x, y), ground) > distance (best, ground))
                best = image.getPixelAt (x, y);

    return best;
}

/** Ink of a cool blue accent shows more blue than red; the grey texts don't. */
inline bool looksBlue (juce::Colour c) { return c.getBlue() - c.getRed() > 60; }

/** The outline of `text` in `font`, placed in `area` the way a label is:
    its ink at the left edge (or centred) and centred vertically. */
inline juce::Path placedText (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                              bool left)
{
    auto path = quarmelo::test::plainOutline (font, text);
    const auto ink = path.getBounds();
    const auto x = left ? area.getX() : area.getCentreX() - ink.getWidth() * 0.5f;
    path.applyTransform (juce::AffineTransform::translation (x - ink.getX(), area.getCentreY() - ink.getCentreY()));
    return path;
}

/** How far the painted ink in `region` is from `text` laid out as a label:
    the pixels covered more than half in one picture but not in the other,
    over the pixels the expected text covers. 0 is the same text in the same
    place; another text or place gives far more than 0.1. */
inline float textMismatch (const juce::Image& image, juce::Rectangle<int> region, juce::Colour ground,
                           juce::Colour ink, const juce::String& text, const juce::Font& font,
                           juce::Rectangle<float> area, bool left)
{
    juce::Image expected (juce::Image::ARGB, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (expected);
        g.setColour (juce::Colours::white);
        g.fillPath (placedText (text, font, area, left));
    }

    const auto full = distance (ink, ground);
    int differing = 0, covered = 0;
    region = region.getIntersection (image.getBounds());

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            const auto want = expected.getPixelAt (x, y).getAlpha() > 127;
            const auto got = distance (image.getPixelAt (x, y), ground) * 2 > full;
            covered += want ? 1 : 0;
            differing += want != got ? 1 : 0;
        }

    return covered == 0 ? (differing == 0 ? 0.0f : 1.0f) : (float) differing / (float) covered;
}
} // namespace quarmelo::presetpaint
