#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::skinart
{
/** Writes PNG pictures of a generated skin root for people to look at, each
    decoded by the plug-in's own loaders: per built-in skin its main page
    (controls at mid travel, a chord held on the keyboard), a sheet of its
    rotary controls at nine positions, and its pedal board in the default
    order; the matrix macro knobs at nine positions; and for each expansion
    folder its main page and preview. Returns the files written; throws
    std::runtime_error with the loader's sentence when a picture cannot be
    opened. */
juce::Array<juce::File> writeContactSheets (const juce::File& skinRoot, const juce::Array<juce::File>& expansions,
                                            const juce::File& outFolder);
} // namespace quarmelo::skinart
