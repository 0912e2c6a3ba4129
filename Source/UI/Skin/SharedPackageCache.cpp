// The process-wide package cache: one decoded package per manifest path and
// digest while anyone holds it, loads of one key done once, and the thread
// packages are freed on.

#include "UI/Skin/SharedPackageCache.h"

#include "State/Files/WholeFileRead.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/DeferredDestruction.h"
#include "UI/Skin/SkinRefusal.h"

#include <cstring>
#include <map>
#include <mutex>

namespace vornith::skin::native
{
namespace
{
/** Never destroyed (constant-initialised, trivially destructible), so a
    package released during static teardown still finds it. */
constinit DestructionGate packageDestructionGate;

struct SharedPackageEntry
{
    std::mutex mutex;
    std::weak_ptr<const Package> package;
};

struct SharedPackageStorage
{
    SharedPackageStorage() : destructionPool (packageDestructionGate) {}

    std::mutex mutex;
    std::map<juce::String, std::shared_ptr<SharedPackageEntry>> entries;
    DeferredDestructionPool destructionPool;
};

SharedPackageStorage& packageCache()
{
    static SharedPackageStorage storage;
    return storage;
}

/** Drops entries nobody else holds whose package is gone. */
void removeDeadEntries (SharedPackageStorage& storage)
{
    for (auto it = storage.entries.begin(); it != storage.entries.end();)
    {
        bool dead = false;

        if (it->second.use_count() == 1)
        {
            const std::lock_guard<std::mutex> lock (it->second->mutex);
            dead = it->second->package.expired();
        }

        it = dead ? storage.entries.erase (it) : std::next (it);
    }
}

std::shared_ptr<SharedPackageEntry> entryFor (const juce::String& key)
{
    auto& storage = packageCache();
    const std::lock_guard<std::mutex> lock (storage.mutex);
    removeDeadEntries (storage);

    auto& entry = storage.entries[key];

    if (entry == nullptr)
        entry = std::make_shared<SharedPackageEntry>();

    return entry;
}

/** The type id a native image's pixels report: on Linux the native type
    makes software pixels, so software images count as native there. */
int nativeImageTypeId()
{
    static const int id = juce::Image (juce::Image::ARGB, 1, 1, false, juce::NativeImageType())
                              .getPixelData()->createType()->getTypeID();
    return id;
}

void copyPixels (const juce::Image& source, juce::Image& target)
{
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (target, juce::Image::BitmapData::writeOnly);

    if (from.pixelStride == to.pixelStride && from.pixelFormat == to.pixelFormat)
    {
        for (int y = 0; y < from.height; ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) from.width * (size_t) from.pixelStride);

        return;
    }

    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x)
            to.setPixelColour (x, y, from.getPixelColour (x, y));
}
} // namespace

void initialiseArtworkCaches()
{
    // The keyboard cache joins here, ahead of the package storage.
    juce::ignoreUnused (packageCache());
}

std::shared_ptr<Package> createDeferredPackage()
{
    return std::shared_ptr<Package> (new Package(), [] (Package* package)
                                     { packageDestructionGate.destroy (package); });
}

juce::Image prepareImmutablePaintImage (const juce::Image& image)
{
    if (! image.isValid() || image.getPixelData()->createType()->getTypeID() == nativeImageTypeId())
        return image;

    juce::Image prepared (image.getFormat(), image.getWidth(), image.getHeight(), false, juce::NativeImageType());
    copyPixels (image, prepared);
    return prepared;
}

juce::String manifestDigestWithin (const juce::File& manifest, juce::int64 largestBytes)
{
    juce::FileInputStream input (manifest);

    if (! input.openedOk())
        return {};

    juce::MemoryBlock bytes;
    const auto read = state::readToEndOfHandle (input, bytes, largestBytes + 1);

    if (read < 1 || read > largestBytes || input.getStatus().failed())
        return {};

    return kembrot::ui::runtime::artworkSha256 (bytes);
}

std::shared_ptr<const Package> Package::loadShared (const juce::File& manifest, const juce::String& expectedSha256,
                                                    const CancelTest& cancel)
{
    initialiseArtworkCaches();
    stopIfObsolete (cancel);

    if (! manifest.existsAsFile() || manifest.getSize() > largestManifestBytes)
        refuse ("Artwork manifest missing or oversized");

    // A changed file is refused here, before any cache work.
    const auto digest = manifestDigestWithin (manifest, largestManifestBytes);

    if (digest.isEmpty() || digest != expectedSha256)
        refuse ("Artwork manifest changed");

    const auto entry = entryFor (manifest.getFullPathName() + "|" + expectedSha256);

    // Held for the whole load: a second load of the key waits for this one
    // and then finds its package.
    const std::lock_guard<std::mutex> lock (entry->mutex);
    stopIfObsolete (cancel);

    if (auto living = entry->package.lock())
        return living;

    auto package = load (manifest, expectedSha256, cancel);
    stopIfObsolete (cancel);
    entry->package = package;
    return package;
}
} // namespace vornith::skin::native
