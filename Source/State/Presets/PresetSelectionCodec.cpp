/*
 * Turns a session selection into a binary block and back. The block is a value tree with the name,
 * category, factory flag and optional identities at its root, and one child that holds the
 * complete sound. Decoding works from the outside in: size and structure of the bytes, then the
 * root's properties, then the sound itself, which goes through the preset sound validator. The two
 * directions must change together, since the decoder counts the root's properties and refuses any
 * it does not expect.
 */
#include "State/Presets/PresetManager.h"

#include "State/BinaryTreeScan.h"
#include "State/StateIdentifiers.h"

namespace vornith::state
{
namespace
{
const juce::Identifier selectionType { "PRESET_SELECTION_1" };
// Upper limit for a block that decodeSessionSelection will look at; a block of exactly this size
// still passes.
constexpr size_t maximumSelectionBytes = 65536;

// Writes the slots in order with commas between them, so 0, 2, 1, 3, 4 becomes "0,2,1,3,4".
juce::String rackOrderText (const std::array<std::uint8_t, 5>& order)
{
    juce::StringArray digits;

    for (auto slot : order)
        digits.add (juce::String ((int) slot));

    return digits.joinIntoString (",");
}

// Writes every parameter, including those at their default, so the snapshot describes the sound
// without relying on later defaults.
juce::ValueTree snapshotTree (const PresetSessionSelection& selection)
{
    juce::ValueTree snapshot { rootType };
    snapshot.setProperty (schemaVersionProperty, currentSchemaVersion, nullptr);
    snapshot.setProperty (productVersionProperty, currentProductVersion, nullptr);
    snapshot.setProperty (rackOrderProperty, rackOrderText (selection.rackOrder), nullptr);
    snapshot.setProperty (editableShapesProperty, encodeEditableShapes (selection.shapes), nullptr);
    snapshot.setProperty (macroNamesProperty, encodeMacroNames (selection.macroNames), nullptr);
    snapshot.setProperty ("oneNoteRoleRouting", selection.oneNoteRoleRouting, nullptr);
    snapshot.setProperty ("arpeggiator", midi::Arpeggiator::saveState (selection.arpeggiator), nullptr);

    for (int i = 0; i < parameterCount; ++i)
    {
        juce::ValueTree parameter { parameterType };
        // The length is passed along, so the id does not need a terminating null.
        parameter.setProperty (parameterIdProperty,
                               juce::String (parameterIds[(size_t) i].data(), parameterIds[(size_t) i].size()),
                               nullptr);
        // A float widened to double keeps its exact value, so the number can be read back
        // unchanged.
        parameter.setProperty (parameterValueProperty, (double) selection.values[(size_t) i], nullptr);
        snapshot.appendChild (parameter, nullptr);
    }

    return snapshot;
}

bool isLowerHex (const juce::String& text, int length)
{
    return text.length() == length && text.containsOnly ("0123456789abcdef");
}

// True means absent or well formed. An absent property leaves the output untouched; one that is
// present must be a string of exactly 64 lowercase hex digits.
bool optionalDigest (const juce::ValueTree& root, const char* name, juce::String& out)
{
    if (! root.hasProperty (name))
        return true;

    const auto& value = root.getProperty (name);

    if (! value.isString() || ! isLowerHex (value.toString(), 64))
        return false;

    out = value.toString();
    return true;
}

// Gives the decoder the number of optional properties to expect beside the three fixed ones. With
// only wavetableIdentity present it expects 3 + 1 = 4, so a root with five properties holds an
// unknown one and is refused.
int presentIdentities (const juce::ValueTree& root)
{
    int count = 0;

    for (const auto* name : { "wavetableIdentity", "oneShotIdentity", "sourceIdentity" })
        count += root.hasProperty (name) ? 1 : 0;

    return count;
}
} // namespace

// An invalid selection becomes an empty var, which the decoder refuses because it holds no binary
// data.
juce::var PresetManager::encodeSessionSelection (const SessionSelection& selection)
{
    if (! selection.valid)
        return {};

    juce::ValueTree root { selectionType };
    root.setProperty ("name", selection.name, nullptr);
    root.setProperty ("category", selection.category, nullptr);
    root.setProperty ("factory", selection.factory, nullptr);

    // Empty identities are left out, not written as empty text: the decoder accepts a missing
    // digest but rejects one of length 0.
    if (selection.wavetableIdentity.isNotEmpty())
        root.setProperty ("wavetableIdentity", selection.wavetableIdentity, nullptr);

    if (selection.oneShotIdentity.isNotEmpty())
        root.setProperty ("oneShotIdentity", selection.oneShotIdentity, nullptr);

    if (selection.sourceIdentity.isNotEmpty())
        root.setProperty ("sourceIdentity", selection.sourceIdentity, nullptr);

    root.appendChild (snapshotTree (selection), nullptr);

    juce::MemoryOutputStream stream;
    root.writeToStream (stream);
    return juce::var (stream.getMemoryBlock());
}

// Builds the result in a local and assigns it only after the last check, so on failure the
// caller's selection is unchanged.
bool PresetManager::decodeSessionSelection (const juce::var& value, SessionSelection& selection)
{
    const auto* block = value.getBinaryData();

    if (block == nullptr || block->getSize() < 1 || block->getSize() > maximumSelectionBytes)
        return false;

    // The block comes from the host's project file: walked with bounds before
    // the framework's reader, which trusts its sizes and recurses per level.
    if (measureBinaryValueTree (block->getData(), block->getSize()) != block->getSize())
        return false;

    juce::MemoryInputStream stream (*block, false);
    const auto root = juce::ValueTree::readFromStream (stream);

    // The reader must have consumed the block to its last byte, so trailing data is refused.
    if (stream.getPosition() != (juce::int64) block->getSize() || ! root.hasType (selectionType))
        return false;

    if (root.getNumProperties() != 3 + presentIdentities (root) || root.getNumChildren() != 1
        || ! root.getProperty ("name").isString() || ! root.getProperty ("category").isString()
        || ! root.getProperty ("factory").isBool())
        return false;

    SessionSelection decoded;

    if (! optionalDigest (root, "wavetableIdentity", decoded.wavetableIdentity)
        || ! optionalDigest (root, "oneShotIdentity", decoded.oneShotIdentity))
        return false;

    decoded.factory = (bool) root.getProperty ("factory");

    // A source identity is allowed only on a selection that is not from the factory, and only in
    // the recovered form.
    if (root.hasProperty ("sourceIdentity"))
    {
        const auto& source = root.getProperty ("sourceIdentity");

        if (! source.isString() || decoded.factory || ! isRecoveredIdentity (source.toString()))
            return false;

        decoded.sourceIdentity = source.toString();
    }

    decoded.name = root.getProperty ("name").toString();
    decoded.category = root.getProperty ("category").toString();

    // The name must have 1 to 64 characters and no white space at either end; it is refused, not
    // trimmed.
    if (decoded.name.trim().isEmpty() || decoded.name.length() > 64 || decoded.name != decoded.name.trim()
        || ! validLibraryLabel (decoded.category))
        return false;

    const auto snapshot = root.getChild (0);

    // The mere presence of one of these is enough to refuse the block. snapshotTree writes none of
    // them.
    for (const auto* refused : { "presetSelection", "oneShotsV1", "customWavetablesV1" })
        if (snapshot.hasProperty (refused))
            return false;

    ValidatedSound sound;

    if (! presetSoundValidator() (snapshot, false, false, sound))
        return false;

    // Values and rack order come from the validator's output, not straight from the tree. Shapes
    // and macro names are decoded separately below.
    decoded.values = sound.values;
    decoded.rackOrder = sound.rackOrder;

    if (! decodeEditableShapes (snapshot.getProperty (editableShapesProperty), decoded.shapes, 0)
        || ! decodeMacroNames (snapshot.getProperty (macroNamesProperty), decoded.macroNames))
        return false;

    decoded.valid = true;
    decoded.oneNoteRoleRouting = (bool) snapshot.getProperty ("oneNoteRoleRouting", false);

    // A missing arpeggiator keeps the default settings, but one that is present and unreadable
    // fails the whole decode.
    if (snapshot.hasProperty ("arpeggiator")
        && ! midi::Arpeggiator::readState (snapshot.getProperty ("arpeggiator").toString(), decoded.arpeggiator))
        return false;

    selection = std::move (decoded);
    return true;
}
} // namespace vornith::state
