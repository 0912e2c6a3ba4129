#pragma once

#include "State/Presets/PresetSessionSelection.h"
#include "State/Samples/OneShotBundle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vornith::state
{
/** What a sound tree holds once the state validator accepted it: the 506
    values completed and migrated, the rack order and the decoded sample sets. */
struct ValidatedSound
{
    std::array<float, parameterCount> values {};
    std::array<std::uint8_t, 5> rackOrder { 2, 3, 4, 0, 1 };
    std::shared_ptr<const OneShotBundle> oneShots;
    std::shared_ptr<const OneShotBundle> customWavetables;
};

/** The one validator of sound trees (host state, preset files, the loaded
    preset's reference snapshot). `preset` selects the preset-file rules;
    `withSamples` false refuses any sample payload. Any thread. */
using SoundTreeValidator = bool (*) (const juce::ValueTree& tree, bool preset, bool withSamples,
                                     ValidatedSound& result);

/** The validator presets and selections are checked with: the instrument's
    full state validator once the processor installed it, until then the
    plain check of the current format (`validateCurrentSoundTree`). */
SoundTreeValidator presetSoundValidator() noexcept;
void installPresetSoundValidator (SoundTreeValidator validator) noexcept;

/** Accepts a tree of the current schema only: known root properties, the
    506 parameters in order with in-range values on their step grid, a valid
    rack order and decodable sample payloads. */
bool validateCurrentSoundTree (const juce::ValueTree& tree, bool preset, bool withSamples, ValidatedSound& result);

/** The side of the instrument a preset manager works on: its parameters and
    the parts of the sound that live outside them, kept behind this interface
    so the manager depends on nothing else of the processor, which implements
    it. Everything here is called on the message thread. */
class PresetHost
{
public:
    virtual ~PresetHost() = default;

    /** The recursive lock guarding state reads and writes, macro names and
        the selection. */
    virtual std::recursive_mutex& stateLock() = 0;
    virtual juce::AudioProcessorValueTreeState& parameterTree() = 0;

    //==============================================================================
    // The live sound beside the parameters.

    /** Filter 1's mode in bits 0-1 and filter 2's in bits 2-3, as resolved. */
    virtual int filterModeWord() const = 0;
    virtual std::array<std::uint8_t, 5> rackOrder() const = 0;
    virtual bool roleRouting() const = 0;
    virtual unsigned int arpeggiatorWord() const = 0;
    virtual juce::String oneShotIdentity() const = 0;
    virtual juce::String wavetableIdentity() const = 0;
    virtual std::array<juce::String, 4> macroNames() const = 0;
    /** Counter of the shape slot, moved by every publication into it. */
    virtual std::int32_t shapeSequence (int slot) const = 0;
    /** A copy of shape slot 0..2, taken under the slot's own lock. */
    virtual dsp::mod::EditableShape shape (int slot) const = 0;

    /** Sample payload texts of the current one-shot and wavetable sets
        (empty when none), for a preset file. */
    virtual juce::String oneShotPayload() const = 0;
    virtual juce::String wavetablePayload() const = 0;
    /** Applies pending macro MIDI results to the parameters before a save. */
    virtual void flushMacroMidi() = 0;

    //==============================================================================
    // Putting a preset onto the instrument (the parameters are set by the
    // manager itself).

    virtual void restoreSampleSets (std::shared_ptr<const OneShotBundle> oneShots,
                                    std::shared_ptr<const OneShotBundle> wavetables) = 0;
    /** Stores the names and clears pending macro MIDI. */
    virtual void setMacroNames (const std::array<juce::String, 4>& names) = 0;
    virtual void setRoleRouting (bool routed) = 0;
    virtual void setArpeggiatorWord (unsigned int word) = 0;
    /** Publishes a sanitised shape into its slot. */
    virtual void publishShape (int slot, const dsp::mod::EditableShape& shape) = 0;
    /** Requests the order and records it in the state tree. */
    virtual void setRackOrder (const std::array<std::uint8_t, 5>& order) = 0;
    /** A load is not undoable: both history lists are emptied. */
    virtual void invalidateEditHistory() = 0;
    /** The next audio block resets the runtime with the mod wheel at 0. */
    virtual void requestLoadReset() = 0;

    //==============================================================================
    // The processor's copy of the selection, under the state lock.

    virtual void setPresetSelection (const PresetSessionSelection& selection) = 0;
    virtual PresetSessionSelection getPresetSelection() = 0;
    virtual std::uint64_t presetSelectionRevision() = 0;
};
} // namespace vornith::state
