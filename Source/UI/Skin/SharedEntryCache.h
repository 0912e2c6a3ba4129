#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>

namespace vornith::skin::native
{
/** A process-wide map from a load key to the last object published for it,
    held weakly: the object lives while its users hold it, and a key's entry
    lives while a load of it runs or its object is alive.

    Each entry has a mutex that a load holds for its whole length, so a
    second request for the key waits and then finds the object. The map's
    own mutex is held only for the sweep and the lookup, and never while an
    entry's mutex is wanted by anyone else. */
template <typename Object>
class SharedEntryCache
{
public:
    struct Entry
    {
        std::mutex mutex;
        std::weak_ptr<const Object> object;
    };

    /** The entry of a key, made when there is none; entries that nobody else
        holds and whose object is gone are dropped first. */
    std::shared_ptr<Entry> entryFor (const juce::String& key)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        removeDeadEntries();

        auto& entry = entries[key];

        if (entry == nullptr)
            entry = std::make_shared<Entry>();

        return entry;
    }

    size_t size()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return entries.size();
    }

private:
    void removeDeadEntries()
    {
        for (auto it = entries.begin(); it != entries.end();)
        {
            bool dead = false;

            if (it->second.use_count() == 1)
            {
                const std::lock_guard<std::mutex> lock (it->second->mutex);
                dead = it->second->object.expired();
            }

            it = dead ? entries.erase (it) : std::next (it);
        }
    }

    std::mutex mutex;
    std::map<juce::String, std::shared_ptr<Entry>> entries;
};
} // namespace vornith::skin::native
