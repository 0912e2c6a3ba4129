/*
 * Paints a keyboard from a resampled copy held in device pixels. `draw` keeps the copy and
 * refreshes the strips whose frame changed, or rebuilds it when the keyboard or the combined
 * transform differs. Both ways end in `render`, which needs `area`, `madeWith` and `resampled` to
 * describe the same copy, so `rebuild` sets all three before calling it.
 */
#include "UI/SkinSurface/ViewSizedKeyboard.h"

namespace vornith::skin::native
{
namespace
{
// High-quality resampling reaches a pixel or so past a strip's edges.
constexpr int resamplingSpill = 2;

juce::Rectangle<int> stripRectangle (const KeyboardArt& keyboard, const KeyboardArt::Strip& strip) noexcept
{
    return { keyboard.bounds.getX() + strip.x, keyboard.bounds.getY(), strip.width, keyboard.bounds.getHeight() };
}
} // namespace

void ViewSizedKeyboard::draw (juce::Graphics& g, const std::shared_ptr<const KeyboardArt>& keyboard,
                              const KeyboardArt::HeldNotes& held, const juce::AffineTransform& canvasToView)
{
    if (keyboard == nullptr)
        return;

    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // A context that is not a plain scale draws the strips directly.
    if (! (pixelScale > 0.0f && pixelScale <= 8.0f))
    {
        // The negated test also catches a NaN scale. The copy is neither used nor changed on this
        // path.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (canvasToView);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        keyboard->draw (g, held);
        return;
    }

    // The fit comes first, then the device scale: a fit of 0.5 on a 2x display gives 1.0, one copy
    // pixel per canvas pixel.
    const auto toPixels = canvasToView.scaled (pixelScale);

    if (isCurrent (keyboard, toPixels))
        redrawChangedStrips (*keyboard, held);
    else
        rebuild (keyboard, held, toPixels);

    if (! resampled.isValid())
        return;

    if (pixelScale == 1.0f)
        g.drawImageAt (resampled, area.getX(), area.getY());
    else
        g.drawImageTransformed (resampled, juce::AffineTransform::translation ((float) area.getX(), (float) area.getY())
                                               .scaled (1.0f / pixelScale));
}

void ViewSizedKeyboard::clear()
{
    madeFrom.reset();
    resampled = {};
    stripFrames.clear();
}

bool ViewSizedKeyboard::isCurrent (const std::shared_ptr<const KeyboardArt>& keyboard,
                                   const juce::AffineTransform& toPixels) const noexcept
{
    // An expired keyboard locks to null, which cannot equal the non-null one being drawn, so a new
    // keyboard at a reused address is not mistaken for the old.
    return resampled.isValid() && madeFrom.lock() == keyboard && madeWith == toPixels;
}

void ViewSizedKeyboard::rebuild (const std::shared_ptr<const KeyboardArt>& shared, const KeyboardArt::HeldNotes& held,
                                 const juce::AffineTransform& toPixels)
{
    clear();
    const auto& keyboard = *shared;
    // Rounded outwards so partly covered edge pixels are kept: edges at 10.4 and 50.6 give 10 to
    // 51.
    area = keyboard.bounds.toFloat().transformedBy (toPixels).getSmallestIntegerContainer();

    if (area.isEmpty())
        return;

    resampled = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    madeFrom = shared;
    madeWith = toPixels;

    for (const auto& strip : keyboard.strips)
        stripFrames.push_back (keyboard.frameFor (strip, held));

    render (keyboard, held, resampled.getBounds());
}

void ViewSizedKeyboard::redrawChangedStrips (const KeyboardArt& keyboard, const KeyboardArt::HeldNotes& held)
{
    for (size_t i = 0; i < keyboard.strips.size() && i < stripFrames.size(); ++i)
    {
        const auto frame = keyboard.frameFor (keyboard.strips[i], held);

        if (frame == stripFrames[i])
            continue;

        stripFrames[i] = frame;
        // Subtracting the area's origin turns device pixels into copy pixels: with the area at
        // 100, a strip from 110.3 to 150.2 becomes 110 to 151, then 108 to 153 with the spill, and
        // 8 to 53 in the copy.
        const auto shown = stripRectangle (keyboard, keyboard.strips[i]).toFloat().transformedBy (madeWith);
        render (keyboard, held,
                shown.getSmallestIntegerContainer().expanded (resamplingSpill).translated (-area.getX(), -area.getY()));
    }
}

// Clears a region of the copy and draws every strip reaching into it, as a
// full build would have drawn them there.
void ViewSizedKeyboard::render (const KeyboardArt& keyboard, const KeyboardArt::HeldNotes& held,
                                juce::Rectangle<int> region)
{
    region = region.getIntersection (resampled.getBounds());

    if (region.isEmpty())
        return;

    // The copy has alpha, so old pixels would show through unless cleared first. The clip is set
    // before the transform because `region` is already in copy pixels.
    resampled.clear (region);
    juce::Graphics copy (resampled);
    copy.reduceClipRegion (region);
    copy.addTransform (madeWith.translated ((float) -area.getX(), (float) -area.getY()));
    copy.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    keyboard.draw (copy, held);
}
} // namespace vornith::skin::native
