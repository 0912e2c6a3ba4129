/*
 * Builds the host state tree of a chosen schema and lets a test change single values in it.
 * storedSound finds the schema's row, writes the root properties and appends one child for each
 * parameter row. setStored relies on that order, using rowOf to turn an id into a child index.
 * Unknown schemas and ids throw.
 */
#include "StoredSoundFixture.h"

#include "State/Parameters/ParameterTables.h"
#include "State/HostStateSchema.h"
#include "State/ShapeCodec.h"
#include "State/StateIdentifiers.h"

#include <stdexcept>

namespace quarmelo::test
{
namespace
{
    /** The first format of the shapes property: [1, F1, F2], fields only. */
    juce::String shapesVersion1()
    {
        // Element 0 of a default shape's encoding is its field list, used here as both F1 and F2.
        const auto fields = vornith::state::encodeEditableShapeFieldsV2 (vornith::dsp::mod::EditableShape {})[0];
        juce::Array<juce::var> root { juce::var (1), fields, fields };
        return juce::JSON::toString (juce::var (root), true);
    }
} // namespace

int rowOf (std::string_view id)
{
    const auto row = vornith::state::parameterIndexOf (id);
    if (row < 0)
        throw std::invalid_argument ("no such parameter");
    return row;
}

juce::ValueTree storedSound (int schema)
{
    const auto* row = vornith::state::findSchemaRow (schema);
    if (row == nullptr)
        throw std::invalid_argument ("no such schema");

    juce::ValueTree tree (vornith::state::rootType);
    tree.setProperty (vornith::state::schemaVersionProperty, schema, nullptr);
    tree.setProperty (vornith::state::productVersionProperty, row->productVersion, nullptr);
    if (schema >= 3)
        tree.setProperty (vornith::state::rackOrderProperty, "2,3,4,0,1", nullptr);
    // Schema 9 takes the version 1 text, 10 and later the current encoding; below 9 the property
    // is absent.
    if (schema >= 9)
        tree.setProperty (vornith::state::editableShapesProperty,
                          schema == 9 ? shapesVersion1()
                                      : vornith::state::encodeEditableShapes (vornith::state::EditableShapes {}),
                          nullptr);

    // Child i must be table row i, since setStored finds children by index.
    for (int i = 0; i < row->parameterCount; ++i)
    {
        const auto& id = vornith::state::parameterIds[(std::size_t) i];
        juce::ValueTree child (vornith::state::parameterType);
        child.setProperty (vornith::state::parameterIdProperty, juce::String (id.data(), id.size()), nullptr);
        child.setProperty (vornith::state::parameterValueProperty,
                           (double) vornith::state::parameterDefaults[(std::size_t) i], nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void setStored (juce::ValueTree& tree, std::string_view id, const juce::var& value)
{
    // A row at or past the schema's parameterCount gives an invalid child, refused below. A valid
    // child shares its data with the tree, so setting it changes the tree.
    auto child = tree.getChild (rowOf (id));
    if (! child.isValid())
        throw std::invalid_argument ("parameter not stored in this schema");
    child.setProperty (vornith::state::parameterValueProperty, value, nullptr);
}
} // namespace quarmelo::test
