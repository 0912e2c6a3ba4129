/*
 * Pins down the preset file format from content to XML element to text. One shared sample content
 * feeds the tests, which alter a copy where they need another case. They check the exact header
 * bytes, the order and presence of root attributes, and one PARAM child for each table row. The
 * last test sends the text through the reader and writes it again, so writer, reader and value
 * format must agree.
 */
#include "State/Presets/PresetFileReader.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/Presets/PresetValueFormat.h"

#include <gtest/gtest.h>

namespace
{
using namespace vornith::state;

PresetFileContent content()
{
    // One-shots and custom wavetables stay unset, so the plain case shows them left out. The
    // comment holds an ampersand and quotes to make the writer escape them.
    PresetFileContent c;
    c.rackOrder = "0,1,2,3,4";
    c.editableShapes = "S";
    c.macroNames = "M";
    c.oneNoteRoleRouting = true;
    c.arpeggiator = R"({"version":1,"enabled":false})";
    c.name = "Warm Pad";
    c.category = "PAD";
    c.author = "Trelm";
    c.comment = "Soft & \"round\"";
    c.bank = "Velvet";
    c.values = parameterDefaults;
    return c;
}

juce::StringArray rootAttributeNames (const PresetFileContent& c)
{
    // Names are listed in the element's own order, so comparing the lists also checks the order in
    // which attributes are written.
    const auto root = makePresetElement (c);
    juce::StringArray names;

    for (int i = 0; i < root->getNumAttributes(); ++i)
        names.add (root->getAttributeName (i));

    return names;
}

TEST (PresetWriter, ExactTextOfTheHeaderAndParameters)
{
    const auto text = presetText (*makePresetElement (content()));

    // Continuation lines are indented by 19 spaces, the width of the opening tag name with its
    // bracket and space, so attributes line up. The fine value shows the two decimals of a 0.01
    // step.
    const juce::String expectedStart =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "\n"
        "<VORNITH_ANALOG_M1 schemaVersion=\"17\" productVersion=\"0.4.14\" rackOrder=\"0,1,2,3,4\"\n"
        "                   editableShapes=\"S\" macroNamesV1=\"M\" oneNoteRoleRouting=\"1\" arpeggiator=\"{&quot;version&quot;:1,&quot;enabled&quot;:false}\"\n"
        "                   name=\"Warm Pad\" category=\"PAD\" author=\"Trelm\" comment=\"Soft &amp; &quot;round&quot;\"\n"
        "                   bank=\"Velvet\">\n"
        "  <PARAM id=\"osc1.type\" value=\"1\"/>\n"
        "  <PARAM id=\"osc1.octave\" value=\"0\"/>\n"
        "  <PARAM id=\"osc1.semitone\" value=\"0\"/>\n"
        "  <PARAM id=\"osc1.fine\" value=\"-7.00\"/>\n";

    EXPECT_EQ (text.substring (0, expectedStart.length()), expectedStart);
    EXPECT_TRUE (text.endsWith ("\"/>\n</VORNITH_ANALOG_M1>\n"));
    // Line ends are plain line feeds. A carriage return would change the bytes of every saved
    // file.
    EXPECT_FALSE (text.containsChar ('\r'));
    // Declaration, blank line, four lines of root attributes, the parameters,
    // the closing tag, and the empty piece after the final line end.
    EXPECT_EQ (juce::StringArray::fromLines (text).size(), 2 + 4 + parameterCount + 1 + 1);
}

TEST (PresetWriter, AttributeOrderAndOptionalAttributes)
{
    auto c = content();
    EXPECT_EQ (rootAttributeNames (c),
               juce::StringArray ({ "schemaVersion", "productVersion", "rackOrder", "editableShapes", "macroNamesV1",
                                    "oneNoteRoleRouting", "arpeggiator", "name", "category", "author", "comment", "bank" }));

    // The optional attributes take fixed places in the middle, not at the end: both go between the
    // shapes and the macro names. A bank of "User Presets" is not written at all.
    c.oneShots = "O";
    c.customWavetables = "W";
    c.bank = "User Presets";
    EXPECT_EQ (rootAttributeNames (c),
               juce::StringArray ({ "schemaVersion", "productVersion", "rackOrder", "editableShapes", "oneShotsV1",
                                    "customWavetablesV1", "macroNamesV1", "oneNoteRoleRouting", "arpeggiator", "name",
                                    "category", "author", "comment" }));

    // An empty bank is left out just like "User Presets".
    c.bank = {};
    EXPECT_FALSE (rootAttributeNames (c).contains ("bank"));
}

TEST (PresetWriter, EveryParameterInOrderWithItsFormattedValue)
{
    auto c = content();
    // Row 3 rounds to hundredths, so 12.3456 becomes 12.35. Row 4 ends at 100, so a million is
    // clamped to it.
    c.values[3] = 12.3456f;
    c.values[4] = 1.0e6f;
    const auto root = makePresetElement (c);

    // The loop below uses each child without a null check, so a wrong count must stop the test
    // first.
    ASSERT_EQ (root->getNumChildElements(), parameterCount);

    for (int i = 0; i < parameterCount; ++i)
    {
        const auto* param = root->getChildElement (i);
        ASSERT_EQ (param->getTagName(), "PARAM");
        EXPECT_EQ (param->getStringAttribute ("id"), juce::String (std::string (parameterIds[static_cast<size_t> (i)])));
        EXPECT_EQ (param->getStringAttribute ("value"), formatParameterValue (i, c.values[static_cast<size_t> (i)]));
    }

    EXPECT_EQ (root->getChildElement (3)->getStringAttribute ("value"), "12.35");
    EXPECT_EQ (root->getChildElement (4)->getStringAttribute ("value"), "100");
}

TEST (PresetWriter, WrittenTextReadsBackAndRewritesByteForByte)
{
    const auto text = presetText (*makePresetElement (content()));
    juce::ValueTree tree;
    juce::String error;
    ASSERT_TRUE (PresetFileReader::readTree (text, tree, error)) << error;
    EXPECT_EQ (static_cast<int> (tree.getProperty ("schemaVersion")), 17);
    // The file holds the text "1", but the reader must hand back a real boolean.
    EXPECT_TRUE (tree.getProperty ("oneNoteRoleRouting").isBool());

    PresetFileContent again = content();

    // Children are matched to values by position, which relies on the writer keeping table order.
    // The text may have rounded a value, so the test asks that the value read back formats to the
    // same text, not that it equals the original float.
    for (int i = 0; i < parameterCount; ++i)
        again.values[static_cast<size_t> (i)] = static_cast<float> (static_cast<double> (tree.getChild (i).getProperty ("value")));

    EXPECT_EQ (presetText (*makePresetElement (again)), text);
}
} // namespace
