/*
 * Turns a window size into positions for everything the editor draws. placementFor comes first: it
 * fits the shown design region into the window, and both the chrome and the page-to-window
 * conversions build on its scale and offsets. The chrome is then laid out in whole window pixels
 * from both sides, with the Light CPU toggle taking what is left between the page buttons and
 * undo. No state is kept, so equal inputs give equal layouts.
 */
#include "Plugin/Editor/EditorLayout.h"

#include <algorithm>
#include <cmath>

namespace vornith::plugin::editorlayout
{
int heightForWidth (int width) noexcept
{
    // Width 1210 gives 678.82, which rounds to 679.
    return (int) std::lround ((double) width / aspect);
}

bool isSettledSize (int width, int height) noexcept
{
    return width >= smallestWidth && width <= largestWidth && std::abs (height - heightForWidth (width)) <= 1;
}

Placement placementFor (int width, int height) noexcept
{
    Placement p;
    // The smaller ratio keeps the whole region visible; the slack on the other axis is split
    // evenly by x0 and y0.
    p.scale = std::min ((double) width / shownWidth, (double) height / shownHeight);
    p.x0 = (width - shownWidth * p.scale) / 2.0;
    p.y0 = (height - shownHeight * p.scale) / 2.0;
    // Scaling moves the region's corner to shownX * scale, so that amount is taken off again to
    // land the corner on x0, and likewise for y.
    p.transform = juce::AffineTransform::scale ((float) p.scale)
                      .translated ((float) (p.x0 - shownX * p.scale), (float) (p.y0 - shownY * p.scale));
    return p;
}

namespace
{
    /** Window y of the design line the band ends on. */
    double bandBottomFor (const Placement& p) noexcept
    {
        return p.y0 + (bandDesignBottom - shownY) * p.scale;
    }

    /** The page buttons' width below 656 wide, and the least they narrow to. */
    constexpr int narrowestPageButton = 82;

    /** The four page buttons are centred with 6 between them. */
    int firstPageButtonX (int width, int pageButtonWidth) noexcept
    {
        // The 18 is the three gaps of 6 between four buttons.
        return (width - 4 * pageButtonWidth - 18) / 2;
    }

    /** The Light CPU toggle starts 26 right of the last page button. */
    int lightCpuX (int width, int pageButtonWidth) noexcept
    {
        // The 26 holds the three gaps of 6 plus 8, so the toggle begins 8 past the last button's
        // right edge: 922 against 914 at width 1210 with 150 wide buttons.
        return firstPageButtonX (width, pageButtonWidth) + 4 * pageButtonWidth + 26;
    }
} // namespace

Chrome chromeFor (int width, int height, float lightCpuTextWidth) noexcept
{
    const auto p = placementFor (width, height);
    const double y122 = bandBottomFor (p);

    Chrome c;
    c.buttonUnit = std::max ((int) std::lround (42.0 * p.scale), 24);
    c.buttonHeight = c.buttonUnit - 8;
    c.rowTop = std::max (0, (int) std::lround ((y122 - c.buttonHeight) / 2.0));
    c.band = { 0, 0, width, std::max (0, (int) std::lround (y122)) };

    const int d = c.buttonUnit;
    c.settings = { width - d, c.rowTop, c.buttonHeight, c.buttonHeight };
    // Each step left is d - 2, the button's own d - 8 plus a gap of 6. At width 1210 with d = 38,
    // settings, redo and undo start at 1172, 1136 and 1100.
    c.redo = { width - 2 * d + 2, c.rowTop, c.buttonHeight, c.buttonHeight };
    c.undo = { width - 3 * d + 4, c.rowTop, c.buttonHeight, c.buttonHeight };

    // The page buttons give up a little width (down to their narrow form)
    // before the Light CPU caption has to break into two lines.
    const int captionWidth = (int) std::ceil (lightCpuTextWidth) + 26;
    c.pageButtonWidth = width < 656 ? narrowestPageButton : std::min (width / 8, 150);
    // The buttons stay centred, so each pixel taken off their width moves the toggle 2 left. The 8
    // is the same gap before undo that lightWidth keeps below.
    while (c.pageButtonWidth > narrowestPageButton
           && c.undo.getX() - lightCpuX (width, c.pageButtonWidth) - 8 < captionWidth)
        --c.pageButtonWidth;

    c.firstPageButtonX = firstPageButtonX (width, c.pageButtonWidth);
    for (int i = 0; i < 4; ++i)
        c.pageButtons[(size_t) i] = { c.firstPageButtonX + i * (c.pageButtonWidth + 6), c.rowTop,
                                      c.pageButtonWidth, c.buttonHeight };

    const int lightX = lightCpuX (width, c.pageButtonWidth);
    const int room = c.undo.getX() - lightX;
    // With less than the gap left the width becomes 0 rather than negative.
    const int lightWidth = room < 8 ? 0 : std::min (captionWidth, room - 8);
    c.lightCpu = { lightX, c.rowTop, lightWidth, c.buttonHeight };
    return c;
}

juce::Rectangle<int> menuArea() noexcept
{
    return { 97, 111, 1342, 710 };
}

juce::AffineTransform mainPageUnderBand() noexcept
{
    // f is about 0.928, so the page narrows to about 1247.7 and leaves 48.1 free on each side:
    // page point (96, 68) lands near (144.1, 122).
    const float f = (float) fittedFrameHeight / (float) shownHeight;
    const float left = (float) shownX + ((float) shownWidth - (float) shownWidth * f) / 2.0f;
    return juce::AffineTransform::scale (f).translated (left - (float) shownX * f,
                                                        (float) bandDesignBottom - (float) shownY * f);
}

juce::Point<float> mainPagePointInWindow (juce::Point<float> pagePoint, int width, int height) noexcept
{
    // The order matters: page to artboard first, then artboard to window.
    return pagePoint.transformedBy (mainPageUnderBand().followedBy (placementFor (width, height).transform));
}

juce::AffineTransform matrixPageUnderBand() noexcept
{
    // A page 1888 wide is shrunk to the shown width, with its origin at the band's lower left
    // corner (96, 122).
    return juce::AffineTransform::scale ((float) shownWidth / 1888.0f).translated ((float) shownX, (float) bandDesignBottom);
}

juce::Point<float> matrixPagePointInWindow (juce::Point<float> pagePoint, int width, int height) noexcept
{
    return pagePoint.transformedBy (matrixPageUnderBand().followedBy (placementFor (width, height).transform));
}
} // namespace vornith::plugin::editorlayout
