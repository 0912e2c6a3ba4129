#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::host
{
/** Prints identity, buses and every automatable parameter. */
int runInfoCommand (const juce::ArgumentList& args);

/** Renders a MIDI file or the built-in sequence to WAV, optionally restoring
    and saving the state blob around the render. */
int runRenderCommand (const juce::ArgumentList& args);

/** Times held notes of a reference patch through the bundle, block by block. */
int runBenchCommand (const juce::ArgumentList& args);

/** Renders one One Note phrase per mood, One Note switched on through the saved state. */
int runOneNoteCommand (const juce::ArgumentList& args);

void printUsage();
} // namespace quarmelo::host
