/*
 * Keeps slow decoding off the lock by working on copies and checking for newer requests before
 * publishing. Each request raises its lane's counter; a worker remembers the value it started with
 * and drops its result if the counter has moved. Publishing also checks that the current set is
 * still the one it built on, and rebuilds if not, so lanes finishing at the same time do not
 * overwrite each other. A restore raises every counter, which outdates all work in flight. The
 * mutex guards the pending requests, the previews and the current set.
 */
#include "State/Samples/OneShotState.h"

#include "State/Samples/OneShotHistoryAction.h"

#include "State/Files/FileStatus.h"
#include "State/Files/Sha256Hex.h"
#include "State/JobFailure.h"

#include <algorithm>
#include <cmath>

// The lanes of a sample state: requests from the editor merge into one
// pending operation per lane, a worker on the sample pool prepares it without
// the lock, and the result is published as a new set with an undo step.

namespace vornith::state
{
namespace
{
using dsp::oneshot::PlaybackSettings;
using Operation = OneShotState::LaneOperation;

const juce::String digestMismatchText =
    "The installed sound asset changed or is unreadable. Import its original library again.";
const juce::String setLimitsText = "The One-Shot set could not be prepared. Use up to four samples per oscillator "
                                   "and at most 48 MiB decoded audio across all oscillators.";
const juce::String outOfMemoryText = "There was not enough memory to prepare this One-Shot.";

// A NaN would pass through unchanged, so normalisePlayback tests for finite values first.
double clampUnit (double value) noexcept
{
    return std::clamp (value, 0.0, 1.0);
}

/** The whole file hashed and compared with the expected lower-case digest. */
bool fileHasDigest (const juce::File& file, const juce::String& expected)
{
    if (! FileStatus::isRegularFile (file))
        return false;

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return false;

    // A read that fails midway leaves the position short of the length, and the digest of a
    // partial file is then not trusted.
    const auto length = stream.getTotalLength();
    const auto digest = sha256HexOfStream (stream);
    if (stream.getPosition() != length)
        return false;
    return digest == expected;
}

/** The asset with a new sample sharing the old audio, when the request
    changes its root or playback. */
bool applyRequestedTuning (OneShotAsset& asset, const OneShotState::Shared::Pending& request)
{
    if (asset.sample == nullptr)
        return false;

    const bool rootDiffers = request.rootGiven && request.rootNote != asset.sample->rootNote;
    const bool playbackDiffers = request.playbackGiven && request.playback != asset.sample->playback;
    // Equal values leave the sample pointer alone, so the caller also keeps the existing preview.
    if (! rootDiffers && ! playbackDiffers)
        return false;

    // The old sample may be in use by published sets and undo steps, so it is copied and never
    // changed.
    auto tuned = std::make_shared<dsp::oneshot::Sample> (*asset.sample);
    if (rootDiffers)
        tuned->rootNote = request.rootNote;
    if (playbackDiffers)
        tuned->playback = request.playback;
    asset.sample = std::move (tuned);
    return true;
}

/** What one pass prepares for its lane. */
struct Prepared
{
    OneShotAsset asset;
    std::vector<OneShotAsset> roundRobin;
    juce::String error;
};

void prepareLoad (const OneShotState::Shared::Pending& request, bool wavetableMode, Prepared& result)
{
    // An empty digest skips the check, and only the first file is checked.
    if (request.expectedSha256.isNotEmpty() && ! fileHasDigest (request.file, request.expectedSha256))
    {
        result.error = digestMismatchText;
        return;
    }

    result.asset = OneShotState::decodeFile (request.file, 60, result.error);
    // If the wavetable cannot be made, the decoded sample is dropped too, leaving only the error.
    if (wavetableMode && result.asset.sample != nullptr && ! OneShotState::prepareWavetable (result.asset, result.error))
        result.asset = {};

    if (result.asset.sample != nullptr)
    {
        if (request.name.isNotEmpty())
            result.asset.name = request.name;
        result.asset.factoryId = request.factoryId;
    }

    // files[0] is the same file as request.file, so variations start at the second entry.
    if (result.error.isNotEmpty() || request.files.size() < 2)
        return;

    // Variations are decoded with the primary's root, so the whole lane shares one.
    const int root = result.asset.sample != nullptr ? result.asset.sample->rootNote : 60;
    for (std::size_t i = 1; i < request.files.size(); ++i)
    {
        auto variation = OneShotState::decodeFile (request.files[i], root, result.error);
        // One unreadable variation ends the load. runLaneWorker publishes nothing once an error is
        // set.
        if (variation.sample == nullptr)
            return;
        result.roundRobin.push_back (std::move (variation));
    }
}

// A clear matches neither branch and leaves the result empty, which is what empties the lane. A
// root change arrives here as an update, because queueOperation turns it into one.
void preparePass (const OneShotState::Shared::Pending& request, bool wavetableMode, const OneShotAsset& currentAsset,
                  const std::vector<OneShotAsset>& currentRoundRobin, Prepared& result)
{
    if (request.operation == Operation::update)
    {
        result.asset = currentAsset;
        result.roundRobin = currentRoundRobin;
    }
    else if (request.operation == Operation::load)
    {
        prepareLoad (request, wavetableMode, result);
    }

    const bool load = request.operation == Operation::load;
    // The tuning call has to stand left of the ||. With load first, the short circuit would skip
    // it and a load would lose the requested root and playback.
    if (applyRequestedTuning (result.asset, request) || load)
        if (result.asset.sample != nullptr)
            result.asset.preview = makePreview (result.asset);

    // The same root and playback go to every variation of the lane.
    for (auto& variation : result.roundRobin)
        if (applyRequestedTuning (variation, request) || load)
            variation.preview = makePreview (variation);
}

/** The audio of a finished load, each resource once. Imported audio has no
    stored stream yet: a sample worker compresses it once the lane plays, so
    saving the state later finds it ready. */
std::vector<std::shared_ptr<const OneShotAudioResource>> preparedResources (const Prepared& prepared)
{
    std::vector<std::shared_ptr<const OneShotAudioResource>> resources;
    auto add = [&resources] (const OneShotAsset& asset)
    {
        // Compares addresses, so files that ended up with one shared resource are queued once.
        if (asset.resource != nullptr
            && std::find (resources.begin(), resources.end(), asset.resource) == resources.end())
            resources.push_back (asset.resource);
    };
    add (prepared.asset);
    for (const auto& variation : prepared.roundRobin)
        add (variation);
    return resources;
}

// True only for a clear of a lane that is already empty, since loads and updates are excluded.
// publishPrepared then keeps the current set instead of building an equal one.
bool laneUnchanged (const OneShotBundle& before, std::size_t lane, const Prepared& prepared, Operation operation)
{
    const auto& old = before.assets[lane];
    return old.sample == prepared.asset.sample && old.name == prepared.asset.name
        && old.factoryId == prepared.asset.factoryId && operation != Operation::load
        && operation != Operation::update && before.roundRobin[lane].size() == prepared.roundRobin.size();
}

/** The bytes the unapplied edits keep alive, each shared resource once. */
std::size_t completedEditBytes (const std::vector<std::shared_ptr<EditHistory::Action>>& edits)
{
    std::size_t total = 0;
    std::vector<const void*> seen;
    for (const auto& edit : edits)
    {
        total += edit->retainedBytes();
        for (const auto& resource : edit->retainedResources())
        {
            if (std::find (seen.begin(), seen.end(), resource.resource) != seen.end())
                continue;
            seen.push_back (resource.resource);
            // With too many distinct resources the sum no longer matters, and the list is reported
            // as over the limit.
            if (seen.size() > EditHistory::distinctResourceLimit)
                return EditHistory::overMemoryLimit;
            total += resource.bytes;
        }
    }
    return total;
}

void trimCompletedEdits (OneShotState::Shared& s)
{
    // Runs under the mutex and drops the oldest first, even the newest if it alone is too large.
    // The published sets stay as they are; only the way back is lost, which editsDropped reports.
    while (! s.completedEdits.empty()
           && (s.completedEdits.size() > OneShotState::maxCompletedEdits
               || completedEditBytes (s.completedEdits) > EditHistory::retainedMemoryLimit))
    {
        s.completedEdits.erase (s.completedEdits.begin());
        s.editsDropped = true;
    }
}

// Shows the requested root or playback at once, before a worker has run. The old error text goes,
// since a new attempt has begun.
std::shared_ptr<const preview::OneShotPreview> busyPreview (const preview::OneShotPreview& current, Operation operation,
                                                            const OneShotState::Shared::Pending& request)
{
    auto busy = std::make_shared<preview::OneShotPreview> (current);
    if (operation == Operation::setRoot)
        busy->rootNote = request.rootNote;
    if (operation == Operation::update)
        busy->playback = request.playback;
    busy->busy = true;
    busy->errorText.clear();
    busy->revision = current.revision + 1;
    return busy;
}
} // namespace

//==============================================================================
class OneShotState::LaneJob final : public juce::ThreadPoolJob
{
public:
    LaneJob (std::shared_ptr<Shared> sharedToHold, std::size_t laneToRun)
        : juce::ThreadPoolJob ("One-Shot lane"), held (std::move (sharedToHold)), lane (laneToRun)
    {
    }

    JobStatus runJob() override
    {
        // Copies made under the lock in runLaneWorker lie outside its try block, so running out of
        // memory there ends up here. Without finishLocked the lane would stay marked as scheduled
        // and no later request would start a job.
        if (const auto failure = failureOf ("one-shot lane", [this] { runLaneWorker (held, lane); }))
        {
            const std::lock_guard<std::mutex> lock (held->mutex);
            finishLocked (*held, lane, *failure);
        }

        return jobHasFinished;
    }

    /** Ends a lane's work under the lock: its preview shows `error` when
        there is one, and the lane takes requests again. */
    static void finishLocked (Shared& s, std::size_t lane, const juce::String& error);

private:
    // Owning the shared state keeps it alive for a job that outlasts the OneShotState.
    std::shared_ptr<Shared> held;
    std::size_t lane;
};

//==============================================================================
PlaybackSettings OneShotState::normalisePlayback (const PlaybackSettings& in) noexcept
{
    // The result always has 0 <= start < end <= 1 and a loop inside that range. Values that are
    // not finite fall back to the full range, and reversed ends are swapped: 0.8 to 0.3 becomes
    // 0.3 to 0.8.
    PlaybackSettings p;
    p.start = std::isfinite (in.start) ? clampUnit (in.start) : 0.0;
    p.end = std::isfinite (in.end) ? clampUnit (in.end) : 1.0;
    if (p.end < p.start)
        std::swap (p.start, p.end);
    if (p.start == p.end)
    {
        // Widens an empty range by 1.0e-9. At 0 the end moves up; at 1 the end cannot, so the
        // start moves down to 1 - 1.0e-9.
        p.end = std::min (p.start + 1.0e-9, 1.0);
        p.start = std::max (p.end - 1.0e-9, 0.0);
    }

    // Clamping to start and end needs them in order, so this comes after the swap. With a range of
    // 0.2 to 0.6, a loop of 0.7 to 0.9 collapses to 0.6 at both ends and becomes the whole range
    // below.
    p.loopStart = std::isfinite (in.loopStart) ? std::clamp (clampUnit (in.loopStart), p.start, p.end) : p.start;
    p.loopEnd = std::isfinite (in.loopEnd) ? std::clamp (clampUnit (in.loopEnd), p.start, p.end) : p.end;
    if (p.loopStart == p.loopEnd)
    {
        p.loopStart = p.start;
        p.loopEnd = p.end;
    }
    else if (p.loopEnd < p.loopStart)
    {
        std::swap (p.loopStart, p.loopEnd);
    }

    p.loopFade = std::isfinite (in.loopFade) ? clampUnit (in.loopFade) : 0.0;
    p.reverse = in.reverse;
    p.loopMode = (in.loopMode >= 0 && in.loopMode < 3) ? in.loopMode : 0;
    return p;
}

// A root outside 0 to 127 is not treated as given, so the decoded one stays; default playback
// settings are likewise not applied.
void OneShotState::loadFileAsync (std::size_t lane, const juce::File& file, const juce::String& name,
                                  const juce::String& factoryId, const juce::String& expectedSha256, int rootNote,
                                  const PlaybackSettings& playback)
{
    Shared::Pending request;
    request.file = file;
    request.name = name;
    request.factoryId = factoryId;
    request.expectedSha256 = expectedSha256;
    request.rootNote = rootNote;
    request.playback = normalisePlayback (playback);
    queueOperation (lane, LaneOperation::load, request);
}

void OneShotState::loadFilesAsync (std::size_t lane, const std::vector<juce::File>& files,
                                   const PlaybackSettings& playback)
{
    // One primary and up to three variations; wavetable mode takes no variations, so the call is
    // ignored there.
    if (files.empty() || files.size() > OneShotBundle::maxRoundRobin + 1 || shared->wavetableMode)
        return;

    Shared::Pending request;
    request.file = files.front();
    request.files = files;
    // -1 lies outside the valid notes and leaves rootGiven false.
    request.rootNote = -1;
    request.playback = normalisePlayback (playback);
    queueOperation (lane, LaneOperation::load, request);
}

void OneShotState::setRootAsync (std::size_t lane, int rootNote)
{
    if (rootNote < 0 || rootNote > 127)
        return;

    Shared::Pending request;
    request.rootNote = rootNote;
    queueOperation (lane, LaneOperation::setRoot, request);
}

void OneShotState::setPlaybackAsync (std::size_t lane, const PlaybackSettings& playback)
{
    Shared::Pending request;
    request.playback = normalisePlayback (playback);
    queueOperation (lane, LaneOperation::update, request);
}

void OneShotState::clear (std::size_t lane, int factoryTable)
{
    Shared::Pending request;
    // A table of 0 or more makes publishPrepared record an undo step even if the lane was already
    // empty.
    request.factoryTable = shared->wavetableMode ? factoryTable : -1;
    queueOperation (lane, LaneOperation::clear, request);
}

void OneShotState::queueOperation (std::size_t lane, LaneOperation operation, const Shared::Pending& request)
{
    if (lane >= OneShotBundle::laneCount)
        return;

    auto keep = shared;
    bool alreadyScheduled = false;
    {
        const std::lock_guard<std::mutex> lock (keep->mutex);
        auto& pending = keep->pending[lane];
        const bool change = operation == LaneOperation::setRoot || operation == LaneOperation::update;
        // A lane about to be emptied has nothing to tune. Returning before the counter moves lets
        // the clear go on undisturbed.
        if (change && pending.operation == LaneOperation::clear)
            return;

        // Outdates the pass a worker may be running for this lane.
        ++keep->requestCounters[lane];

        if (! change)
        {
            // A load or clear replaces everything asked before, but the flag must survive: it says
            // a job already exists, and losing it would start a second one for the lane.
            const bool scheduled = pending.scheduled;
            pending = request;
            pending.operation = operation;
            pending.scheduled = scheduled;
            pending.rootGiven = operation == LaneOperation::load && request.rootNote >= 0 && request.rootNote <= 127;
            pending.playbackGiven = operation == LaneOperation::load && request.playback != PlaybackSettings {};
        }
        else
        {
            // A root or playback change rides on a pending load or update.
            if (pending.operation != LaneOperation::load && pending.operation != LaneOperation::update)
            {
                // finishLocked resets only the operation, so the given flags of an older request
                // may still be set and are cleared here. A root of 48 followed by a playback
                // change then becomes one update carrying both.
                pending.operation = LaneOperation::update;
                pending.rootGiven = false;
                pending.playbackGiven = false;
            }
            if (operation == LaneOperation::setRoot)
            {
                pending.rootNote = request.rootNote;
                pending.rootGiven = true;
            }
            else
            {
                pending.playback = request.playback;
                pending.playbackGiven = true;
            }
        }

        keep->previews[lane] = busyPreview (*keep->previews[lane], operation, request);
        keep->syncRequested = true;
        alreadyScheduled = pending.scheduled;
        pending.scheduled = true;
    }

    // One job per lane is enough, because the worker loops until no newer request is left. The
    // true makes the pool delete the job.
    if (! alreadyScheduled)
        sampleWorkers().addJob (new LaneJob (std::move (keep), lane), true);
}

//==============================================================================
void OneShotState::runLaneWorker (const std::shared_ptr<Shared>& sharedState, std::size_t lane)
{
    auto& s = *sharedState;

    for (;;)
    {
        Shared::Pending request;
        std::uint64_t generation = 0;
        OneShotAsset currentAsset;
        std::vector<OneShotAsset> currentRoundRobin;
        {
            const std::lock_guard<std::mutex> lock (s.mutex);
            auto& pending = s.pending[lane];
            // A restore cancels by setting the operation to none. The flag is cleared under the
            // same lock as the test, so a request arriving afterwards starts a new job.
            if (s.closing || pending.operation == LaneOperation::none)
            {
                pending.scheduled = false;
                return;
            }
            // Everything is copied so that the long work below needs no lock while the lane may
            // change.
            request = pending;
            generation = s.requestCounters[lane].load();
            currentAsset = s.current->assets[lane];
            currentRoundRobin = s.current->roundRobin[lane];
        }

        Prepared prepared;
        try
        {
            preparePass (request, s.wavetableMode, currentAsset, currentRoundRobin, prepared);
            if (prepared.error.isEmpty())
                publishPrepared (sharedState, lane, request, generation, prepared.asset, prepared.roundRobin, prepared.error);
            // Queued after publishing, so playback does not wait for it. The lambda's own pointer
            // keeps the resource alive even if the lane is replaced first.
            if (prepared.error.isEmpty() && request.operation == LaneOperation::load)
                for (auto& resource : preparedResources (prepared))
                    sampleWorkers().addJob ([resource]
                    {
                        try
                        {
                            resource->compressedPcm();
                        }
                        catch (...)
                        {
                            // Saving tries again; the lane plays meanwhile.
                        }
                    });
        }
        catch (const std::exception&)
        {
            prepared.error = outOfMemoryText;
        }
        catch (...)
        {
            prepared.error = jobFailureSentence (std::current_exception());
        }

        const std::lock_guard<std::mutex> lock (s.mutex);
        auto& pending = s.pending[lane];
        if (s.closing)
        {
            pending.scheduled = false;
            return;
        }
        // Suppose this pass began at 7 and a root change made it 8: the result and any error of
        // this pass no longer matter, and the loop takes the merged request.
        if (s.requestCounters[lane].load() != generation)
            continue;

        LaneJob::finishLocked (s, lane, prepared.error);
        return;
    }
}

void OneShotState::LaneJob::finishLocked (Shared& s, std::size_t lane, const juce::String& error)
{
    if (s.closing)
    {
        s.pending[lane].scheduled = false;
        return;
    }

    // Built from the current set's preview, not the busy one, so the editor falls back to the root
    // and playback still in effect.
    if (error.isNotEmpty())
    {
        auto failed = std::make_shared<preview::OneShotPreview> (*s.current->assets[lane].preview);
        failed->busy = false;
        failed->errorText = error.toStdString();
        failed->revision += 1;
        s.previews[lane] = std::move (failed);
    }

    auto& pending = s.pending[lane];
    // From here a new request has to start its own job.
    pending.scheduled = false;
    pending.operation = LaneOperation::none;
    s.syncRequested = true;
}

// Builds the new set without the lock and publishes it only if the set it started from is still
// current; otherwise it starts again from the newer one. Returning with an empty error means
// published, nothing to change, or outdated.
void OneShotState::publishPrepared (const std::shared_ptr<Shared>& sharedState, std::size_t lane,
                                    const Shared::Pending& request, std::uint64_t generation,
                                    const OneShotAsset& asset, const std::vector<OneShotAsset>& roundRobin,
                                    juce::String& error)
{
    auto& s = *sharedState;
    Prepared prepared { asset, roundRobin, {} };

    for (;;)
    {
        std::shared_ptr<const OneShotBundle> before;
        std::uint64_t restoreGeneration = 0;
        {
            const std::lock_guard<std::mutex> lock (s.mutex);
            if (s.closing || s.requestCounters[lane].load() != generation)
                return;
            before = s.current;
            restoreGeneration = s.restoreGeneration;
        }

        auto after = before;
        if (! laneUnchanged (*before, lane, prepared, request.operation))
        {
            // The other lanes come from the set just read, so a retry picks up what they published
            // meanwhile.
            auto assets = before->assets;
            auto lists = before->roundRobin;
            assets[lane] = prepared.asset;
            lists[lane] = prepared.roundRobin;
            after = fromSamples (assets, lists);
        }

        std::shared_ptr<HistoryAction> action;
        // A load gets a step even when the same file is loaded again. An update to values already
        // in effect gets none and publishes nothing.
        if (after != nullptr
            && (request.operation == LaneOperation::load || after->identity != before->identity
                || request.factoryTable >= 0))
        {
            const int importedLane = request.operation == LaneOperation::load ? (int) lane : -1;
            const int tableLane = request.factoryTable >= 0 ? (int) lane : -1;
            // The constructor walks both sets to estimate their memory, so it runs before the lock
            // is taken.
            action = std::make_shared<HistoryAction> (sharedState, before, after, restoreGeneration, importedLane,
                                                      tableLane, request.factoryTable);
        }

        const std::lock_guard<std::mutex> lock (s.mutex);
        if (s.closing || s.requestCounters[lane].load() != generation)
            return;
        if (s.current != before)
            continue; // another lane, a restore or an undo published meanwhile

        // Judged only once the base set is known to be current: another lane may have been cleared
        // meanwhile, and the retry could then fit the limit.
        if (after == nullptr)
        {
            error = setLimitsText;
            return;
        }

        if (action != nullptr)
        {
            // Reserving first means that running out of memory here fails before the edit is
            // recorded.
            s.retired.reserve (s.retired.size() + 1);
            s.completedEdits.push_back (action);
            // One bit per lane: lane 2 sets the value 4.
            if (request.operation == LaneOperation::load)
                s.importedLanes |= 1u << lane;
            publishLocked (s, after);
            trimCompletedEdits (s);
        }

        // Also reached without a step, to replace the busy preview by the one of the current set.
        s.previews[lane] = s.current->assets[lane].preview;
        reapLocked (s);
        return;
    }
}

//==============================================================================
void OneShotState::restore (std::shared_ptr<const OneShotBundle> bundle)
{
    if (bundle == nullptr)
        return;

    auto keep = shared;
    {
        const std::lock_guard<std::mutex> lock (keep->mutex);
        // Undo steps made before this compare their own generation in apply and refuse from now
        // on.
        ++keep->restoreGeneration;
        keep->completedEdits.clear();
        keep->editsDropped = false;
        keep->importedLanes = 0;
        keep->syncRequested = true;

        for (std::size_t lane = 0; lane < OneShotBundle::laneCount; ++lane)
        {
            // The counter stops running work from publishing, and the operation stops it from
            // repeating. The scheduled flag is left alone, as a running worker clears it itself.
            ++keep->requestCounters[lane];
            keep->pending[lane].operation = LaneOperation::none;
            keep->previews[lane] = bundle->assets[lane].preview;
        }
        // The bundle is moved away here, so the previews have to be read from it first.
        publishLocked (*keep, std::move (bundle));
    }
    collectRetiredAsync();
}

// The set never changes after it is published, so the caller can read it without the lock for as
// long as it holds the pointer.
std::shared_ptr<const OneShotBundle> OneShotState::snapshot() const
{
    const std::lock_guard<std::mutex> lock (shared->mutex);
    return shared->current;
}

std::shared_ptr<const preview::OneShotPreview> OneShotState::previewFor (std::size_t lane) const
{
    if (lane >= OneShotBundle::laneCount)
        return nullptr;
    const std::lock_guard<std::mutex> lock (shared->mutex);
    return shared->previews[lane];
}

juce::String OneShotState::identity() const
{
    const std::lock_guard<std::mutex> lock (shared->mutex);
    return shared->current->identity;
}
} // namespace vornith::state
