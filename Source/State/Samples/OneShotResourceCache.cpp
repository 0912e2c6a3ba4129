/*
 * Keeps one process-wide map from a key to a weak reference, so that equal audio is shared while
 * somebody owns it. Lookups leave expired entries alone; internResource sweeps them out before it
 * adds or reuses one.
 */
#include "State/Samples/OneShotResourceCache.h"

#include <map>
#include <mutex>

namespace vornith::state
{
namespace
{
struct ResourceCache
{
    // Held only while the map is read or changed, never while audio is
    // decoded, hashed or compressed.
    std::mutex mutex;
    std::map<juce::String, std::weak_ptr<const OneShotAudioResource>> entries;
};

ResourceCache& resourceCache()
{
    static ResourceCache cache;
    return cache;
}

void removeExpired (ResourceCache& cache)
{
    for (auto it = cache.entries.begin(); it != cache.entries.end();)
        it = it->second.expired() ? cache.entries.erase (it) : std::next (it);
}
} // namespace

void OneShotResourceCache::initialise()
{
    resourceCache();
}

juce::String OneShotResourceCache::resourceKey (const juce::String& sha256, std::size_t frames, int channels)
{
    // The digest alone is not enough: the same bytes can be 48,000 stereo or 96,000 mono frames.
    return sha256 + ":" + juce::String ((juce::uint64) frames) + ":" + juce::String (channels);
}

std::shared_ptr<const OneShotAudioResource> OneShotResourceCache::cachedResource (const juce::String& key)
{
    auto& cache = resourceCache();
    const std::lock_guard<std::mutex> lock (cache.mutex);
    const auto found = cache.entries.find (key);
    // lock() also gives null when the last owner has gone but the entry remains.
    return found != cache.entries.end() ? found->second.lock() : nullptr;
}

std::shared_ptr<const OneShotAudioResource> OneShotResourceCache::internResource (std::shared_ptr<OneShotAudioResource> resource)
{
    if (resource == nullptr)
        return nullptr;

    const auto key = resourceKey (resource->sha256, resource->frames(), resource->channels());
    auto& cache = resourceCache();
    const std::lock_guard<std::mutex> lock (cache.mutex);
    removeExpired (cache);

    // A new key gets an empty weak pointer, so new and expired entries take the same path. Lookup
    // and insertion share one lock, so two threads interning equal audio get the same object.
    auto& entry = cache.entries[key];
    if (auto existing = entry.lock())
        return existing;

    std::shared_ptr<const OneShotAudioResource> interned = std::move (resource);
    entry = interned;
    return interned;
}
} // namespace vornith::state
