#pragma once

#include "SkinPictures.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <utility>

namespace quarmelo::test
{
/** A macro knob manifest written with its frames. */
struct WrittenMatrixMacros
{
    /** "matrix/macros.json" below the folder written into. */
    juce::File manifest;
    /** The file of frame k of macro `index`. */
    juce::File frame (int index, int k) const;
};

/** Writes the macro knob artwork of the matrix page: 129 PNG frames for each
    of the four macros, their SHA-256 taken from the bytes written, and the
    manifest "matrix/macros.json" that lists them. Frame k of macro i lies
    at "matrix/macro-<i>/frame-<kkk>.png".

    By default every frame is a small RGBA picture of one colour of its own
    (`frameColour`); `picture` puts any other PNG in its place, so a test
    changes one frame and still gets artwork that is consistent otherwise,
    and a generator hands in its rendered knob frames. */
struct MatrixMacroWriter
{
    static constexpr int macroCount = 4;
    static constexpr int framesPerMacro = 129;

    /** The design source ids of the four macro knobs, by index. */
    static const std::array<const char*, macroCount> sourceIds;

    /** The solid colour of the default frame k of macro `index`. */
    static juce::Colour frameColour (int index, int k);

    /** A PNG of one colour, RGBA (colour type 6) or RGB without alpha. */
    static juce::MemoryBlock solidPng (int width, int height, juce::Colour colour, bool withAlpha = true);

    WrittenMatrixMacros writeTo (const juce::File& folder) const;

    /** The manifest object alone, each frame listed with the path and
        digest `entry` gives for it, after `editManifest`. */
    juce::var manifest (const std::function<std::pair<juce::String, juce::String> (int index, int k)>& entry) const;

    /** The path of frame k of macro `index` relative to the manifest. */
    static juce::String framePath (int index, int k);

    /** Edge of the default square frames. */
    int frameEdge = 16;
    bool proofOnly = false;
    juce::String sourceSceneSha256 = juce::String::repeatedString ("5e", 32);

    /** The PNG bytes of frame k of macro `index`; empty for the default. */
    std::function<juce::MemoryBlock (int index, int k)> picture;
    /** Applied to the manifest object last, before it is written: its
        "controls" hold the control objects with their "frames". */
    std::function<void (juce::DynamicObject&)> editManifest;
};

/** The frame object k of control `control` in a manifest being edited. */
juce::DynamicObject& manifestFrame (juce::DynamicObject& manifest, int control, int k);

/** The control object `control` in a manifest being edited. */
juce::DynamicObject& manifestControl (juce::DynamicObject& manifest, int control);
} // namespace quarmelo::test
