#pragma once

#include "PngWriter.h"
#include "TestFolders.h"

#include "UI/Skin/Package.h"

#include <functional>
#include <memory>

namespace quarmelo::test
{
/** A small main-page skin written into a scratch folder at test time: a
    64 x 48 canvas, a background, one rotary "cutoff" of three frames at
    (4, 4, 8, 8) and one display "screen". Tests change the manifest object
    or the files, then write(): every digest is recomputed from what is on
    disk when it is written. */
class SkinPackageFixture
{
public:
    SkinPackageFixture();

    /** A PNG of the picture at `relativePath`, and its reference object
        ("path" and "sha256"). */
    juce::var pngFile (const juce::String& relativePath, const RgbaPicture& picture, bool withAlpha = false) const;

    /** Raw bytes at `relativePath` with their reference object. */
    juce::var rawFile (const juce::String& relativePath, const juce::MemoryBlock& bytes) const;

    /** A control object with frames at the given values, each a PNG file of
        the bounds' size. */
    juce::var rotary (const juce::String& id, juce::Rectangle<int> bounds, const std::vector<double>& values) const;

    /** A display object with these corners. */
    static juce::var display (const juce::String& id, const std::vector<std::pair<double, double>>& corners);

    /** Writes "skin.json" (as JSON text, or `text` when given) and sets
        `sha256` to the digest of what was written. */
    juce::File write();
    void writeText (const juce::String& text);

    std::shared_ptr<const vornith::skin::native::Package> load (const vornith::skin::native::CancelTest& cancel = {});
    /** The refusal of write() then load(), or "" when it loads. */
    juce::String refusal (const vornith::skin::native::CancelTest& cancel = {});

    /** Sets a key of a manifest object. */
    static void set (const juce::var& object, const juce::String& key, const juce::var& value);

    ScratchFolder scratch;
    juce::File manifestFile;
    juce::var manifest;
    juce::String sha256;
};

/** Adds a value to an array held in a var. */
void appendTo (const juce::var& list, const juce::var& value);

/** An array var of numbers. */
juce::var numbers (const std::vector<double>& values);
} // namespace quarmelo::test
