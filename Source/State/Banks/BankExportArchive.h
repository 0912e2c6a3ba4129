#pragma once

#include <juce_core/juce_core.h>

#include <deque>

namespace vornith::state::banks
{
/** The archive one bank export assembles. Preset texts are held in memory
    while they stay within a budget and written as plain files into the
    export's staging folder beyond it, so a bank of sample-laden presets need
    not fit in memory, and a bank of ordinary ones costs no file per preset.
    The archive is written beside the target, synced once, read back entry by
    entry against what was meant, and only then moved over the target. */
class BankExportArchive
{
public:
    static constexpr juce::int64 defaultMemoryBudget = juce::int64 { 64 } << 20;

    explicit BankExportArchive (juce::File stagingFolder, juce::int64 memoryBudget = defaultMemoryBudget);

    /** Adds a preset's text under its entry name and remembers its size and
        digest for the read-back; false with a sentence in `error` when a
        preset beyond the memory budget cannot be staged. */
    bool addPreset (const juce::String& entry, const juce::String& text, const juce::String& sha256,
                    juce::String& error);
    /** Adds a file already staged and checked (a skin resource). */
    void addStagedFile (const juce::File& staged, const juce::String& entry);
    /** Adds the manifest, stamped with the time of writing. */
    void addManifest (const juce::MemoryBlock& bytes);

    /** Writes the archive and replaces the target with it; on failure the
        target stays as it was and no archive is left beside it. */
    bool publish (const juce::File& target, juce::String& error);

    /** True when the archive file holds every preset entry whole, with the
        size and digest it was added with. */
    bool presetsReadBack (const juce::File& written) const;

    juce::int64 bytesInMemory() const { return heldInMemory; }

private:
    /** A preset entry and what it must read back as: the text itself while
        it is held in memory (the archive reads from it), else its digest. */
    struct Expected
    {
        juce::String entry;
        juce::int64 bytes = 0;
        juce::String sha256;
        juce::String heldText;
    };

    static bool readsBackAs (const juce::MemoryBlock& data, const Expected& preset);

    bool stageOnDisk (const juce::String& entry, const juce::String& text, juce::String& error);
    bool writeTemporary (const juce::File& temporary, juce::String& error);

    juce::File folder;
    juce::int64 memoryBudget;
    juce::int64 heldInMemory = 0;
    // Declared first so the texts outlive the archive's streams over them.
    std::deque<Expected> presets;
    juce::ZipFile::Builder archive;
};
} // namespace vornith::state::banks
