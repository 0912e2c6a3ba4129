#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace quarmelo::test
{
/** A fresh folder under the temporary folder, removed with its content. */
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();

    const juce::File& folder() const { return root; }
    juce::File child (const juce::String& relativePath) const { return root.getChildFile (relativePath); }
    juce::File write (const juce::String& relativePath, const juce::String& text) const;

private:
    juce::File root;
};

/** Sets an environment variable for the life of the object, then puts the
    old value back. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const char* value);
    ~ScopedEnvironment();

private:
    juce::String name;
    std::optional<juce::String> previous;
};

/** The sentence of the std::runtime_error the call throws, or "" when it
    returns normally. */
juce::String refusalOf (const std::function<void()>& call);
} // namespace quarmelo::test

namespace quarmelo::test
{
/** A fresh folder on a memory file system (/dev/shm) when there is one, else
    under the temporary folder: for tests that create tens of thousands of
    entries, which a disk-backed temporary folder makes slow. */
class MemoryScratchFolder
{
public:
    MemoryScratchFolder();
    ~MemoryScratchFolder();

    const juce::File& folder() const { return root; }

private:
    juce::File root;
};
} // namespace quarmelo::test
