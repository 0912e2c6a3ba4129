#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::host
{
/** "presets list [--bank=N]": the preset library on the QUARMELO_* folders,
    one row a line: index, bank, category, name, identity and "hidden". */
int runPresetsCommand (const juce::ArgumentList& args);

/** "bank export --out=F (--bank=N|--user=N|--curated=N)", "bank import SRC",
    "bank delete N [--yes]" (without --yes only the plan is shown). Runs the
    instrument's own library code in this process, as an open editor would;
    a refusal prints the library's sentence and exits 1. */
int runBankCommand (const juce::ArgumentList& args);
} // namespace quarmelo::host
