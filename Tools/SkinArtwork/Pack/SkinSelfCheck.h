#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quarmelo::skinart
{
/** What one loader run cost: the name of what was loaded, the decoded bytes
    it held and the budget they must stay within, and the time it took. */
struct SelfCheckLine
{
    juce::String what;
    std::uint64_t decodedBytes = 0;
    std::uint64_t budget = 0;
    double seconds = 0.0;
    /** The bytes are the files' size on disk, not decoded pixels. */
    bool onDisk = false;
};

/** The first refusal of a self-check: where it happened and the sentence the
    product's loader gave, exactly as the loader wrote it. */
struct SelfCheckFailure
{
    juce::String where;
    juce::String sentence;
};

struct SelfCheckResult
{
    std::vector<SelfCheckLine> lines;
    std::optional<SelfCheckFailure> failure;

    bool passed() const { return ! failure.has_value(); }
};

/** Which parts of a skin root the self-check opens. */
struct SelfCheckScope
{
    /** Built-in skin identifiers whose main page must be offered and load;
        every other built-in skin found in the root is checked as well. */
    juce::StringArray requiredSkins;
    /** Open the built-in skins at all; off when only expansions are checked
        against a layout that is known good. */
    bool builtInSkins = true;
    /** Every pedal order of every effects page (120 loads a skin) instead of
        the default order alone. */
    bool allOrders = true;
    /** Require "matrix/macros.json". */
    bool matrixMacros = true;
    /** Expansion skin folders (holding "package.json") to validate against
        the root, with every pedal order. */
    juce::Array<juce::File> expansions;
    /** Called after each line; may print it. */
    std::function<void (const SelfCheckLine&)> progress;
};

/** Opens a generated skin root the way the plug-in does, with the
    plug-in's own loaders and their budgets, and stops at the first refusal:
    the shared store metadata, every offered main-page package with its
    keyboard, every effects page for each pedal order, the matrix macro
    artwork and the expansion skins. Proof artwork is never admitted. */
SelfCheckResult runSelfCheck (const juce::File& skinRoot, const SelfCheckScope& scope);

/** The 120 pedal orders as slot origins per effect engine, the default rack
    order first. */
std::vector<std::array<int, 5>> allPedalOrders();

/** Files and bytes below a folder. */
struct FolderSize
{
    int files = 0;
    std::uint64_t bytes = 0;
};
FolderSize measureFolder (const juce::File& folder);
} // namespace quarmelo::skinart
