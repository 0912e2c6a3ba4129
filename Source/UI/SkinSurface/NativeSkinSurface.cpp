/*
 * Collects finished package loads on a timer, turns control values into frames and paints the
 * layers. A tick runs through refresh(): a new package first resets what depended on the old one,
 * then the values are polled, and an install ends with a full repaint. Between installs, value,
 * overlay and note changes are compared with the stored state and sent as canvas rectangles
 * through invalidateSource(). Painting doesn't ask for values; it uses those the last poll stored.
 * Patches are tied to the installed package's generation.
 */
#include "UI/SkinSurface/NativeSkinSurface.h"

#include <cmath>

namespace vornith::skin::native
{
namespace
{
// A value the page cannot express shows the rest position.
float shownValue (float value) noexcept
{
    // Infinities count as not expressible too, so positive infinity shows 0, whereas a finite 1.3
    // shows 1.
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}
} // namespace

NativeSkinSurface::NativeSkinSurface (ValueCallback callback)
    : valueCallback (std::move (callback))
{
    setInterceptsMouseClicks (false, false);
    setComponentID ("quarmelo.native-skin-surface");
    startTimerHz (pollsPerSecond);
}

NativeSkinSurface::~NativeSkinSurface()
{
    stopTimer();
    // A load still running ends as obsolete; its package is never taken.
    loader.cancel();
}

void NativeSkinSurface::loadAsync (const juce::File& manifest, const juce::String& sha256,
                                   std::shared_ptr<const Package> previous)
{
    loadStatus.loading = true;
    loadStatus.error.clear();
    loadStatus.requestGeneration = loader.loadAsync (manifest, sha256, std::move (previous));
}

void NativeSkinSurface::timerCallback()
{
    // A pending load is collected even while the surface is hidden, so the owner still hears of
    // its end. Value polling alone waits until the surface is shown.
    if (loadStatus.loading || shownInWindow (*this))
        refresh();
}

void NativeSkinSurface::refresh()
{
    auto installed = false;

    // The surface may no longer exist here, so no member may be touched after a false result.
    if (! takeFinishedLoad (installed))
        return;

    pollValues (installed);

    if (installed)
        repaintArea (getLocalBounds());
}

bool NativeSkinSurface::takeFinishedLoad (bool& installed)
{
    const auto completion = loader.takeLatest();

    if (completion == nullptr)
        return true;

    // Cleared before the callback runs, because the patch setters refuse while a load is pending;
    // the owner can therefore supply patches from inside onLoadCompleted.
    loadStatus.loading = false;
    loadStatus.error = completion->error;

    // A failed load leaves the installed package, its values and patches.
    if (completion->package != nullptr)
    {
        install (*completion);
        installed = true;
    }

    if (onLoadCompleted)
    {
        const juce::Component::SafePointer<NativeSkinSurface> alive (this);
        onLoadCompleted();

        if (alive == nullptr)
            return false;
    }

    return true;
}

void NativeSkinSurface::install (const PackageLoader::Completion& completion)
{
    package = completion.package;
    loadStatus.loadedGeneration = completion.generation;
    // One value per control, matched by index. The zeros are placeholders until pollValues(),
    // which runs after the callback, so a callback reading controlValues() right after an install
    // sees only zeros.
    values.assign (package->controls.size(), 0.0f);
    // Old patches were made for the previous generation and the view-sized pictures from its
    // images, so none may outlive it. The held notes do not depend on the package and stay.
    displayPatches.clear();
    overlayPatches.clear();
    viewBackground.clear();
    viewForeground.clear();
    viewKeyboard.clear();

    loadStatus.loaded = true;
    loadStatus.proofOnly = package->proofOnly;
    loadStatus.packageId = package->id;
    loadStatus.controlCount = package->controls.size();
    loadStatus.decodedBytes = package->decodedBytes;
    loadStatus.missingControlIds = package->missingControlIds;
    loadStatus.hasKeyboard = package->keyboard != nullptr;
}

// After an install every value is stored without invalidating single controls, since refresh()
// then repaints the whole view.
void NativeSkinSurface::pollValues (bool justInstalled)
{
    if (package == nullptr || ! valueCallback)
        return;

    const auto& controls = package->controls;

    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& control = controls[i];
        const auto value = shownValue (valueCallback (control.id, control.parameterIds));

        // Most polls find every value as it was; finding a frame walks the
        // control's frames, which a poll 30 times a second finds out of
        // the cache, so an unmoved value skips it.
        if (value == values[i] && ! justInstalled)
            continue;

        // The frame shown, not the raw value, decides: a change within one
        // frame's reach repaints nothing but is kept for the next compare.
        if (! justInstalled && &control.closestFrame (values[i]) != &control.closestFrame (value))
            invalidateSource (control.bounds);

        values[i] = value;
    }
}

juce::AffineTransform NativeSkinSurface::sourceToView() const
{
    if (package == nullptr || getWidth() <= 0 || getHeight() <= 0 || package->canvas.x <= 0 || package->canvas.y <= 0)
        return {};

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto canvasWidth = (float) package->canvas.x;
    const auto canvasHeight = (float) package->canvas.y;
    // The smaller ratio keeps the whole canvas visible. A 1000 by 500 canvas in a 500 by 400 view
    // gets min (0.5, 0.8) = 0.5, fills 500 by 250 and is moved down by (400 - 250) / 2 = 75.
    const auto scale = std::min (width / canvasWidth, height / canvasHeight);

    return juce::AffineTransform::scale (scale).translated ((width - canvasWidth * scale) * 0.5f,
                                                           (height - canvasHeight * scale) * 0.5f);
}

void NativeSkinSurface::invalidateSource (juce::Rectangle<int> area)
{
    // With that same scale of 0.5 and shift of 75, the canvas rectangle 10, 10, 100, 50 becomes 5,
    // 80, 50, 25, and grows to 3, 78, 54, 29.
    const auto shown = area.toFloat().transformedBy (sourceToView()).getSmallestIntegerContainer();
    // Resampling reaches a pixel or so past the rectangle's edges.
    const auto grown = shown.expanded (2);
    repaintArea (grown.withSize (std::max (0, grown.getWidth()), std::max (0, grown.getHeight())));
}

void NativeSkinSurface::repaintArea (juce::Rectangle<int> area)
{
    if (onRepaintArea)
        onRepaintArea (area);

    repaint (area);
}

bool NativeSkinSurface::setOverlayPatches (std::uint64_t generation, std::vector<OverlayPatch> patches)
{
    if (package == nullptr || generation != loadStatus.loadedGeneration || loadStatus.loading
        || patches.size() > (size_t) mostOverlayPatches || ! overlayPatchesFit (patches, package->canvas))
        return false;

    // Must come before the move, while the member still holds the old list to compare with.
    forEachChangedPatchArea (overlayPatches, patches, [this] (juce::Rectangle<int> area) { invalidateSource (area); });
    overlayPatches = std::move (patches);
    return true;
}

bool NativeSkinSurface::setDisplayPatches (std::uint64_t generation, std::vector<DisplayPatch> patches)
{
    if (package == nullptr || generation != loadStatus.loadedGeneration || loadStatus.loading
        || ! displayPatchesFit (patches, *package))
        return false;

    displayPatches = std::move (patches);
    // Display patches are not compared with the old ones; each accepted list repaints the whole
    // component.
    repaintArea (getLocalBounds());
    return true;
}

void NativeSkinSurface::setKeyboardNotes (const KeyboardArt::HeldNotes& notes)
{
    if (package != nullptr && package->keyboard != nullptr)
        forEachChangedKeyboardStrip (*package->keyboard, keyboardNotes, notes,
                                     [this] (juce::Rectangle<int> area) { invalidateSource (area); });

    // Stored even when no keyboard is installed, so one that arrives later is drawn with the notes
    // already held.
    keyboardNotes = notes;
}

void NativeSkinSurface::paint (juce::Graphics& g)
{
    if (package == nullptr)
        return;

    const auto toView = sourceToView();
    const juce::Point<int> size { getWidth(), getHeight() };

    // Drawn outside the transformed block, because it receives the transform and view size itself;
    // under the added transform it would be scaled twice. The same holds for the foreground and
    // keyboard.
    viewBackground.draw (g, package->background, toView, size);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (toView);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        paintControls (g);
        paintPatches (g);
    }

    if (package->foreground.isValid())
        viewForeground.draw (g, package->foreground, toView, size);

    viewKeyboard.draw (g, package->keyboard, keyboardNotes, toView);
}

void NativeSkinSurface::paintControls (juce::Graphics& g) const
{
    const auto& controls = package->controls;

    for (size_t i = 0; i < controls.size() && i < values.size(); ++i)
    {
        const auto& control = controls[i];

        // The transform is already in place, so the clip is tested in canvas pixels, the units of
        // the bounds.
        if (g.clipRegionIntersects (control.bounds))
            g.drawImageAt (control.closestFrame (values[i]).image, control.bounds.getX(), control.bounds.getY());
    }
}

void NativeSkinSurface::paintPatches (juce::Graphics& g) const
{
    // Display patches carry only an id, so their position comes from the package; an id it does
    // not know is skipped. Overlay patches bring their own bounds and are drawn on top.
    for (const auto& patch : displayPatches)
        if (const auto* display = package->findDisplay (patch.id))
            g.drawImageAt (patch.image, display->bounds.getX(), display->bounds.getY());

    for (const auto& patch : overlayPatches)
        if (g.clipRegionIntersects (patch.bounds))
            g.drawImageAt (patch.image, patch.bounds.getX(), patch.bounds.getY());
}
} // namespace vornith::skin::native
