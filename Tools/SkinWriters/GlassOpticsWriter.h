#pragma once

#include "SkinPictures.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace quarmelo::test
{
/** One glass plane of a fixture: its bounds, mask picture (with alpha) and
    the two linear maps of three floats per pixel. */
struct GlassPlaneFixture
{
    juce::String id;
    juce::Rectangle<int> bounds;
    RgbaPicture mask;
    std::vector<float> reflection;
    std::vector<float> transmission;
};

/** Writes the "optics" object of a skin manifest with its files at test
    time: the colour table picture, and per plane a mask PNG and the raw
    float32 reflection and transmission maps. Every digest in the object is
    taken from the bytes written, so a test changes the data here (a map one
    float short, a negative value) and still gets a consistent object; keys
    it changes in the returned object are its own. */
struct GlassOpticsWriter
{
    /** A 3-texel table (a distinct colour per texel) and two planes inside a
        64 x 48 canvas, their maps well inside a linear maximum of 1. */
    static GlassOpticsWriter standard();

    /** Adds a plane with a fully covering mask, transmission 0.75 and
        reflection 0.125. */
    GlassOpticsWriter& withPlane (const juce::String& id, juce::Rectangle<int> bounds);

    /** The colour of table texel (r, g, b) as written. */
    static juce::Colour texelColour (int r, int g, int b, int size);

    /** Writes the files into `folder` (below `prefix`, a relative folder
        ending in "/" or empty) and returns the "optics" object. */
    juce::var writeTo (const juce::File& folder, const juce::String& prefix = {}) const;

    int lutSize = 3;
    double linearMax = 1.0;
    double shaperStrength = 16.0;
    /** The table picture; by default size * size by size texels. */
    RgbaPicture lut;
    std::vector<GlassPlaneFixture> planes;
};

/** The raw little-endian bytes of a float map, as linear map files hold them. */
juce::MemoryBlock floatBytes (const std::vector<float>& values);

/** The bytes of a PNG of the picture, with an alpha channel when asked. */
juce::MemoryBlock pngBytes (const RgbaPicture& picture, bool withAlpha);

/** Writes bytes to folder/relativePath (creating folders) and returns the
    file reference object {"path", "sha256"} naming them. */
juce::var writeReferencedFile (const juce::File& folder, const juce::String& relativePath, const juce::MemoryBlock& bytes);
} // namespace quarmelo::test
