/*
 * Gives the edit history a working processor to act on, with six JUCE parameters in a value tree
 * plus macro names and session text held as plain members. Tests change parameters through set()
 * or edit(), and the history reads and restores the same state through the HistoryTarget
 * overrides. A gesture records the old values before anything moves, and its transaction must be
 * ended by the caller. Public flags make the session restore or the edit state writer fail on
 * demand.
 */
#include "HistoryRig.h"

#include "State/Parameters/SinglePolivoksParameter.h"
#include "State/MacroNameCodec.h"
#include "State/StateIdentifiers.h"

#include <stdexcept>

namespace quarmelo::test
{
namespace
{
    // Both filter mode parameters share the one modes object, and the bool tells them apart: false
    // for filter 1, true for filter 2. They keep using it, so it must live as long as they do.
    juce::AudioProcessorValueTreeState::ParameterLayout rigLayout (vornith::model::AtomicSinglePolivoksModes& modes)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<vornith::state::SinglePolivoksParameter> (juce::ParameterID { "filter.mode", 1 },
                                                                               "Filter 1 Model", modes, false));
        layout.add (std::make_unique<vornith::state::SinglePolivoksParameter> (juce::ParameterID { "filter2.mode", 1 },
                                                                               "Filter 2 Model", modes, true));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "filter.cutoff", 1 }, "Cutoff",
                                                                 juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.3f),
                                                                 1000.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "osc1.level", 1 }, "Level 1",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "osc2.level", 1 }, "Level 2",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "osc1.pitch", 1 }, "Pitch",
                                                                 juce::NormalisableRange<float> (-24.0f, 24.0f, 1.0f), 0.0f));
        return layout;
    }
} // namespace

// The history is the last member declared, so the lock, names and session text exist before it is
// built and are still there when it is destroyed.
HistoryRig::HistoryRig()
    : ParameterTreeProcessor (rigLayout),
      names (vornith::state::defaultMacroNames())
{
}

void HistoryRig::set (const juce::String& id, float plainValue)
{
    auto* parameter = tree.getParameter (id);
    // The conversion first snaps to a legal value: 1.5 for a level becomes 1, and 3.4 for the
    // pitch becomes 3. An out-of-range value can therefore not be reached this way.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float HistoryRig::value (const juce::String& id) const
{
    return tree.getRawParameterValue (id)->load();
}

vornith::state::history::ParameterValues HistoryRig::valuesOf (std::initializer_list<const char*> ids) const
{
    vornith::state::history::ParameterValues values;
    for (const auto* id : ids)
        values.emplace_back (id, value (id));
    return values;
}

vornith::state::EditHistory::Transaction HistoryRig::beginGesture (const juce::String& key,
                                                                   std::initializer_list<const char*> ids)
{
    const auto transaction = history.beginTransaction();
    // The values are read at this point, so the call must come before the first set() of the
    // gesture.
    history.includeParameters (key, valuesOf (ids));
    return transaction;
}

void HistoryRig::edit (const char* id, float plainValue)
{
    const auto transaction = beginGesture (id, { id });
    set (id, plainValue);
    history.endTransaction (transaction);
}

void HistoryRig::writeEditState (juce::MemoryBlock& destination)
{
    // Counted before the possible throw, so failed attempts are included.
    ++editStateWrites;
    if (editStateWriterThrows)
        throw std::runtime_error ("edit state writer failed");

    // The mutex is recursive, so a thread that already holds historyLock() can write the state
    // without deadlocking.
    const std::scoped_lock guard (lock);
    juce::ValueTree state (vornith::state::rootType);
    state.setProperty (vornith::state::schemaVersionProperty, vornith::state::currentSchemaVersion, nullptr);
    state.setProperty (vornith::state::macroNamesProperty, vornith::state::encodeMacroNames (names), nullptr);
    state.setProperty (vornith::state::oneNoteSessionProperty, oneNote, nullptr);
    if (editStatePadding > 0)
        state.setProperty ("padding", juce::String::repeatedString ("x", editStatePadding), nullptr);

    for (auto* parameter : getParameters())
    {
        // Every parameter in rigLayout is a ranged one. A parameter of another kind would make
        // this cast return null.
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        juce::ValueTree child (vornith::state::parameterType);
        child.setProperty (vornith::state::parameterIdProperty, id, nullptr);
        child.setProperty (vornith::state::parameterValueProperty, (double) value (id), nullptr);
        state.appendChild (child, nullptr);
    }

    // Passing false replaces what the block held instead of appending to it. The stream trims the
    // block to the written length when it is destroyed on return.
    juce::MemoryOutputStream stream (destination, false);
    state.writeToStream (stream);
}

bool HistoryRig::acceptsOneNoteText (const juce::String& text)
{
    return text.startsWith ("{") && text.endsWith ("}");
}

bool HistoryRig::restoreOneNoteForHistory (const juce::String& text)
{
    // Refused text leaves the current session as it was.
    if (oneNoteRestoreFails || ! acceptsOneNoteText (text))
        return false;
    oneNote = text;
    return true;
}

juce::RangedAudioParameter* HistoryRig::parameterForHistory (const juce::String& id)
{
    // An unknown id gives null, which is how the history can tell that a parameter does not exist.
    return tree.getParameter (id);
}

const std::atomic<float>* HistoryRig::rawParameterValue (const juce::String& id)
{
    return tree.getRawParameterValue (id);
}
} // namespace quarmelo::test
