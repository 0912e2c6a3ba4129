#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::host
{
/** A folder for the run's own settings and fixtures, made on first use and
    removed when the program ends (after the pictures are taken). */
const juce::File& scenarioRunFolder();

/** Points an environment variable at a file or folder; the plug-in, loaded
    into this process, reads it the next time it looks. */
void setPathVariable (const char* name, const juce::File& file);
} // namespace quarmelo::host
