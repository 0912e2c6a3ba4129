#pragma once

#include "State/Files/FileStatus.h"
#include "State/MacroNameCodec.h"
#include "State/Presets/PresetHost.h"
#include "State/Presets/PresetMacroRecovery.h"
#include "State/Presets/PresetSessionSelection.h"
#include "State/ProcessWorkerPools.h"
#include "State/ShapeCodec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace vornith::state
{
class PresetLibraryMutationLock;

/** The preset library of one instrument instance: the catalogue of every
    preset it can load (factory library, user folder, installed packages,
    legacy and recovered folders), background scans with process-wide
    metadata caches, the loaded preset and its dirty flag, and loading,
    saving, editing and deleting single presets.

    Split by concern: PresetManagerCatalogue.cpp (rows, folders, full scan,
    order, publication, queries), PresetManagerScan.cpp (scan jobs and caches),
    PresetManagerSelection.cpp (selection and dirty flag),
    PresetSelectionCodec.cpp (its stored form), PresetManagerOperations.cpp
    (load, step, save, edit, copy, delete) and PresetManagerFiles.cpp
    (preset text in and out). */
class PresetManager : public juce::AudioProcessorValueTreeState::Listener,
                      public juce::Timer
{
public:
    using SessionSelection = PresetSessionSelection;

    struct Entry
    {
        juce::String name;
        juce::String bank;
        juce::String author;
        juce::String identity;
        juce::String type;
        juce::String description;
        juce::String category;
        bool factory = true;
        bool hidden = false;
        int index = -1;
    };

    struct Source : Entry
    {
        juce::String file;
        juce::String expectedSha256;
        int embeddedIndex = -1;
        juce::String sortName;
    };

    struct Parsed
    {
        juce::String name;
        juce::String category;
        juce::String author;
        juce::String bank;
        juce::String comment;
        juce::String arpeggiator;
        std::shared_ptr<const OneShotBundle> oneShots;
        std::shared_ptr<const OneShotBundle> customWavetables;
        MacroNames macroNames = defaultMacroNames();
        bool macroNamesRecovered = false;
        bool oneNoteRoleRouting = false;
        std::array<float, parameterCount> values {};
        EditableShapes editableShapes {};
        std::array<std::uint8_t, 5> rackOrder { 2, 3, 4, 0, 1 };
    };

    struct ScanStatistics
    {
        int filesRead = 0;
        int filesParsed = 0;
        int contentCacheHits = 0;
        int pathCacheHits = 0;
        double elapsedMs = 0.0;
    };

    struct ScanState;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetCatalogChanged() {}
        virtual void presetScanStateChanged() {}
    };

    using CancelTest = std::function<bool()>;

    static const juce::StringArray categories;
    static const juce::StringArray userCategories;
    static constexpr juce::int64 maximumPresetBytes = 79691776;
    static constexpr int activeTimerMs = 16;
    static constexpr int idleTimerMs = 120;

    explicit PresetManager (PresetHost& host);
    ~PresetManager() override;

    //==============================================================================
    // Rows and queries (message thread)
    int getNumPresets() const { return (int) catalog.size(); }
    Entry getPreset (int index) const;
    int getCurrentIndex() const;
    juce::String getCurrentName() const;
    juce::String getCurrentCategory() const;
    bool isCurrentFactory() const { return currentFactory; }
    int findPresetByIdentity (const juce::String& identity) const;
    int findIndex (const juce::String& name, const juce::String& category, bool factory) const;
    juce::StringArray availableCategories() const;
    juce::StringArray availableBanks() const;
    static bool validLibraryLabel (const juce::String& label);
    static bool isRecoveredIdentity (const juce::String& identity);
    static juce::String fileIdentity (const juce::File& file);
    juce::File getUserFolder() const;
    juce::File getFactoryFolder() const;
    juce::File getLegacyUserFolder() const;
    static juce::File recoveredFolder();
    /** The row's file, or none for an index outside the catalogue. */
    juce::File getPresetFile (int index) const;

    //==============================================================================
    // Scanning, building and publication
    void rescanAsync (bool reuseCachedMetadata);
    void pollScan();
    void cancelScan();
    void rescan();
    void notifyChange();
    void publishCatalog (std::vector<Source> rows);
    void upsertUserFiles (const std::vector<juce::File>& files);

    static std::vector<Source> scanFolders (const juce::File& factoryFolder, const juce::File& userFolder,
                                            const juce::File& legacyFolder, const CancelTest& cancel,
                                            ScanStatistics& statistics, juce::String& error, bool reuseCachedMetadata);
    static void addFolder (const juce::File& folder, bool factory, std::vector<Source>& rows,
                           std::set<juce::String>& keys, const CancelTest& cancel, ScanStatistics& statistics,
                           bool reuseCachedMetadata, bool allowDuplicates, bool fileIdentities);
    static Source sourceFromMetadata (const juce::File& file, bool factory, Entry metadata, const juce::File& root,
                                      bool fileIdentity);
    static void sortAndIndex (std::vector<Source>& rows);
    static std::optional<Entry> metadataForFile (const juce::File& file, ScanStatistics& statistics,
                                                 bool reuseCachedMetadata);

    //==============================================================================
    // Preset text in and out (static members run on any thread)
    juce::String buildPresetXml (const juce::String& name, const juce::String& category, const juce::String& author,
                                 const juce::String& bank, const juce::String& comment) const;
    static bool readSourceText (const Source& source, juce::String& text, juce::String& error);
    static bool readSource (const Source& source, Parsed& parsed, juce::String& error);
    /** `captions`: the tables that give macro names back to factory presets
        written without them (the instrument's own unless a test gives its own). */
    static bool parsePresetText (const juce::String& text, Parsed& parsed, juce::String& error,
                                 const juce::String& knownIdentity = {},
                                 const MacroCaptionTables& captions = builtInMacroCaptionTables());
    static void writeRecoveredMacroNames (juce::XmlElement& root, const Parsed& parsed);

    //==============================================================================
    // Selection and dirty flag
    static juce::var encodeSessionSelection (const SessionSelection& selection);
    static bool decodeSessionSelection (const juce::var& value, SessionSelection& selection);
    void captureReference();
    bool syncSessionSelection() const;
    bool recomputeDirty() const;
    bool isDirty() const;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void timerCallback() override;

    //==============================================================================
    // Operations (message thread)
    bool applyParsed (const Parsed& parsed);
    bool loadPreset (int index);
    bool loadNext();
    bool loadPrevious();
    bool saveUserPreset (const juce::String& name, const juce::String& category, bool overwrite, juce::String& error,
                         const juce::String& author = {}, const juce::String& bank = {},
                         const juce::String& description = {});
    bool editPresetMetadata (int index, const juce::String& name, const juce::String& category,
                             const juce::String& bank, const juce::String& author, const juce::String& comment,
                             juce::String& error);
    bool saveEditableCopy (int index, const juce::String& name, const juce::String& category, juce::String& error);
    bool deleteUserPreset (int index);

    //==============================================================================
    // Hidden presets (message thread)
    /** Reloads the hidden list from the curation file; on failure the list
        stays as it was. */
    bool readCuration (juce::String& error);
    /** One read-modify-write of the curation file: hides or shows `identity`,
        or empties the list when `restoreAll` is set, then hides
        `furtherHidden`; afterwards the rows' hidden flags follow. */
    bool writeCuration (const juce::String& identity, bool hide, bool restoreAll, juce::String& error,
                        const juce::StringArray& furtherHidden = {});
    bool writeCuration (const juce::String& identity, bool hide, juce::String& error)
    {
        return writeCuration (identity, hide, false, error);
    }
    bool setPresetHidden (int index, bool hidden, juce::String& error);
    bool restoreHiddenPresets (juce::String& error);

    //==============================================================================
    // Bank export (message thread; PresetManagerBankExport.cpp)
    /** Every visible user preset, of any bank, without skin. */
    bool exportUserBank (const juce::File& target, const juce::String& name, juce::String& error) const;
    /** Every visible preset, factory ones included, without skin. */
    bool exportCuratedBank (const juce::File& target, const juce::String& name, juce::String& error) const;
    /** Every visible preset of one bank, with the bank's skin when it has one. */
    bool exportSelectedBank (const juce::File& target, const juce::String& bank, juce::String& error) const;
    bool exportBank (const juce::File& target, const juce::String& name, bool includeFactory, juce::String& error,
                     const juce::String& sourceBank) const;
    /** The caption tables exports fill missing factory macro names from; the
        instrument's own by default. The tables must outlive the manager. */
    void useMacroCaptionTables (const MacroCaptionTables& tables) { macroCaptions = &tables; }

    //==============================================================================
    // User bank deletion with recovery (message thread; PresetManagerBankDeletion.cpp)
    /** What the user confirms: the bank and a fingerprint of every file it
        would remove. */
    struct UserBankDeletionPlan
    {
        juce::String bank;
        juce::String fingerprint;
        int presetCount = 0;
        bool installedLibrary = false;
    };

    bool planUserBankDeletion (const juce::String& bank, UserBankDeletionPlan& plan, juce::String& error) const;
    /** Re-checks the confirmed plan under the library lock, then moves the
        bank's files into a recovery folder with a receipt (or hides an
        installed bank); a failed move puts everything back. */
    bool deleteUserBank (const UserBankDeletionPlan& plan, juce::String& error);

    //==============================================================================
    // Bank import (PresetManagerBankImport.cpp)
    struct ImportState;
    using ImportCompletion = std::function<void (bool success, const juce::String& message)>;

    /** Turns a bank archive, plain ZIP, preset file or folder into a new user
        bank, replacing nothing; any thread. Holds the library lock. */
    static bool importBankFiles (const juce::File& source, const juce::File& userFolder,
                                 const std::vector<Source>& existing, const CancelTest& cancel,
                                 std::vector<Source>& imported, juce::String& error);
    /** Message thread: imports on the process-wide import worker; the
        completion comes from a later timer tick, after the catalogue has the
        new presets. */
    void importBankAsync (const juce::File& file, ImportCompletion completion);
    void pollImport();
    /** Abandons a running import; its completion is never called. */
    void cancelImport();
    void publishImportedSources (const std::vector<Source>& sources);
    bool importBank (const juce::File& file, juce::String& error);

    //==============================================================================
    std::function<void()> onChange;
    /** Shared with the background scan job; created once, never replaced. */
    const std::shared_ptr<ScanState> scanState;
    juce::ListenerList<Listener> listeners;
    bool scanning = false;
    bool catalogReady = false;
    /** A bank import holds the library; single-preset changes wait for it. */
    bool importing = false;
    std::shared_ptr<ImportState> importState;
    juce::String lastError;

private:
    void bindParameters();
    void buildFactoryLibraryRows();
    void applyHiddenFlags (std::vector<Source>& rows) const;
    int indexForSelection (const SessionSelection& selection) const;
    int indexForNameCategory (const juce::String& name, const juce::String& category, bool factory) const;
    float liveValue (int index) const;
    bool shapesDiffer() const;
    void restartTimerFor (bool active);
    void setParametersFrom (const std::array<float, parameterCount>& values);
    /** Opens a change of the user library. It is refused while a bank import
        runs (with `importMessage`) or while another instance is changing the
        library; the reason goes to `error`, and to lastError too when
        `setLastError`. On success `libraryLock` holds the library for the rest
        of the change. */
    bool beginLibraryChange (std::optional<PresetLibraryMutationLock>& libraryLock, const char* importMessage,
                             juce::String& error, bool setLastError);
    juce::File userLibraryFile (const juce::String& bank, const juce::String& category, const juce::String& name) const;
    bool rewrittenText (const Source& row, const juce::String& name, const juce::String& category,
                        const juce::String& bank, const juce::String* author, const juce::String* comment,
                        const char* unreadableMessage, juce::String& text, juce::String& error) const;

    PresetHost& host;
    const MacroCaptionTables* macroCaptions = &builtInMacroCaptionTables();
    std::vector<Source> catalog;
    juce::StringArray hiddenIdentities;
    std::array<juce::RangedAudioParameter*, parameterCount> parameterObjects {};
    std::array<std::atomic<float>*, parameterCount> rawParameterValues {};

    mutable int currentIndex = -1;
    mutable juce::String currentName { "INIT" };
    mutable juce::String currentCategory { "INIT" };
    mutable bool currentFactory = false;
    mutable std::uint64_t seenSelectionRevision = 0;
    mutable bool selectionNotifyPending = false;
    mutable std::array<float, parameterCount> referenceValues {};
    mutable std::array<std::uint8_t, 5> referenceRackOrder { 2, 3, 4, 0, 1 };
    mutable EditableShapes referenceShapes {};
    mutable juce::String referenceOneShotIdentity, referenceWavetableIdentity;
    mutable MacroNames referenceMacroNames = defaultMacroNames();
    mutable bool referenceRoleRouting = false;
    mutable midi::Arpeggiator::Settings referenceArpeggiator {};
    mutable std::array<std::int32_t, 3> shapeSequenceSeen { -1, -1, -1 };
    mutable std::array<bool, 3> shapeDiffers {};
    mutable bool dirty = false;
    bool applyingPreset = false;
    int timerInterval = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

/** The hand-over between a manager and its background scan job, shared so a
    job outlives a manager destroyed while it runs. */
struct PresetManager::ScanState
{
    struct Request
    {
        std::uint64_t generation = 0;
        juce::File factoryFolder, userFolder, legacyFolder;
        bool reuseCachedMetadata = false;
    };

    struct Result
    {
        std::uint64_t generation = 0;
        std::vector<Source> sources;
        ScanStatistics statistics;
        juce::String error;
        /** The scan itself failed: `sources` is not a catalogue. */
        bool failed = false;
    };

    /** Process-wide: the metadata caches and the scan pool. */
    struct Resources
    {
        static constexpr size_t maximumKeys = 4096;

        struct FileMetadata
        {
            FileStatusSnapshot snapshot;
            std::optional<Entry> entry;
        };

        std::mutex mutex;
        std::map<juce::String, std::optional<Entry>> byContent;
        std::deque<juce::String> contentOrder;
        std::map<juce::String, FileMetadata> byPath;
        std::deque<juce::String> pathOrder;
        /** Declared last, so its threads end before the caches go. */
        ProcessWorkerPool scanWorkers { 2 };
    };

    static Resources& resources();

    std::mutex mutex;
    std::optional<Request> pending;
    std::optional<Result> completed;
    std::atomic<std::uint64_t> generation { 0 };
    std::atomic<bool> shuttingDown { false };
    bool workerActive = false;
    /** Scans that ran to their end, published or not. */
    std::atomic<int> scansFinished { 0 };
};

/** The hand-over between a manager and its import job, shared so a job
    outlives a manager destroyed while it runs. */
struct PresetManager::ImportState
{
    struct Result
    {
        bool ok = false;
        juce::String message;
        std::vector<Source> sources;
    };

    /** The one import worker of the process: imports of all instances queue. */
    static juce::ThreadPool& pool();

    std::atomic<bool> cancelled { false };
    std::mutex mutex;
    std::optional<Result> result;
    /** Touched only on the message thread. */
    ImportCompletion completion;
};
} // namespace vornith::state
