#pragma once

#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/Skin/SharedEntryCache.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vornith::skin::native
{
/** The two threads effects skin loads and display composition run on. */
juce::ThreadPool& effectsWorkerPool();

namespace effects
{
    /** A new package owned by a pointer whose deleter frees it on the effects
        destruction thread: a copy of `source`, or an empty package (a proof,
        translated, selecting nothing) without one. Mutable until it is
        handed out as a pointer to const. */
    std::shared_ptr<EffectsSkinPackage> makeSnapshot (const EffectsSkinPackage* source);

    /** One key of the shared effects cache. */
    using SharedEffectsEntry = SharedEntryCache<EffectsSkinPackage>::Entry;

    /** The cache key of a load: the descriptor's full path, its digest in
        lower case, and the five positions in engine order, joined by "|". */
    juce::String sharedEffectsKey (const juce::File& descriptor, const juce::String& sha256,
                                   const EffectsPositions& positions);

    /** The entry of a cache key, made when there is none; entries that
        nobody holds and whose package is gone are dropped first. */
    std::shared_ptr<SharedEffectsEntry> sharedEffectsEntry (const juce::String& key);

    /** Entries the cache holds now (for tests of its upkeep). */
    size_t sharedEffectsEntryCount();
} // namespace effects
} // namespace vornith::skin::native
