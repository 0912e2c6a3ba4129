#pragma once

#include "State/Files/FileStatus.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace vornith::state
{
/** The status of a chosen file, when its file system can prove with it that
    the file did not change: device, inode, size, modification and change
    times. */
using FileRevision = FileStatusSnapshot;

/** A revision of the path when the file-status layer trusts its file system
    and the path is a regular file (a folder with expectFolder); else none. */
std::optional<FileRevision> presetFileRevision (const juce::File& file, bool expectFolder);

namespace banks
{
/** Proof that a chosen file is the same at the end of an import as at its
    start: identity, length and times, and either a trusted revision or the
    SHA-256 of every byte. */
class SourceProof
{
public:
    /** Notes the file's identity and opens it; false with the sentence when
        it cannot be opened or is empty or too large for its kind. */
    bool begin (const juce::File& file, bool presetFile, juce::String& error);

    /** The stream over the file, positioned at its start. */
    juce::FileInputStream& stream() { return *input; }
    juce::int64 length() const { return byteCount; }

    /** True when the file is provably the one read at the start. */
    bool unchanged (juce::String& error);

private:
    juce::String hashFirstBytes();

    juce::File file;
    std::unique_ptr<juce::FileInputStream> input;
    juce::int64 byteCount = 0;
    juce::Time modified;
    juce::int64 identifier = 0;
    std::optional<FileRevision> revision;
    juce::String digest;
};
} // namespace banks
} // namespace vornith::state
