/*
 * Holds one process-wide snapshot of decoded skin art and passes it from one editor to the next.
 * keepMain and keepEffects each fill their half through keep, while adopt hands out a copy or,
 * when the preference differs, empties the storage. First use of the storage registers clear as
 * the releaser, which the token destructor that brings the instance count to zero then runs. A
 * token must be alive before art is offered, or keep ignores it.
 */
#include "UI/Skin/RetainedSkinArt.h"

#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/Skin/Package.h"
#include "UI/Skin/SharedPackageCache.h"

namespace vornith::skin
{
RetainedSkinArt::Storage::Storage()
{
    // The caches and the pools that free packages are made first, so they
    // are torn down after this storage at exit: art still kept then (an
    // instance the host never destroyed) is freed while they exist.
    native::initialiseArtworkCaches();
    RetainedSkinArtLifetime::setReleaser ([] { RetainedSkinArt::clear(); });
}

RetainedSkinArt::Storage& RetainedSkinArt::storage()
{
    static Storage store;
    return store;
}

void RetainedSkinArt::keepMain (const juce::String& family, const juce::String& preference, Main main)
{
    keep (family, preference, [&main] (Snapshot& snapshot) { std::swap (snapshot.main, main); });
}

void RetainedSkinArt::keepEffects (const juce::String& family, const juce::String& preference, Effects effects)
{
    keep (family, preference, [&effects] (Snapshot& snapshot) { std::swap (snapshot.effects, effects); });
}

void RetainedSkinArt::keep (const juce::String& family, const juce::String& preference,
                            const std::function<void (Snapshot&)>& apply)
{
    if (family.isEmpty() || RetainedSkinArtLifetime::instances().load() <= 0)
        return;

    auto& store = storage();
    // Declared before the lock and so destroyed after it: the old family's art is freed once the
    // mutex is open.
    Snapshot dropped;
    const std::lock_guard<std::mutex> lock (store.mutex);

    // Main art of one family and effects art of another never stay together.
    if (store.snapshot.family != family)
    {
        dropped = std::move (store.snapshot);
        // The move empties the pointers but leaves allowProof as it was, so a fresh snapshot takes
        // its place.
        store.snapshot = {};
        store.snapshot.family = family;
    }

    // Written even when the family stays the same: if main art is kept under preference A and then
    // effects art under B, both are adopted under B alone.
    store.preference = preference;
    apply (store.snapshot);
}

RetainedSkinArt::Snapshot RetainedSkinArt::adopt (const juce::String& preference)
{
    auto& store = storage();
    Snapshot dropped, adopted;

    {
        const std::lock_guard<std::mutex> lock (store.mutex);

        if (store.snapshot.family.isEmpty())
            return {};

        if (store.preference == preference)
        {
            // A copy, so the storage keeps its own references and the next window can adopt the
            // same packages.
            adopted = store.snapshot;
        }
        else
        {
            dropped = std::move (store.snapshot);
            store.snapshot = {};
            store.preference.clear();
        }
    }

    // No two editors share one mutable projection.
    if (adopted.main.projection.isObject())
        adopted.main.projection = adopted.main.projection.clone();

    return adopted;
}

void RetainedSkinArt::clear()
{
    auto& store = storage();
    Snapshot dropped;
    const std::lock_guard<std::mutex> lock (store.mutex);
    dropped = std::move (store.snapshot);
    store.snapshot = {};
    store.preference.clear();
}

//==============================================================================
RetainedSkinArtLifetime::InstanceToken::InstanceToken() noexcept
{
    instances().fetch_add (1);
}

RetainedSkinArtLifetime::InstanceToken::~InstanceToken()
{
    // fetch_sub returns the count before the subtraction: of two tokens, the first to go sees 2
    // and returns, the second sees 1 and releases.
    if (instances().fetch_sub (1) != 1)
        return;

    std::function<void()> release;

    {
        const std::lock_guard<std::mutex> lock (mutex());
        release = releaser();
    }

    if (release)
        release();
}

std::atomic<int>& RetainedSkinArtLifetime::instances()
{
    static std::atomic<int> count { 0 };
    return count;
}

std::mutex& RetainedSkinArtLifetime::mutex()
{
    static std::mutex lock;
    return lock;
}

std::function<void()>& RetainedSkinArtLifetime::releaser()
{
    static std::function<void()> release;
    return release;
}

void RetainedSkinArtLifetime::setReleaser (std::function<void()> release)
{
    const std::lock_guard<std::mutex> lock (mutex());
    releaser() = std::move (release);
}
} // namespace vornith::skin
