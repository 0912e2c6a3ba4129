#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::skinart::effects
{
/** Loads every effects skin below the root with the product's loader
    (through its shared cache, as the editor does) for all 120 pedal orders
    and checks the decoded-memory budgets of a selection (512 MiB) and of a
    version 1 skin (2 GiB). Throws std::runtime_error with the loader's own
    sentence on a refusal; returns one line per skin. */
juce::StringArray checkEffectsSkins (const juce::File& skinRoot);
} // namespace quarmelo::skinart::effects
