#include "State/Samples/OneShotState.h"

#include "State/Samples/OneShotAudioImport.h"
#include "State/Samples/OneShotPayloadCodec.h"
#include "State/Samples/OneShotResourceCache.h"
#include "State/Samples/OneShotWavetables.h"
#include "State/JobFailure.h"
#include "State/ProcessWorkerPools.h"

#include <algorithm>

namespace vornith::state
{
namespace
{
using Slots = std::array<const OneShotBundle*, 3>;

Slots audioSlots (const OneShotState::Shared& shared) noexcept
{
    return { shared.audioOffered.load(), shared.audioCurrent.load(), shared.audioPrevious.load() };
}

/** Nobody but the retired list holds it and the audio thread names it in none
    of its slots. */
bool collectable (const std::shared_ptr<const OneShotBundle>& bundle, const Slots& slots) noexcept
{
    return bundle != nullptr && std::find (slots.begin(), slots.end(), bundle.get()) == slots.end()
        && bundle.use_count() == 1;
}

bool anyHoldsAudio (const std::vector<std::shared_ptr<const OneShotBundle>>& bundles) noexcept
{
    return std::any_of (bundles.begin(), bundles.end(), [] (const auto& b) { return b != nullptr && b->holdsAudio(); });
}
} // namespace

//==============================================================================
/** A sample-worker job that owns a reference to the shared state, so that
    whatever it is the last to hold is freed on the worker. The reference is
    dropped before the job reports itself finished: whoever waits for the
    worker queue to empty then knows the freeing is over too. */
class OneShotState::ReclaimJob final : public juce::ThreadPoolJob
{
public:
    enum class Task
    {
        reap,
        release
    };

    ReclaimJob (std::shared_ptr<Shared> sharedToHold, Task taskToRun)
        : juce::ThreadPoolJob ("One-Shot reclaim"), held (std::move (sharedToHold)), task (taskToRun)
    {
    }

    JobStatus runJob() override
    {
        if (task == Task::reap)
        {
            const std::lock_guard<std::mutex> lock (held->mutex);
            // A reap that failed is tried again at the next collection.
            if (failureOf ("one-shot reclaim", [this] { reapLocked (*held); }))
                held->reapRequested = true;
            held->reapScheduled = false;
        }
        held.reset();
        return jobHasFinished;
    }

private:
    std::shared_ptr<Shared> held;
    Task task;
};

//==============================================================================
std::shared_ptr<const OneShotBundle> OneShotState::fromSamples (
    const std::array<OneShotAsset, OneShotBundle::laneCount>& assets,
    const std::array<std::vector<OneShotAsset>, OneShotBundle::laneCount>& roundRobin)
{
    return OneShotBundle::fromSamples (assets, roundRobin);
}

void OneShotState::initialiseResourceCache()
{
    OneShotResourceCache::initialise();
}

juce::String OneShotState::encode (const std::shared_ptr<const OneShotBundle>& bundle)
{
    return OneShotPayloadCodec::encode (bundle);
}

std::shared_ptr<const OneShotBundle> OneShotState::decode (const juce::String& text, juce::String& error)
{
    return OneShotPayloadCodec::decode (text, error);
}

std::shared_ptr<const OneShotBundle> OneShotState::decodeWavetables (const juce::String& text, juce::String& error)
{
    return OneShotPayloadCodec::decodeWavetables (text, error);
}

std::shared_ptr<const dsp::oneshot::Sample> OneShotState::inspectFile (const juce::File& file, int rootNote,
                                                                      juce::String& error)
{
    return OneShotAudioImport::inspectFile (file, rootNote, error);
}

OneShotAsset OneShotState::decodeFile (const juce::File& file, int rootNote, juce::String& error)
{
    return OneShotAudioImport::decodeFile (file, rootNote, error);
}

bool OneShotState::prepareWavetable (OneShotAsset& asset, juce::String& error)
{
    return OneShotWavetables::prepareWavetable (asset, error);
}

juce::ThreadPool& OneShotState::sampleWorkers()
{
    // The cache must exist first so that at process exit the pool's threads
    // are joined before the cache they use goes away.
    initialiseResourceCache();
    static ProcessWorkerPool workers (2);
    return workers.threads();
}

//==============================================================================
OneShotState::OneShotState (bool wavetableMode)
    : shared (std::make_shared<Shared>())
{
    shared->wavetableMode = wavetableMode;
    auto empty = fromSamples ({}, {});
    shared->current = empty;
    shared->published.exchange (empty.get());
    for (std::size_t lane = 0; lane < OneShotBundle::laneCount; ++lane)
        shared->previews[lane] = empty->assets[lane].preview;
}

OneShotState::~OneShotState()
{
    auto keep = std::move (shared);
    keep->closing = true;

    bool holdsAudio = false;
    {
        const std::lock_guard<std::mutex> lock (keep->mutex);
        holdsAudio = keep->current->holdsAudio() || anyHoldsAudio (keep->retired);
    }

    // Decoded audio can be tens of megabytes: let a worker drop the last
    // reference rather than the thread that closes the plug-in.
    if (holdsAudio)
        sampleWorkers().addJob (new ReclaimJob (std::move (keep), ReclaimJob::Task::release), true);
}

//==============================================================================
void OneShotState::publishLocked (Shared& s, std::shared_ptr<const OneShotBundle> next)
{
    if (next == s.current)
        return;

    if (std::find (s.retired.begin(), s.retired.end(), s.current) == s.retired.end())
        s.retired.push_back (s.current);

    s.current = std::move (next);
    // An undo can make a retired bundle current again.
    s.retired.erase (std::remove (s.retired.begin(), s.retired.end(), s.current), s.retired.end());
    s.published.exchange (s.current.get());

    for (std::size_t lane = 0; lane < OneShotBundle::laneCount; ++lane)
        if (s.previews[lane] == nullptr || ! s.previews[lane]->busy)
            s.previews[lane] = s.current->assets[lane].preview;

    s.reapRequested = true;
}

void OneShotState::reapLocked (Shared& s)
{
    const auto slots = audioSlots (s);
    s.retired.erase (std::remove_if (s.retired.begin(), s.retired.end(),
                                     [&slots] (const auto& bundle) { return collectable (bundle, slots); }),
                     s.retired.end());
    s.reapRequested = ! s.retired.empty();
}

void OneShotState::collectRetiredAsync()
{
    auto keep = shared;
    if (! keep->reapRequested.exchange (false))
        return;

    std::unique_lock<std::mutex> lock (keep->mutex);
    if (keep->retired.empty())
        return;

    const auto slots = audioSlots (*keep);
    if (std::none_of (keep->retired.begin(), keep->retired.end(),
                      [&slots] (const auto& bundle) { return collectable (bundle, slots); }))
    {
        // The audio thread or an undo step still holds something; the next
        // tick looks again.
        keep->reapRequested = true;
        return;
    }

    if (anyHoldsAudio (keep->retired))
    {
        if (keep->reapScheduled)
            return;
        keep->reapScheduled = true;
        lock.unlock();
        sampleWorkers().addJob (new ReclaimJob (std::move (keep), ReclaimJob::Task::reap), true);
        return;
    }

    reapLocked (*keep);
}

//==============================================================================
const OneShotBundle* OneShotState::beginAudioAdoption() noexcept
{
    auto& s = *shared;
    if (s.audioPrevious.load() != nullptr)
        return nullptr;

    const auto* candidate = s.published.load();
    if (candidate == audioBundle)
        return nullptr;

    // Announce the bundle, then make sure it is still the published one: a
    // reap that retired it either sees the announcement and keeps it, or this
    // thread sees the newer publication and leaves it alone.
    s.audioOffered.exchange (candidate);
    if (s.published.load() == candidate)
    {
        adopting = candidate;
        return candidate;
    }

    s.audioOffered.exchange (nullptr);
    s.reapRequested = true;
    return nullptr;
}

void OneShotState::commitAudioAdoption() noexcept
{
    if (adopting == nullptr)
        return;

    auto& s = *shared;
    s.audioPrevious.exchange (audioBundle);
    audioBundle = adopting;
    s.audioCurrent.exchange (audioBundle);
    adopting = nullptr;
    s.audioOffered.exchange (nullptr);
    s.reapRequested = true;
}

const OneShotBundle* OneShotState::previousAudioBundle() const noexcept
{
    return shared->audioPrevious.load();
}

void OneShotState::releasePreviousAudioBundle() noexcept
{
    shared->audioPrevious.exchange (nullptr);
    shared->reapRequested = true;
}
} // namespace vornith::state
