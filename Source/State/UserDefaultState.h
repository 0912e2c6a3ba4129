#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace vornith::state
{
/** The user's default sound: the sound-only host state in "default-state.bin",
    applied by every new instance at the end of its construction. Nothing is
    kept in memory; every call goes to the file. */
class UserDefaultState
{
public:
    /** Largest file read or written, in bytes (2 MiB). */
    static constexpr std::size_t maximumBytes = 2097152;

    /** Absolute path of the file to use instead of the per-user one; a relative
        value switches the default sound off. */
    static constexpr const char* environmentVariable = "QUARMELO_DEFAULT_STATE_FILE";

    /** Below the per-user application-data folder. */
    static constexpr const char* relativePath = "Trelm Audio/QUARMELO/Preferences/default-state.bin";

    static constexpr const char* cannotSaveMessage = "The default preset could not be saved.";

    /** Where the default sound lives; the empty file when it is switched off.
        Reads the environment on every call. */
    static juce::File file();

    /** Reads the whole file into `state`. Returns false, leaving `state`
        untouched, when the file is missing, empty, larger than 2 MiB or cannot
        be read. */
    static bool read (juce::MemoryBlock& state);

    /** Replaces the file with `state` in one step: the bytes go to a temporary
        file beside it, which then takes the file's place, so an interrupted
        save never leaves a half-written default. On failure the message is
        meant to be shown to the user as it is. */
    static juce::Result write (const juce::MemoryBlock& state);

    UserDefaultState() = delete;
};
} // namespace vornith::state
