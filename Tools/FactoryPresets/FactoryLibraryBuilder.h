#pragma once

#include "FactoryBankRecipe.h"

#include <juce_core/juce_core.h>

namespace quarmelo::factory
{
/** The factory content library made from the bank's recipe: the preset
    files, the index "install.json" that lists them with their digests, and
    the digests the program carries to recognise this exact library. The same
    recipe always gives the same bytes. */
struct FactoryLibrary
{
    struct File
    {
        juce::String path;
        juce::MemoryBlock bytes;
        juce::String sha256;
    };

    std::vector<RecipePreset> presets;
    std::vector<File> items;
    juce::String index;
    juce::String indexDigest;
    juce::String packageDigest;
    juce::String installationId;

    /** Builds the library from recipe text; false with a message. */
    static bool build (const juce::String& recipe, FactoryLibrary& library, juce::String& error);

    /** Writes "<library>/install.json", "<library>/items/..." and
        "installation-id" beside the library folder, replacing an earlier copy. */
    juce::Result install (const juce::File& library) const;

    /** The source files the program builds in: the index and package
        digests, and the macro caption table of the factory presets. */
    juce::String digestsSource() const;
    juce::String macroCaptionsSource() const;
};
} // namespace quarmelo::factory
