/*
 * Serves two cached views of installed content: a catalogue per user folder, read on worker
 * threads, and the factory library's items, read on the caller's thread. catalog() hands back what
 * the cache holds and, when that is missing or old, has refreshCatalog() queue a job that reads
 * without the lock and swaps its result in under it. Factory items are checked against known
 * digests and reused while the library's file status stays the same. The caches must exist before
 * the worker pool does.
 */
#include "State/Content/ContentLibrary.h"

#include "State/Content/ContentReceipts.h"
#include "State/Content/FactoryContentDigests.h"
#include "State/Files/ContentCopy.h"
#include "State/Files/ContentRefusal.h"
#include "State/Files/FileStatus.h"
#include "State/Files/LibraryLocations.h"
#include "State/JobFailure.h"
#include "State/ProcessWorkerPools.h"
#include "State/Samples/OneShotResourceCache.h"

#include "State/Files/Sha256Hex.h"
#include "Text/OutsideJson.h"

#include <map>
#include <mutex>
#include <set>

namespace vornith::state
{
namespace
{
constexpr double catalogFreshnessMs = 2000.0;

// Holds one entry per full path of a user folder. The mutex guards the map and the fields of its
// entries, but not the catalogues, which readers keep alive through their own shared pointers.
struct CatalogCache
{
    struct Entry
    {
        // Starts as an empty catalogue with ready false rather than null, so catalog() can look
        // through it before the first refresh has finished.
        std::shared_ptr<const ContentLibrary::Catalog> catalog = std::make_shared<const ContentLibrary::Catalog>();
        bool refreshing = false;
        // Set when a request arrives while a refresh is queued or running; several such requests
        // lead to just one more pass.
        bool refreshAgain = false;
        double readAtMs = 0.0;
    };

    std::mutex mutex;
    std::map<juce::String, Entry> entries;

    static CatalogCache& instance()
    {
        static CatalogCache cache;
        return cache;
    }
};

struct FactoryCatalogCache
{
    std::mutex mutex;
    FileStatusSnapshot indexSnapshot;
    FileStatusSnapshot itemsSnapshot;
    std::vector<ContentLibrary::Item> items;

    static FactoryCatalogCache& instance()
    {
        static FactoryCatalogCache cache;
        return cache;
    }
};

// Two invalid snapshots count as different, so a status that could not be taken leads to a fresh
// read, not a cache hit.
bool snapshotsMatch (const FileStatusSnapshot& a, const FileStatusSnapshot& b)
{
    return a.valid && b.valid && a == b;
}

std::vector<ContentLibrary::Item> readFactoryIndex (const juce::File& folder, const juce::File& index)
{
    const auto damaged = [] { content::reject ("The built-in factory index is damaged."); };
    const auto size = index.getSize();
    juce::MemoryBlock bytes;

    if (size < 1 || size > content::maximumDescriptorBytes || ! index.loadFileAsData (bytes)
        || static_cast<juce::int64> (bytes.getSize()) != size)
        damaged();

    const auto& digests = ContentLibrary::factoryDigests();
    const auto digest = sha256Hex (bytes);

    if (digests.index.isEmpty() || digest != digests.index)
        damaged();

    // The digest is checked before parsing, and the parser gets the very buffer that was hashed,
    // not a second read of the file.
    const auto parsed = text::parseOutsideJson (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()),
                                                                   static_cast<int> (bytes.getSize())));
    return content::readInstalledItems (folder, parsed, digests.package);
}

std::shared_ptr<const ContentLibrary::Catalog> readCatalog (const juce::File& userFolder)
{
    auto catalog = std::make_shared<ContentLibrary::Catalog>();

    try
    {
        auto content = content::readInstalledContent (userFolder);
        catalog->items = std::move (content.items);
        catalog->notices = std::move (content.notices);
    }
    catch (const std::exception& failure)
    {
        // A failed read becomes a catalogue with an error and no items. It is still marked ready
        // below, so catalog() waits out the freshness time instead of asking for a retry on each
        // call.
        catalog->items.clear();
        catalog->error = juce::String::fromUTF8 (failure.what());
    }

    catalog->ready = true;
    return catalog;
}

void runCatalogRefresh (const juce::File& userFolder)
{
    auto& cache = CatalogCache::instance();
    const auto key = userFolder.getFullPathName();

    for (;;)
    {
        auto catalog = readCatalog (userFolder);
        bool again = false;

        {
            const std::lock_guard<std::mutex> lock (cache.mutex);
            auto& entry = cache.entries[key];

            // The replaced catalogue is freed below, outside the lock, so
            // readers never wait while thousands of items are destroyed.
            std::swap (entry.catalog, catalog);
            entry.readAtMs = juce::Time::getMillisecondCounterHiRes();
            // The flags change under the same lock as the swap. A request made during the read
            // gets another pass, and one made after refreshing turned false queues a new job.
            again = entry.refreshAgain;
            entry.refreshAgain = false;
            entry.refreshing = again;
        }

        if (! again)
            return;
    }
}

// Without this, refreshing would stay true after a failed job, and later requests would only set
// refreshAgain with no job left to act on it.
void endRefresh (const juce::File& userFolder)
{
    auto& cache = CatalogCache::instance();
    const std::lock_guard<std::mutex> lock (cache.mutex);
    auto& entry = cache.entries[userFolder.getFullPathName()];
    entry.refreshing = false;
    entry.refreshAgain = false;
}
} // namespace

std::shared_ptr<const ContentLibrary::Catalog> ContentLibrary::catalog (const juce::File& userFolder)
{
    auto& cache = CatalogCache::instance();
    std::shared_ptr<const Catalog> current;
    double ageMs = 0.0;

    {
        const std::lock_guard<std::mutex> lock (cache.mutex);
        const auto& entry = cache.entries[userFolder.getFullPathName()];
        current = entry.catalog;
        ageMs = juce::Time::getMillisecondCounterHiRes() - entry.readAtMs;
    }

    // The age counts from the end of the last read: at 1999 ms nothing is queued, at 2001 ms a
    // refresh is. The caller gets the older catalogue either way and sees the new one on a later
    // call.
    if (! current->ready || ageMs > catalogFreshnessMs)
        refreshCatalog (userFolder);

    return current;
}

void ContentLibrary::refreshCatalog (const juce::File& userFolder)
{
    auto& cache = CatalogCache::instance();

    {
        const std::lock_guard<std::mutex> lock (cache.mutex);
        auto& entry = cache.entries[userFolder.getFullPathName()];

        if (entry.refreshing)
        {
            entry.refreshAgain = true;
            return;
        }

        entry.refreshing = true;
        entry.refreshAgain = false;
    }

    initialiseWorkerCaches();
    // The folder is captured by value because the job can run after the caller's reference is
    // gone.
    workers().addJob ([userFolder]
    {
        // A refresh that failed keeps the catalogue it had; the next
        // refresh must still be able to start.
        if (failureOf ("catalog refresh", [&userFolder] { runCatalogRefresh (userFolder); }))
            endRefresh (userFolder);
    });
}

juce::File ContentLibrary::rootForUser (const juce::File& userFolder)
{
    return LibraryLocations::contentRootForUser (userFolder);
}

std::vector<ContentLibrary::Item> ContentLibrary::installed (const juce::File& userFolder)
{
    return content::readInstalledContent (userFolder).items;
}

std::vector<ContentLibrary::Item> ContentLibrary::factoryInstalled()
{
    const auto folder = bundledFactoryFolder();

    if (folder == juce::File())
        return {};

    const auto index = folder.getChildFile ("install.json");
    const auto itemsFolder = folder.getChildFile ("items");

    if (! index.existsAsFile())
        return {};

    auto& cache = FactoryCatalogCache::instance();
    // Held through the read as well, so callers arriving together wait for one read and can then
    // take its cached result.
    const std::lock_guard<std::mutex> lock (cache.mutex);

    if (index.isSymbolicLink() || itemsFolder.isSymbolicLink())
        content::reject ("The factory library is linked.");

    const auto indexBefore = FileStatus::take (index, false);
    const auto itemsBefore = FileStatus::take (itemsFolder, true);

    if (snapshotsMatch (indexBefore, cache.indexSnapshot) && snapshotsMatch (itemsBefore, cache.itemsSnapshot))
        return cache.items;

    // A throw here leaves the cache as it was, so a refusal is not remembered and the next call
    // checks again.
    auto items = readFactoryIndex (folder, index);

    // Only a read that provably saw one unchanged library is kept.
    if (indexBefore.valid && itemsBefore.valid && FileStatus::take (index, false) == indexBefore
        && FileStatus::take (itemsFolder, true) == itemsBefore)
    {
        cache.indexSnapshot = indexBefore;
        cache.itemsSnapshot = itemsBefore;
        cache.items = items;
    }

    return items;
}

juce::File ContentLibrary::bundledFactoryFolder()
{
    return LibraryLocations::factoryLibraryFolder();
}

juce::ThreadPool& ContentLibrary::workers()
{
    initialiseWorkerCaches();
    static ProcessWorkerPool pool (2);
    return pool.threads();
}

void ContentLibrary::initialiseWorkerCaches()
{
    // Function-local statics are destroyed in the reverse order of their
    // creation, so caches made here before any pool outlive every pool.
    static const bool created = []
    {
        // A new static that pool jobs use belongs in this list too.
        OneShotResourceCache::initialise();
        CatalogCache::instance();
        FactoryCatalogCache::instance();
        content::freeSpaceProbe();
        factoryDigests();
        createThreadRegistryBeforePool();
        return true;
    }();
    juce::ignoreUnused (created);
}

ContentLibrary::FactoryDigests& ContentLibrary::factoryDigests()
{
    static FactoryDigests digests { builtInFactoryIndexDigest, builtInFactoryPackageDigest };
    return digests;
}
} // namespace vornith::state
