/*
 * Turns text into outlines placed inside a rectangle, for menus at natural size and for artwork
 * text scaled to fit. The public path functions ask a per-thread cache, which runs the matching
 * layout function only on a miss. That function builds the line with TextLine, measures its ink
 * and transforms it into the rectangle.
 */
#include "UI/Look/TextPaths.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextLine.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace vornith::ui
{
namespace
{
// Letter spacing per glyph, in cap heights, for one unit of tracking above 1.
constexpr float trackingPerCapHeight = 0.5f * 2.3541667f;

float widthOf (const juce::String& text, const juce::Font& font)
{
    return TextLine (font, text).getWidth();
}

// Text made only of spaces has no ink. The layout functions then return before placing it, which
// also keeps the artwork scale from dividing by zero.
bool hasInk (juce::Rectangle<float> bounds)
{
    return bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f;
}

/** Outlines already laid out, so that a text repainted unchanged is not laid
    out glyph by glyph through the font again: that cost more than filling it.
    A path depends only on the arguments in the key, so a stored one is the
    one a fresh layout would give. Bounded (it starts over when full) and per
    thread, as painting may happen off the message thread. */
class LaidOutTexts
{
public:
    // Part of the key, so that menu and artwork outlines of the same text, font and area do not
    // stand in for each other.
    enum Kind
    {
        menuText,
        artworkText
    };

    // The path is returned by value, so the caller's copy outlives a later clearing of the map.
    template <typename LayOut>
    juce::Path get (Kind kind, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                    juce::Justification justification, float tracking, LayOut&& layOut)
    {
        // Any new argument that changes a layout must join this key, or a path laid out for
        // another value would be returned. The typeface pointer is only compared, never followed.
        Key key { kind, text, font.getTypefacePtr().get(), font.getTypefaceName(), font.getTypefaceStyle(),
                  font.getHeight(), font.getHorizontalScale(), font.getExtraKerningFactor(),
                  area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification.getFlags(), tracking };

        if (const auto found = entries.find (key); found != entries.end())
            return found->second;

        if (entries.size() >= capacity)
            entries.clear();

        return entries.emplace (std::move (key), layOut()).first->second;
    }

    static LaidOutTexts& forThisThread()
    {
        thread_local LaidOutTexts texts;
        return texts;
    }

private:
    using Key = std::tuple<int, juce::String, const juce::Typeface*, juce::String, juce::String, float, float, float,
                           float, float, float, float, int, float>;
    static constexpr size_t capacity = 1024;
    std::map<Key, juce::Path> entries;
};

juce::Path layOutMenuText (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                           juce::Justification justification)
{
    // Ellipsizing measures advance widths, trailing spaces included, whereas the placement below
    // uses the bounds of the ink.
    auto path = TextLine (font, ellipsizedArtworkText (text, font, area.getWidth())).createPath();
    const auto ink = path.getBounds();

    if (! hasInk (ink))
        return path;

    // Subtracting the ink's own x removes the first letter's side bearing. Ink 30 wide starting at
    // x = 2, centred in an area from 100 to 180, belongs at 125 and so moves by 123.
    path.applyTransform (juce::AffineTransform::translation (justifiedLeft (area, justification, ink.getWidth()) - ink.getX(),
                                                             area.getCentreY() - ink.getCentreY()));
    return path;
}

juce::Path layOutArtworkText (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                              juce::Justification justification, float tracking)
{
    const auto capHeight = measuredCapHeight (font);
    // A tracking of 1 adds nothing; 1.1 at a cap height of 10 adds about 1.18 units per glyph,
    // before the scaling below.
    auto path = TextLine (font, text).createPath (capHeight * (tracking - 1.0f) * trackingPerCapHeight);
    const auto ink = path.getBounds();

    if (! hasInk (ink))
        return path;

    // All-capital text keeps its size; shorter ink grows towards the cap
    // height; anything too large for the area shrinks uniformly.
    const auto scale = std::min ({ area.getWidth() / ink.getWidth(),
                                   capHeight / ink.getHeight(),
                                   area.getHeight() / ink.getHeight() });
    // The position needs the scaled width. An area of 200 x 20, ink of 100 x 8 and a cap height of
    // 10 give ratios 2, 1.25 and 2.5, so the ink is placed as 125 wide.
    const auto left = justifiedLeft (area, justification, ink.getWidth() * scale);

    // The ink's corner goes to the origin first, since scaling about the origin would otherwise
    // shift it as well.
    path.applyTransform (juce::AffineTransform::translation (-ink.getX(), -ink.getY())
                             .scaled (scale)
                             .translated (left, area.getCentreY() - ink.getHeight() * scale * 0.5f));
    return path;
}
} // namespace

float justifiedLeft (juce::Rectangle<float> area, juce::Justification justification, float inkWidth)
{
    // Left is tested before right, so it wins if both flags are set.
    if (justification.testFlags (juce::Justification::left))
        return area.getX();

    if (justification.testFlags (juce::Justification::right))
        return area.getRight() - inkWidth;

    return area.getCentreX() - inkWidth * 0.5f;
}

juce::String ellipsizedArtworkText (juce::String text, const juce::Font& font, float maximumWidth)
{
    static const juce::String ellipsis ("...");

    if (maximumWidth <= 0.0f)
        return {};

    if (widthOf (text, font) <= maximumWidth)
        return text;

    if (widthOf (ellipsis, font) > maximumWidth)
        return {};

    // The loop always ends: "..." alone is known to fit by now. Each pass lays out the whole
    // candidate again, because its width comes from the font.
    while (text.isNotEmpty() && widthOf (text + ellipsis, font) > maximumWidth)
        text = text.dropLastCharacters (1);

    // "AB CD" cut back to "AB " becomes "AB...", not "AB ...".
    return text.trimEnd() + ellipsis;
}

juce::Path menuTextPath (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                         juce::Justification justification)
{
    // Menu layout has no tracking, so a constant 1 fills that place in the key.
    return LaidOutTexts::forThisThread().get (LaidOutTexts::menuText, text, font, area, justification, 1.0f,
                                              [&] { return layOutMenuText (text, font, area, justification); });
}

juce::Path artworkTextPath (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                            juce::Justification justification, float tracking)
{
    return LaidOutTexts::forThisThread().get (LaidOutTexts::artworkText, text, font, area, justification, tracking,
                                              [&] { return layOutArtworkText (text, font, area, justification, tracking); });
}

void drawArtworkText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification, float tracking)
{
    g.fillPath (artworkTextPath (text, font, area, justification, tracking));
}
} // namespace vornith::ui
