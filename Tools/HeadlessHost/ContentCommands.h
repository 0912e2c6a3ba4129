#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::host
{
/** "content inspect SRC [--audio=oneshot|wavetable]": reviews a content
    package, folder, preset or audio file exactly as the import dialog does,
    on the content workers of this process, against the QUARMELO_* folders,
    and prints the plan: package id, version and name, one line per item
    (kind, id, name, SHA-256, bank), notices, conflicts, the blocking error
    and the total size. A refusal prints the review's sentence and exits 1.
    The staging folder is removed before the command returns. */
int runContentCommand (const juce::ArgumentList& args);
} // namespace quarmelo::host
