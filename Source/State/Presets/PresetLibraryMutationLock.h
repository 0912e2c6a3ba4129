#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace vornith::state
{
/** Scoped write lock of a preset or content library folder. Everything that
    adds, rewrites, moves or deletes files of the user library holds one for
    the whole change. It never waits: when another thread of this process,
    or another process, is changing the library, `locked` is false and the
    holder changes nothing.

    Within the process one mutex admits one holder over all folders: the
    inter-process lock is a file record lock, which the operating system
    grants to a whole process, so it cannot keep two threads apart. The mutex
    is not recursive: a holder must not construct a second lock. */
class PresetLibraryMutationLock
{
public:
    explicit PresetLibraryMutationLock (const juce::File& folder);
    ~PresetLibraryMutationLock();

    PresetLibraryMutationLock (const PresetLibraryMutationLock&) = delete;
    PresetLibraryMutationLock& operator= (const PresetLibraryMutationLock&) = delete;

    /** The one mutex of the process shared by the locks of all folders. */
    static std::mutex& processMutex();

    /** "QUARMELO-bank-" and the SHA-256 hex of the folder's full path. */
    static juce::String lockNameFor (const juce::File& folder);

    /** Both locks are held. */
    bool locked = false;

private:
    std::mutex* processLock = nullptr;
    bool ownsProcessMutex = false;
    juce::InterProcessLock interProcessLock;
};
} // namespace vornith::state
