#pragma once

#include "State/Banks/BankFormat.h"
#include "State/Banks/SourceProof.h"
#include "State/Presets/PresetLibraryMutationLock.h"
#include "State/Presets/PresetManager.h"

#include <optional>
#include <set>

namespace vornith::state::banks
{
/** One run of a bank import: a folder of presets, a preset file, a plain ZIP
    of presets or a bank archive becomes a new folder of the user library.
    Every preset is validated and rewritten into a hidden staging folder
    inside the user folder; only when everything passed and the chosen file
    is proven unchanged does one no-replace move publish the bank. Any other
    way out deletes the staging folder, so the library stays as it was. */
class BankImport
{
public:
    using Source = PresetManager::Source;

    BankImport (juce::File source, juce::File userFolder, const std::vector<Source>& existing, CancelTest cancel);

    /** The catalogue rows of the new presets, or false with one sentence. */
    bool run (std::vector<Source>& imported, juce::String& error);

private:
    struct PendingPreset
    {
        PresetManager::Entry entry;
        juce::String relativePath;
    };

    void importSource();
    void importFolder();
    void importPresetFile();
    void importZip();
    void importPlainZip (juce::ZipFile& zip);
    void importBankArchive (juce::ZipFile& zip);
    juce::int64 checkedDirectoryEnd();
    /** Every directory record and local header within bounds, refused with
        the walk's own sentence otherwise. */
    void checkRecords (juce::int64 directoryStart, juce::int64 directoryBytes, juce::uint32 entries);
    /** The entry's bytes, checked against its size and CRC-32; refused with
        `damaged` otherwise. */
    juce::MemoryBlock readEntry (juce::ZipFile& zip, int index, juce::int64 limit, const char* damaged);
    /** The entry copied into `target`, checked as readEntry checks. */
    void copyEntry (juce::ZipFile& zip, int index, const juce::File& target);
    void checkBankEntries (juce::ZipFile& zip, const juce::var& manifest, const std::optional<BankSkin>& skin);
    void stageBankSkin (juce::ZipFile& zip, const BankSkin& skin);
    void stagePreset (const juce::MemoryBlock& bytes);
    void createStagingFolder();
    void publish (std::vector<Source>& imported);
    void requireNoScannedDuplicates();
    void stopWhenCancelled() const;

    const juce::File source, userFolder;
    const std::vector<Source>& existing;
    const CancelTest cancel;
    const std::shared_ptr<const BankSkinChecks> skinChecks;

    std::optional<SourceProof> proof;
    juce::String bankName;
    // Declared before the staging folder, so the folder is gone before the
    // library is unlocked.
    std::optional<PresetLibraryMutationLock> lock;
    TemporaryBankFolder staging;
    bool stagingCreated = false;
    std::vector<PendingPreset> staged;
    std::set<juce::String> keys;
    std::vector<std::uint32_t> entryCrcs;
    juce::int64 rawBytes = 0, rewrittenBytes = 0;
};
} // namespace vornith::state::banks
