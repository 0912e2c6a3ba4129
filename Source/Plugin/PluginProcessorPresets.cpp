// The preset library's side of the processor: the loaded preset's selection
// under the state lock, the bridge through which the preset manager reads and
// sets the sound, and the start-up sound "INIT - POLY".

#include "Plugin/PluginProcessor.h"

#include "State/StateIdentifiers.h"

namespace
{
/** The instrument's full state validator, in the shape the preset reader and
    the selection codec ask for. */
bool validateWithProcessor (const juce::ValueTree& tree, bool preset, bool withSamples,
                            vornith::state::ValidatedSound& result)
{
    // The sound is built in a local record, so a tree that fails validation leaves the caller's
    // result as it was.
    vornith::state::ValidatedSound sound;
    // Without samples the two bundle pointers are not passed, so on success the caller's result
    // still receives empty sample sets in place of whatever it held before.
    const bool valid = withSamples
                     ? VornithAudioProcessor::validateStateTree (tree, sound.values, sound.rackOrder, preset,
                                                                 &sound.oneShots, &sound.customWavetables)
                     : VornithAudioProcessor::validateStateTree (tree, sound.values, sound.rackOrder, preset);

    if (valid)
        result = std::move (sound);

    return valid;
}
} // namespace

/** What the preset manager may read and change of this processor. */
struct VornithAudioProcessor::PresetBridge final : vornith::state::PresetHost
{
    // The bridge keeps a plain reference to its processor, so it must not outlive it.
    explicit PresetBridge (VornithAudioProcessor& owner) : p (owner) {}

    // This hands out the processor's own mutex. Because it is recursive, a caller may hold it
    // across several bridge calls on one thread, although some of them lock it again.
    std::recursive_mutex& stateLock() override { return p.stateLock; }
    juce::AudioProcessorValueTreeState& parameterTree() override { return p.parameters; }

    int filterModeWord() const override
    {
        // Each filter takes two bits, filter 1 the lower pair and filter 2 the upper: modes 2 and
        // 1 give 2 | (1 << 2) = 6. This is the same layout convertArtistPreset builds for the
        // voice reader.
        const auto modes = p.resolvedFilterModes();
        return (modes.filter1 & 3) | ((modes.filter2 & 3) << 2);
    }

    std::array<std::uint8_t, 5> rackOrder() const override { return p.getRackOrder(); }
    bool roleRouting() const override { return p.getOneNoteRoleRouting(); }
    unsigned int arpeggiatorWord() const override { return p.getArpeggiatorSettingsWord(); }
    // In the payload snapshot, index 0 holds the one-shots and index 1 the wavetables; the payload
    // getters below rely on the same order.
    juce::String oneShotIdentity() const override { return identityOf (p.snapshotSamplePayloads()[0]); }
    juce::String wavetableIdentity() const override { return identityOf (p.snapshotSamplePayloads()[1]); }

    std::array<juce::String, 4> macroNames() const override
    {
        // The names are copied out while the lock is held, so a caller cannot see a half-replaced
        // set of four.
        const std::lock_guard<std::recursive_mutex> lock (p.stateLock);
        return p.macroNames;
    }

    std::int32_t shapeSequence (int slot) const override
    {
        return (std::int32_t) p.getEditableShapeGeneration ((std::size_t) slot);
    }

    vornith::dsp::mod::EditableShape shape (int slot) const override
    {
        // The slot is used as an index without a check here, so the caller must pass a valid one.
        return p.getEditableShapes()[(std::size_t) slot];
    }

    juce::String oneShotPayload() const override
    {
        return vornith::state::OneShotState::encode (p.snapshotSamplePayloads()[0]);
    }

    juce::String wavetablePayload() const override
    {
        return vornith::state::OneShotState::encode (p.snapshotSamplePayloads()[1]);
    }

    void flushMacroMidi() override { p.flushMacroMidiUpdates(); }

    void restoreSampleSets (std::shared_ptr<const vornith::state::OneShotBundle> oneShots,
                            std::shared_ptr<const vornith::state::OneShotBundle> wavetables) override
    {
        p.restoreSampleBundles (oneShots, wavetables);
    }

    void setMacroNames (const std::array<juce::String, 4>& names) override
    {
        {
            // The inner scope gives this lock up again before the pending macro MIDI is cleared,
            // so the lock covers just the copy of the names.
            const std::lock_guard<std::recursive_mutex> lock (p.stateLock);
            p.macroNames = names;
        }

        p.clearMacroMidiPending();
    }

    void setRoleRouting (bool routed) override
    {
        // The switch to MIDI-only sounds follows for either value of the routing flag, not just
        // when routing is turned on.
        p.setOneNoteRoleRouting (routed);
        p.getOneNote().useMidiOnlySounds();
    }

    void setArpeggiatorWord (unsigned int word) override { p.setArpeggiatorSettingsWord (word); }

    void publishShape (int slot, const vornith::dsp::mod::EditableShape& shape) override
    {
        p.setEditableLfoShape ((std::size_t) slot, shape);
    }

    void setRackOrder (const std::array<std::uint8_t, 5>& order) override
    {
        p.storeRackOrder (order);
    }

    void invalidateEditHistory() override { p.invalidateEditHistory(); }
    void requestLoadReset() override { p.requestRuntimeReset (0); }

    void setPresetSelection (const vornith::state::PresetSessionSelection& selection) override
    {
        p.setPresetSelection (selection);
    }

    vornith::state::PresetSessionSelection getPresetSelection() override { return p.getPresetSelection(); }
    std::uint64_t presetSelectionRevision() override { return p.getPresetSelectionRevision(); }

    static juce::String identityOf (const std::shared_ptr<const vornith::state::OneShotBundle>& bundle)
    {
        // A null bundle reads as an empty identity, so callers need no null check of their own.
        return bundle != nullptr ? bundle->identity : juce::String();
    }

    VornithAudioProcessor& p;
};

//==============================================================================
void VornithAudioProcessor::setPresetSelection (const vornith::state::PresetSessionSelection& selection)
{
    // Selection and revision change under one lock. The revision goes up on each call, even when
    // the same selection is set again, so it counts calls and not differences.
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    presetSelection = selection;
    ++presetSelectionRevision;
}

vornith::state::PresetSessionSelection VornithAudioProcessor::getPresetSelection() const
{
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    return presetSelection;
}

std::uint64_t VornithAudioProcessor::getPresetSelectionRevision() const
{
    // This getter and getPresetSelection lock separately. A caller that needs a selection with its
    // matching revision must hold stateLock around both calls.
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    return presetSelectionRevision;
}

void VornithAudioProcessor::createPresetManager()
{
    // The order matters: the validator is in place before a manager exists, and the manager is
    // built on the bridge object, which must therefore be made first and stay alive as long as the
    // manager uses it.
    vornith::state::installPresetSoundValidator (&validateWithProcessor);
    presetBridge = std::make_unique<PresetBridge> (*this);
    presetManager = std::make_unique<vornith::state::PresetManager> (*presetBridge);
}

void VornithAudioProcessor::loadStartPreset()
{
    // createPresetManager must have run before this, since the manager is used without a null
    // check.
    for (int i = 0; i < presetManager->getNumPresets(); ++i)
    {
        const auto entry = presetManager->getPreset (i);

        // The factory flag keeps a user preset of the same name from being taken. The first match
        // is loaded; with no match the current sound stays.
        if (entry.factory && entry.name == "INIT - POLY")
        {
            presetManager->loadPreset (i);
            return;
        }
    }
}
