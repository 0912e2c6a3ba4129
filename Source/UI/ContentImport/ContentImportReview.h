#pragma once

#include "State/Content/ContentPlan.h"

#include <juce_core/juce_core.h>

#include <array>

namespace vornith::ui::contentimport
{
/** The kind names of the four toggles, by kind index (bit 1 << index). */
const std::array<const char*, 4>& kindNames();

/** The sounds the selected presets cannot do without: every one-shot and
    wavetable of the package that some preset names (id and SHA-256) among
    its dependencies. They are installed with the presets even when their
    own kind is not selected. */
struct KeptAssets
{
    /** Distinct kept items (id "@" SHA-256) by kind index. */
    std::array<int, 4> keys {};
    /** The kind bits with at least one kept item. */
    unsigned int kinds = 0;
    /** Display names of the kept items, each once, in the order found. */
    juce::StringArray names;
};

/** The assets the package's presets keep. */
KeptAssets keptAssets (const state::content::Plan&);

/** What stops an installation of these kinds: the plan's general problem,
    then the problems of each kind in the mask, presets first. */
juce::StringArray blockingProblems (const state::content::Plan&, unsigned int kinds);

/** The review text: package, size and version, the banks kept, the kept
    assets, the plan's notices, then either the problems to resolve or the
    line that invites the import. */
juce::String reviewText (const state::content::Plan&, const KeptAssets&, const juce::StringArray& problems);
} // namespace vornith::ui::contentimport
