#pragma once

#include "SkinPictures.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <map>

namespace quarmelo::test
{
/** A keyboard manifest written with its files. */
struct WrittenKeyboard
{
    juce::File manifest;
    juce::String sha256;
    /** Relative to the folder the keyboard was written into. */
    juce::String manifestPath;
};

/** Writes a keyboard at test time: 32 opaque pictures (picture m a solid
    colour of its own), strips of five keys, an optional qualification file
    with "PASS" and the manifest. Every digest is taken from the bytes
    written, after the edits below, so a test changes one thing and still
    gets a keyboard that is consistent otherwise. */
struct KeyboardWriter
{
    /** A 20 x 6 keyboard at (2, 4) of a 64 x 32 canvas, notes 60..79 in four
        strips of five columns, qualified. */
    KeyboardWriter();

    /** Writes everything below `folder`/`prefix` (a relative folder ending
        in "/", or empty). */
    WrittenKeyboard writeTo (const juce::File& folder, const juce::String& prefix = {}) const;

    /** The solid colour of picture `mask`. */
    static juce::Colour frameColour (int mask);

    juce::Point<int> canvas { 64, 32 };
    juce::Rectangle<int> bounds { 2, 4, 20, 6 };
    int firstNote = 60;
    int lastNote = 79;
    /** Strips as (x, width, first note); each covers five consecutive notes. */
    std::vector<std::array<int, 3>> strips { { 0, 5, 60 }, { 5, 5, 65 }, { 10, 5, 70 }, { 15, 5, 75 } };
    std::array<RgbaPicture, 32> frames;
    /** PNG files written in place of a picture's own, by mask (a damaged
        or oversized header, say); their digests are still the true ones. */
    std::map<int, juce::MemoryBlock> framePngs;
    /** Frames written with an alpha channel (as RGBA PNGs). */
    bool framesWithAlpha = false;
    bool qualified = true;
    juce::String sourceSceneSha256 = juce::String::repeatedString ("ab", 32);

    /** Applied to the qualification object before it is written. */
    std::function<void (juce::DynamicObject&)> editQualification;
    /** Applied to the manifest object last, before it is written. */
    std::function<void (juce::DynamicObject&)> editManifest;
};
} // namespace quarmelo::test
