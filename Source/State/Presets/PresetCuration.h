#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** The hidden presets of a user preset library: the curation file
    ".library-curation.json" in the user folder, shared by every instance on
    the machine. Each change is one read-modify-write under an inter-process
    lock, so instances in different hosts never lose each other's changes. */
class PresetCuration
{
public:
    static constexpr juce::int64 maximumFileBytes = 1048576;
    static constexpr int maximumIdentityLength = 1024;
    static constexpr int lockWaitMs = 1000;

    explicit PresetCuration (juce::File userFolder);

    /** The curation file of the user folder. */
    juce::File file() const;

    /** "QUARMELO-curation-" and the 64-bit hash of the user folder's path in
        lower-case hex. */
    static juce::String lockNameFor (const juce::File& userFolder);

    /** Reloads the hidden list from the file; a missing file is an empty
        list. On failure the list and the file stay as they were. */
    bool read (juce::String& error);

    /** One read-modify-write: hides or shows `identity`, or empties the list
        when `restoreAll` is set, then adds `furtherHidden`. A file that
        cannot be read is never overwritten. */
    bool write (const juce::String& identity, bool hide, bool restoreAll, juce::String& error,
                const juce::StringArray& furtherHidden = {});

    /** The identities as last read or written, in list order. */
    const juce::StringArray& hiddenIdentities() const { return hidden; }

    /** The file's text for a list: {"version": 1, "hidden": [...]}, on
        several lines. */
    static juce::String textFor (const juce::StringArray& identities);

private:
    juce::File userFolder;
    juce::StringArray hidden;
};
} // namespace vornith::state
