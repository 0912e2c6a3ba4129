/*
 * Keeps the sets before and after one lane edit, swaps them on undo and redo, and estimates the
 * memory they hold. The estimate is made once, in the constructor: small parts are summed, while
 * audio, previews and wavetables are listed by address so that a caller can count an object shared
 * by several steps once. Finished steps wait in the shared state until takeCompletedEdits hands
 * them over, and no step applies while others still wait there.
 */
#include "State/Samples/OneShotHistoryAction.h"

#include <algorithm>

namespace vornith::state
{
namespace
{
/** Heap bytes of a text, as the history's estimate counts them: a short text
    lives inside the string object. */
std::size_t textStorage (const std::string& text, std::size_t inlineBytes) noexcept
{
    // A capacity of 15 or less adds the fixed inlineBytes; a capacity of 31 adds 32, with the
    // terminator.
    constexpr std::size_t inlineCapacity = 15;
    return text.capacity() <= inlineCapacity ? inlineBytes : text.capacity() + 1;
}

std::size_t utf8Bytes (const juce::String& text) noexcept
{
    return text.getNumBytesAsUTF8();
}

// Counts capacity, not size, because reserved memory is held too. A mono capacity of 1000 floats
// adds 4000 bytes.
std::size_t resourceBytes (const OneShotAudioResource& resource) noexcept
{
    std::size_t floats = 0;
    if (resource.audio != nullptr)
        floats = (resource.audio->left.capacity() + resource.audio->right.capacity()) * sizeof (float);
    return (floats / 4) * 4 + resource.compressedBytesEstimate() + utf8Bytes (resource.sha256) + 34856;
}

std::size_t previewBytes (const preview::OneShotPreview& preview) noexcept
{
    auto bytes = 35055 + textStorage (preview.name, 23)
               + (preview.errorText.capacity() <= 15 ? 22 : preview.errorText.capacity())
               + preview.variationNames.capacity() * 24;
    for (const auto& name : preview.variationNames)
        bytes += textStorage (name, 23);
    return bytes;
}
} // namespace

OneShotState::HistoryAction::HistoryAction (const std::shared_ptr<Shared>& sharedState,
                                            std::shared_ptr<const OneShotBundle> beforeSet,
                                            std::shared_ptr<const OneShotBundle> afterSet, std::uint64_t generation,
                                            int imported, int table, int factoryTableIndex)
    : state (sharedState),
      before (std::move (beforeSet)),
      after (std::move (afterSet)),
      restoreGeneration (generation),
      importedLane (imported),
      tableLane (table),
      factoryTable (factoryTableIndex)
{
    // Both sets must be non-null, as they are read here. Audio that both share is listed once by
    // listResource.
    retainedByteCount = 112;
    countBundle (*before);
    countBundle (*after);
}

// Must not take the state's mutex: trimCompletedEdits and restore can destroy steps while they
// hold it, and locking again would deadlock.
OneShotState::HistoryAction::~HistoryAction()
{
    // Bundles this step kept alive may now be free: the next collection looks.
    if (auto s = state.lock())
        s->reapRequested = true;
}

void OneShotState::HistoryAction::countBundle (const OneShotBundle& bundle)
{
    retainedByteCount += 392 + utf8Bytes (bundle.legacyIdentity) + utf8Bytes (bundle.identity);
    for (const auto& list : bundle.roundRobin)
        retainedByteCount += list.capacity() * sizeof (OneShotAsset);

    for (std::size_t lane = 0; lane < OneShotBundle::laneCount; ++lane)
    {
        // An empty lane has no resource and no variations, so its preview is all that goes
        // uncounted.
        if (bundle.assets[lane].sample == nullptr)
            continue;
        countAsset (bundle.assets[lane]);
        for (const auto& variation : bundle.roundRobin[lane])
            countAsset (variation);
    }
}

void OneShotState::HistoryAction::countAsset (const OneShotAsset& asset)
{
    retainedByteCount += 208 + utf8Bytes (asset.name) + utf8Bytes (asset.factoryId);
    if (asset.resource != nullptr)
        listResource (asset.resource.get(), resourceBytes (*asset.resource));
    if (asset.preview != nullptr)
        listResource (asset.preview.get(), previewBytes (*asset.preview));
    if (asset.wavetable != nullptr)
        listResource (asset.wavetable.get(), asset.wavetable->data.capacity() * sizeof (float) + 32);
}

// A load into lane 0 leaves lanes 1 and 2 the same in both sets, so their objects are found here
// the second time and not added again.
void OneShotState::HistoryAction::listResource (const void* object, std::size_t bytes)
{
    const auto listed = std::any_of (resources.begin(), resources.end(),
                                     [object] (const auto& r) { return r.resource == object; });
    if (! listed)
        resources.push_back ({ object, bytes });
}

bool OneShotState::HistoryAction::apply (bool redo)
{
    auto s = state.lock();
    if (s == nullptr)
        return false;

    // Undo expects the after set to be current and returns to before; redo goes the other way.
    const auto& expected = redo ? before : after;
    const auto& target = redo ? after : before;

    const std::lock_guard<std::mutex> lock (s->mutex);
    const bool lanePending = std::any_of (s->pending.begin(), s->pending.end(),
                                          [] (const auto& p) { return p.operation != LaneOperation::none; });
    // Sets are compared by identity, so an equal set built separately is accepted. Steps still
    // waiting in completedEdits are newer than this one, and applying over them would break the
    // order of the history.
    if (s->closing || s->restoreGeneration != restoreGeneration || s->current->identity != expected->identity
        || ! s->completedEdits.empty() || lanePending)
        return false;

    publishLocked (*s, target);
    // All three previews are replaced, which also removes an error text left by a failed request.
    for (std::size_t lane = 0; lane < OneShotBundle::laneCount; ++lane)
        s->previews[lane] = target->assets[lane].preview;
    return true;
}

// Leaves out the bytes of the listed resources; completedEditBytes shows how a caller adds them
// without counting one twice.
std::size_t OneShotState::HistoryAction::retainedBytes() const
{
    return retainedByteCount + resources.capacity() * sizeof (EditHistory::RetainedResource);
}

// The span points into this step's own list, so it is valid only while the step lives.
std::span<const EditHistory::RetainedResource> OneShotState::HistoryAction::retainedResources() const
{
    return { resources.data(), resources.size() };
}

//==============================================================================
OneShotState::CompletedEdits OneShotState::takeCompletedEdits()
{
    CompletedEdits result;
    // The flag is cleared before the lock is taken. A change flagged after that is seen by the
    // next call, at worst as one with nothing new in it.
    if (! shared->syncRequested.exchange (false))
        return result;

    const std::lock_guard<std::mutex> lock (shared->mutex);
    result.changed = true;
    result.actions = std::move (shared->completedEdits);
    // A moved-from vector has no specified content, so it is emptied explicitly.
    shared->completedEdits.clear();
    result.importedLanes = std::exchange (shared->importedLanes, 0u);
    result.dropped = std::exchange (shared->editsDropped, false);
    result.busy = std::any_of (shared->pending.begin(), shared->pending.end(),
                               [] (const auto& p) { return p.operation != LaneOperation::none; });
    return result;
}

int OneShotState::importedLaneForAction (const EditHistory::Action& action)
{
    const auto* step = dynamic_cast<const HistoryAction*> (&action);
    return step != nullptr ? step->getImportedLane() : -1;
}

std::pair<int, int> OneShotState::factoryTableForAction (const EditHistory::Action& action)
{
    const auto* step = dynamic_cast<const HistoryAction*> (&action);
    return step != nullptr ? std::pair { step->getTableLane(), step->getFactoryTable() } : std::pair { -1, -1 };
}

// Steps of other kinds count as changing samples. A sample step does not if both identities match,
// as when the same file is loaded again.
bool OneShotState::actionChangesSamples (const EditHistory::Action& action)
{
    const auto* step = dynamic_cast<const HistoryAction*> (&action);
    return step == nullptr || step->changesSamples();
}
} // namespace vornith::state
