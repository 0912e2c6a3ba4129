#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::skinart
{
/** `write --out <root> [--scale s] [--fx-v2]`: a plain skin root with the
    three built-in skins. `arguments` are those after the command's name.
    Returns the process exit code (0 written, 1 a part failed, 2 usage). */
int runWriteCommand (const juce::StringArray& arguments);
} // namespace quarmelo::skinart
