/*
 * Pins down the JSON text format of editable shapes: which texts and arrays the decoders accept,
 * and that encoding followed by decoding gives back the same shapes. Three layers are tested, from
 * the field array with grids and points, through the shape array that adds the baseline values, to
 * the whole text with its version number. The decoders refuse input that would need repair,
 * whereas the encoder sanitises first, so what it writes can be read back. Decode tests often
 * start from marker shapes, which makes a stray write to the output visible.
 */
#include "State/ShapeCodec.h"

#include <gtest/gtest.h>

#include <random>

namespace vornith::state
{
namespace
{
using dsp::mod::EditableShape;

// The order is time grid, value grid, then one array per point holding x, y, curve and hold.
const juce::String defaultFields = "[16,0,[0,0,0,0],[0.25,1,0,0],[0.75,-1,0,0],[1,0,0,0]]";
// A shape array is a field array followed by baseline, baseline mode, level and width. This and
// the line above must stay ahead of the texts built from them, since globals in one source file
// are initialised in order.
const juce::String defaultShape = "[" + defaultFields + ",0,0,0,0.01]";

juce::var parse (const juce::String& json)
{
    return juce::JSON::parse (json);
}

/** A shape that differs from the default in every field, so a decoder that
    drops or mixes up a field shows. */
EditableShape markerShape()
{
    EditableShape s;
    s.count = 3;
    s.points[0] = { 0.0f, 0.5f, 0.25f, 1 };
    s.points[1] = { 0.5f, -0.5f, -0.25f, 0 };
    s.points[2] = { 1.0f, 0.125f, 0.0f, 0 };
    // The slot past count is reset too, so it does not depend on what a new shape starts with.
    s.points[3] = {};
    s.timeGrid = 3;
    s.valueGrid = 5;
    s.baseline = 2;
    s.baselineMode = 1;
    s.baselineLevel = 0.75f;
    s.baselineWidth = 0.2f;
    return s;
}

EditableShapes markerShapes()
{
    return { markerShape(), markerShape(), markerShape() };
}

//==============================================================================
struct TextCase
{
    const char* label;
    juce::String text;
    // Zero accepts either version, while 1 or 2 refuses a text of the other one even if it is well
    // formed.
    int requiredVersion;
    bool accepted;
};

class EditableShapesDecode : public ::testing::TestWithParam<TextCase> {};

TEST_P (EditableShapesDecode, AcceptsOnlyTheFormatsAsked)
{
    const auto& c = GetParam();
    // Starting from default shapes would hide a decoder that resets its output before it refuses
    // the text.
    auto shapes = markerShapes();
    EXPECT_EQ (decodeEditableShapes (c.text, shapes, c.requiredVersion), c.accepted) << c.label;
    if (! c.accepted)
    {
        EXPECT_EQ (shapes, markerShapes()) << c.label << ": a refused text must leave the output alone";
    }
}

// Version 2 carries three shape arrays, version 1 just two bare field arrays.
const juce::String v2Default = "[2," + defaultShape + "," + defaultShape + "," + defaultShape + "]";
const juce::String v1Default = "[1," + defaultFields + "," + defaultFields + "]";

// Most refused texts differ from a valid one in a single respect. The version has to be an integer
// in the JSON, so 2.0 fails although it equals 2. The deeply nested text has 60000 characters,
// which also puts it above the 49152 limit tested below.
INSTANTIATE_TEST_SUITE_P (Cases, EditableShapesDecode, ::testing::Values (
    TextCase { "v2, any version", v2Default, 0, true },
    TextCase { "v2, version 2 required", v2Default, 2, true },
    TextCase { "v2, version 1 required", v2Default, 1, false },
    TextCase { "v1, any version", v1Default, 0, true },
    TextCase { "v1, version 1 required", v1Default, 1, true },
    TextCase { "v1, version 2 required", v1Default, 2, false },
    TextCase { "version element only", "[2]", 0, false },
    TextCase { "empty array", "[]", 0, false },
    TextCase { "version 3", "[3," + defaultShape + "," + defaultShape + "," + defaultShape + "]", 0, false },
    TextCase { "version 0", "[0," + defaultFields + "," + defaultFields + "]", 0, false },
    TextCase { "version as a double", "[2.0," + defaultShape + "," + defaultShape + "," + defaultShape + "]", 0, false },
    TextCase { "v1 with three field arrays", "[1," + defaultFields + "," + defaultFields + "," + defaultFields + "]", 0, false },
    TextCase { "v2 with two shape arrays", "[2," + defaultShape + "," + defaultShape + "]", 0, false },
    TextCase { "v2 holding v1 field arrays", "[2," + defaultFields + "," + defaultFields + "," + defaultFields + "]", 0, false },
    TextCase { "an object", "{\"version\":2}", 0, false },
    TextCase { "not JSON", "2,3", 0, false },
    TextCase { "deep nesting", juce::String::repeatedString ("[", 30000) + juce::String::repeatedString ("]", 30000), 0, false }));

TEST (EditableShapesDecodeText, AValueThatIsNotTextIsRefused)
{
    EditableShapes shapes;
    EXPECT_FALSE (decodeEditableShapes (juce::var (2), shapes, 0));
    EXPECT_FALSE (decodeEditableShapes (juce::var(), shapes, 0));
}

TEST (EditableShapesDecodeText, TextsOfUpTo49152CharactersAreRead)
{
    const auto padded = [] (int length)
    {
        const auto tail = "," + defaultShape + "," + defaultShape + "," + defaultShape + "]";
        // Spaces after the version change the length but not the JSON, so length alone separates
        // the two texts below. The tail has 202 characters, so a length of 49152 takes 48948
        // spaces.
        return "[2" + juce::String::repeatedString (" ", length - 2 - tail.length()) + tail;
    };
    EditableShapes shapes;
    ASSERT_EQ (padded (49152).length(), 49152);
    EXPECT_TRUE (decodeEditableShapes (padded (49152), shapes, 0));
    EXPECT_FALSE (decodeEditableShapes (padded (49153), shapes, 0));
}

TEST (EditableShapesDecodeText, FormatOneGivesTwoShapesAndADefaultThird)
{
    const auto fields = "[8,4,[0,0.5,0,1],[1,-0.5,0.25,0]]";
    // The third shape starts as a marker, so the final check proves that it is overwritten with
    // the default and not merely left alone.
    auto shapes = markerShapes();
    ASSERT_TRUE (decodeEditableShapes (juce::String ("[1,") + fields + "," + fields + "]", shapes, 0));

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (shapes[(size_t) i].count, 2u);
        EXPECT_EQ (shapes[(size_t) i].timeGrid, 8u);
        EXPECT_EQ (shapes[(size_t) i].valueGrid, 4u);
        EXPECT_EQ (shapes[(size_t) i].points[1], (EditableShape::Point { 1.0f, -0.5f, 0.25f, 0 }));
        // Format one has no baseline elements, so these must come from the defaults and replace
        // the marker's 2 and 0.2.
        EXPECT_EQ (shapes[(size_t) i].baseline, 0u);
        EXPECT_EQ (shapes[(size_t) i].baselineWidth, 0.01f);
    }
    EXPECT_EQ (shapes[2], EditableShape {});
}

//==============================================================================
struct FieldCase
{
    const char* label;
    const char* json;
    bool accepted;
};

class ShapeFieldsDecode : public ::testing::TestWithParam<FieldCase> {};

TEST_P (ShapeFieldsDecode, AcceptsOnlyShapesThatNeedNoRepair)
{
    const auto& c = GetParam();
    // The marker shape shows whether a refused array was partly stored, for example its grids
    // before a bad point was met.
    auto shape = markerShape();
    EXPECT_EQ (decodeEditableShapeFields (parse (c.json), shape), c.accepted) << c.label;
    if (! c.accepted)
    {
        EXPECT_EQ (shape, markerShape()) << c.label;
    }
}

// Grids and hold must be JSON integers, so 16.0, 1.0 and true are refused, while x may be written
// as an integer. Rising x is judged in single precision: 0.50000000001 becomes exactly 0.5 and is
// a duplicate. The pair 0.5 and 0.5000001 stays distinct as floats, so that case depends on the
// sanitiser's minimum distance instead.
INSTANTIATE_TEST_SUITE_P (Cases, ShapeFieldsDecode, ::testing::Values (
    FieldCase { "default", "[16,0,[0,0,0,0],[0.25,1,0,0],[0.75,-1,0,0],[1,0,0,0]]", true },
    FieldCase { "two points, integer x", "[16,0,[0,0,0,0],[1,0,0,0]]", true },
    FieldCase { "grids 0 and 64", "[0,64,[0,0,0,0],[1,0,0,0]]", true },
    FieldCase { "hold 1, extreme values", "[16,0,[0,-1,-1,1],[1,1,1,1]]", true },
    FieldCase { "time grid 16.0", "[16.0,0,[0,0,0,0],[1,0,0,0]]", false },
    FieldCase { "time grid 65", "[65,0,[0,0,0,0],[1,0,0,0]]", false },
    FieldCase { "value grid -1", "[16,-1,[0,0,0,0],[1,0,0,0]]", false },
    FieldCase { "grid as text", "[\"16\",0,[0,0,0,0],[1,0,0,0]]", false },
    FieldCase { "one point", "[16,0,[0,0,0,0]]", false },
    FieldCase { "x not strictly rising", "[16,0,[0,0,0,0],[0.5,0,0,0],[0.5,0,0,0],[1,0,0,0]]", false },
    FieldCase { "x falling", "[16,0,[0,0,0,0],[0.6,0,0,0],[0.5,0,0,0],[1,0,0,0]]", false },
    FieldCase { "x equal in single precision", "[16,0,[0,0,0,0],[0.5,0,0,0],[0.50000000001,0,0,0],[1,0,0,0]]", false },
    FieldCase { "hold 2", "[16,0,[0,0,0,2],[1,0,0,0]]", false },
    FieldCase { "hold as a double", "[16,0,[0,0,0,1.0],[1,0,0,0]]", false },
    FieldCase { "hold as a bool", "[16,0,[0,0,0,true],[1,0,0,0]]", false },
    FieldCase { "curve 1.5", "[16,0,[0,0,1.5,0],[1,0,0,0]]", false },
    FieldCase { "y -1.5", "[16,0,[0,-1.5,0,0],[1,0,0,0]]", false },
    FieldCase { "x 1.2", "[16,0,[0,0,0,0],[1.2,0,0,0]]", false },
    FieldCase { "first x not 0", "[16,0,[0.1,0,0,0],[1,0,0,0]]", false },
    FieldCase { "last x not 1", "[16,0,[0,0,0,0],[0.9,0,0,0]]", false },
    FieldCase { "point of three", "[16,0,[0,0,0],[1,0,0,0]]", false },
    FieldCase { "point of five", "[16,0,[0,0,0,0,0],[1,0,0,0]]", false },
    FieldCase { "x as text", "[16,0,[\"0\",0,0,0],[1,0,0,0]]", false },
    FieldCase { "x null", "[16,0,[null,0,0,0],[1,0,0,0]]", false },
    FieldCase { "not an array", "{\"grid\":16}", false },
    // Closer together than the sanitiser keeps points: refused, not merged.
    FieldCase { "points 1e-7 apart", "[16,0,[0,0,0,0],[0.5,0,0,0],[0.5000001,0,0,0],[1,0,0,0]]", false },
    FieldCase { "interior point at the end", "[16,0,[0,0,0,0],[0.9999995,0,0,0],[1,0,0,0]]", false }));

/** 2 + n elements for n points evenly spread over 0..1. */
juce::String evenFields (int points)
{
    juce::String json = "[16,0";
    // Six decimals are enough here: 33 points are 1/32 = 0.03125 apart, which is written exactly,
    // and 34 points are about 0.030303 apart. The first x is 0 and the last is 1, as the decoder
    // demands.
    for (int i = 0; i < points; ++i)
        json << ",[" << juce::String (i == points - 1 ? 1.0 : (double) i / (points - 1), 6) << ",0,0,0]";
    return json + "]";
}

// Both arrays are well spaced and valid in other respects, so the point count alone decides.
// Thirty-three is the largest count accepted.
TEST (ShapeFieldsDecodeCount, ThirtyThreePointsAreReadThirtyFourAreNot)
{
    EditableShape shape;
    ASSERT_TRUE (decodeEditableShapeFields (parse (evenFields (33)), shape));
    EXPECT_EQ (shape.count, 33u);
    EXPECT_FALSE (decodeEditableShapeFields (parse (evenFields (34)), shape));
}

//==============================================================================
class ShapeArrayDecode : public ::testing::TestWithParam<FieldCase> {};

TEST_P (ShapeArrayDecode, ChecksBaselineFields)
{
    const auto& c = GetParam();
    auto shape = markerShape();
    EXPECT_EQ (decodeEditableShapeFieldsV2 (parse (c.json), shape), c.accepted) << c.label;
    if (! c.accepted)
    {
        EXPECT_EQ (shape, markerShape()) << c.label;
    }
}

// Wraps the baseline values in a shape array with a valid two-point field array. It joins literals
// at compile time because FieldCase keeps a bare pointer, which would dangle if it came from a
// temporary string.
#define QUARMELO_S(rest) "[[16,0,[0,0,0,0],[1,0,0,0]]," rest "]"

// The accepted ranges are 0 to 6 for the wave, 0 to 3 for the mode and 1e-9 to 0.49 for the edge.
// Values just outside, such as 5e-10 and 0.4901, are refused and not clamped. Wave must be an
// integer, so 1.0 fails, but a level may be written as one, as -1 shows.
INSTANTIATE_TEST_SUITE_P (Cases, ShapeArrayDecode, ::testing::Values (
    FieldCase { "defaults", QUARMELO_S ("0,0,0,0.01"), true },
    FieldCase { "edge 0.49", QUARMELO_S ("0,0,0,0.49"), true },
    FieldCase { "edge 1e-9", QUARMELO_S ("0,0,0,1e-9"), true },
    FieldCase { "edge 0.5", QUARMELO_S ("0,0,0,0.5"), false },
    FieldCase { "edge 0", QUARMELO_S ("0,0,0,0"), false },
    FieldCase { "edge 5e-10", QUARMELO_S ("0,0,0,5e-10"), false },
    FieldCase { "edge 0.4901", QUARMELO_S ("0,0,0,0.4901"), false },
    FieldCase { "edge as text", QUARMELO_S ("0,0,0,\"0.1\""), false },
    FieldCase { "wave 6, mode 3", QUARMELO_S ("6,3,0,0.01"), true },
    FieldCase { "wave 7", QUARMELO_S ("7,0,0,0.01"), false },
    FieldCase { "wave -1", QUARMELO_S ("-1,0,0,0.01"), false },
    FieldCase { "wave 1.0", QUARMELO_S ("1.0,0,0,0.01"), false },
    FieldCase { "mode 4", QUARMELO_S ("0,4,0,0.01"), false },
    FieldCase { "level -1 as integer", QUARMELO_S ("0,0,-1,0.01"), true },
    FieldCase { "level 1.5", QUARMELO_S ("0,0,1.5,0.01"), false },
    FieldCase { "level null", QUARMELO_S ("0,0,null,0.01"), false },
    FieldCase { "four elements", "[[16,0,[0,0,0,0],[1,0,0,0]],0,0,0]", false },
    FieldCase { "six elements", QUARMELO_S ("0,0,0,0.01,0"), false },
    FieldCase { "bad field array", "[[65,0,[0,0,0,0],[1,0,0,0]],0,0,0,0.01]", false }));

#undef QUARMELO_S

TEST (ShapeArrayDecodeValues, StoresTheBaselineFieldsInSinglePrecision)
{
    EditableShape shape;
    ASSERT_TRUE (decodeEditableShapeFieldsV2 (parse ("[[4,2,[0,0,0,0],[1,0,0,0]],5,2,-0.1,0.3]"), shape));
    EXPECT_EQ (shape.baseline, 5u);
    EXPECT_EQ (shape.baselineMode, 2u);
    // Neither -0.1 nor 0.3 is exact in binary, so the parsed double differs from the float.
    // Equality holds because the decoder narrows the value before storing it.
    EXPECT_EQ (shape.baselineLevel, -0.1f);
    EXPECT_EQ (shape.baselineWidth, 0.3f);
    EXPECT_EQ (shape.timeGrid, 4u);
    EXPECT_EQ (shape.valueGrid, 2u);
}

//==============================================================================
TEST (EditableShapesEncode, DefaultShapesComeBackWithVersionTwoRequired)
{
    const EditableShapes shapes {};
    const auto text = encodeEditableShapes (shapes);
    EXPECT_TRUE (text.startsWith ("[2,"));
    EXPECT_FALSE (text.containsChar ('\n'));

    // Markers guarantee that the default values compared below were really read from the text.
    auto decoded = markerShapes();
    ASSERT_TRUE (decodeEditableShapes (text, decoded, 2));
    EXPECT_EQ (decoded, shapes);
}

TEST (EditableShapesEncode, EveryFieldSurvivesIncludingTheWidestEdge)
{
    auto first = markerShape();
    first.points[1].x = 0.1f;               // not exact in binary: the widened double must read back
    first.points[1].y = 1.0f / 3.0f;
    // Widened to double, 0.49f is about 0.4900000095, slightly above the decimal limit. The
    // decoder must still take it, so its upper limit cannot be a plain comparison with the double
    // 0.49.
    first.baselineWidth = 0.49f;
    auto second = markerShape();
    // The lower limit has the same problem the other way round: 1.0e-9f widens to slightly less
    // than 1e-9 and must still be accepted.
    second.baselineWidth = 1.0e-9f;
    second.baselineLevel = -1.0f;
    second.timeGrid = 64;
    const EditableShapes shapes { first, second, EditableShape {} };

    EditableShapes decoded;
    ASSERT_TRUE (decodeEditableShapes (encodeEditableShapes (shapes), decoded, 2));
    EXPECT_EQ (decoded, shapes);
}

TEST (EditableShapesEncode, RandomSanitisedShapesRoundTripExactly)
{
    // The fixed seed repeats the same sequence on each run, so a reported round number can be
    // reproduced.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f), signedUnit (-1.0f, 1.0f);
    for (int round = 0; round < 50; ++round)
    {
        EditableShapes shapes;
        for (auto& shape : shapes)
        {
            // Gives 2 to 33 points, the full range the decoder reads.
            shape.count = 2 + (std::uint32_t) (random() % 32);
            for (std::uint32_t i = 0; i < shape.count; ++i)
                shape.points[i] = { unit (random), signedUnit (random), signedUnit (random), (int) (random() % 2) };
            shape.timeGrid = random() % 65;
            // The remainders cover each permitted value: 0 to 64 for the grids, 0 to 6 for the
            // baseline and 0 to 3 for its mode.
            shape.valueGrid = random() % 65;
            shape.baseline = random() % 7;
            shape.baselineMode = random() % 4;
            shape.baselineLevel = signedUnit (random);
            shape.baselineWidth = 1.0e-9f + unit (random) * 0.49f;
            // The random x values are unordered and need not include 0 and 1. Sanitising before
            // encoding gives a shape that the encoder should leave unchanged, which is what allows
            // the exact comparison below.
            shape = dsp::mod::sanitizeShape (shape);
        }

        EditableShapes decoded;
        ASSERT_TRUE (decodeEditableShapes (encodeEditableShapes (shapes), decoded, 2)) << "round " << round;
        EXPECT_EQ (decoded, shapes) << "round " << round;
    }
}

TEST (EditableShapesEncode, WritesTheSanitisedShape)
{
    EditableShape messy;
    // This shape breaks several rules at once: x runs 0.7, 0.2, 0.9 without reaching 0 or 1, y is
    // 2, hold is 5 and the time grid is 200.
    messy.count = 3;
    messy.points[0] = { 0.7f, 2.0f, 0.0f, 0 };
    messy.points[1] = { 0.2f, 0.5f, 0.0f, 0 };
    messy.points[2] = { 0.9f, -0.5f, 0.0f, 5 };
    messy.timeGrid = 200;

    const auto array = encodeEditableShapeFieldsV2 (messy);
    EditableShape decoded;
    // The decoder refuses anything that needs repair, so success already shows that the encoder
    // wrote a cleaned-up shape. The comparison then ties the result to sanitizeShape itself.
    ASSERT_TRUE (decodeEditableShapeFieldsV2 (array, decoded));
    EXPECT_EQ (decoded, dsp::mod::sanitizeShape (messy));
}
} // namespace
} // namespace vornith::state
