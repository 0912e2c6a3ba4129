/*
 * Draws the matrix page's panels, tabs, texts and background plate in its flat dark style. Tabs
 * are built from the glass panel and the engraved text, and display text is engraved text with
 * narrower margins, so a change to those two base methods shows in the others. The plate stands
 * apart as a free function: it lays a gradient, then a cached tile of noise, then the edge lines.
 * The accent colour is fetched from the active skin palette on each call, while the other colours
 * are constants.
 */
#include "UI/Pages/Matrix/FlatMatrixLook.h"

#include "UI/Look/Fonts.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <algorithm>
#include <cmath>

namespace vornith::ui
{
juce::Colour matrixcolours::accent()
{
    return skin::ActiveSkinPalette::storage().palette.menuAccent;
}

namespace
{
    void horizontalLine (juce::Graphics& g, float y, float left, float right)
    {
        // A panel narrower than its two corners leaves no straight stretch, and no line is drawn.
        if (right > left)
            g.fillRect (juce::Rectangle<float> (left, y, right - left, 1.0f));
    }
} // namespace

void FlatMatrixLook::drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner, bool active)
{
    using namespace matrixcolours;
    g.setColour (ground.darker (0.2f));
    g.fillRoundedRectangle (area, corner);

    g.setColour (juce::Colours::black.withAlpha (0.36f));
    horizontalLine (g, std::round (area.getY() + 1.0f), area.getX() + corner, area.getRight() - corner);

    g.setColour (edge.withAlpha (active ? 0.95f : 0.58f));
    // Pulled in by half the line's width so the whole stroke stays inside the area.
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);

    g.setColour (ink.withAlpha (active ? 0.075f : 0.035f));
    horizontalLine (g, std::round (area.getY() + area.getHeight() - 1.0f), area.getX() + corner,
                    area.getRight() - corner);
}

void FlatMatrixLook::drawTab (juce::Graphics& g, juce::Rectangle<float> area, const juce::StringArray& names,
                              int selectedIndex, bool enabled)
{
    drawGlassPanel (g, area, 3.0f, enabled);
    // An empty list still counts as one cell, which keeps the division below from dividing by
    // zero.
    const int cells = std::max (names.size(), 1);
    const float cellWidth = area.getWidth() / (float) cells;

    for (int i = 0; i < names.size(); ++i)
    {
        const juce::Rectangle<float> cell (area.getX() + cellWidth * (float) i, area.getY(), cellWidth, area.getHeight());
        // A disabled tab shows no selection. An index outside the list, such as -1, highlights
        // nothing.
        if (enabled && i == selectedIndex)
        {
            g.setColour (matrixcolours::raised);
            g.fillRoundedRectangle (cell.reduced (1.0f), 2.0f);
            g.setColour (matrixcolours::accent());
            g.fillRect (juce::Rectangle<float> (cell.getX() + 3.0f, cell.getBottom() - 2.0f,
                                                std::max (0.0f, cell.getWidth() - 6.0f), 1.0f));
        }
        const juce::Rectangle<int> textArea ((int) std::round (cell.getX()) + 8, (int) std::round (cell.getY()),
                                             std::max (0, (int) std::round (cell.getWidth()) - 16),
                                             (int) std::round (cell.getHeight()));
        drawEngravedText (g, names[i], textArea, 11.0f, 1.0f, enabled ? 1.0f : 0.5f, juce::Justification::centred);
    }
}

// The tracking argument is unnamed and has no effect here. Text that is too wide gets a smaller
// font rather than an ellipsis.
void FlatMatrixLook::drawEngravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                       float size, float, float alpha, juce::Justification justification)
{
    g.setColour (matrixcolours::ink.withAlpha (std::clamp (alpha, 0.0f, 1.0f)));
    // Requested sizes map to font heights: 9 gives 11, 11 gives 12, and 14 gives 13.
    const float height = size < 10.0f ? 11.0f : (size < 13.0f ? 12.0f : size - 1.0f);
    auto font = artworkFont (height, screenFace);
    const float width = font.getStringWidthFloat (text);
    const float room = (float) area.getWidth() - 1.0f;
    // The height shrinks by the ratio of room to width: text 125 wide in a room of 100 is drawn at
    // 0.8 of its height. The lower bound of 1 keeps the height positive in an area with no room.
    if (width > room && width > 0.0f)
        font = font.withHeight (font.getHeight() * std::max (room, 1.0f) / width);
    g.setFont (font);
    g.drawFittedText (text, area.getX(), area.getY() + 2, std::max (0, area.getWidth()), std::max (0, area.getHeight() - 4),
                      justification, 1, 1.0f);
}

void FlatMatrixLook::drawDisplayText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                      float size, float tracking, float alpha, juce::Justification justification)
{
    // Leaves 5 units on both sides: the width comes from the untrimmed area, so 100 becomes 90
    // starting at 5.
    drawEngravedText (g, text, area.withTrimmedLeft (5).withWidth (std::max (0, area.getWidth() - 10)), size,
                      tracking, alpha, justification);
}

//==============================================================================
juce::Image makeMatrixGrain (std::uint32_t seed)
{
    juce::Image tile (juce::Image::ARGB, 64, 64, true);
    std::uint32_t a = seed;
    for (int y = 0; y < 64; ++y)
    {
        // Rows step from their own first value, not from the end of the row before, so pixel (x,
        // y) is seeded with seed + 1973 x + 9277 y. The unsigned sum wraps, which is well defined
        // and gives the same tile on every platform.
        const std::uint32_t rowStart = a;
        for (int x = 0; x < 64; ++x)
        {
            const std::uint32_t d = (a ^ (a >> 13)) * 0x85EBCA6Bu;
            const std::uint32_t e = d ^ (d >> 16);
            // Three bits plus 2 give an alpha of 2..9 out of 255, a faint speck. The cast matters:
            // withAlpha also takes a float, where 1 means opaque.
            const auto alpha = (std::uint8_t) (((e >> 8) & 7u) + 2u);
            const auto shade = (e & 1u) != 0 ? juce::Colours::white : juce::Colours::black;
            tile.setPixelAt (x, y, shade.withAlpha (alpha));
            a += 1973u;
        }
        a = rowStart + 9277u;
    }
    return tile;
}

const juce::Image& nativeMatrixGrain()
{
    // Built on the first call and then shared by all plates.
    static const juce::Image tile = makeMatrixGrain (matrixGrainSeed);
    return tile;
}

void paintNativeMatrixPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner, bool palette)
{
    using namespace matrixcolours;
    const auto base = ground.interpolatedWith (accent(), 0.025f);
    const auto top = base.brighter (palette ? 0.12f : 0.055f);
    const auto bottom = base.darker (palette ? 0.02f : 0.1f);

    g.setGradientFill (juce::ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);

    // The grain goes over the gradient at 65 % opacity and under the edge lines, which stay crisp.
    g.setTiledImageFill (nativeMatrixGrain(), 0, 0, 0.65f);
    g.fillRoundedRectangle (area, corner);

    g.setColour (edge.brighter (0.08f));
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);

    g.setColour (ink.withAlpha (0.055f));
    horizontalLine (g, std::round (area.getY() + 1.0f), area.getX() + corner, area.getRight() - corner);
}
} // namespace vornith::ui
