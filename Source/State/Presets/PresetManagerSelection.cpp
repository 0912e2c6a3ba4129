/*
 * Decides whether the live sound still matches its preset. captureReference copies the host's
 * current sound into the reference members and hands the same data to the host as the session
 * selection, while syncSessionSelection goes the other way and adopts a selection that was changed
 * in the host. Both end with a fresh reference, against which recomputeDirty compares the live
 * state. The revision number last seen tells the manager's own writes from foreign ones, so it has
 * to be updated whenever a selection is written or adopted.
 */
#include "State/Presets/PresetManager.h"

#include <cmath>

namespace vornith::state
{
namespace
{
// Indices whose live value comes from the host's packed filter mode word instead of the raw
// parameter. They must follow the parameter table if its order changes.
constexpr int filterModeIndex = 51;
constexpr int filter2ModeIndex = 209;

// NaN counts as a difference here, even against NaN. The parameter loop in recomputeDirty does the
// opposite and passes over NaN.
bool unequalOrNaN (float a, float b)
{
    return std::isnan (a) || std::isnan (b) || a != b;
}

bool shapesUnequal (const dsp::mod::EditableShape& a, const dsp::mod::EditableShape& b)
{
    if (a.count != b.count || a.timeGrid != b.timeGrid || a.valueGrid != b.valueGrid || a.baseline != b.baseline
        || a.baselineMode != b.baselineMode || unequalOrNaN (a.baselineLevel, b.baselineLevel)
        || unequalOrNaN (a.baselineWidth, b.baselineWidth))
        return true;

    // The counts are known to be equal here; the second bound keeps a count above maximumPoints
    // from reading past the array. Points beyond the count are not compared, so leftovers there do
    // not matter.
    for (std::uint32_t i = 0; i < a.count && i < dsp::mod::EditableShape::maximumPoints; ++i)
    {
        const auto& p = a.points[i];
        const auto& q = b.points[i];

        if (unequalOrNaN (p.x, q.x) || unequalOrNaN (p.y, q.y) || unequalOrNaN (p.curve, q.curve) || p.hold != q.hold)
            return true;
    }

    return false;
}

// Asks for the message manager without creating one, and answers false if there is none.
bool onMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}
} // namespace

PresetSessionSelection::PresetSessionSelection()
{
    for (int i = 0; i < parameterCount; ++i)
        values[(size_t) i] = parameterDefaults[(size_t) i];
}

// The mode word packs two bits per filter. A word of 6 (binary 0110) gives 6 & 3 = 2 for the first
// index and (6 >> 2) & 3 = 1 for the second. An index without a raw value reads as its default.
float PresetManager::liveValue (int index) const
{
    if (index == filterModeIndex)
        return (float) (host.filterModeWord() & 3);

    if (index == filter2ModeIndex)
        return (float) ((host.filterModeWord() >> 2) & 3);

    const auto* raw = rawParameterValues[(size_t) index];
    return raw != nullptr ? raw->load() : parameterDefaults[(size_t) index];
}

// Holds the state lock from the first read to the revision update, so that code taking the same
// lock cannot change the sound or the selection halfway through.
void PresetManager::captureReference()
{
    const std::lock_guard<std::recursive_mutex> lock (host.stateLock());

    for (int i = 0; i < parameterCount; ++i)
        referenceValues[(size_t) i] = liveValue (i);

    referenceRackOrder = host.rackOrder();
    referenceRoleRouting = host.roleRouting();
    referenceArpeggiator = midi::Arpeggiator::unpack (host.arpeggiatorWord());
    referenceOneShotIdentity = host.oneShotIdentity();
    referenceWavetableIdentity = host.wavetableIdentity();
    referenceMacroNames = host.macroNames();

    for (int slot = 0; slot < 3; ++slot)
        referenceShapes[(size_t) slot] = host.shape (slot);

    // Marks each slot as not yet compared, so the next shapesDiffer call compares it whatever its
    // sequence number is.
    shapeSequenceSeen = { -1, -1, -1 };
    shapeDiffers = { false, false, false };
    dirty = false;

    SessionSelection selection;
    selection.valid = currentIndex >= 0;
    selection.name = currentName;
    selection.category = currentCategory;
    selection.factory = currentFactory;

    // Only a recovered identity is stored, because decodeSessionSelection rejects the whole
    // selection if sourceIdentity holds anything else.
    if (currentIndex >= 0 && currentIndex < getNumPresets()
        && isRecoveredIdentity (catalog[(size_t) currentIndex].identity))
        selection.sourceIdentity = catalog[(size_t) currentIndex].identity;

    selection.wavetableIdentity = referenceWavetableIdentity;
    selection.oneShotIdentity = referenceOneShotIdentity;
    selection.macroNames = referenceMacroNames;
    selection.values = referenceValues;
    selection.shapes = referenceShapes;
    selection.oneNoteRoleRouting = referenceRoleRouting;
    selection.arpeggiator = referenceArpeggiator;
    selection.rackOrder = referenceRackOrder;

    host.setPresetSelection (selection);
    // Read after the write above, so the next syncSessionSelection does not take this selection
    // for a foreign one and adopt it again.
    seenSelectionRevision = host.presetSelectionRevision();
}

// Returns true only when a new selection was adopted. Off the message thread it changes nothing
// and returns false.
bool PresetManager::syncSessionSelection() const
{
    if (! onMessageThread())
        return false;

    const std::lock_guard<std::recursive_mutex> lock (host.stateLock());
    const auto revision = host.presetSelectionRevision();

    if (revision == seenSelectionRevision)
        return false;

    const auto selection = host.getPresetSelection();
    seenSelectionRevision = revision;
    // isDirty discards the return value, so this flag makes sure that the next timer tick still
    // notifies listeners.
    selectionNotifyPending = true;

    currentName = selection.valid ? selection.name : juce::String ("INIT");
    currentCategory = selection.valid ? selection.category : juce::String ("INIT");
    currentFactory = selection.factory;
    currentIndex = indexForSelection (selection);

    for (int i = 0; i < parameterCount; ++i)
    {
        auto value = selection.values[(size_t) i];

        // recomputeDirty compares floats exactly. Sending the stored value through the parameter's
        // own range conversion gives it the same rounding and snapping as a live value; without
        // this, a tiny difference could mark an untouched sound as edited.
        if (const auto* parameter = parameterObjects[(size_t) i])
            for (int pass = 0; pass < 2; ++pass)
                value = parameter->convertFrom0to1 (parameter->convertTo0to1 (value));

        referenceValues[(size_t) i] = value;
    }

    referenceRackOrder = selection.rackOrder;
    referenceShapes = selection.shapes;
    referenceRoleRouting = selection.oneNoteRoleRouting;
    referenceArpeggiator = selection.arpeggiator;
    referenceOneShotIdentity = selection.oneShotIdentity;
    referenceWavetableIdentity = selection.wavetableIdentity;
    referenceMacroNames = selection.macroNames;
    // The cached verdicts belong to the old reference shapes. The live sequence numbers may not
    // have moved, so without this reset they would be reused.
    shapeSequenceSeen = { -1, -1, -1 };
    shapeDiffers = { false, false, false };
    recomputeDirty();
    return true;
}

bool PresetManager::shapesDiffer() const
{
    for (int slot = 0; slot < 3; ++slot)
    {
        // Read before the shape itself: if the shape changes in between, the older number is
        // stored and the next call compares again. An unchanged number reuses the last verdict and
        // skips the point by point comparison.
        const auto sequence = host.shapeSequence (slot);

        if (sequence != shapeSequenceSeen[(size_t) slot])
        {
            shapeDiffers[(size_t) slot] = shapesUnequal (host.shape (slot), referenceShapes[(size_t) slot]);
            shapeSequenceSeen[(size_t) slot] = sequence;
        }
    }

    return shapeDiffers[0] || shapeDiffers[1] || shapeDiffers[2];
}

// Returns whether the dirty flag flipped, not whether the sound is dirty: a further edit to an
// already dirty sound returns false.
bool PresetManager::recomputeDirty() const
{
    const auto differs = [this]
    {
        const auto arp = midi::Arpeggiator::unpack (host.arpeggiatorWord());
        const auto& ref = referenceArpeggiator;

        if (host.roleRouting() != referenceRoleRouting || arp.enabled != ref.enabled || arp.latch != ref.latch
            || arp.mode != ref.mode || arp.rate != ref.rate || arp.octaves != ref.octaves
            || host.oneShotIdentity() != referenceOneShotIdentity
            || host.wavetableIdentity() != referenceWavetableIdentity)
            return true;

        {
            const std::lock_guard<std::recursive_mutex> lock (host.stateLock());

            if (host.macroNames() != referenceMacroNames)
                return true;
        }

        for (int i = 0; i < parameterCount; ++i)
        {
            // Without a raw value, liveValue would give the fixed default, which could differ from
            // the reference for good.
            if (rawParameterValues[(size_t) i] == nullptr)
                continue;

            const auto live = liveValue (i);
            const auto reference = referenceValues[(size_t) i];

            if (! std::isnan (live) && ! std::isnan (reference) && live != reference)
                return true;
        }

        if (host.rackOrder() != referenceRackOrder)
            return true;

        return shapesDiffer();
    }();

    const bool changed = differs != dirty;
    dirty = differs;
    return changed;
}

// Adopts a selection replaced in the host first, then returns the flag as last computed; it does
// not compare the live sound when no new selection has arrived.
bool PresetManager::isDirty() const
{
    syncSessionSelection();
    return dirty;
}

void PresetManager::parameterChanged (const juce::String&, float)
{
    // While a preset is being applied, the sound is a mix of old and new values, and comparing it
    // would give a false result.
    if (! onMessageThread() || applyingPreset)
        return;

    // The parameter holds its listener lock while it calls here, and a state
    // restored on another thread holds the state lock while it sets
    // parameters: waiting for the state lock here could deadlock. When it is
    // busy, the next timer tick takes the edit into account instead.
    const std::unique_lock<std::recursive_mutex> lock (host.stateLock(), std::try_to_lock);

    if (! lock.owns_lock())
        return;

    bool changed = syncSessionSelection();

    // Adopting a selection has already recomputed the flag, so this is needed only when nothing
    // was adopted.
    if (! changed)
        changed = recomputeDirty();

    if (changed)
        notifyChange();
}
} // namespace vornith::state
