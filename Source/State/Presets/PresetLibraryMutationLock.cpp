#include "State/Presets/PresetLibraryMutationLock.h"

#include "State/Files/Sha256Hex.h"

namespace vornith::state
{
// ownsProcessMutex is initialised through processLock, so the header must keep declaring
// processLock first.
PresetLibraryMutationLock::PresetLibraryMutationLock (const juce::File& folder)
    : processLock (&processMutex()),
      ownsProcessMutex (processLock->try_lock()),
      interProcessLock (lockNameFor (folder))
{
    // A timeout of 0 makes a single attempt, and only the mutex owner makes it.
    if (ownsProcessMutex)
        locked = interProcessLock.enter (0);
}

// Each lock is released only if taken: when the second failed, the mutex is still given back.
PresetLibraryMutationLock::~PresetLibraryMutationLock()
{
    if (locked)
        interProcessLock.exit();

    if (ownsProcessMutex)
        processLock->unlock();
}

std::mutex& PresetLibraryMutationLock::processMutex()
{
    static std::mutex mutex;
    return mutex;
}

juce::String PresetLibraryMutationLock::lockNameFor (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    return "QUARMELO-bank-" + sha256HexOfText (path);
}
} // namespace vornith::state
