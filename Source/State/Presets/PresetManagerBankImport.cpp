/*
 * Imports a bank file either directly or on a worker thread, then merges the new rows into the
 * catalog. The asynchronous path shares an ImportState between manager and job: the job leaves a
 * result under its mutex, and pollImport collects it, publishes the rows and calls the completion.
 * Cancelling detaches the manager from that state without waiting for the job.
 */
#include "State/Presets/PresetManager.h"

#include "State/Banks/BankImport.h"
#include "State/Content/ContentLibrary.h"
#include "State/JobFailure.h"
#include "State/ProcessWorkerPools.h"

namespace vornith::state
{
bool PresetManager::importBankFiles (const juce::File& source, const juce::File& userFolder,
                                     const std::vector<Source>& existing, const CancelTest& cancel,
                                     std::vector<Source>& imported, juce::String& error)
{
    return banks::BankImport (source, userFolder, existing, cancel).run (imported, error);
}

juce::ThreadPool& PresetManager::ImportState::pool()
{
    // One worker shared by the whole process, so imports started by different managers run one
    // after another.
    static ProcessWorkerPool importWorker (1);
    return importWorker.threads();
}

void PresetManager::importBankAsync (const juce::File& file, ImportCompletion completion)
{
    pollScan();

    if (importing || ! catalogReady)
    {
        // A refused import calls its completion at once, before this function returns.
        if (completion)
            completion (false, importing ? "Another bank is still importing."
                                         : "The preset library is still loading. Please try again when scanning finishes.");
        return;
    }

    auto state = std::make_shared<ImportState>();
    state->completion = std::move (completion);
    importState = state;
    importing = true;
    restartTimerFor (true);

    ContentLibrary::initialiseWorkerCaches();
    // The job captures copies of the folder and catalog and no pointer to the manager, so it can
    // outlive the manager and sees no later catalog changes.
    ImportState::pool().addJob ([state, file, userFolder = getUserFolder(), rows = catalog]
    {
        if (state->cancelled)
            return;

        // Whatever ends the import, the manager hears of it: its busy flag
        // clears only when a result arrives.
        ImportState::Result result;
        const auto failure = failureOf ("bank import", [&]
        {
            const auto cancelled = [&state] { return state->cancelled.load() || ProcessWorkers::stopping(); };
            result.ok = importBankFiles (file, userFolder, rows, cancelled, result.sources, result.message);
        });

        // An exception discards any partly filled result, so no sources are kept from a failed
        // run.
        if (failure)
            result = ImportState::Result { false, *failure, {} };

        const std::lock_guard<std::mutex> lock (state->mutex);

        if (! state->cancelled)
            state->result = std::move (result);
    });
}

void PresetManager::pollImport()
{
    if (importState == nullptr)
        return;

    std::optional<ImportState::Result> result;

    {
        // The result is swapped out under the lock, leaving the publishing and the callback to run
        // without it.
        const std::lock_guard<std::mutex> lock (importState->mutex);
        result.swap (importState->result);
    }

    if (! result)
        return;

    // The state is cleared before the completion runs, so the callback may start another import
    // without being told one is still busy.
    auto completion = std::move (importState->completion);
    importState.reset();
    importing = false;

    if (result->ok)
        publishImportedSources (result->sources);
    else
        lastError = result->message;

    if (completion)
        completion (result->ok, result->message);
}

void PresetManager::cancelImport()
{
    if (importState != nullptr)
    {
        importState->cancelled.exchange (true);
        // The completion is dropped, so a cancelled import never calls it. The job keeps its own
        // reference to the state and sees the flag there.
        importState->completion = nullptr;
        importState.reset();
    }

    importing = false;
}

void PresetManager::publishImportedSources (const std::vector<Source>& sources)
{
    cancelScan();
    auto rows = catalog;

    for (const auto& imported : sources)
    {
        // Importing over an existing file replaces its row instead of listing the path twice;
        // factory rows are kept.
        rows.erase (std::remove_if (rows.begin(), rows.end(), [&imported] (const Source& row)
        {
            return ! row.factory && row.file == imported.file;
        }), rows.end());
        rows.push_back (imported);
    }

    sortAndIndex (rows);
    publishCatalog (std::move (rows));
    rescanAsync (true);
}

bool PresetManager::importBank (const juce::File& file, juce::String& error)
{
    pollScan();

    if (importing)
    {
        error = "Another bank is still importing.";
        return false;
    }

    if (! catalogReady)
    {
        error = "The preset library is still loading. Please try again when scanning finishes.";
        return false;
    }

    std::vector<Source> imported;

    // This blocking form passes an empty cancel test and publishes on the calling thread once the
    // import succeeds.
    if (! importBankFiles (file, getUserFolder(), catalog, {}, imported, error))
        return false;

    publishImportedSources (imported);
    return true;
}
} // namespace vornith::state
