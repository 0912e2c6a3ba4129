#pragma once

#include "ExpansionPackaging.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace quarmelo::skinart
{
/** What the packing commands need from the page-art side of the tool. */
struct ArtworkSource
{
    /** Writes a complete built-in skin root at a scale: every built-in
        skin's main and effects pages and the matrix macro knobs. */
    std::function<void (const juce::File& root, double scale)> writeRoot;
    /** Writes the expansion's "silver-console/" tree (its main and effects
        pages, drawn to silver-console's layout) into a folder. */
    std::function<void (const juce::File& folder, double scale)> writeExpansionArt;
    /** The expansion's id, name, version and palette. */
    ExpansionIdentity expansion;
    /** Names the tool build; part of the store's inventory, so a store is
        reused only by the build that wrote it. */
    juce::String generator;
};

/** The command line after the command word: "--name value" or
    "--name=value" pairs. */
class CommandOptions
{
public:
    explicit CommandOptions (const juce::StringArray& arguments);

    juce::String text (const juce::String& name) const;
    bool has (const juce::String& name) const;
    /** --scale: 1 when absent; throws std::runtime_error unless 0 < s <= 1. */
    double scale() const;

private:
    juce::StringArray arguments;
};

/** install [--bundle <QUARMELO.vst3>] [--scale s] [--default-order-only]: the
    shared artwork store for the bundle (default ~/.vst3/QUARMELO.vst3),
    checked in full before the bundle names it; sizes and times printed. */
int runInstallCommand (const CommandOptions& options, const ArtworkSource& source);

/** expansion --out <name>.quarmeloskin [--scale s]: the sample expansion as
    a skin install file, validated against a built-in layout written beside
    it with every pedal order. */
int runExpansionCommand (const CommandOptions& options, const ArtworkSource& source);

/** contact-sheet --out <folder> [--root <skin root> | --bundle <bundle>]
    [--expansion <file>] [--scale s]: pictures of every skin for people to
    look at, from a skin root, from the store an installed bundle names, or
    else from a root written at the scale; without --expansion the sample
    expansion is made too. */
int runContactSheetCommand (const CommandOptions& options, const ArtworkSource& source);

/** The self-check of a skin root written by `write`, printed line by line;
    0 when it passes, 1 with "refused: <where>: <sentence>" when not. */
int runSelfCheckCommand (const juce::File& root, bool allOrders, const juce::Array<juce::File>& expansions);
} // namespace quarmelo::skinart
