#include "Plugin/Editor/EditorLayout.h"

#include <algorithm>
#include <cmath>

namespace vornith::plugin::editorlayout
{
int heightForWidth (int width) noexcept
{
    return (int) std::lround ((double) width / aspect);
}

bool isSettledSize (int width, int height) noexcept
{
    return width >= smallestWidth && width <= largestWidth && std::abs (height - heightForWidth (width)) <= 1;
}

Placement placementFor (int width, int height) noexcept
{
    Placement p;
    p.scale = std::min ((double) width / shownWidth, (double) height / shownHeight);
    p.x0 = (width - shownWidth * p.scale) / 2.0;
    p.y0 = (height - shownHeight * p.scale) / 2.0;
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

    c.pageButtonWidth = width < 656 ? 82 : std::min (width / 8, 150);
    c.firstPageButtonX = (width - 4 * c.pageButtonWidth - 18) / 2;
    for (int i = 0; i < 4; ++i)
        c.pageButtons[(size_t) i] = { c.firstPageButtonX + i * (c.pageButtonWidth + 6), c.rowTop,
                                      c.pageButtonWidth, c.buttonHeight };

    const int d = c.buttonUnit;
    c.settings = { width - d, c.rowTop, c.buttonHeight, c.buttonHeight };
    c.redo = { width - 2 * d + 2, c.rowTop, c.buttonHeight, c.buttonHeight };
    c.undo = { width - 3 * d + 4, c.rowTop, c.buttonHeight, c.buttonHeight };

    const int lightX = c.firstPageButtonX + 4 * c.pageButtonWidth + 26;
    const int room = c.undo.getX() - lightX;
    const int lightWidth = room < 8 ? 0 : std::min ((int) std::ceil (lightCpuTextWidth) + 26, room - 8);
    c.lightCpu = { lightX, c.rowTop, lightWidth, c.buttonHeight };
    return c;
}

juce::Rectangle<int> menuArea() noexcept
{
    return { 97, 111, 1342, 710 };
}

juce::AffineTransform mainPageUnderBand() noexcept
{
    const float f = (float) fittedFrameHeight / (float) shownHeight;
    const float left = (float) shownX + ((float) shownWidth - (float) shownWidth * f) / 2.0f;
    return juce::AffineTransform::scale (f).translated (left - (float) shownX * f,
                                                        (float) bandDesignBottom - (float) shownY * f);
}

juce::Point<float> mainPagePointInWindow (juce::Point<float> pagePoint, int width, int height) noexcept
{
    return pagePoint.transformedBy (mainPageUnderBand().followedBy (placementFor (width, height).transform));
}

juce::AffineTransform matrixPageUnderBand() noexcept
{
    return juce::AffineTransform::scale ((float) shownWidth / 1888.0f).translated ((float) shownX, (float) bandDesignBottom);
}

juce::Point<float> matrixPagePointInWindow (juce::Point<float> pagePoint, int width, int height) noexcept
{
    return pagePoint.transformedBy (matrixPageUnderBand().followedBy (placementFor (width, height).transform));
}
} // namespace vornith::plugin::editorlayout
