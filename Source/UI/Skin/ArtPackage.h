#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kembrot::ui::runtime
{
/** A "QOBLIRN" art package: the PNG files of a main-page skin stored back to
    back, followed by a JSON index naming every picture, where its bytes lie
    and what they must decode to.

    The constructor trusts nothing before the whole file matches the digest
    the manifest names; then it checks the header and every index rule, and
    refuses a package whose pictures would decode to more than the caller's
    budget before any of them is decoded. The file stays open for
    decodeOpaque. Every refusal is a std::runtime_error with a fixed sentence
    the user sees unchanged. */
class ArtPackage
{
public:
    struct Chunk
    {
        std::int64_t offset = 0;
        std::int64_t length = 0;
        std::int64_t decodedLength = 0;
        int width = 0;
        int height = 0;
        juce::String payloadSha256;
        juce::String rgbaSha256;
        juce::String canonicalPixelSha256;
    };

    struct Asset
    {
        juce::String id;
        std::uint64_t chunk = 0;
        juce::String sourceFileSha256;
        juce::String canonicalPixelSha256;
    };

    /** Every picture of a package, decoded into one shared block of 3-byte
        RGB pixels. images[i] is chunk i; an asset names its chunk. */
    struct Decoded
    {
        std::vector<juce::Image> images;
        std::map<juce::String, Asset> assets;
        std::uint64_t decodedBytes = 0;
        double decodeMilliseconds = 0.0;
        juce::String packageSha256;
    };

    /** Wraps the package stream during the whole-file hash and asks the
        cancel test before the first read and after every further MiB, so a
        superseded load of a large package stops quickly. */
    class CancellableInput : public juce::InputStream
    {
    public:
        CancellableInput (juce::InputStream& source, const std::function<bool()>& cancel);

        juce::int64 getTotalLength() override;
        bool isExhausted() override;
        int read (void* destination, int maxBytes) override;
        juce::int64 getPosition() override;
        bool setPosition (juce::int64 position) override;

    private:
        juce::InputStream& source;
        const std::function<bool()>& cancel;
        std::int32_t allowance = 0;
    };

    static constexpr std::int64_t smallestFileSize = 33;
    static constexpr std::int64_t largestFileSize = std::int64_t (1) << 36;
    static constexpr std::int64_t headerSize = 32;
    static constexpr std::int64_t largestIndexLength = 16 * 1024 * 1024;
    static constexpr std::int64_t largestPayloadLength = 300 * 1024 * 1024;
    static constexpr std::int64_t largestDecodedLength = 256 * 1024 * 1024;
    static constexpr std::int64_t largestCount = 100000;
    static constexpr int largestAssetIdLength = 1024;

    ArtPackage (const juce::File& file, const juce::String& expectedSha256,
                const std::function<bool()>& cancel, size_t budget);

    /** The same over any stream of the package's bytes (null reads as a
        missing file); its total length is the file size. The header and the
        index are taken from the very bytes the digest covered, so a source
        that changes after the hash can never supply them. */
    ArtPackage (std::unique_ptr<juce::InputStream> source, const juce::String& expectedSha256,
                const std::function<bool()>& cancel, size_t budget);

    ArtPackage (const ArtPackage&) = delete;
    ArtPackage& operator= (const ArtPackage&) = delete;

    /** Exactly `length` bytes of the file from `offset`. Moves the shared
        stream: callers on several threads serialise their reads. */
    juce::MemoryBlock read (std::int64_t offset, std::int64_t length);

    /** Decodes every chunk into one shared mapping, on up to four threads.
        Throws std::runtime_error, or std::bad_alloc when the storage cannot
        be mapped. */
    Decoded decodeOpaque (const std::function<bool()>& cancel);

    /** The structural test of one PNG payload, before any decoder sees it. */
    static void requirePng (const juce::MemoryBlock& payload, int width, int height);

    /** The pixel description hashed in front of canonical pixels. */
    static juce::String canonicalDescriptor (int width, int height);

    /** A JSON integer of the index within the bounds. */
    static std::int64_t number (const juce::var& value, std::int64_t minimum, std::int64_t maximum);

    /** The seven members of the only pixel encoding a package may declare. */
    static void requireEncoding (const juce::var& value);

    /** How many threads decode a package: at most four and at most the
        processor count, few enough that two of the largest pictures per
        thread fit in 128 MiB, one below 32 chunks; `workersSetting` (the
        text of QUARMELO_ART_DECODE_WORKERS, or null) can only lower it. */
    static int decodeWorkerCount (const std::vector<Chunk>& chunks, int processorCount, const char* workersSetting);

    std::int64_t getFileSize() const noexcept { return fileSize; }
    const juce::String& getSha256() const noexcept { return sha256; }
    const std::vector<Chunk>& getChunks() const noexcept { return chunks; }
    const std::map<juce::String, Asset>& getAssets() const noexcept { return assets; }

private:
    /** Buffers one decoding thread reuses from picture to picture, so that
        the heap is not grown and trimmed for every picture. */
    struct DecodeScratch
    {
        juce::MemoryBlock payload;
        std::vector<std::uint8_t> decodedRows;
        juce::MemoryBlock canonicalPixels;
    };

    /** The header and the index it declares, copied while the whole file
        was hashed. */
    struct HashedRegions
    {
        juce::MemoryBlock header;
        juce::MemoryBlock tail;
        std::int64_t tailOffset = 0;
    };

    HashedRegions verifyWholeFile (const juce::String& expectedSha256, const std::function<bool()>& cancel);
    /** Where the index copy starts: the header's index offset, or the end
        of the file when that offset cannot pass the header check. */
    std::int64_t indexCopyOffset (const juce::MemoryBlock& header) const;
    std::pair<std::int64_t, std::int64_t> readHeader (const juce::MemoryBlock& header) const;
    void readIndex (const HashedRegions& hashed, std::int64_t indexOffset, std::int64_t indexLength, size_t budget);
    void readChunks (const juce::var& list, std::int64_t indexOffset, size_t budget);
    void readAssets (const juce::var& list);
    void readInto (std::int64_t offset, std::int64_t length, juce::MemoryBlock& bytes);
    juce::Image decodeChunk (size_t index, const std::shared_ptr<class MappedArtStorage>& storage,
                             size_t storageOffset, const std::function<void()>& checkCancel, std::mutex& fileMutex,
                             DecodeScratch& scratch);

    std::unique_ptr<juce::InputStream> stream;
    std::int64_t fileSize = 0;
    juce::String sha256;
    std::vector<Chunk> chunks;
    std::map<juce::String, Asset> assets;
};
} // namespace kembrot::ui::runtime
