/*
 * Paints a picture from a component-sized copy in device pixels, which is remade when one of its
 * recorded inputs differs from the current paint. `draw` settles the device scale, asks
 * `isCurrent`, calls `rebuild` if needed and then draws the copy back at the inverse scale. An
 * invalid source or an empty component draws nothing and leaves the copy alone.
 */
#include "UI/SkinSurface/ViewSizedPicture.h"

#include <cmath>

namespace vornith::skin::native
{
void ViewSizedPicture::draw (juce::Graphics& g, const juce::Image& source, const juce::AffineTransform& canvasToView,
                             juce::Point<int> componentSize)
{
    if (! source.isValid() || componentSize.x <= 0 || componentSize.y <= 0)
        return;

    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // A context that is not a plain scale (or a scale too large to be worth
    // a copy) draws the picture directly.
    if (! (pixelScale > 0.0f && pixelScale <= 8.0f))
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (source, canvasToView);
        return;
    }

    // The copy needs whole pixels: a component 801 wide at scale 1.25 covers 1001.25 of them and
    // gets a copy 1001 wide.
    const juce::Point<int> pixelSize { juce::roundToInt ((float) componentSize.x * pixelScale),
                                       juce::roundToInt ((float) componentSize.y * pixelScale) };

    if (! isCurrent (source, canvasToView, pixelSize, pixelScale))
        rebuild (source, canvasToView, pixelSize, pixelScale);

    if (pixelScale == 1.0f)
        g.drawImageAt (resampled, 0, 0);
    else
        g.drawImageTransformed (resampled, juce::AffineTransform::scale (1.0f / pixelScale));
}

void ViewSizedPicture::clear()
{
    madeFrom = {};
    resampled = {};
    madeAtSize = {};
    madeAtScale = 0.0f;
}

bool ViewSizedPicture::isCurrent (const juce::Image& source, const juce::AffineTransform& canvasToView,
                                  juce::Point<int> pixelSize, float pixelScale) const noexcept
{
    // Image equality is identity of the shared pixels, which is what matters.
    return resampled.isValid() && madeFrom == source && madeWith == canvasToView && madeAtSize == pixelSize
           && madeAtScale == pixelScale;
}

void ViewSizedPicture::rebuild (const juce::Image& source, const juce::AffineTransform& canvasToView,
                                juce::Point<int> pixelSize, float pixelScale)
{
    resampled = juce::Image (juce::Image::ARGB, pixelSize.x, pixelSize.y, true, juce::SoftwareImageType());
    {
        // The inner scope ends the drawing context before the copy is used as an image.
        juce::Graphics copy (resampled);
        copy.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        copy.drawImageTransformed (source, canvasToView.scaled (pixelScale));
    }
    // Holding the source keeps its pixel data alive, so a later picture cannot take over its
    // identity and pass for it in `isCurrent`.
    madeFrom = source;
    madeWith = canvasToView;
    madeAtSize = pixelSize;
    madeAtScale = pixelScale;
}
} // namespace vornith::skin::native
