#pragma once

#include "State/Content/ContentItem.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace vornith::state
{
/** The installed side of the content library: where installed packages and
    the factory library live, what they hold, and a cached catalogue of it
    that any thread may read without waiting for file work. */
class ContentLibrary
{
public:
    using Item = content::Item;

    /** One read of the installed content of a user preset folder; never
        changed once stored. */
    struct Catalog
    {
        std::vector<Item> items;
        juce::String error;
        bool ready = false;
    };

    /** The digests that vouch for the factory library: of the exact bytes of
        its index, and the "digest" its package receipt carries. */
    struct FactoryDigests
    {
        juce::String index;
        juce::String package;
    };

    /** The current catalogue of the folder; queues a re-read when there is
        none yet or it is older than two seconds. Never blocks, never fails. */
    static std::shared_ptr<const Catalog> catalog (const juce::File& userFolder);

    /** Queues a re-read of the folder's catalogue on the worker pool. */
    static void refreshCatalog (const juce::File& userFolder);

    /** "QUARMELO Content" beside the user preset folder. */
    static juce::File rootForUser (const juce::File& userFolder);

    /** Factory items first, then each package's, newest receipt first,
        without repeats. Throws std::runtime_error with one sentence. */
    static std::vector<Item> installed (const juce::File& userFolder);

    /** The verified factory library's items; empty when it is not installed.
        Throws std::runtime_error with one sentence. */
    static std::vector<Item> factoryInstalled();

    /** The factory library folder; empty when the setting is not absolute. */
    static juce::File bundledFactoryFolder();

    /** The content worker pool (two threads). */
    static juce::ThreadPool& workers();

    /** Creates the process-wide caches before any pool that uses them, so
        they outlive the pools at process exit. */
    static void initialiseWorkerCaches();

    /** The digests the factory content is checked against: built in, and
        replaceable as a whole for another library. */
    static FactoryDigests& factoryDigests();
};
} // namespace vornith::state
