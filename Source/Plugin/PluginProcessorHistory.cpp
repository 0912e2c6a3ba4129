// Undo and redo: edit transactions, the history's view of the processor,
// macro renames and rack reorders.

#include "Plugin/PluginProcessor.h"

#include "DSP/Effects/EffectsRack.h"
#include "State/MacroRename.h"
#include "State/ShapeCodec.h"
#include "State/StateIdentifiers.h"

namespace
{
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

void VornithAudioProcessor::beginEditTransaction()
{
    if (! onMessageThread())
        return;
    syncOneShotHistory (false);
    openTransactions.push_back (editHistory.beginTransaction());
    editHistory.includeRootProperty (vornith::state::oneNoteSessionProperty, getOneNoteStateText (true));
    // The editor's commands change these words inside transactions too.
    editHistory.includeRootProperty (vornith::state::arpeggiatorProperty, getArpeggiatorStateText());
    editHistory.includeRootProperty (vornith::state::lightCpuModeProperty, isLightCpuRequested());
    editHistory.includeRootProperty (vornith::state::rackOrderProperty, rackOrderToString (getRackOrder()));
    // So do the LFO panel's shape edits, which write the slots directly.
    editHistory.includeRootProperty (vornith::state::editableShapesProperty, getEditableShapesState());
}

void VornithAudioProcessor::endEditTransaction()
{
    if (! onMessageThread())
        return;
    syncOneShotHistory (false);
    // An end without a begin of its own closes nothing.
    if (openTransactions.empty())
        return;
    const auto ticket = openTransactions.back();
    openTransactions.pop_back();
    editHistory.endTransaction (ticket);
}

bool VornithAudioProcessor::undoEdit()
{
    if (! onMessageThread())
        return false;
    syncOneShotHistory (false);
    return editHistory.undo();
}

bool VornithAudioProcessor::redoEdit()
{
    if (! onMessageThread())
        return false;
    syncOneShotHistory (false);
    return editHistory.redo();
}

void VornithAudioProcessor::invalidateEditHistory()
{
    editHistory.invalidate();
}

vornith::state::EditHistory& VornithAudioProcessor::getEditHistory()
{
    syncOneShotHistory (false);
    return editHistory;
}

void VornithAudioProcessor::syncOneShotHistory (bool fromTimer)
{
    if (! onMessageThread() || editHistory.syncingSamples)
        return;
    const juce::ScopedValueSetter<bool> syncing (editHistory.syncingSamples, true);

    // A load seen off the message thread asked for the history to be
    // forgotten; it happens here, on the message thread.
    if (editHistory.clearRequested.load() && ! editHistory.isApplying())
        editHistory.invalidate();

    // Finished one-shot and wavetable edits become undo steps.
    takeSampleEditsIntoHistory (fromTimer);
}

void VornithAudioProcessor::setMacroName (std::size_t index, const std::string& name)
{
    if (index > 3 || ! onMessageThread())
        return;
    const auto renamed = vornith::state::renameMacro (editHistory, *this, index,
                                                      juce::String::fromUTF8 (name.c_str()),
                                                      [this] { syncOneShotHistory (false); });
    if (renamed)
        updateHostDisplay();
}

bool VornithAudioProcessor::changeRackOrder (const std::array<std::uint8_t, 5>& order)
{
    // The pages report the order they show after every drag, changed or not;
    // only a real change may cost an undo step.
    if (! onMessageThread() || ! vornith::dsp::fx::EffectsRack::isValidOrder (order) || order == getRackOrder())
        return false;

    beginEditTransaction();
    storeRackOrder (order);
    endEditTransaction();
    return true;
}

void VornithAudioProcessor::storeRackOrder (const std::array<std::uint8_t, 5>& order)
{
    requestRackOrder (order);
    parameters.state.setProperty (vornith::state::rackOrderProperty, rackOrderToString (getRackOrder()), nullptr);
}

//==============================================================================
void VornithAudioProcessor::writeEditState (juce::MemoryBlock& destination)
{
    writeStateInformation (destination, true, false);
}

juce::String VornithAudioProcessor::oneNoteHistoryText()
{
    return getOneNoteStateText (true);
}

bool VornithAudioProcessor::acceptsOneNoteText (const juce::String& text)
{
    return vornith::onenote::Controller::validState (text);
}

bool VornithAudioProcessor::restoreOneNoteForHistory (const juce::String& text)
{
    return restoreOneNoteState (text, true);
}

juce::String VornithAudioProcessor::editableShapesHistoryText()
{
    return getEditableShapesState();
}

bool VornithAudioProcessor::restoreEditableShapesForHistory (const juce::String& text)
{
    vornith::state::EditableShapes shapes;
    if (! vornith::state::decodeEditableShapes (text, shapes, 2))
        return false;

    // Only the slots that change are written: each write moves its slot's
    // generation on, which makes an editor showing that LFO reload it.
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    for (std::size_t lfo = 0; lfo < shapes.size(); ++lfo)
        if (! (shapeExchange[lfo].publishedShape() == shapes[lfo]))
            shapeExchange[lfo].publish (shapes[lfo]);
    return true;
}

juce::RangedAudioParameter* VornithAudioProcessor::parameterForHistory (const juce::String& id)
{
    return parameters.getParameter (id);
}

const std::atomic<float>* VornithAudioProcessor::rawParameterValue (const juce::String& id)
{
    return parameters.getRawParameterValue (id);
}
