/*
 * Passes the editor's lane requests to two stores of the same type, one for one-shots and one for
 * wavetables, and turns their finished edits into undo steps. A request resolves a path, library
 * key or table number and starts the work; the outcome is picked up later by
 * takeSampleEditsIntoHistory, under the state lock. There, an edit that also implies a host
 * parameter change is wrapped together with that change before it is appended. The getters read
 * snapshots and previews from the stores, or playheads from the engine.
 */
#include "Plugin/PluginProcessor.h"

#include "State/Content/ContentLibrary.h"
#include "State/Files/LibraryLocations.h"
#include "State/Samples/FactoryOneShots.h"

#include <algorithm>

// One-shot samples and custom wavetables in the processor: the editor's lane
// requests and listings, and the finished edits moved into the edit history.
// The sound engine adopts the sets the states publish.

namespace
{
using vornith::dsp::oneshot::PlaybackSettings;
using vornith::state::OneShotBundle;
using vornith::state::OneShotState;
namespace content = vornith::state::content;

constexpr std::size_t laneCount = OneShotBundle::laneCount;

juce::File fileFromEditorPath (const std::string& path)
{
    // A path that is not absolute becomes an empty File, and the request still goes to the store
    // with it.
    const auto text = juce::String::fromUTF8 (path.c_str());
    return juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
}

std::shared_ptr<const vornith::state::ContentLibrary::Catalog> userCatalog()
{
    // The callers test this pointer before use, so a null catalog simply means no user items.
    return vornith::state::ContentLibrary::catalog (vornith::state::LibraryLocations::userPresetFolder());
}

juce::String laneParameterId (std::size_t lane, const char* suffix)
{
    // Lanes count from 0 but the ids from 1: lane 0 with "mode" gives "osc1.mode".
    return "osc" + juce::String ((int) lane + 1) + "." + suffix;
}

void setAsOneGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    // The begin and end calls mark the change as one complete gesture for the host.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace

//==============================================================================
/** Ties a host parameter change to a lane edit, so that one undo reverts
    both: loading a file switches its oscillator to one-shot or wavetable
    playback, choosing a built-in wavetable sets the oscillator's table. */
class VornithAudioProcessor::OneShotImportAction final : public vornith::state::EditHistory::Action
{
public:
    // Both values are normalised, not plain. The wrapper changes nothing by itself when made; its
    // maker sets the parameter separately.
    OneShotImportAction (VornithAudioProcessor& owner, std::shared_ptr<Action> wrapped,
                         juce::RangedAudioParameter& target, float before, float after)
        : processor (owner), inner (std::move (wrapped)), parameter (target), valueBefore (before), valueAfter (after)
    {
    }

    bool apply (bool redo) override
    {
        const std::lock_guard<std::recursive_mutex> lock (processor.stateLock);
        // A redo must start from the old value and an undo from the new one.
        const float expected = redo ? valueBefore : valueAfter;
        // The user has moved the parameter since: the step no longer fits.
        if (std::abs (parameter.getValue() - expected) > 1.0e-6f)
            return false;
        // The sample step goes first, and if it refuses, the parameter is left alone. When
        // wrappers are nested, each one checks its parameter on the way in, so all checks have
        // passed before the samples or any parameter change.
        if (! inner->apply (redo))
            return false;
        setAsOneGesture (parameter, redo ? valueAfter : valueBefore);
        return true;
    }

    // Every wrapper adds its own 48 to the count, so a step wrapped twice reports 96 more than the
    // sample step alone.
    std::size_t retainedBytes() const override { return inner->retainedBytes() + 48; }

    std::span<const vornith::state::EditHistory::RetainedResource> retainedResources() const override
    {
        return inner->retainedResources();
    }

private:
    VornithAudioProcessor& processor;
    std::shared_ptr<Action> inner;
    juce::RangedAudioParameter& parameter;
    float valueBefore;
    float valueAfter;
};

//==============================================================================
// Editor requests (message thread)

std::shared_ptr<const vornith::preview::OneShotPreview> VornithAudioProcessor::oneShotPreview (std::size_t lane) const
{
    return oneShotState.previewFor (lane);
}

double VornithAudioProcessor::oneShotPlaybackPosition (std::size_t lane) const
{
    return engine.oneShotPlayheadPositionOf (lane);
}

unsigned int VornithAudioProcessor::oneShotPlaybackSlot (std::size_t lane) const
{
    return engine.oneShotPlayheadSlotOf (lane);
}

std::shared_ptr<const vornith::preview::OneShotPreview>
    VornithAudioProcessor::oneShotVariationPreview (std::size_t lane, std::size_t variation) const
{
    if (lane >= laneCount)
        return {};
    // The local pointer keeps the set alive while the reference below points into it.
    const auto set = oneShotState.snapshot();
    const auto& variations = set->roundRobin[lane];
    // Variations count from 1, so 2 reads roundRobin[1]. Zero, or a number past the end, falls
    // through to the lane's main sample.
    if (variation >= 1 && variation <= variations.size())
        return variations[variation - 1].preview;
    return set->assets[lane].preview;
}

void VornithAudioProcessor::requestOneShotFiles (std::size_t lane, const std::vector<std::string>& paths,
                                                 const PlaybackSettings& settings)
{
    // Paths that cannot be used stay in the list as empty files, so order and length match what
    // the editor sent.
    std::vector<juce::File> files;
    files.reserve (paths.size());
    for (const auto& path : paths)
        files.push_back (fileFromEditorPath (path));
    oneShotState.loadFilesAsync (lane, files, settings);
}

void VornithAudioProcessor::requestOneShotFile (std::size_t lane, const std::string& path,
                                                const PlaybackSettings& settings)
{
    // A loose file has no library name, key or digest to pass on, and -1 stands where a catalog
    // item would give its root note.
    oneShotState.loadFileAsync (lane, fileFromEditorPath (path), {}, {}, {}, -1, settings);
}

void VornithAudioProcessor::setOneShotRootNote (std::size_t lane, int note)
{
    oneShotState.setRootAsync (lane, note);
}

void VornithAudioProcessor::setOneShotPlayback (std::size_t lane, const PlaybackSettings& settings)
{
    oneShotState.setPlaybackAsync (lane, settings);
}

void VornithAudioProcessor::clearOneShot (std::size_t lane)
{
    oneShotState.clear (lane, -1);
}

std::vector<vornith::preview::OneShotLibraryEntry> VornithAudioProcessor::oneShotLibrary() const
{
    // Built-in entries come first, then the user's own. Catalog items marked factory are left out
    // of the listing, though requestOneShotFactory still accepts their keys.
    auto entries = vornith::state::oneShotLibraryEntries();
    if (const auto catalog = userCatalog())
        for (const auto& item : catalog->items)
            if (item.kind == content::oneShotKind && ! item.factory)
                entries.push_back ({ content::key (item).toStdString(), item.name.toStdString(),
                                     item.category.isEmpty() ? std::string ("Imported") : item.category.toStdString() });
    return entries;
}

void VornithAudioProcessor::requestOneShotFactory (std::size_t lane, const std::string& keyText,
                                                   const PlaybackSettings& settings)
{
    if (lane >= laneCount)
        return;

    const auto key = juce::String::fromUTF8 (keyText.c_str());
    if (const auto catalog = userCatalog())
    {
        for (const auto& item : catalog->items)
        {
            // An item matches by its content key; a factory item may also be asked for by its bare
            // id.
            if (item.kind != content::oneShotKind || (content::key (item) != key && ! (item.factory && item.id == key)))
                continue;
            // The item's full content key is passed on, not the text received, so a factory item
            // requested by bare id is loaded under the same identity as one requested by key.
            oneShotState.loadFileAsync (lane, item.file, item.name, content::key (item), item.sha256,
                                        item.rootNote, settings);
            return;
        }
    }

    // This point is reached only when the user catalog is absent or has no match, so a catalog
    // item takes precedence over a built-in row with the same key.
    const auto* row = vornith::state::findFactoryOneShot (key);
    const auto root = vornith::state::oneShotLibraryRoot();
    if (row == nullptr || root == juce::File())
        return;

    // The row's digest is the file's SHA-256: a replaced or damaged factory
    // file must not play under the identity of the one it claims to be.
    oneShotState.loadFileAsync (lane, root.getChildFile (row->path), row->name, row->digest, row->digest, -1, settings);
}

std::shared_ptr<const vornith::preview::OneShotPreview> VornithAudioProcessor::wavetablePreview (std::size_t lane) const
{
    return wavetableState.previewFor (lane);
}

void VornithAudioProcessor::requestWavetableFile (std::size_t lane, const std::string& path)
{
    wavetableState.loadFileAsync (lane, fileFromEditorPath (path), {}, {}, {}, -1, {});
}

void VornithAudioProcessor::clearCustomWavetable (std::size_t lane)
{
    // The -1 stands where requestFactoryWavetable passes a table number: the lane is cleared
    // without choosing a built-in table.
    wavetableState.clear (lane, -1);
}

void VornithAudioProcessor::requestFactoryWavetable (std::size_t lane, int table)
{
    // Choosing a built-in table is a clear that carries the table number, 0 to 9. The table
    // parameter itself is set later, in wrapFactoryTableChange, when the finished edit is
    // collected.
    if (lane < laneCount && table >= 0 && table <= 9)
        wavetableState.clear (lane, table);
}

std::vector<vornith::preview::OneShotLibraryEntry> VornithAudioProcessor::wavetableLibrary() const
{
    // Unlike the one-shot listing, this one includes factory items and passes an empty category on
    // unchanged.
    std::vector<vornith::preview::OneShotLibraryEntry> entries;
    if (const auto catalog = userCatalog())
        for (const auto& item : catalog->items)
            if (item.kind == content::wavetableKind)
                entries.push_back ({ content::key (item).toStdString(), item.name.toStdString(),
                                     item.category.toStdString() });
    return entries;
}

void VornithAudioProcessor::requestWavetableLibrary (std::size_t lane, const std::string& keyText)
{
    if (lane >= laneCount)
        return;
    const auto key = juce::String::fromUTF8 (keyText.c_str());
    if (const auto catalog = userCatalog())
    {
        for (const auto& item : catalog->items)
        {
            // Only the full content key matches here; an unknown key ends the loop and leaves the
            // lane as it is.
            if (item.kind == content::wavetableKind && content::key (item) == key)
            {
                wavetableState.loadFileAsync (lane, item.file, item.name, key, item.sha256, -1, {});
                return;
            }
        }
    }
}

std::shared_ptr<const vornith::dsp::CustomWavetable> VornithAudioProcessor::customWavetable (std::size_t lane) const
{
    if (lane >= laneCount)
        return {};
    // The returned pointer shares ownership, so the table stays valid for the caller even after
    // the lane moves on to another set.
    return wavetableState.snapshot()->assets[lane].wavetable;
}

//==============================================================================
// Finished edits into the edit history (message thread)

void VornithAudioProcessor::takeSampleEditsIntoHistory (bool fromTimer)
{
    std::unique_lock<std::recursive_mutex> lock (stateLock, std::defer_lock);
    if (fromTimer)
    {
        // A timer call gives up when the lock is busy. Nothing has been taken from the stores yet,
        // so the edits wait for the next call; other callers block until they get the lock.
        if (! lock.try_lock())
            return;
    }
    else
    {
        lock.lock();
    }

    takeSampleEdits (oneShotState, false);
    takeSampleEdits (wavetableState, true);

    // The flags keep their last reported value when a store had no changes, so work still running
    // in one store holds the pending state while the other is idle.
    const bool busy = sampleWorkBusy[0] || sampleWorkBusy[1];
    if (busy != editHistory.isSampleWorkPending())
        editHistory.setSampleWorkPending (busy);
}

void VornithAudioProcessor::takeSampleEdits (OneShotState& state, bool wavetables)
{
    auto edits = state.takeCompletedEdits();
    if (! edits.changed)
        return;

    sampleWorkBusy[wavetables ? 1 : 0] = edits.busy;
    // An undo chain that misses a sample edit is not kept.
    if (edits.dropped && ! editHistory.isApplying())
        editHistory.clear();

    // The pointer is copied on purpose: the wrapping below replaces it with an outer action before
    // it is appended.
    for (auto action : edits.actions)
    {
        // The lane is read from the bare sample action, before a wrapper can take its place.
        const int importedLane = OneShotState::importedLaneForAction (*action);
        if (wavetables && ! wrapFactoryTableChange (action))
            continue;

        if (importedLane >= 0)
        {
            switchOscillatorToLane ((std::size_t) importedLane, wavetables, &action);
            // Clearing the bit keeps the loop below from switching this lane twice: with lanes 0
            // and 2 loaded the mask is 5, and after lane 0's action it is 4.
            edits.importedLanes &= ~(1u << importedLane);
        }
        editHistory.appendAction (std::move (action));
    }

    // A load whose own step the limits dropped still switches its oscillator.
    for (std::size_t lane = 0; lane < laneCount; ++lane)
        if ((edits.importedLanes & (1u << lane)) != 0)
            switchOscillatorToLane (lane, wavetables, nullptr);
}

bool VornithAudioProcessor::wrapFactoryTableChange (std::shared_ptr<vornith::state::EditHistory::Action>& action)
{
    // A negative lane or table means there is no table choice to tie in; returning true keeps the
    // action unwrapped. Only false makes the caller drop the step.
    const auto [lane, table] = OneShotState::factoryTableForAction (*action);
    if (lane < 0 || table < 0)
        return true;

    auto* parameter = parameters.getParameter (laneParameterId ((std::size_t) lane, "wavetable.table"));
    if (parameter == nullptr)
        return true;

    const float target = parameter->convertTo0to1 ((float) table);
    const float current = parameter->getValue();
    if (current == target && ! OneShotState::actionChangesSamples (*action))
        return false; // the lane already shows that table: no step at all

    // The wrapper is made from the value read before the parameter moves, so an undo returns to
    // the user's earlier table.
    action = std::make_shared<OneShotImportAction> (*this, std::move (action), *parameter, current, target);
    setAsOneGesture (*parameter, target);
    return true;
}

void VornithAudioProcessor::switchOscillatorToLane (std::size_t lane, bool wavetables,
                                                    std::shared_ptr<vornith::state::EditHistory::Action>* action)
{
    // Each parameter that really changes adds one wrapper around the action, and one already at
    // its target adds none. Loading a wavetable can thus nest two wrappers, which still undo as a
    // single step.
    const auto set = [this, action] (const juce::String& id, float plainTarget)
    {
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr)
            return;
        const float target = parameter->convertTo0to1 (plainTarget);
        const float current = parameter->getValue();
        if (current == target)
            return;
        // With no action to wrap, the parameter is still switched below, but no undo step is
        // recorded for it here.
        if (action != nullptr)
            *action = std::make_shared<OneShotImportAction> (*this, std::move (*action), *parameter, current, target);
        setAsOneGesture (*parameter, target);
    };

    if (wavetables)
    {
        // One-shot playback is turned off as well as the mode being set; the one-shot branch
        // leaves the mode alone, so that earlier choice is kept.
        set (laneParameterId (lane, "mode"), 1.0f);
        set (laneParameterId (lane, "oneshot.enabled"), 0.0f);
    }
    else
    {
        set (laneParameterId (lane, "oneshot.enabled"), 1.0f);
    }
}

void VornithAudioProcessor::collectRetiredSamples()
{
    oneShotState.collectRetiredAsync();
    wavetableState.collectRetiredAsync();
}
