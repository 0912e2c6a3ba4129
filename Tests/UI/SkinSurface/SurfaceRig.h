#pragma once

#include "SkinPackageFixture.h"

#include "UI/SkinSurface/NativeSkinSurface.h"

#include <map>
#include <memory>
#include <vector>

namespace quarmelo::test
{
/** A skin surface over a small skin written at test time (the package
    fixture's 64 x 48 canvas with its "cutoff" rotary of frames at 0, 0.5
    and 1), fed control values from a map and recording every area it asks
    to repaint. */
class SurfaceRig
{
public:
    using Surface = std::unique_ptr<vornith::skin::native::NativeSkinSurface>;

    SurfaceRig();

    /** A further surface reading this rig's values and recording its repaints. */
    static Surface makeSurface (SurfaceRig& rig);

    /** Writes the manifest, asks the surface for it and refreshes until the
        load is taken; false when it never finishes. */
    bool load();
    /** Refreshes until the pending load is taken. */
    bool waitForLoad();

    /** The surface painted into a fresh transparent image of its size. */
    juce::Image painted() const;

    SkinPackageFixture fixture;
    std::map<juce::String, float> values;
    int valueCalls = 0;
    std::vector<juce::Rectangle<int>> repaints;
    Surface surface;
};

/** Whether two images hold the same pixels. */
bool samePixels (const juce::Image& first, const juce::Image& second);
} // namespace quarmelo::test
