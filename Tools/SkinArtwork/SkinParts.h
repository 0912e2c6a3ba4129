#pragma once

// The parts a skin root is written in. Each part is one writer: a skin part
// writes its share of one skin's folder and runs once for every built-in
// skin; a root part writes files beside the skins (shared artwork, the
// inventory) and runs after every skin part. Parts run in the order they are
// added, and every part reports a failure with one sentence.

#include "SkinRecipe.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace quarmelo::skinart
{
/** What one `write` run asks for. */
struct SkinRootJob
{
    /** The skin root: one folder per built-in skin below it. */
    juce::File root;
    /** Every picture is made at this fraction of the full size (tests use
        0.25; the installed skins 1). */
    double scale = 1.0;
    /** silver-console's effects page as a version 2 descriptor with PNG
        backgrounds instead of its usual form. */
    bool effectsVersion2 = false;

    juce::File skinFolder (const SkinRecipe& recipe) const { return root.getChildFile (recipe.id); }
};

using SkinPartWriter = std::function<juce::Result (const SkinRootJob&, const SkinRecipe&)>;
using RootPartWriter = std::function<juce::Result (const SkinRootJob&)>;

class SkinPartRegistry
{
public:
    void addSkinPart (juce::String name, SkinPartWriter writer);
    void addRootPart (juce::String name, RootPartWriter writer);

    /** Runs every skin part for each of `skins`, then every root part; stops
        at the first failure, its sentence prefixed with the part and skin. */
    juce::Result run (const SkinRootJob& job, const std::vector<SkinRecipe>& skins) const;

private:
    struct SkinPart
    {
        juce::String name;
        SkinPartWriter writer;
    };
    struct RootPart
    {
        juce::String name;
        RootPartWriter writer;
    };
    std::vector<SkinPart> skinParts;
    std::vector<RootPart> rootParts;
};

/** The registry with every part of a skin root added, in writing order. */
SkinPartRegistry skinRootParts();
} // namespace quarmelo::skinart
