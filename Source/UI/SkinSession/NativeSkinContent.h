#pragma once

#include "UI/Skin/DisplayPlane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace vornith::skin::native
{
/** The picture plane of a projected control: its "sourcePlaneQuadFullPixels"
    corners checked against the canvas, named after its "sourceId". Throws
    std::invalid_argument "Missing projected widget quad" or "Invalid
    projected widget corner", or the display plane's runtime errors. */
DisplayPlane planeFor (const juce::var& control, juce::Point<int> canvas);

/** A compact fingerprint of what a live widget shows now, compared only for
    equality; none for kinds whose content cannot be told from their
    fields, which are then re-rendered every time. */
std::optional<juce::MemoryBlock> nativeSkinContentKey (juce::Component& component, const juce::String& ref);

/** The same key written into `out`, emptied first, so that a caller keying
    many widgets on every tick reuses one buffer; false where
    nativeSkinContentKey() gives none, and what `out` then holds is no key. */
bool writeNativeSkinContentKey (juce::MemoryOutputStream& out, juce::Component& component, const juce::String& ref);

/** The widget re-rendered at `scale` into a software ARGB image of at least
    1 x 1 pixels: painted in the photograph's style for known kinds, a plain
    snapshot (children included) for any other. */
juce::Image captureNativeSkinContent (juce::Component& component, const juce::String& ref, float scale);

/** Paints the widget's content in its own coordinates with the skin's
    fonts and inks and none of its chrome; false for kinds it does not know,
    which leaves `g` untouched. */
bool paintNativeSkinContent (juce::Graphics& g, juce::Component& component, const juce::String& ref);

/** A selector's text in the screen face, shortened to fit `area`'s width
    and centred in it. */
juce::Path nativeSelectorTextPath (const juce::String& text, juce::Rectangle<float> area, float fontHeight);
} // namespace vornith::skin::native
