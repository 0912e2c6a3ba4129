#pragma once

#include "UI/Skin/DisplayPlane.h"
#include "UI/Skin/GlassOptics.h"
#include "UI/Skin/KeyboardArt.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vornith::skin::native
{
/** One photograph of a rotary control at a normalised position. */
struct RotaryFrame
{
    float value = 0.0f;
    juce::Image image;
};

/** A rotary control photographed at many positions. */
struct ControlArt
{
    juce::String id;
    juce::StringArray parameterIds;
    juce::Rectangle<int> bounds;
    /** Strictly increasing values, the first exactly 0 and the last exactly 1. */
    std::vector<RotaryFrame> frames;

    /** The frame nearest a value; a value that is not finite counts as 0 and
        an exact midpoint shows the earlier frame. */
    const RotaryFrame& closestFrame (float value) const;
};

/** A decoded, verified main-page skin. Built only by load(), then immutable
    and shared as a pointer to const; the last holder to let go hands it to
    a background thread to be freed. Its images share their pixels with
    every holder, so anyone drawing into one works on a clone. */
struct Package
{
    /** Decoded pictures of one package may take at most this much memory. */
    static constexpr std::uint64_t decodedBudget = packageDecodedBudget;
    static constexpr juce::int64 largestManifestBytes = 8 * 1024 * 1024;
    static constexpr int mostControls = 512;
    static constexpr int mostDisplays = 128;
    static constexpr int mostParameterIds = 16;
    static constexpr int fewestFrames = 2;
    static constexpr int mostFrames = 2048;

    juce::String id;
    juce::String sourceSceneSha256;
    /** The digest the manifest was loaded with; a reload of the same digest
        may reuse this package. */
    juce::String manifestSha256;
    bool proofOnly = true;
    juce::Point<int> canvas;
    juce::Image background;
    /** Null when the skin has none. */
    juce::Image foreground;
    std::vector<ControlArt> controls;
    std::vector<DisplayPlane> displays;
    /** Without optics: no table (size 0) and no planes. */
    GlassOptics optics;
    /** Empty when the skin has no keyboard. */
    std::shared_ptr<const KeyboardArt> keyboard;
    /** Required control ids no control carries; only a proof may have any. */
    juce::StringArray missingControlIds;
    std::uint64_t decodedBytes = 0;

    /** Reads and verifies "skin.json" and everything it names. Throws
        std::runtime_error with the sentence the user is shown. */
    static std::shared_ptr<const Package> load (const juce::File& manifest, const juce::String& expectedSha256,
                                                const CancelTest& cancel);

    /** The same through the process-wide cache: one decoded package per
        manifest and digest while anyone holds it. */
    static std::shared_ptr<const Package> loadShared (const juce::File& manifest, const juce::String& expectedSha256,
                                                      const CancelTest& cancel);

    const ControlArt* findControl (const juce::String& controlId) const;
    const DisplayPlane* findDisplay (const juce::String& displayId) const;

    /** Drawing is in canvas pixels; the caller sets transform and clip. */
    void drawBackground (juce::Graphics& g) const;
    bool drawControl (juce::Graphics& g, const juce::String& controlId, float value) const;
    void drawForeground (juce::Graphics& g) const;
};
} // namespace vornith::skin::native
