#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

namespace quarmelo::test
{
/** Writes, at test time, a small built-in skin root: "silver-console/" with a
    64 x 48 main page (background, one three-frame rotary, one display, two
    glass planes, a keyboard of 32 states), its measured "projection.json",
    and a version 2 effects page whose 120 order backgrounds are PNG files.
    Expansion skins drawn to this layout are derived from it. */
struct GeneratedSkinRoot
{
    /** Writes the root into `skinRoot` (created when missing). */
    explicit GeneratedSkinRoot (const juce::File& skinRoot);

    juce::File silverConsole() const { return root.getChildFile ("silver-console"); }

    const juce::File root;
};

/** An expansion skin derived from a generated root: every file below the
    root's "silver-console/" taken as the expansion's artwork, and a
    "package.json" (schema v1 or v2) listing each with its size and digest.

    Tests edit the artwork through `files` or editJson, or the descriptor
    through `editDescriptor`, and write the skin as a bank skin, as a plain
    folder, or hand its files to a bank archive or content library writer;
    the descriptor is built from the files as they are at that moment. */
class GeneratedExpansion
{
public:
    explicit GeneratedExpansion (const GeneratedSkinRoot& root, juce::String id = "expansion.generated",
                                 juce::String name = "Generated Expansion");

    /** Rewrites the JSON file at `path` through `edit`. Every other JSON file
        that names the old digest of the file is made to name the new one
        (and so on up), so one edit leaves the rest of the skin consistent. */
    GeneratedExpansion& editJson (const juce::String& path, const std::function<void (juce::var&)>& edit);

    /** Puts `bytes` at `path` (listed or new); JSON files that named the
        old digest name the new one, as editJson does. */
    GeneratedExpansion& replaceFile (const juce::String& path, const juce::MemoryBlock& bytes);

    /** Gives both main and effects manifests "proofOnly" true. */
    GeneratedExpansion& asProof();

    /** The descriptor listing every file; `editDescriptor` applied last. */
    juce::var descriptor() const;
    juce::String descriptorText() const { return juce::JSON::toString (descriptor()); }

    /** Writes the artwork and "package.json" into `folder`; returns it. */
    juce::File writeTo (const juce::File& folder) const;
    /** Writes it as the skin of a bank: `userFolder`/`bank`/".quarmelo-skin". */
    juce::File writeAsBankSkin (const juce::File& userFolder, const juce::String& bank) const;

    juce::String id, name;
    /** 1 or 2. */
    int schema = 2;
    /** Written as "version" when positive (a v1 descriptor may leave it out). */
    int version = 1;
    std::function<void (juce::DynamicObject&)> editDescriptor;
    /** Relative path ("silver-console/...") -> bytes. */
    std::map<juce::String, juce::MemoryBlock> files;
};
} // namespace quarmelo::test
