#pragma once

#include "PngWriter.h"

#include <optional>
#include <vector>

namespace quarmelo::test
{
/** One chunk of an art package as the writer places it. */
struct ArtPayload
{
    juce::MemoryBlock png;
    int width = 0;
    int height = 0;
    /** The canonical pixels the index promises (R, G, B, 255). */
    juce::MemoryBlock rgba;
    /** Bytes left free before this payload, on top of the 8-byte alignment. */
    int gapBefore = 0;
};

/** A "QOBLIRN" file spelt out field by field: header, payloads and the index
    object (or raw index text). Tests change any part, then write it; the
    digest the reader must be given is that of the bytes written. */
struct ArtPackageLayout
{
    char magic[8] = { 'Q', 'O', 'B', 'L', 'I', 'R', 'N', '\0' };
    std::uint32_t version = 1;
    std::uint32_t flags = 0;
    std::optional<std::int64_t> indexOffset;
    std::optional<std::int64_t> indexLength;
    std::vector<std::pair<std::int64_t, juce::MemoryBlock>> payloads;
    juce::var index;
    /** When set, written instead of the index object. */
    std::optional<juce::String> indexText;

    juce::var chunk (int number) const { return index["chunks"][number]; }
    juce::var asset (int number) const { return index["assets"][number]; }
    /** Sets a member of an index object (an element of "chunks", say). */
    static void set (const juce::var& object, const juce::String& key, const juce::var& value);

    juce::String indexJson() const;
    juce::MemoryBlock bytes() const;
    /** Writes the file and returns the SHA-256 of what was written. */
    juce::String writeTo (const juce::File& file) const;
};

/** Builds art packages from pictures: PNG payloads placed on 8-byte
    boundaries after the header, and an index with every digest true. */
class ArtPackageWriter
{
public:
    /** Adds a chunk holding the picture as an RGB PNG (RGBA with `withAlpha`);
        returns its id. */
    int addPicture (const RgbaPicture& picture, bool withAlpha = false);
    /** Adds a chunk of raw payload bytes that claims the given size and
        canonical pixels. */
    int addPayload (juce::MemoryBlock png, int width, int height, juce::MemoryBlock rgba);
    void addAsset (const juce::String& id, int chunk);
    /** One asset "art-<n>" for every chunk that has none yet. */
    void addAssetPerChunk();

    std::vector<ArtPayload> payloads;
    std::vector<std::pair<juce::String, int>> assets;

    ArtPackageLayout layout() const;

    static juce::var encodingObject();
    static juce::String canonicalSha256 (int width, int height, const juce::MemoryBlock& rgba);
};
} // namespace quarmelo::test
