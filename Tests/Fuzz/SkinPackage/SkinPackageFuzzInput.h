#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quarmelo::test
{
/** A skin folder as one fuzz input: "skin.json" first, then the files it
    names, each as a 16-bit little-endian name length, the name, a 32-bit
    little-endian byte count and the bytes. */
using SkinFiles = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

juce::MemoryBlock encodeSkinFiles (const SkinFiles& files);

/** The files of an input; nothing when it is cut short, names a file
    outside the folder, or holds more than 64 files. */
std::optional<SkinFiles> decodeSkinFiles (const void* data, size_t size);

/** Every file below `folder`, "skin.json" first, named by relative path. */
SkinFiles collectSkinFiles (const juce::File& folder);

/** How a harness digests a file it names; artworkFileSha256 by default. */
using FileDigest = std::function<juce::String (const juce::File&)>;

/** Gives every object at any depth whose `keys` member names a file inside
    `folder` that file's digest as its "sha256", so inputs reach the checks
    behind the digests. */
void recomputeFileDigests (const juce::var& value, const juce::File& folder, const juce::StringArray& keys,
                           const FileDigest& digestOf = {});

/** Seeds: the small test skin with file frames, with packed pictures, and
    with a few single faults. */
std::vector<std::pair<juce::String, juce::MemoryBlock>> skinPackageSeeds();
} // namespace quarmelo::test
