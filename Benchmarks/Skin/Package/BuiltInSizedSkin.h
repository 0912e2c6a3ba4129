#pragma once

// A generated skin the size of a built-in one, written once into a
// temporary folder and removed when the program ends: a 3072 x 1744 packed
// background, 40 rotaries of 129 frames of 112 x 112, all in one art
// package, six glass planes and a keyboard of 32 pictures of 2688 x 290.

#include <juce_core/juce_core.h>

namespace quarmelo::bench
{
constexpr int builtInRotaries = 40;
constexpr int builtInFramesPerRotary = 129;
constexpr int builtInFrameSide = 112;

struct BuiltInSizedSkin
{
    BuiltInSizedSkin();
    ~BuiltInSizedSkin();

    juce::File folder;
    juce::File manifestFile;
    juce::String sha256;
};

/** The skin, written on first use. */
const BuiltInSizedSkin& builtInSizedSkin();
} // namespace quarmelo::bench
