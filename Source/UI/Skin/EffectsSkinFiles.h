#pragma once

#include "UI/Skin/EffectsSkinPackage.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace vornith::skin::native::effects
{
/** Whether a JSON object has the key at all (a key holding null counts). */
bool hasKey (const juce::var& object, const char* key);

/** The elements of an array of exactly `size`, or null. */
const juce::Array<juce::var>* arrayOfSize (const juce::var& value, int size);

/** True for a whole JSON number from `lowest` to `highest`. */
bool isWholeIn (const juce::var& value, juce::int64 lowest, juce::int64 highest);

/** True for 64 hexadecimal digits in either case. Effects descriptors name
    their files this way and are compared ignoring case, then kept in lower
    case. */
bool isHexDigest (const juce::String& text);

/** A whole JSON number, also when the parser gave it as a real (2.0 is 2);
    nothing for any other value. */
std::optional<juce::int64> wholeNumber (const juce::var& value);

/** Any JSON value converted to an integer the way the framework converts
    it (text by its leading digits, void as 0), except that reals beyond the
    64-bit range saturate instead of being undefined. */
juce::int64 integerOf (const juce::var& value);

/** The same, saturated to the range of int. */
int intOf (const juce::var& value);

/** A file a descriptor names by a relative path below `root` (".." resolved
    by the text alone). Throws "FX package path must be relative" for an
    empty or absolute path, "FX package path escapes its root" for one that
    lands outside `root`. */
juce::File child (const juce::File& root, const juce::String& path);

/** The "bounds" [x, y, w, h] of a shadow object, whole pixels inside the
    canvas. Throws "Missing FX shadow bounds", "FX shadow bounds must be
    integers" or "FX shadow bounds escape canvas". */
juce::Rectangle<int> shadowBounds (const juce::var& shadow, juce::Point<int> canvas);

/** The same with another sentence for bounds that are not whole pixels
    (version 1 descriptors call those an escape from the canvas). */
juce::Rectangle<int> shadowBounds (const juce::var& shadow, juce::Point<int> canvas, const char* notWholePixels);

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

/** A version 1 receiver shadow: a PNG of 1 byte to 16 MiB whose lower-case
    digest is exactly `sha256`, decoding to a picture with alpha of exactly
    width x height. The size its header declares is compared before a pixel
    is decoded, so a small file cannot make the reader allocate gigabytes.
    Throws "Missing or oversized FX shadow", "FX shadow hash mismatch" or
    "Invalid FX shadow alpha image". */
juce::Image loadReceiverShadow (const juce::File& file, const juce::String& sha256, int width, int height);
} // namespace vornith::skin::native::effects
