#pragma once

#include "State/Samples/OneShotAudioResource.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace vornith::state
{
/** Interns decoded audio once per process by digest, frame count and channel
    count, so the same sample held by several lanes, bundles, undo steps or
    plug-in instances exists once in memory. The cache only remembers
    resources; it never keeps one alive. */
class OneShotResourceCache
{
public:
    /** Creates the process-wide cache if it does not exist yet. Called before
        any worker pool that uses it is created, so that the pools are torn
        down first at process exit. */
    static void initialise();

    /** sha256 + ":" + frames + ":" + channels. */
    static juce::String resourceKey (const juce::String& sha256, std::size_t frames, int channels);

    /** The live resource under the key, or null. */
    static std::shared_ptr<const OneShotAudioResource> cachedResource (const juce::String& key);

    /** Remembers the resource, or returns the equal one already cached (the
        given one is then dropped). */
    static std::shared_ptr<const OneShotAudioResource> internResource (std::shared_ptr<OneShotAudioResource> resource);
};
} // namespace vornith::state
