#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace vornith::skin::native
{
/** A "KWDTILE" order tile archive: one photographed effects background per
    pedal order (and per skin family in version 2), cut into square tiles
    that are stored once each as zlib streams, with an index saying which
    tile fills every cell of every background.

    The constructor proves the index against the digest the effects manifest
    names and checks every tile record and reference without touching the
    payloads; decode() rebuilds one background losslessly, each tile and the
    whole picture checked against their SHA-256 digests. Every refusal is a
    std::runtime_error with a fixed sentence. Immutable once built: decode
    may run on several threads at once. */
class LosslessOrderArchive
{
public:
    struct Entry
    {
        std::array<int, 5> engineOrder {};
        juce::String sourceSha256;
        juce::String rgbaSha256;
        juce::String skin;
    };

    static constexpr std::uint64_t headerSize = 64;
    static constexpr std::uint64_t largestFileSize = 1024 * 1024 * 1024;
    static constexpr std::uint64_t largestIndexLength = 64 * 1024 * 1024;
    static constexpr std::uint32_t largestMetadataLength = 256 * 1024;
    static constexpr std::uint64_t recordSize = 48;
    static constexpr int largestCanvasSide = 8192;
    static constexpr std::int64_t largestCanvasPixels = 16 * 1024 * 1024;
    static constexpr std::int64_t largestTileCount = 1000000;
    static constexpr int version1MostImages = 120;
    static constexpr int version2Images = 240;

    LosslessOrderArchive (const juce::File& file, const juce::String& expectedIndexSha256, juce::Point<int> canvas,
                          const std::function<bool()>& cancel);

    /** Rebuilds background `imageIndex` (its position in entries()) as an
        RGB image of the canvas size. */
    juce::Image decode (size_t imageIndex, const std::function<bool()>& cancel) const;

    const std::vector<Entry>& entries() const noexcept { return imageEntries; }
    /** Bytes of the index kept in memory for the archive's whole life. */
    std::uint64_t residentIndexBytes() const noexcept { return index.getSize(); }
    juce::Point<int> getCanvas() const noexcept { return canvas; }

private:
    struct TileRecord
    {
        std::uint64_t payloadOffset = 0;
        std::uint32_t compressedLength = 0;
        int width = 0;
        int height = 0;
        const std::uint8_t* pixelDigest = nullptr;
    };

    std::uint64_t readHeader (juce::FileInputStream& stream, std::uint64_t fileSize,
                              const juce::String& expectedIndexSha256);
    void readIndexBytes (juce::FileInputStream& stream, std::uint64_t indexLength, const juce::String& expectedSha256);
    juce::var readMetadata (int version, juce::Point<int> expectedCanvas);
    void checkShape();
    void checkTileRecords (const std::function<bool()>& cancel) const;
    void readEntries (const juce::var& images, int version);
    void checkReferences() const;

    TileRecord record (std::uint32_t number) const;
    std::uint32_t reference (std::uint64_t position) const;
    std::uint64_t imageCount() const noexcept { return imageEntries.size(); }

    juce::File file;
    juce::MemoryBlock index;
    juce::Point<int> canvas;
    std::uint64_t indexOffset = 0;
    std::uint32_t tileSize = 0;
    std::uint32_t tileCount = 0;
    std::uint32_t tilesAcross = 0;
    std::uint32_t tilesPerImage = 0;
    std::uint64_t recordsOffset = 0;
    std::uint64_t referencesOffset = 0;
    std::uint64_t declaredImages = 0;
    std::vector<Entry> imageEntries;
};
} // namespace vornith::skin::native
