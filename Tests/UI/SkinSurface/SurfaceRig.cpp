/*
 * Runs a skin surface against test data: the surface asks a callback for control values, which
 * come from the rig's map with 0 for an unknown id, and its repaint requests are collected in a
 * list. Loading is asynchronous, so load() starts it and then polls with refresh() until the
 * status clears. Painting goes to an off-screen image that samePixels() can compare.
 */
#include "SurfaceRig.h"

#include <chrono>
#include <thread>

namespace quarmelo::test
{
// The surface's callbacks refer to the rig, so surface stays the last member: it is built after
// the map and list they use and destroyed before them.
SurfaceRig::SurfaceRig()
    : surface (makeSurface (*this))
{
}

SurfaceRig::Surface SurfaceRig::makeSurface (SurfaceRig& rig)
{
    auto made = std::make_unique<vornith::skin::native::NativeSkinSurface> (
        [&rig] (juce::StringRef controlId, const juce::StringArray&) {
            ++rig.valueCalls;
            const auto found = rig.values.find (juce::String (controlId));
            return found != rig.values.end() ? found->second : 0.0f;
        });
    made->onRepaintArea = [&rig] (juce::Rectangle<int> area) { rig.repaints.push_back (area); };
    return made;
}

bool SurfaceRig::load()
{
    fixture.write();
    surface->loadAsync (fixture.manifestFile, fixture.sha256, surface->installedPackage());
    return waitForLoad();
}

bool SurfaceRig::waitForLoad()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (surface->status().loading)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        surface->refresh();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    // True means that loading has ended, not that it succeeded.
    return true;
}

juce::Image SurfaceRig::painted() const
{
    // A surface without a size still gets a 1 x 1 image.
    juce::Image image (juce::Image::ARGB, std::max (1, surface->getWidth()), std::max (1, surface->getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    surface->paint (g);
    return image;
}

bool samePixels (const juce::Image& first, const juce::Image& second)
{
    if (first.getBounds() != second.getBounds())
        return false;

    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            if (first.getPixelAt (x, y) != second.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace quarmelo::test
