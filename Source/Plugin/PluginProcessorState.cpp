// The host state: the writer of its three forms (the host's project blob, the
// sound alone, the edit form the history compares) and the reader that checks
// a blob as a whole before it changes anything, then applies it in a fixed
// order. Also the user's default sound.

#include "Plugin/PluginProcessor.h"

#include "State/Parameters/ParameterTables.h"

#include "State/BinaryTreeScan.h"
#include "State/HostStateSchema.h"
#include "State/HostStateValidator.h"
#include "State/ShapeCodec.h"
#include "State/StateIdentifiers.h"
#include "State/UserDefaultState.h"
#include "State/ViewState.h"

#include <cmath>

namespace
{
const juce::Identifier macroNamesKey { "macroNamesV1" };
const juce::Identifier roleRoutingKey { "oneNoteRoleRouting" };
const juce::Identifier& lightCpuKey = vornith::state::lightCpuModeProperty;
const juce::Identifier& arpeggiatorKey = vornith::state::arpeggiatorProperty;
const juce::Identifier wheelKey { "performanceModWheel" };
const juce::Identifier oneNoteKey { "oneNoteV13" };

// These two rows are stored from the resolved filter modes and not from their raw cells; see
// storedParameterValue.
constexpr int filter1ModeRow = 51;
constexpr int filter2ModeRow = 209;
constexpr int firstMacroControllerRow = 100;  // "macro1.midi.cc" .. "macro4.midi.cc"
constexpr int firstMacroValueRow = 104;       // "macro1.value" .. "macro4.value"

juce::String idOfRow (int row)
{
    // The length goes with the pointer, so the id text need not end in a zero. The row is not
    // checked here and must lie inside the table.
    const auto& id = vornith::state::parameterIds[(std::size_t) row];
    return juce::String (id.data(), id.size());
}

// Rounds to the nearest whole number with halves going away from zero. Negatives are mirrored
// first: -2.5 gives -floor(3.0) = -3, where a plain floor(x + 0.5) would give -2.
double roundHalfAway (double x) noexcept
{
    return x < 0.0 ? -std::floor (-x + 0.5) : std::floor (x + 0.5);
}
} // namespace

//==============================================================================
void VornithAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    writeStateInformation (destination, false, true);
}

void VornithAudioProcessor::getSoundStateInformation (juce::MemoryBlock& destination)
{
    // No view trailer, so a sound applied from this form leaves the editor's view as it is.
    writeStateInformation (destination, false, false);
}

void VornithAudioProcessor::getEditStateInformation (juce::MemoryBlock& destination)
{
    // The edit form leaves out the sample payloads as well as the trailer, and it writes the
    // one-note text even when there is no session state.
    writeStateInformation (destination, true, false);
}

juce::String VornithAudioProcessor::getEditableShapesState() const
{
    // writeStateInformation calls this with stateLock already held; the mutex has to be recursive
    // for that.
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    return vornith::state::encodeEditableShapes (getEditableShapes());
}

bool VornithAudioProcessor::validateStateTree (const juce::ValueTree& tree, std::array<float, 506>& values,
                                               std::array<std::uint8_t, 5>& rackOrder, bool preset,
                                               std::shared_ptr<const vornith::state::OneShotBundle>* oneShots,
                                               std::shared_ptr<const vornith::state::OneShotBundle>* wavetables)
{
    return vornith::state::validateStateTree (tree, values, rackOrder, preset, oneShots, wavetables);
}

//==============================================================================
float VornithAudioProcessor::storedParameterValue (int row) const
{
    const auto modes = resolvedFilterModes();
    if (row == filter1ModeRow)
        return (float) modes.filter1;
    if (row == filter2ModeRow)
        return (float) modes.filter2;

    // A MIDI learn or a controller value the timer has not applied yet is
    // already part of the sound.
    if (row >= firstMacroControllerRow && row < firstMacroControllerRow + 4)
        if (const auto learned = engine.getMacroMidi().getMacroLearnedController (row - firstMacroControllerRow); learned >= -1)
            return (float) learned;
    // Here a negative value means nothing is waiting, whereas a learned controller of -1 above is
    // itself a value to store. A received 64 becomes 64 / 127 = 0.504 normalised and is then
    // converted to plain units, because the tree stores plain values.
    if (row >= firstMacroValueRow && row < firstMacroValueRow + 4)
        if (const auto received = engine.getMacroMidi().getMacroReceivedValue (row - firstMacroValueRow); received >= 0)
            if (auto* parameter = parameterForControl (row))
                return parameter->convertFrom0to1 ((float) received / 127.0f);

    // The cell is not tested here; appendStoredParameters checks it for null before it asks for
    // the value.
    return rawValues[(std::size_t) row]->load (std::memory_order_relaxed);
}

bool VornithAudioProcessor::appendStoredParameters (juce::ValueTree& root) const
{
    for (int row = 0; row < numControls; ++row)
    {
        // A row without a cell stops the whole write: writeStateInformation then returns before
        // its swap and the caller's block stays as it was.
        if (rawValues[(std::size_t) row] == nullptr)
            return false;
        juce::ValueTree child (vornith::state::parameterType);
        child.setProperty (vornith::state::parameterIdProperty, idOfRow (row), nullptr);
        child.setProperty (vornith::state::parameterValueProperty, (double) storedParameterValue (row), nullptr);
        root.appendChild (child, nullptr);
    }
    return true;
}

void VornithAudioProcessor::writeStateInformation (juce::MemoryBlock& destination, bool edit, bool trailer)
{
    juce::ValueTree root (vornith::state::rootType);
    vornith::state::ViewState view;
    SampleBundles samples;
    {
        // Held while the state is collected, so a blob being applied on another thread, which
        // holds the same lock, cannot be caught halfway. Several getters below lock again, which
        // the recursive mutex allows.
        const std::lock_guard<std::recursive_mutex> lock (stateLock);
        root.setProperty (vornith::state::schemaVersionProperty, vornith::state::currentSchemaVersion, nullptr);
        root.setProperty (vornith::state::productVersionProperty, vornith::state::currentProductVersion, nullptr);
        root.setProperty (vornith::state::rackOrderProperty, rackOrderToString (getRackOrder()), nullptr);
        root.setProperty (vornith::state::editableShapesProperty, getEditableShapesState(), nullptr);
        writePresetSelectionProperty (root);
        if (! edit)
            samples = snapshotSamplePayloads();

        root.setProperty (macroNamesKey, vornith::state::encodeMacroNames (currentMacroNames()), nullptr);
        root.setProperty (roleRoutingKey, getOneNoteRoleRouting(), nullptr);
        root.setProperty (lightCpuKey, isLightCpuRequested(), nullptr);
        root.setProperty (arpeggiatorKey, getArpeggiatorStateText(), nullptr);
        // A resting wheel is left out; the reader takes a missing property as 0.
        if (const auto wheel = getPerformanceModWheel(); wheel > 0.0f)
            root.setProperty (wheelKey, (double) wheel, nullptr);

        // In the project and sound forms the property is present only when there is session state,
        // and the reader answers its absence with resetSession.
        if (edit)
            root.setProperty (oneNoteKey, getOneNoteStateText (true), nullptr);
        else if (getOneNote().hasSessionState())
            root.setProperty (oneNoteKey, getOneNoteStateText (false), nullptr);

        if (! appendStoredParameters (root))
            return;

        if (trailer && ! edit)
            view = vornith::state::ViewState::fromViewWord (getViewStateWord());
    }

    // Payloads can be large; they are encoded outside the lock.
    if (! edit)
        writeSamplePayloads (root, samples);

    juce::MemoryBlock block;
    {
        // The inner scope matters: a MemoryOutputStream lets its block grow ahead of the data and
        // trims it to the written size when it is destroyed. Swapping the block while the stream
        // lives could hand out surplus bytes at the end.
        juce::MemoryOutputStream stream (block, false);
        root.writeToStream (stream);
        // The trailer follows the tree's bytes directly, which is why the reader measures the tree
        // before it parses it.
        if (trailer && ! edit)
            view.appendTrailer (stream);
    }
    destination.swapWith (block);
}

//==============================================================================
void VornithAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The test for sizes below 1 has to come before the cast, since a negative int would turn into
    // a huge size_t.
    if (data == nullptr || sizeInBytes < 1 || (std::size_t) sizeInBytes > vornith::state::maximumHostStateBytes)
        return;
    try
    {
        applyStateBlob (data, (std::size_t) sizeInBytes);
    }
    catch (...)
    {
        // A blob that asks for more memory than there is: ignored like any
        // other unreadable blob, and the checks come before every change.
    }
}

// Runs in two phases. The first measures, validates and decodes into locals, and any failure
// returns; only the preset selection is staged in a member, for applyStoredPresetSelection to hand
// on. The second phase has no early return, so a new check that can refuse a blob belongs in the
// first.
void VornithAudioProcessor::applyStateBlob (const void* data, std::size_t size)
{
    // The framework's reader trusts the sizes a blob declares and recurses per
    // level; a blob is walked with bounds first.
    const auto treeBytes = vornith::state::measureBinaryValueTree (data, size);
    if (! treeBytes.has_value())
        return;
    // Only the measured bytes are passed on, so a trailer behind the tree is not parsed as part of
    // it.
    const auto tree = juce::ValueTree::readFromData (data, *treeBytes);

    std::array<float, 506> values {};
    auto order = vornith::dsp::fx::EffectsRack::defaultOrder();
    std::shared_ptr<const vornith::state::OneShotBundle> oneShots, wavetables;
    if (! vornith::state::validateStateTree (tree, values, order, false, &oneShots, &wavetables))
        return;
    // Needs the one-shots decoded just above: a selection that names them by their older identity
    // is moved to the current one.
    if (! decodeStoredPresetSelection (tree, oneShots))
        return;

    // A blob without shapes keeps this value-initialised set, which is applied below and replaces
    // the current shapes. Shapes that are present but unreadable refuse the whole blob.
    vornith::state::EditableShapes shapes {};
    if (tree.hasProperty (vornith::state::editableShapesProperty)
        && ! vornith::state::decodeEditableShapes (tree.getProperty (vornith::state::editableShapesProperty), shapes, 0))
        return;

    // Everything is checked: from here on the blob is applied whole.
    invalidateEditHistory();
    // Has to run before applyStoredParameters, which relies on at most one of the two modes being
    // above 0.
    resolveStoredFilterModes (values);

    // Held to the end of the function, so writeStateInformation cannot collect a half-applied
    // state.
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    restoreSampleBundles (oneShots, wavetables);

    vornith::state::MacroNames names;
    vornith::state::decodeMacroNames (tree.getProperty (macroNamesKey), names);
    storeMacroNames (names);
    // storedParameterValue prefers a waiting macro learn or controller value to the raw cell, so
    // one left over from the previous sound would mask the restored rows.
    clearMacroMidiPending();

    applyStoredParameters (values);

    // A missing property means the default, here and for the role routing, the light CPU switch,
    // the arpeggiator and the wheel. Skipping it instead would let settings of the previous sound
    // leak into the new one.
    if (tree.hasProperty (oneNoteKey))
        restoreOneNoteState (tree.getProperty (oneNoteKey).toString(), false);
    else
        getOneNote().resetSession();

    setOneNoteRoleRouting ((bool) tree.getProperty (roleRoutingKey, false));
    setLightCpuRequested ((bool) tree.getProperty (lightCpuKey, false));

    if (tree.hasProperty (arpeggiatorKey))
        restoreArpeggiatorState (tree.getProperty (arpeggiatorKey).toString());
    else
        resetArpeggiatorSettings();

    setEditableShapes (shapes);

    storeRackOrder (order);

    applyStoredPresetSelection();

    const auto wheel = (double) tree.getProperty (wheelKey, 0.0);
    // The stored 0..1 wheel becomes a 0..127 controller value: 0.5 gives 63.5, rounded to 64. The
    // clamp keeps a stored value outside 0..1 within that range.
    requestRuntimeReset (juce::jlimit (0, 127, (int) roundHalfAway (wheel * 127.0)));

    vornith::state::ViewState view;
    // Reads from the whole blob, since the trailer lies beyond the tree. Without a readable
    // trailer the current view stays.
    if (vornith::state::ViewState::readTrailer (data, size, view))
        if (const auto word = view.toViewWord())
            setViewStateWord (*word);
}

void VornithAudioProcessor::resolveStoredFilterModes (std::array<float, 506>& values) noexcept
{
    // Only one filter can play a Polivoks model; a stored conflict gives it
    // to filter 1.
    const auto mode = [] (float v) { return juce::jlimit (0, 2, (int) std::lround (v)); };
    const auto m1 = mode (values[filter1ModeRow]);
    auto m2 = mode (values[filter2ModeRow]);
    if (m1 > 0 && m2 > 0)
        m2 = 0;
    // Written back as whole numbers, so the comparison with 0.0f in applyStoredParameters is
    // exact. A stored pair of 1 and 2 ends as 1 and 0; a pair of 0 and 2 stays.
    values[filter1ModeRow] = (float) m1;
    values[filter2ModeRow] = (float) m2;
}

void VornithAudioProcessor::applyStoredParameters (const std::array<float, 506>& values)
{
    const auto set = [this] (int row, float plain)
    {
        // The table holds plain values while the host is notified in 0..1, hence the conversion. A
        // row without a parameter is skipped.
        if (auto* parameter = parameterForControl (row))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };

    // The filter that ends without a Polivoks model lets go of its model
    // first, so the other can take one whichever filter held it before.
    if (values[filter2ModeRow] == 0.0f)
        set (filter2ModeRow, 0.0f);
    else
        set (filter1ModeRow, 0.0f);

    // Sets both mode rows again, now with their final values. If filter 2 holds a model and the
    // blob asks for 1 and 0, filter 2 was released above and row 51 can now take its model.
    for (int row = 0; row < numControls; ++row)
        set (row, values[(std::size_t) row]);
}

//==============================================================================
juce::Result VornithAudioProcessor::saveDefaultSound()
{
    juce::MemoryBlock sound;
    getSoundStateInformation (sound);
    return vornith::state::UserDefaultState::write (sound);
}

void VornithAudioProcessor::applyDefaultSound()
{
    // When no default sound can be read, the current sound stays. One that is read passes the same
    // checks as a host blob.
    juce::MemoryBlock sound;
    if (vornith::state::UserDefaultState::read (sound))
        setStateInformation (sound.getData(), (int) sound.getSize());
}
