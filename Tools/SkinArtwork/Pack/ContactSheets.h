#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::skinart
{
/** Writes PNG pictures of a generated skin root for people to look at, each
    decoded by the plug-in's own loaders: per built-in skin its main page
    (controls at mid travel, a chord held on the keyboard), a sheet of its
    rotary controls at nine positions, and its pedal board in the default
    order; and the matrix macro knobs at nine positions. Returns the files
    written; throws std::runtime_error with the loader's sentence when a
    picture cannot be opened. */
juce::Array<juce::File> writeSkinRootSheets (const juce::File& skinRoot, const juce::File& outFolder);

/** The same pictures of an expansion skin folder, named after the folder,
    and a copy of its preview. */
juce::Array<juce::File> writeExpansionSheets (const juce::File& expansion, const juce::File& outFolder);
} // namespace quarmelo::skinart
