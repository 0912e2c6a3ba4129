// Decoding every picture of an opened art package into one shared mapping of
// 3-byte RGB pixels, on a few threads, each picture proved three times
// against the index: its PNG bytes, its RGBA pixels and its canonical digest.

#include "UI/Skin/ArtPackage.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/MappedArtStorage.h"
#include "UI/Skin/PngDecode.h"
#include "UI/Skin/SkinRefusal.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>

namespace kembrot::ui::runtime
{
namespace
{
using vornith::skin::refuse;

constexpr std::int64_t transientDecodeMemory = 128 * 1024 * 1024;
constexpr int mostDecodeWorkers = 4;
constexpr size_t fewestChunksForWorkers = 32;

/** Asks the caller's cancel test, one thread at a time: the test may not be
    safe to call from several threads at once. */
class CancelGate
{
public:
    explicit CancelGate (const std::function<bool()>& testToUse) : test (testToUse) {}

    void check()
    {
        if (! test)
            return;

        const std::lock_guard<std::mutex> lock (mutex);

        if (test())
            refuse ("Art ready-set request superseded");
    }

private:
    const std::function<bool()>& test;
    std::mutex mutex;
};

/** Canonical pixels (R, G, B, 255 per pixel, rows packed) of a decoded
    picture, refusing any pixel that is not fully opaque. The cancel test is
    asked before every row, so a large picture stops quickly. */
void canonicalPixels (const juce::Image& image, std::int64_t decodedLength, const std::function<void()>& checkCancel,
                      juce::MemoryBlock& pixels)
{
    pixels.setSize ((size_t) decodedLength, false);
    auto* out = static_cast<unsigned char*> (pixels.getData());
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const bool hasAlpha = source.pixelFormat == juce::Image::ARGB;

    for (int y = 0; y < source.height; ++y)
    {
        checkCancel();

        for (int x = 0; x < source.width; ++x, out += 4)
        {
            const auto* pixel = source.getPixelPointer (x, y);

            if (hasAlpha)
            {
                const auto argb = *reinterpret_cast<const juce::PixelARGB*> (pixel);

                // Premultiplied colours equal straight ones only at full alpha,
                // and anything less is refused here anyway.
                if (argb.getAlpha() < 255)
                    refuse ("Replacement art asset must be fully opaque");

                out[0] = argb.getRed();
                out[1] = argb.getGreen();
                out[2] = argb.getBlue();
            }
            else
            {
                const auto rgb = *reinterpret_cast<const juce::PixelRGB*> (pixel);
                out[0] = rgb.getRed();
                out[1] = rgb.getGreen();
                out[2] = rgb.getBlue();
            }

            out[3] = 255;
        }
    }
}

juce::Image decodePayload (const juce::MemoryBlock& payload, int width, int height, std::vector<std::uint8_t>& rows)
{
    // A software image, whose pixels can be read and copied directly.
    auto image = vornith::skin::decodePng (payload.getData(), payload.getSize(), rows);

    if (! image.isValid() || image.getWidth() != width || image.getHeight() != height)
        refuse ("Native art PNG decode failed");

    return image;
}

/** Copies an opaque decoded picture into its slice of the shared storage. */
juce::Image copyIntoStorage (const juce::Image& decoded, const std::shared_ptr<MappedArtStorage>& storage,
                             size_t storageOffset)
{
    const auto width = decoded.getWidth();
    const auto height = decoded.getHeight();
    juce::Image mapped (juce::ImagePixelData::Ptr (new MappedArtPixelData (storage, storageOffset, width, height)));

    {
        const juce::Image::BitmapData source (decoded, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (mapped, juce::Image::BitmapData::writeOnly);

        if (source.data == nullptr || target.data == nullptr || target.pixelFormat != juce::Image::RGB)
            refuse ("Mapped artwork pixel copy failed");

        for (int y = 0; y < height; ++y)
        {
            auto* line = target.getLinePointer (y);

            if (source.pixelFormat == juce::Image::RGB)
            {
                std::memcpy (line, source.getLinePointer (y), (size_t) width * 3);
                continue;
            }

            for (int x = 0; x < width; ++x)
                reinterpret_cast<juce::PixelRGB*> (line + x * 3)
                    ->set (*reinterpret_cast<const juce::PixelARGB*> (source.getPixelPointer (x, y)));
        }
    }

    if (! mapped.isValid() || mapped.getFormat() != juce::Image::RGB)
        refuse ("Opaque art graphics preparation failed");

    return mapped;
}

/** Runs `work` on the calling thread and on `extraThreads` threads of their
    own. Every thread has ended before this returns or throws; the calling
    thread's failure wins, else the first failed thread's in start order. */
void runOnThreads (int extraThreads, std::atomic<bool>& stop, const std::function<void()>& work)
{
    std::vector<std::future<void>> tasks;
    const auto waitForAll = [&tasks]
    {
        for (auto& task : tasks)
            task.wait();
    };

    try
    {
        for (int i = 0; i < extraThreads; ++i)
            tasks.push_back (std::async (std::launch::async, work));

        work();
    }
    catch (...)
    {
        stop = true;
        waitForAll();
        throw;
    }

    waitForAll();

    for (auto& task : tasks)
        task.get();
}
} // namespace

int ArtPackage::decodeWorkerCount (const std::vector<Chunk>& chunkList, int processorCount, const char* workersSetting)
{
    if (chunkList.size() < fewestChunksForWorkers)
        return 1;

    std::int64_t largest = 0;

    for (const auto& chunk : chunkList)
        largest = std::max (largest, chunk.decodedLength);

    const auto perThread = std::max<std::int64_t> (2 * largest, 1);
    const auto byMemory = std::max<std::int64_t> (transientDecodeMemory / perThread, 1);
    const auto byProcessors = std::clamp (processorCount, 1, mostDecodeWorkers);
    auto workers = (int) std::min<std::int64_t> (byMemory, byProcessors);

    if (workersSetting != nullptr)
    {
        const auto requested = std::strtol (workersSetting, nullptr, 10);

        if (requested >= 1 && requested <= mostDecodeWorkers && requested < workers)
            workers = (int) requested;
    }

    return workers;
}

ArtPackage::Decoded ArtPackage::decodeOpaque (const std::function<bool()>& cancel)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();

    Decoded result;
    result.images.resize (chunks.size());
    result.assets = assets;
    result.packageSha256 = sha256;

    std::vector<size_t> storageOffsets;
    size_t storageSize = 0;

    for (const auto& chunk : chunks)
    {
        result.decodedBytes += (std::uint64_t) chunk.decodedLength;
        storageOffsets.push_back (storageSize);
        storageSize += mappedArtStride (chunk.width) * (size_t) chunk.height;
    }

    const auto storage = std::make_shared<MappedArtStorage> (storageSize);
    const auto workers = decodeWorkerCount (chunks, juce::SystemStats::getNumCpus(),
                                            std::getenv ("QUARMELO_ART_DECODE_WORKERS"));

    std::atomic<size_t> nextChunk { 0 };
    std::atomic<bool> stop { false };
    CancelGate gate (cancel);
    const std::function<void()> checkCancel = [&gate] { gate.check(); };
    std::mutex fileMutex;

    runOnThreads (workers - 1, stop, [&]
    {
        DecodeScratch scratch;

        while (! stop)
        {
            const auto index = nextChunk.fetch_add (1);

            if (index >= chunks.size())
                return;

            try
            {
                result.images[index] = decodeChunk (index, storage, storageOffsets[index], checkCancel, fileMutex, scratch);
            }
            catch (...)
            {
                stop = true;
                throw;
            }
        }
    });

    result.decodeMilliseconds = juce::Time::getMillisecondCounterHiRes() - started;
    return result;
}

juce::Image ArtPackage::decodeChunk (size_t index, const std::shared_ptr<MappedArtStorage>& storage,
                                     size_t storageOffset, const std::function<void()>& checkCancel,
                                     std::mutex& fileMutex, DecodeScratch& scratch)
{
    const auto& chunk = chunks[index];
    checkCancel();

    auto& payload = scratch.payload;
    {
        const std::lock_guard<std::mutex> lock (fileMutex);
        readInto (chunk.offset, chunk.length, payload);
    }

    if (artworkSha256 (payload) != chunk.payloadSha256)
        refuse ("Art PNG payload checksum differs");

    requirePng (payload, chunk.width, chunk.height);
    const auto decoded = decodePayload (payload, chunk.width, chunk.height, scratch.decodedRows);

    {
        auto& pixels = scratch.canonicalPixels;
        canonicalPixels (decoded, chunk.decodedLength, checkCancel, pixels);

        if (artworkSha256 (pixels) != chunk.rgbaSha256)
            refuse ("Native art RGBA pixels differ");

        if (artworkCanonicalSha256 (canonicalDescriptor (chunk.width, chunk.height), pixels)
            != chunk.canonicalPixelSha256)
            refuse ("Native canonical art pixel checksum differs");
    }

    return copyIntoStorage (decoded, storage, storageOffset);
}
} // namespace kembrot::ui::runtime
