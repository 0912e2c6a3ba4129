#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "State/MacroNameCodec.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vornith::state
{
/** What the edit history reads and changes in the processor: the edit form of
    the state (to see what a transaction changed), and the things an undo step
    puts back (macro names, the One Note session, the arpeggiator settings,
    the Light CPU request, the effect rack's order, the user LFO shapes, parameters). The processor implements it; the history holds a reference. */
class HistoryTarget
{
public:
    virtual ~HistoryTarget() = default;

    /** The edit form of the host state (no view trailer, the One Note session
        as its history text). Taken at the start and at the end of every
        outermost transaction. */
    virtual void writeEditState (juce::MemoryBlock& destination) = 0;

    /** The processor's recursive state lock; held while a step is checked and
        applied, so state writers never see half of one. */
    virtual std::recursive_mutex& historyLock() = 0;

    virtual MacroNames currentMacroNames() = 0;
    virtual void storeMacroNames (const MacroNames& names) = 0;

    /** The phrase engine's session as history text (its own root). */
    virtual juce::String oneNoteHistoryText() = 0;
    /** True when the text would restore (the phrase engine's validity check). */
    virtual bool acceptsOneNoteText (const juce::String& text) = 0;
    /** Installs the session, keeping the root being played; false changes nothing. */
    virtual bool restoreOneNoteForHistory (const juce::String& text) = 0;

    /** The arpeggiator settings as their state text, and putting a text back
        (false changes nothing). A target without them refuses such steps. */
    virtual juce::String arpeggiatorHistoryText() { return {}; }
    virtual bool restoreArpeggiatorForHistory (const juce::String& /*text*/) { return false; }
    /** The Light CPU request; null when the target has none. */
    virtual std::optional<bool> lightCpuForHistory() { return std::nullopt; }
    virtual void restoreLightCpuForHistory (bool /*light*/) {}
    /** The effect rack's order (position to effect id); null when the target
        has none, and then it refuses such steps. */
    virtual std::optional<std::array<std::uint8_t, 5>> rackOrderForHistory() { return std::nullopt; }
    virtual void restoreRackOrderForHistory (const std::array<std::uint8_t, 5>& /*order*/) {}

    /** The three user LFO shapes as their "editableShapes" text, and putting
        a text back through the shape slots (false changes nothing). A target
        without them refuses such steps. */
    virtual juce::String editableShapesHistoryText() { return {}; }
    virtual bool restoreEditableShapesForHistory (const juce::String& /*text*/) { return false; }

    /** The host parameter with this id, or null. */
    virtual juce::RangedAudioParameter* parameterForHistory (const juce::String& id) = 0;
    /** The live plain value of the parameter with this id, or null. */
    virtual const std::atomic<float>* rawParameterValue (const juce::String& id) = 0;
};
} // namespace vornith::state
