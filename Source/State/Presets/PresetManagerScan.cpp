// GCC takes the framework's listener-list iterator, which unregisters itself
// before the call returns, for a dangling pointer; the warning is spurious.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

#include "State/Presets/PresetManager.h"

#include "State/Content/ContentLibrary.h"
#include "State/JobFailure.h"

#include "State/Files/Sha256Hex.h"

namespace vornith::state
{
namespace
{
using Resources = PresetManager::ScanState::Resources;

// Evicts by age of first insertion, not by last use: overwriting a key already in the map keeps
// its place in the queue. The map and the queue must hold the same keys, because an eviction
// erases from the map whatever key stands at the front of the queue. The function does no locking,
// so callers hold the mutex that guards both containers.
template <typename Map>
void insertBounded (Map& map, std::deque<juce::String>& order, const juce::String& key,
                    typename Map::mapped_type value)
{
    if (map.count (key) == 0)
    {
        if (map.size() >= Resources::maximumKeys && ! order.empty())
        {
            map.erase (order.front());
            order.pop_front();
        }

        order.push_back (key);
    }

    map[key] = std::move (value);
}

PresetManager::Entry entryFromParsed (const PresetManager::Parsed& parsed)
{
    PresetManager::Entry entry;
    entry.name = parsed.name;
    entry.category = parsed.category;
    entry.author = parsed.author;
    entry.bank = parsed.bank;
    entry.description = parsed.comment;
    return entry;
}

// Serves requests until none is left, so one job can answer several rescans. The check for a
// pending request and the clearing of workerActive share one lock. rescanAsync therefore either
// finds the worker active and leaves its request for this loop, or finds it inactive and adds a
// new job; split into two locks, a request could be left with nobody to run it.
void runScanJob (std::shared_ptr<PresetManager::ScanState> state)
{
    for (;;)
    {
        PresetManager::ScanState::Request request;

        {
            const std::lock_guard<std::mutex> lock (state->mutex);

            if (state->shuttingDown || ! state->pending)
            {
                state->workerActive = false;
                return;
            }

            request = *state->pending;
            state->pending.reset();
        }

        // Serves both as the cancel test during the scan and as the test before publishing.
        // rescanAsync and cancelScan make it false by raising the generation.
        const auto isCurrent = [&state, &request]
        {
            return ! state->shuttingDown && state->generation.load() == request.generation
                && ! ProcessWorkers::stopping();
        };

        if (! isCurrent())
            continue;

        PresetManager::ScanState::Result result;
        result.generation = request.generation;
        result.sources = PresetManager::scanFolders (request.factoryFolder, request.userFolder,
                                                     request.legacyFolder, [&isCurrent] { return ! isCurrent(); },
                                                     result.statistics, result.error, request.reuseCachedMetadata);
        ++state->scansFinished;

        const std::lock_guard<std::mutex> lock (state->mutex);

        // Tested again under the mutex. rescanAsync and cancelScan raise the generation first and
        // clear completed under this mutex afterwards, so an outdated result is either refused
        // here or wiped by them.
        if (isCurrent())
            state->completed = std::move (result);
    }
}

/** A scan that failed ends as one that found nothing new: the manager keeps
    its catalogue, shows the sentence, and a later rescan can start a job. */
void endScanJobWith (PresetManager::ScanState& state, const juce::String& sentence)
{
    const std::lock_guard<std::mutex> lock (state.mutex);
    state.workerActive = false;
    state.pending.reset();
    PresetManager::ScanState::Result failed;
    // Stamped with the current generation, not that of the failed request, so that pollScan
    // accepts it. A newer request waiting in pending was just dropped, and this result has to
    // answer it too, or scanning would stay set.
    failed.generation = state.generation.load();
    failed.error = sentence;
    failed.failed = true;
    state.completed = std::move (failed);
}
} // namespace

// One instance for the whole process, built on first use, so its caches are shared by all scan
// states and need their own mutex besides that of each state.
PresetManager::ScanState::Resources& PresetManager::ScanState::resources()
{
    static Resources shared;
    return shared;
}

// Looks in two caches: by path with an unchanged file status, which saves reading the file, then
// by hash of the text, which saves parsing it. With reuse false only the first lookup is skipped.
// An empty result means that the file could not be read or its text not parsed.
std::optional<PresetManager::Entry> PresetManager::metadataForFile (const juce::File& file,
                                                                    ScanStatistics& statistics, bool reuse)
{
    auto& shared = ScanState::resources();
    ContentLibrary::initialiseWorkerCaches();

    const auto path = file.getFullPathName();
    const auto before = FileStatus::take (file, false);

    if (before.valid && reuse)
    {
        const std::lock_guard<std::mutex> lock (shared.mutex);

        if (const auto found = shared.byPath.find (path); found != shared.byPath.end()
            && found->second.snapshot == before)
        {
            ++statistics.pathCacheHits;
            return found->second.entry;
        }
    }

    Source source;
    source.file = path;
    juce::String text, error;

    if (! readSourceText (source, text, error))
        return std::nullopt;

    ++statistics.filesRead;
    const auto key = sha256HexOfText (text);
    std::optional<Entry> result;
    // A separate flag is needed because an empty result is also a valid cache entry: text that
    // failed to parse is remembered and not parsed again.
    bool cached = false;

    {
        const std::lock_guard<std::mutex> lock (shared.mutex);

        if (const auto found = shared.byContent.find (key); found != shared.byContent.end())
        {
            ++statistics.contentCacheHits;
            result = found->second;
            cached = true;
        }
    }

    if (! cached)
    {
        ++statistics.filesParsed;
        Parsed parsed;

        if (parsePresetText (text, parsed, error, key))
            result = entryFromParsed (parsed);

        const std::lock_guard<std::mutex> lock (shared.mutex);

        // The mutex was released while parsing, so another thread may have stored the same text
        // meanwhile; its entry is kept.
        if (shared.byContent.count (key) == 0)
            insertBounded (shared.byContent, shared.contentOrder, key, result);
    }

    // The path entry is stored only if the file status is the same before and after the read.
    // Otherwise metadata from the old text could be filed under a status that belongs to the new
    // one.
    if (before.valid && FileStatus::take (file, false) == before)
    {
        const std::lock_guard<std::mutex> lock (shared.mutex);
        insertBounded (shared.byPath, shared.pathOrder, path, Resources::FileMetadata { before, result });
    }

    return result;
}

//==============================================================================
void PresetManager::rescanAsync (bool reuseCachedMetadata)
{
    const auto generation = ++scanState->generation;
    bool jobActive = false;

    {
        const std::lock_guard<std::mutex> lock (scanState->mutex);
        scanState->completed.reset();
        scanState->pending = ScanState::Request { generation, getFactoryFolder(), getUserFolder(),
                                                  getLegacyUserFolder(), reuseCachedMetadata };
        jobActive = scanState->workerActive;
        scanState->workerActive = true;
    }

    scanning = true;
    listeners.call ([] (Listener& l) { l.presetScanStateChanged(); });
    restartTimerFor (true);

    if (! jobActive)
    {
        ContentLibrary::initialiseWorkerCaches();
        // The job holds its own shared pointer to the scan state, so the state stays alive for the
        // worker even if the manager goes away first.
        ScanState::resources().scanWorkers.threads().addJob ([state = scanState]
        {
            if (const auto failure = failureOf ("preset scan", [&state] { runScanJob (state); }))
                endScanJobWith (*state, *failure);
        });
    }
}

void PresetManager::pollScan()
{
    std::optional<ScanState::Result> result;

    {
        const std::lock_guard<std::mutex> lock (scanState->mutex);
        // Taking the result out under the lock lets publishing and the listener calls run without
        // it, so the worker is not held up.
        result.swap (scanState->completed);
    }

    if (! result || result->generation != scanState->generation.load())
        return;

    scanning = false;

    if (result->error.isNotEmpty())
        lastError = result->error;

    // A failed scan keeps the rows already shown; the catalogue still counts
    // as ready, so imports and edits are not refused for ever.
    publishCatalog (result->failed ? std::vector<Source> (catalog) : std::move (result->sources));
    listeners.call ([] (Listener& l) { l.presetScanStateChanged(); });
}

// Does not wait for the worker. A running scan sees the raised generation through its cancel test
// and its result is discarded.
void PresetManager::cancelScan()
{
    ++scanState->generation;

    {
        const std::lock_guard<std::mutex> lock (scanState->mutex);
        scanState->pending.reset();
        scanState->completed.reset();
    }

    scanning = false;
}

// Scans on the calling thread. Cancelling first keeps a background result from replacing these
// rows later, and the false argument asks for files to be read again instead of reusing cached
// metadata.
void PresetManager::rescan()
{
    cancelScan();
    ScanStatistics statistics;
    juce::String error;
    auto rows = scanFolders (getFactoryFolder(), getUserFolder(), getLegacyUserFolder(), {}, statistics, error, false);

    if (error.isNotEmpty())
        lastError = error;

    publishCatalog (std::move (rows));
    listeners.call ([] (Listener& l) { l.presetScanStateChanged(); });
}

// Starting a running timer resets its countdown, so it is left alone when the interval is
// unchanged.
void PresetManager::restartTimerFor (bool active)
{
    const auto interval = active ? activeTimerMs : idleTimerMs;

    if (interval != timerInterval || ! isTimerRunning())
    {
        timerInterval = interval;
        startTimer (interval);
    }
}

void PresetManager::timerCallback()
{
    pollScan();
    const bool adopted = syncSessionSelection();
    const bool changed = recomputeDirty();

    if (adopted || changed || selectionNotifyPending)
    {
        // Cleared before the call, so that a selection adopted while listeners run sets it again
        // and is announced on the next tick.
        selectionNotifyPending = false;
        notifyChange();
    }

    restartTimerFor (scanning || importing);
    pollImport();
}
} // namespace vornith::state
