#pragma once

#include "UI/Skin/EffectsSkinPackage.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace vornith::skin::native::effects
{
/** True for 64 hexadecimal digits in either case. Effects descriptors name
    their files this way and are compared ignoring case, then kept in lower
    case. */
bool isHexDigest (const juce::String& text);

/** A whole JSON number, also when the parser gave it as a real (2.0 is 2);
    nothing for any other value. */
std::optional<juce::int64> wholeNumber (const juce::var& value);

/** A file a descriptor names by a relative path below `root` (".." resolved
    by the text alone). Throws "FX package path must be relative" for an
    empty or absolute path, "FX package path escapes its root" for one that
    lands outside `root`. */
juce::File child (const juce::File& root, const juce::String& path);

/** The "bounds" [x, y, w, h] of a shadow object, whole pixels inside the
    canvas. Throws "Missing FX shadow bounds", "FX shadow bounds must be
    integers" or "FX shadow bounds escape canvas". */
juce::Rectangle<int> shadowBounds (const juce::var& shadow, juce::Point<int> canvas);

/** Throws "FX destination order is invalid" unless the five positions are
    the five slot origins, each once. */
void validatePositions (const EffectsPositions& positions);

/** The width and height a PNG's header declares, or nothing when the bytes
    do not begin with a PNG signature and header. */
std::optional<juce::Point<int>> pngHeaderSize (const juce::MemoryBlock& bytes);

/** An order background or shadow picture: a PNG of 1 byte to 64 MiB whose
    digest matches `sha256` (either case) and whose header declares exactly
    `size`, which is checked before a pixel is decoded. Throws "Missing or
    oversized FX PNG", "FX PNG read failed", "FX PNG hash mismatch", "FX PNG
    canvas header differs" or "Invalid FX PNG image". */
juce::Image loadPng (const juce::File& file, const juce::String& sha256, juce::Point<int> size);
} // namespace vornith::skin::native::effects
