#pragma once

// What the content benchmarks share: a scratch library folder of this
// process with the QUARMELO_* folders pointing into it, and a short way to
// write JSON objects.

#include "State/Content/ContentLibrary.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <initializer_list>
#include <unistd.h>
#include <utility>

namespace quarmelo::bench
{
inline juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* made = new juce::DynamicObject();

    for (const auto& [key, value] : properties)
        made->setProperty (key, value);

    return juce::var (made);
}

/** A scratch user folder with no factory library and an unknown amount of
    free space (so the space check never refuses), removed afterwards. */
struct ContentScratch
{
    explicit ContentScratch (const juce::String& name)
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("quarmelo-" + name + "-bench-" + juce::String (::getpid())))
    {
        user().createDirectory();
        ::setenv ("QUARMELO_PRESET_USER_FOLDER", user().getFullPathName().toRawUTF8(), 1);
        ::setenv ("QUARMELO_PRESET_FACTORY_FOLDER", root.getChildFile ("NoFactory").getFullPathName().toRawUTF8(), 1);
        vornith::state::ContentLibrary::freeSpaceProbe() = [] (const juce::File&) { return juce::int64 { 0 }; };
    }

    ~ContentScratch() { root.deleteRecursively(); }

    juce::File user() const { return root.getChildFile ("Presets/User"); }

    void write (const juce::File& file, const juce::MemoryBlock& bytes) const
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    juce::File root;
};
} // namespace quarmelo::bench
