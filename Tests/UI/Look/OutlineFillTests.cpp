// A fixed outline filled through its kept scan conversion paints exactly what
// Graphics::fillPath paints, under any transform and clip, filled once or
// again and again, in one place or in many.

#include "UI/Look/Fonts.h"
#include "UI/Look/OutlineFill.h"
#include "UI/Look/TextPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using vornith::ui::OutlineFill;

namespace
{
// Large enough for the scaled text to stay inside the picture: outlines
// crossing the clip's border are filled by fillPath itself.
constexpr int side = 128;

/** A caption's outline (curved glyphs) and its ink spread, as the look
    fills them. */
juce::Path caption()
{
    const auto font = vornith::ui::artworkFont (9.0f, vornith::ui::printedFace);
    return vornith::ui::artworkTextPath ("CUTOFF 8%", font, { 6.5f, 20.25f, 70.0f, 14.0f },
                                         juce::Justification::centred, 1.2f);
}

juce::Path inkSpread()
{
    juce::Path spread;
    juce::PathStrokeType (0.28f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (spread, caption(), {}, 1.37f);
    return spread;
}

using Setup = std::function<void (juce::Graphics&)>;
using Draw = std::function<void (juce::Graphics&, const juce::Path&)>;

/** The picture `draw` paints after `setup`, in a translucent colour unless the
    setup chose a fill, on a background that shows any difference in
    coverage. */
juce::Image paint (const Setup& setup, const juce::Path& path, const Draw& draw)
{
    juce::Image image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff20304a));
    g.setColour (juce::Colour (0xb0f0e0c0));
    setup (g);
    draw (g, path);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < side; ++y)
        if (std::memcmp (first.getLinePointer (y), second.getLinePointer (y), (size_t) first.lineStride) != 0)
            return false;

    return true;
}

struct Case
{
    const char* what;
    Setup setup;
};

const Case cases[] {
    { "no transform", [] (juce::Graphics&) {} },
    { "scaled up", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.37f)); } },
    { "scaled down off the pixel grid",
      [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (0.61f, 0.83f).translated (3.3f, 1.7f)); } },
    { "moved by whole pixels", [] (juce::Graphics& g) { g.setOrigin ({ 5, -3 }); } },
    { "clip through the text",
      [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.37f)); g.reduceClipRegion (20, 0, 17, 40); } },
    { "clip ending inside a letter", [] (juce::Graphics& g) { g.reduceClipRegion (0, 0, 41, side); } },
    { "clip with a hole in it",
      [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.37f)); g.excludeClipRegion ({ 40, 30, 9, 9 }); } },
    { "clip outside the text", [] (juce::Graphics& g) { g.reduceClipRegion (0, 60, side, 20); } },
    { "rotated", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::rotation (0.3f, 40.0f, 30.0f)); } },
    { "mirrored", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (90.0f, 0.0f)); } },
    { "gradient, half opaque",
      [] (juce::Graphics& g)
      {
          g.addTransform (juce::AffineTransform::scale (1.1f));
          g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0, 0, juce::Colours::white, 80, 40, false));
          g.setOpacity (0.5f);
      } },
};

/** Fills twice in each of `places` (more places than transforms are kept for,
    so tables are dropped and built again). */
Draw filledTwiceIn (int places, const std::function<void (juce::Graphics&, const juce::Path&)>& fill)
{
    return [places, fill] (juce::Graphics& g, const juce::Path& path)
    {
        for (int round = 0; round < 2; ++round)
            for (int place = 0; place < places; ++place)
            {
                juce::Graphics::ScopedSaveState state (g);
                g.addTransform (juce::AffineTransform::translation (0.25f * (float) place, 3.5f * (float) place));
                fill (g, path);
            }
    };
}
} // namespace

TEST (OutlineFill, PaintsWhatFillPathPaints)
{
    for (const auto& path : { caption(), inkSpread() })
        for (const int places : { 1, 11 })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.what) + ", places " + juce::String (places));
                const OutlineFill outline (path);
                const auto expected = paint (c.setup, path, filledTwiceIn (places, [] (auto& g, auto& p) { g.fillPath (p); }));
                const auto filled = paint (c.setup, path, filledTwiceIn (places, [&] (auto& g, auto&) { outline.fill (g); }));

                EXPECT_TRUE (samePixels (filled, expected));
            }
}

TEST (OutlineFill, LeavesTheContextsFontAsItWas)
{
    juce::Image image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (1.5f));
    const juce::Font font (17.0f, juce::Font::bold);
    g.setFont (font);

    OutlineFill (caption()).fill (g);

    EXPECT_EQ (g.getCurrentFont(), font);
}
