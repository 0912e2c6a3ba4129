/*
 * Checks lists of pictures before they are laid over a skin, and works out which canvas areas need
 * repainting when such a list or the held notes change. The fit checks judge a whole list at once
 * and accept an empty one. The change functions keep no state: they compare the caller's before
 * and after values and pass rectangles to a callback.
 */
#include "UI/SkinSurface/SurfacePatches.h"

#include <algorithm>

namespace vornith::skin::native
{
namespace
{
bool fitsCanvas (juce::Rectangle<int> bounds, juce::Point<int> canvas) noexcept
{
    // Compared in 64 bits: x + width must not wrap for enormous values.
    return bounds.getX() >= 0 && bounds.getY() >= 0
           && (juce::int64) bounds.getX() + bounds.getWidth() <= canvas.x
           && (juce::int64) bounds.getY() + bounds.getHeight() <= canvas.y;
}

bool imageMatches (const juce::Image& image, int width, int height) noexcept
{
    return image.isValid() && image.getWidth() == width && image.getHeight() == height;
}

// Ids need not be unique here: the first match in list order is the one compared. The pointer
// refers into `patches`, so it holds only while that vector is unmodified.
const OverlayPatch* firstWithId (const std::vector<OverlayPatch>& patches, const juce::String& id)
{
    const auto found = std::find_if (patches.begin(), patches.end(),
                                     [&] (const OverlayPatch& patch) { return patch.id == id; });
    return found != patches.end() ? &*found : nullptr;
}

bool unchanged (const OverlayPatch& patch, const OverlayPatch* counterpart) noexcept
{
    return counterpart != nullptr && counterpart->bounds == patch.bounds && counterpart->image == patch.image;
}
} // namespace

bool overlayPatchesFit (const std::vector<OverlayPatch>& patches, juce::Point<int> canvas)
{
    return std::all_of (patches.begin(), patches.end(), [&] (const OverlayPatch& patch) {
        return fitsCanvas (patch.bounds, canvas)
               && imageMatches (patch.image, patch.bounds.getWidth(), patch.bounds.getHeight());
    });
}

bool displayPatchesFit (const std::vector<DisplayPatch>& patches, const Package& package)
{
    return std::all_of (patches.begin(), patches.end(), [&] (const DisplayPatch& patch) {
        const auto* display = package.findDisplay (patch.id);
        return display != nullptr
               && imageMatches (patch.image, display->bounds.getWidth(), display->bounds.getHeight());
    });
}

void forEachChangedPatchArea (const std::vector<OverlayPatch>& before, const std::vector<OverlayPatch>& after,
                              const std::function<void (juce::Rectangle<int>)>& repaint)
{
    // A patch moved from x 10 to x 40 reports its old bounds here and its new ones in the second
    // loop. A new image at the same place reports the same rectangle twice.
    for (const auto& old : before)
        if (! unchanged (old, firstWithId (after, old.id)))
            repaint (old.bounds);

    for (const auto& fresh : after)
        if (! unchanged (fresh, firstWithId (before, fresh.id)))
            repaint (fresh.bounds);
}

void forEachChangedKeyboardStrip (const KeyboardArt& keyboard, const KeyboardArt::HeldNotes& before,
                                  const KeyboardArt::HeldNotes& after,
                                  const std::function<void (juce::Rectangle<int>)>& repaint)
{
    // A strip's x counts from the keyboard's left edge: with the keyboard at 100, a strip at 30 is
    // repainted from 130.
    for (const auto& strip : keyboard.strips)
        if (keyboard.frameFor (strip, before) != keyboard.frameFor (strip, after))
            repaint ({ keyboard.bounds.getX() + strip.x, keyboard.bounds.getY(), strip.width,
                       keyboard.bounds.getHeight() });
}
} // namespace vornith::skin::native
