#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::skinart
{
struct EffectsArtOptions
{
    /** Pictures are painted at 2 x `scale` pixels per page unit. */
    float scale = 1.0f;
    /** Silver's effects as a version 2 descriptor with PNG order backgrounds
        (tests, development); Ember, which takes its pedals from a version 3
        Silver, is then left out. */
    bool silverVersion2 = false;
};

/** What was written, for the tool's report. */
struct EffectsArtSummary
{
    juce::StringArray effectsManifests;
    juce::int64 bytes = 0;
    int files = 0;
};

/** Paints the live pedal board in each console's finish and writes the
    effects folders below a skin root: silver-console/effects (version 3,
    translated pedals, composite source, the order tile archive of Silver
    and Ember), ember-walnut/effects (version 3, grounded, Silver's pedals
    and the shared archive, rail correction) and black-console/effects
    (version 1). JUCE's GUI side must be initialised; message thread. */
EffectsArtSummary writeBuiltInEffects (const juce::File& skinRoot, const EffectsArtOptions& options);

/** Loads every effects skin below the root through the product's loader for
    all 120 pedal orders and checks the decoded-memory budgets; throws
    std::runtime_error with the loader's own sentence on a refusal. Returns
    one line per skin. */
juce::StringArray checkBuiltInEffects (const juce::File& skinRoot);
} // namespace quarmelo::skinart
