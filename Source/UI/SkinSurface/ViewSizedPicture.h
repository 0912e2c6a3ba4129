#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::skin::native
{
/** A full-canvas picture kept resampled to the size it is shown at.

    Drawing a large picture through a scaling transform with high-quality
    resampling on every paint costs several milliseconds; the copy costs
    that once per size and is then blitted. It is rendered with the same
    transform and quality, so the screen shows the same pixels. The source
    image is only read. */
class ViewSizedPicture
{
public:
    /** Draws `source` through `canvasToView` (canvas pixels to the
        component's), rebuilding the copy first when the picture, the
        transform, the component size or the device pixel scale changed. */
    void draw (juce::Graphics& g, const juce::Image& source, const juce::AffineTransform& canvasToView,
               juce::Point<int> componentSize);

    /** Lets go of the copy and the picture it was made from. */
    void clear();

private:
    bool isCurrent (const juce::Image& source, const juce::AffineTransform& canvasToView, juce::Point<int> pixelSize,
                    float pixelScale) const noexcept;
    void rebuild (const juce::Image& source, const juce::AffineTransform& canvasToView, juce::Point<int> pixelSize,
                  float pixelScale);

    juce::Image madeFrom;
    juce::AffineTransform madeWith;
    juce::Point<int> madeAtSize;
    float madeAtScale = 0.0f;
    juce::Image resampled;
};
} // namespace vornith::skin::native
