// The process-wide package cache: one decoded package per manifest path and
// digest while anyone holds it, loads of one key done once, and the thread
// packages are freed on.

#include "UI/Skin/SharedPackageCache.h"

#include "State/Files/FileStatus.h"
#include "State/Files/WholeFileRead.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/DeferredDestruction.h"
#include "UI/Skin/KeyboardArt.h"
#include "UI/Skin/SharedEntryCache.h"
#include "UI/Skin/SkinRefusal.h"

#include <mutex>

namespace vornith::skin::native
{
namespace
{
/** Never destroyed (constant-initialised, trivially destructible), so a
    package released during static teardown still finds it. */
constinit DestructionGate packageDestructionGate;

struct SharedPackageStorage
{
    SharedPackageStorage() : destructionPool (packageDestructionGate) {}

    SharedEntryCache<Package> entries;
    DeferredDestructionPool destructionPool;
};

SharedPackageStorage& packageCache()
{
    static SharedPackageStorage storage;
    return storage;
}

} // namespace

void initialiseArtworkCaches()
{
    // Always the keyboard cache first: the package storage, made after it,
    // is torn down before it at exit.
    juce::ignoreUnused (keyboardCache());
    juce::ignoreUnused (packageCache());
}

std::shared_ptr<Package> createDeferredPackage()
{
    return std::shared_ptr<Package> (new Package(), [] (Package* package)
                                     { packageDestructionGate.destroy (package); });
}

juce::String manifestDigestWithin (const juce::File& manifest, juce::int64 largestBytes)
{
    if (! vornith::state::FileStatus::isRegularFile (manifest))
        return {};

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
    throwIfObsolete (cancel);

    if (! manifest.existsAsFile() || manifest.getSize() > largestManifestBytes)
        refuse ("Artwork manifest missing or oversized");

    // A changed file is refused here, before any cache work.
    const auto digest = manifestDigestWithin (manifest, largestManifestBytes);

    if (digest.isEmpty() || digest != expectedSha256)
        refuse ("Artwork manifest changed");

    const auto entry = packageCache().entries.entryFor (manifest.getFullPathName() + "|" + expectedSha256);

    // Held for the whole load: a second load of the key waits for this one
    // and then finds its package.
    const std::lock_guard<std::mutex> lock (entry->mutex);
    throwIfObsolete (cancel);

    if (auto living = entry->object.lock())
        return living;

    auto package = load (manifest, expectedSha256, cancel);
    throwIfObsolete (cancel);
    entry->object = package;
    return package;
}
} // namespace vornith::skin::native
