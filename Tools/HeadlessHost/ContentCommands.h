#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::host
{
/** The content library of the QUARMELO_* folders, run on the content
    workers of this process exactly as the import dialog runs it:
    - "content inspect SRC [--audio=oneshot|wavetable]" reviews a package,
      folder, preset or audio file and prints the plan: package id, version
      and name, one line per item (kind, id, name, SHA-256, bank), notices,
      conflicts, the blocking error and the total size;
    - "content install SRC --kinds=presets,skins,oneshots,wavetables
      [--audio=...]" reviews it and installs the chosen kinds, printing the
      progress and then the message;
    - "content list" prints every installed item (kind, id, name, SHA-256,
      package; the factory library first) and names each damaged package.
    A refusal prints the library's sentence and exits 1. No staging folder
    outlives the command. */
int runContentCommand (const juce::ArgumentList& args);

/** "skin remove ID": removes every installed copy of an expansion skin, as
    the editor's settings do; prints the message, or the sentence and exits 1. */
int runSkinCommand (const juce::ArgumentList& args);
} // namespace quarmelo::host
