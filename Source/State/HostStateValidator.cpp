/*
 * Decides whether a stored sound may be loaded, stopping at the first failure. The schema number
 * picks a row of the schema table, which fixes the version text, the parameter count and the
 * number of root properties. Then the root properties are judged by their own rules, the
 * parameters are read into their rows, older sounds are migrated and the sample payloads are
 * decoded last. The order matters, since the parameter loop relies on the count that the row check
 * confirmed.
 */
#include "State/HostStateValidator.h"

#include "DSP/Effects/EffectsRack.h"
#include "OneNote/Controller.h"
#include "Midi/Arpeggiator.h"
#include "State/Parameters/ParameterTables.h"
#include "State/HostStateSchema.h"
#include "State/MacroNameCodec.h"
#include "State/ShapeCodec.h"
#include "State/StateIdentifiers.h"

#include <cmath>

namespace vornith::state
{
namespace
{
    bool isString (const juce::var& value) { return value.isString(); }

    // Both decoders read their text through the bounded JSON reader.
    bool validSessionText (const juce::var& value)
    {
        return value.isString() && onenote::Controller::validState (value.toString());
    }

    bool validArpeggiatorText (const juce::var& value)
    {
        unsigned int word = 0;
        return value.isString() && midi::Arpeggiator::decode (value.toString(), word);
    }

    bool validWheel (const juce::var& value)
    {
        // Narrower than the rule for parameters: 64-bit ints and bools are refused.
        if (! (value.isInt() || value.isDouble()))
            return false;
        const auto wheel = (double) value;
        return std::isfinite (wheel) && wheel >= 0.0 && wheel <= 1.0;
    }

    bool validShapesText (const juce::var& value, int schema)
    {
        EditableShapes scratch;
        // Schema 9 passes 1 to the decoder and later schemas pass 2.
        return decodeEditableShapes (value, scratch, schema == 9 ? 1 : 2);
    }

    bool validMacroNamesText (const juce::var& value)
    {
        MacroNames scratch;
        return ! value.isVoid() && decodeMacroNames (value, scratch);
    }

    /** The rule of one root property other than the two version keys. */
    bool rootPropertyAllowed (const juce::Identifier& key, const juce::var& value, int schema, bool preset,
                              std::array<std::uint8_t, 5>& rackOrder)
    {
        const auto name = key.toString();
        // This branch also writes `rackOrder`, so the check is where the stored order is read.
        if (key == rackOrderProperty)
            return schema >= 3 && value.isString() && parseRackOrder (value.toString(), rackOrder);
        if (key == editableShapesProperty)
            return schema >= 9 && validShapesText (value, schema);
        if (key == presetSelectionProperty)
            return ! preset && schema >= 9 && presetSelectionAcceptable (value);
        if (name == "oneNoteV13")
            return ! preset && schema >= 11 && validSessionText (value);
        if (name == "arpeggiator")
            return schema >= 11 && validArpeggiatorText (value);
        if (name == "oneNoteRoleRouting")
            return schema >= 11 && value.isBool();
        // Unlike the other host-only keys, this one has no lowest schema.
        if (name == "lightCpuMode")
            return ! preset && value.isBool();
        if (name == "performanceModWheel")
            return ! preset && schema >= 15 && validWheel (value);
        // Only the type is checked for the two sample texts; their content is decoded at the end
        // of validateStateTree.
        if (name == "oneShotsV1")
            return schema >= 16 && isString (value);
        if (name == "customWavetablesV1")
            return schema >= 17 && isString (value);
        if (key == macroNamesProperty)
            return schema >= 17 && validMacroNamesText (value);
        if (key == presetNameProperty || key == presetCategoryProperty || key == presetAuthorProperty
            || key == presetBankProperty || key == presetCommentProperty)
            return preset && isString (value);
        // An unknown key refuses the whole sound.
        return false;
    }

    bool schemaAccepted (const juce::ValueTree& tree, const SchemaRow& row, bool preset)
    {
        const auto version = tree.getProperty (productVersionProperty).toString();
        if (version != row.productVersion
            && (row.alternateProductVersion == nullptr || version != row.alternateProductVersion))
            return false;
        // The exact count makes each getChild index used in validateStateTree valid.
        if (tree.getNumChildren() != row.parameterCount)
            return false;
        // The limits count the two version keys too. For a schema 17 host state the least is 4:
        // both versions, the rack order and the shapes. The nine optional keys bring it to 13.
        const auto& range = preset ? row.presetProperties : row.hostProperties;
        const auto properties = tree.getNumProperties();
        return properties >= range[0] && properties <= range[1];
    }

    bool rootPropertiesAccepted (const juce::ValueTree& tree, int schema, bool preset,
                                 std::array<std::uint8_t, 5>& rackOrder)
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto key = tree.getPropertyName (i);
            if (key == schemaVersionProperty || key == productVersionProperty)
                continue;
            if (! rootPropertyAllowed (key, tree.getProperty (key), schema, preset, rackOrder))
                return false;
        }
        // The property count alone cannot show which keys are present, so the required ones are
        // looked up by name.
        if (schema >= 3 && ! tree.hasProperty (rackOrderProperty))
            return false;
        if (schema >= 9 && ! tree.hasProperty (editableShapesProperty))
            return false;
        return true;
    }

    double roundHalfAway (double x) noexcept
    {
        // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
        return x < 0.0 ? -std::floor (-x + 0.5) : std::floor (x + 0.5);
    }

    bool storedParameterAccepted (const juce::ValueTree& child, std::size_t row, float& value)
    {
        if (! child.hasType (parameterType) || child.getNumProperties() != 2)
            return false;
        if (! child.hasProperty (parameterIdProperty) || ! child.hasProperty (parameterValueProperty))
            return false;

        // Children must follow the table's row order; a known id in the wrong place is refused.
        const auto& id = child.getProperty (parameterIdProperty);
        const auto& expected = parameterIds[row];
        if (! id.isString() || id.toString() != juce::String (expected.data(), expected.size()))
            return false;

        const auto& stored = child.getProperty (parameterValueProperty);
        if (! isNumericVar (stored))
            return false;
        const auto v = (double) stored;
        const auto minimum = (double) parameterMinimums[row];
        const auto maximum = (double) parameterMaximums[row];
        if (! std::isfinite (v) || v < minimum || v > maximum)
            return false;

        // A step of zero means no grid to check. Otherwise the value must lie within a thousandth
        // of a step of a grid point: with minimum 0 and step 0.25, 0.5 gives x = 2 and passes,
        // while 0.6 gives 2.4 and fails.
        if (const auto step = (double) parameterSteps[row]; step > 0.0)
        {
            const auto x = (v - minimum) / step;
            if (std::abs (x - roundHalfAway (x)) > 0.001)
                return false;
        }
        value = (float) v;
        return true;
    }
} // namespace

bool validateStateTree (const juce::ValueTree& tree, StoredParameterValues& values,
                        std::array<std::uint8_t, 5>& rackOrder, bool preset,
                        std::shared_ptr<const OneShotBundle>* oneShots,
                        std::shared_ptr<const OneShotBundle>* wavetables)
{
    // Schemas 1 and 2 cannot carry an order, so they keep this default.
    rackOrder = dsp::fx::EffectsRack::defaultOrder();

    if (! tree.isValid() || ! tree.hasType (rootType))
        return false;
    const auto& schemaValue = tree.getProperty (schemaVersionProperty);
    if (! schemaValue.isInt() || ! tree.getProperty (productVersionProperty).isString())
        return false;

    const auto schema = (int) schemaValue;
    const auto* row = findSchemaRow (schema);
    if (row == nullptr || ! schemaAccepted (tree, *row, preset))
        return false;
    if (! rootPropertiesAccepted (tree, schema, preset, rackOrder))
        return false;

    for (int i = 0; i < row->parameterCount; ++i)
        if (! storedParameterAccepted (tree.getChild (i), (std::size_t) i, values[(std::size_t) i]))
            return false;

    // Must follow the loop: it works out new rows from the stored ones and overwrites some of
    // them.
    migrateStoredParameters (values, row->parameterCount, schema);

    // decodeSamplePayloads catches standard exceptions itself; this turns anything else thrown
    // into a refusal.
    try
    {
        return decodeSamplePayloads (tree, oneShots, wavetables);
    }
    catch (...)
    {
        return false;
    }
}
} // namespace vornith::state
