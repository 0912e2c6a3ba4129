#pragma once

// A small processor for the edit history: a few real host parameters (the two
// filter models among them), macro names, a stand-in One Note session, and an
// edit state written as a real state tree, as the plug-in writes it.

#include "ParameterTreeProcessor.h"
#include "State/EditHistory.h"
#include "State/HistoryTarget.h"

#include <initializer_list>
#include <mutex>

namespace quarmelo::test
{
class HistoryRig final : public quarmelo::tools::ParameterTreeProcessor, public vornith::state::HistoryTarget
{
public:
    HistoryRig();

    //==============================================================================
    /** Sets a parameter to a plain value the way the editor and hosts do. */
    void set (const juce::String& id, float plainValue);
    /** The parameter's live plain value. */
    float value (const juce::String& id) const;
    /** The current plain values of some parameters, for `includeParameters`. */
    vornith::state::history::ParameterValues valuesOf (std::initializer_list<const char*> ids) const;

    /** A control gesture: opens a transaction and records the group. */
    vornith::state::EditHistory::Transaction beginGesture (const juce::String& key,
                                                           std::initializer_list<const char*> ids);
    /** One whole edit: a gesture that moves one parameter. */
    void edit (const char* id, float plainValue);

    //==============================================================================
    void writeEditState (juce::MemoryBlock& destination) override;
    std::recursive_mutex& historyLock() override { return lock; }
    vornith::state::MacroNames currentMacroNames() override { return names; }
    void storeMacroNames (const vornith::state::MacroNames& newNames) override { names = newNames; }
    juce::String oneNoteHistoryText() override { return oneNote; }
    bool acceptsOneNoteText (const juce::String& text) override;
    bool restoreOneNoteForHistory (const juce::String& text) override;
    juce::RangedAudioParameter* parameterForHistory (const juce::String& id) override;
    const std::atomic<float>* rawParameterValue (const juce::String& id) override;

    //==============================================================================
    std::recursive_mutex lock;
    vornith::state::MacroNames names;
    juce::String oneNote { "{\"phrase\":1}" };
    bool oneNoteRestoreFails = false;
    int editStatePadding = 0;          ///< characters of an extra property, to grow the edit state
    bool editStateWriterThrows = false;
    int editStateWrites = 0;

    vornith::state::EditHistory history { *this };
};
} // namespace quarmelo::test
