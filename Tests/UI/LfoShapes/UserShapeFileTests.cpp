// The user shape file: which texts are shapes, what is written, the exact
// round trip, and reading and writing files.

#include "ShapeFileFixtures.h"

#include "DSP/Modulation/FactoryShapes.h"
#include "UI/Panels/UserShapeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace vornith::ui044;
using quarmelo::test::awkwardShape;
using quarmelo::test::ScratchFolder;
using vornith::dsp::mod::EditableShape;

// Three points at x 0, 0.5 and 1, each written as x, y, curve and mode. The middle one has a value
// other than zero in every place, so a mix-up of fields shows.
const juce::String validPoints = "[[0, 0, 0, 0], [0.5, 1, 0.25, 1], [1, -1, 0, 0]]";

/** A file object with the given pieces in place of the valid ones. */
juce::String fileText (const juce::String& version = "2", const juce::String& points = validPoints,
                       const juce::String& baseline = ", \"baseline\": [3, 1, 0.5, 0.01]",
                       const juce::String& grids = "\"timeGrid\": 16, \"valueGrid\": 0",
                       const juce::String& format = "\"QUARMELO LFO\"")
{
    // The arguments are pasted in as raw JSON, so a case can give a wrong type, such as a quoted
    // version. The baseline brings its own leading comma, so passing an empty text drops the whole
    // key and still leaves valid JSON.
    return "{\"format\": " + format + ", \"version\": " + version + ", " + grids + ", \"points\": " + points
         + baseline + "}";
}

juce::String pointsOf (int count)
{
    juce::StringArray points;
    // Spreads x evenly from 0 to exactly 1: 33 points stand 1/32 = 0.03125 apart. The count must
    // be at least 2, since 1 would divide by zero.
    for (int i = 0; i < count; ++i)
        points.add ("[" + juce::String ((double) i / (double) (count - 1), 17) + ", 0, 0, 0]");
    return "[" + points.joinIntoString (", ") + "]";
}

struct DecodeCase
{
    std::string what;
    juce::String text;
    bool accepted;
};

// The refused cases built with fileText break one rule and keep the rest valid, so a wrong
// acceptance points to that rule. A new case should do the same.
std::vector<DecodeCase> decodeCases()
{
    // Some numbers sit right at a limit. 4294967298 is 2^32 + 2 and would read as version 2 if cut
    // to 32 bits. 0.49000001 rounds to the same float as 0.49, while 0.4900001 rounds to a larger
    // one. A whole number written as 2.0 parses as a double, which the integer fields refuse.
    return {
        { "a valid version 2 file", fileText(), true },
        { "a valid version 1 file", fileText ("1", validPoints, ""), true },
        { "version 1 ignores what stands under baseline", fileText ("1", validPoints, ", \"baseline\": \"junk\""), true },
        { "unknown keys are ignored", fileText ("2", validPoints, ", \"baseline\": [0, 0, 0, 0.01], \"colour\": 7"), true },
        { "x written as the integer 0", fileText ("2", "[[0, 0, 0, 0], [1, 0, 0, 0]]"), true },
        { "33 points", fileText ("2", pointsOf (33)), true },
        { "the widest edge as written out, 0.49000001", fileText ("2", validPoints, ", \"baseline\": [5, 0, 0, 0.49000001]"), true },
        { "the narrowest edge, 1e-9", fileText ("2", validPoints, ", \"baseline\": [5, 0, 0, 1e-9]"), true },

        { "version written as 2.0", fileText ("2.0"), false },
        { "version 3", fileText ("3"), false },
        { "version 0", fileText ("0"), false },
        { "version as text", fileText ("\"2\""), false },
        { "version beyond 32 bits", fileText ("4294967298"), false },
        { "another format name", fileText ("2", validPoints, ", \"baseline\": [3, 1, 0.5, 0.01]",
                                           "\"timeGrid\": 16, \"valueGrid\": 0", "\"QUARMELO LFO 2\""), false },
        { "format not a string", fileText ("2", validPoints, ", \"baseline\": [3, 1, 0.5, 0.01]",
                                           "\"timeGrid\": 16, \"valueGrid\": 0", "1"), false },
        { "a mode written as 1.0", fileText ("2", "[[0, 0, 0, 1.0], [1, 0, 0, 0]]"), false },
        { "a mode of 2", fileText ("2", "[[0, 0, 0, 2], [1, 0, 0, 0]]"), false },
        { "first x 0.000001", fileText ("2", "[[0.000001, 0, 0, 0], [1, 0, 0, 0]]"), false },
        { "last x short of 1", fileText ("2", "[[0, 0, 0, 0], [0.999, 0, 0, 0]]"), false },
        { "two points 1e-7 apart", fileText ("2", "[[0, 0, 0, 0], [0.5, 0, 0, 0], [0.5000001, 0, 0, 0], [1, 0, 0, 0]]"), false },
        { "x not increasing", fileText ("2", "[[0, 0, 0, 0], [0.6, 0, 0, 0], [0.4, 0, 0, 0], [1, 0, 0, 0]]"), false },
        { "an interior point at 0.9999995", fileText ("2", "[[0, 0, 0, 0], [0.9999995, 0, 0, 0], [1, 0, 0, 0]]"), false },
        { "y above 1", fileText ("2", "[[0, 1.5, 0, 0], [1, 0, 0, 0]]"), false },
        { "curve below -1", fileText ("2", "[[0, 0, -1.5, 0], [1, 0, 0, 0]]"), false },
        { "x as text", fileText ("2", "[[\"0\", 0, 0, 0], [1, 0, 0, 0]]"), false },
        { "a point of 3 entries", fileText ("2", "[[0, 0, 0], [1, 0, 0, 0]]"), false },
        { "a point of 5 entries", fileText ("2", "[[0, 0, 0, 0, 0], [1, 0, 0, 0]]"), false },
        { "one point", fileText ("2", "[[0, 0, 0, 0]]"), false },
        { "34 points", fileText ("2", pointsOf (34)), false },
        { "points not an array", fileText ("2", "{}"), false },
        { "version 2 without baseline", fileText ("2", validPoints, ""), false },
        { "a 3-entry baseline", fileText ("2", validPoints, ", \"baseline\": [3, 1, 0.5]"), false },
        { "baseline wave 7", fileText ("2", validPoints, ", \"baseline\": [7, 0, 0, 0.01]"), false },
        { "baseline flags 4", fileText ("2", validPoints, ", \"baseline\": [0, 4, 0, 0.01]"), false },
        { "level above 1", fileText ("2", validPoints, ", \"baseline\": [6, 0, 1.5, 0.01]"), false },
        { "edge above 0.49 in single precision", fileText ("2", validPoints, ", \"baseline\": [5, 0, 0, 0.4900001]"), false },
        { "edge below 1e-9", fileText ("2", validPoints, ", \"baseline\": [5, 0, 0, 9e-10]"), false },
        { "time grid missing", fileText ("2", validPoints, ", \"baseline\": [3, 1, 0.5, 0.01]", "\"valueGrid\": 0"), false },
        { "time grid 65", fileText ("2", validPoints, ", \"baseline\": [3, 1, 0.5, 0.01]", "\"timeGrid\": 65, \"valueGrid\": 0"), false },
        { "time grid 16.0", fileText ("2", validPoints, ", \"baseline\": [3, 1, 0.5, 0.01]", "\"timeGrid\": 16.0, \"valueGrid\": 0"), false },
        { "value grid -1", fileText ("2", validPoints, ", \"baseline\": [3, 1, 0.5, 0.01]", "\"timeGrid\": 16, \"valueGrid\": -1"), false },
        { "an array, not an object", "[2, 16, 0]", false },
        { "an empty object", "{}", false },
    };
}

//==============================================================================
TEST (UserShapeFile, DecodesExactlyTheValidFiles)
{
    for (const auto& c : decodeCases())
    {
        SCOPED_TRACE (c.what + ": " + c.text.toStdString());
        juce::var parsed;
        // Each text has to be well-formed JSON, so that a refusal comes from decodeUserShape() and
        // not from the parser.
        ASSERT_TRUE (juce::JSON::parse (c.text, parsed).wasOk());

        // The output starts as a shape with unusual values, not a default one, so a decoder that
        // fills in some fields before it refuses is caught.
        auto shape = awkwardShape();
        const auto before = shape;
        EXPECT_EQ (decodeUserShape (parsed, shape), c.accepted);
        if (! c.accepted)
        {
            EXPECT_TRUE (shape == before) << "a refused file leaves the output alone";
        }
    }
}

TEST (UserShapeFile, AVersion2FileGivesEveryField)
{
    juce::var parsed;
    ASSERT_TRUE (juce::JSON::parse (fileText(), parsed).wasOk());
    EditableShape shape;
    ASSERT_TRUE (decodeUserShape (parsed, shape));

    EXPECT_EQ (shape.count, 3u);
    EXPECT_EQ (shape.timeGrid, 16u);
    EXPECT_EQ (shape.valueGrid, 0u);
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    EXPECT_TRUE ((shape.points[1] == EditableShape::Point { 0.5f, 1.0f, 0.25f, 1 }));
    EXPECT_EQ (shape.baseline, 3u);
    EXPECT_EQ (shape.baselineMode, 1u);
    EXPECT_EQ (shape.baselineLevel, 0.5f);
    EXPECT_EQ (shape.baselineWidth, 0.01f);
}

TEST (UserShapeFile, AVersion1FileHasNoBaselineAndTheDefaultEdge)
{
    juce::var parsed;
    // The baseline here is well formed and would be valid in version 2, so the zeros below show
    // that version 1 ignores it even when it could be read.
    ASSERT_TRUE (juce::JSON::parse (fileText ("1", validPoints, ", \"baseline\": [3, 1, 0.5, 0.2]"), parsed).wasOk());
    // Starting from awkwardShape() shows that the decoder writes the defaults itself; fields it
    // skipped would keep the old level and width.
    auto shape = awkwardShape();
    ASSERT_TRUE (decodeUserShape (parsed, shape));
    EXPECT_EQ (shape.baseline, 0u);
    EXPECT_EQ (shape.baselineMode, 0u);
    EXPECT_EQ (shape.baselineLevel, 0.0f);
    EXPECT_EQ (shape.baselineWidth, 0.01f);
}

TEST (UserShapeFile, IsWrittenAsOneObjectOnOneLineWithTheKeysInOrder)
{
    const auto text = userShapeFileText (vornith::dsp::mod::makeFactoryShape (2));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith ("{\"format\": \"QUARMELO LFO\", \"version\": 2, \"timeGrid\": 16, \"valueGrid\": 0, "))
        << text;

    const auto parsed = juce::JSON::parse (text);
    // The pointer refers to an object held by parsed, so parsed has to stay alive while the
    // properties are read.
    auto* object = parsed.getDynamicObject();
    ASSERT_NE (object, nullptr);
    const auto& properties = object->getProperties();
    // The set keeps its keys in the order they were read, so getName (i) shows the order in the
    // text. The count is asserted first because the loop reads six names.
    ASSERT_EQ (properties.size(), 6);
    const char* keys[] = { "format", "version", "timeGrid", "valueGrid", "points", "baseline" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (properties.getName (i).toString(), keys[i]);

    // The number type matters for reading back: the decoder refuses a version or a mode written
    // with a decimal point.
    EXPECT_TRUE (properties["version"].isInt());
    const auto& points = *properties["points"].getArray();
    ASSERT_EQ (points.size(), 2);
    EXPECT_TRUE (points[0][0].isDouble());
    EXPECT_TRUE (points[0][3].isInt()) << "the mode is an integer";
    const auto& baseline = *properties["baseline"].getArray();
    ASSERT_EQ (baseline.size(), 4);
    EXPECT_TRUE (baseline[0].isInt());
    EXPECT_TRUE (baseline[1].isInt());
    EXPECT_TRUE (baseline[2].isDouble());
    EXPECT_TRUE (baseline[3].isDouble());
}

TEST (UserShapeFile, EveryShapeComesBackIdentical)
{
    // The factory shapes cover what users start from, and awkwardShape() adds values whose last
    // digits are lost if too few decimals are written.
    std::vector<EditableShape> shapes { awkwardShape() };
    for (std::size_t i = 0; i < vornith::dsp::mod::factoryShapeCount; ++i)
        shapes.push_back (vornith::dsp::mod::makeFactoryShape (i));

    for (const auto& shape : shapes)
    {
        const auto decoded = decodeUserShapeText (userShapeFileText (shape));
        // Stops before the empty optional would be dereferenced, and prints the text that could
        // not be read.
        ASSERT_TRUE (decoded.has_value()) << userShapeFileText (shape);
        // The comparison is exact, with no tolerance, so each float must come back as the same
        // value after being written as decimal text.
        EXPECT_TRUE (*decoded == shape) << userShapeFileText (shape);
    }
}

TEST (UserShapeFile, AnUnsanitisedShapeIsWrittenAsItsReadableForm)
{
    auto shape = awkwardShape();
    // 40 points are over the 33 a file may hold, and the width of 3.0 set next is over the 0.49
    // limit. Written as they stand, either would make a file that the reader refuses.
    shape.count = 40;
    shape.baselineWidth = 3.0f;
    const auto decoded = decodeUserShapeText (userShapeFileText (shape));
    ASSERT_TRUE (decoded.has_value());
    // What comes back is the sanitised shape, not the one passed in, so the writer has to sanitise
    // before it writes.
    EXPECT_TRUE (*decoded == vornith::dsp::mod::sanitizeShape (shape));
}

TEST (UserShapeFile, TextsThatAreNotShapesGiveNothing)
{
    // The last text opens 20000 arrays. A parser that calls itself once per bracket could run out
    // of stack on it, so the depth has to be refused before that.
    const juce::StringArray texts { "", "not json", "{\"format\": ", juce::String::repeatedString ("[", 20000) };
    for (const auto& text : texts)
        EXPECT_FALSE (decodeUserShapeText (text).has_value()) << text.substring (0, 40);
}

TEST (UserShapeFile, TheExtensionIsAddedOnlyWhenTheNameHasNone)
{
    const ScratchFolder folder;
    struct Case { const char* chosen; const char* written; };
    // Any extension counts as one, so "bass.txt" and "bass.v2.json" keep the name the user chose.
    // Only paths are compared here; none of these files is created.
    for (const auto& c : { Case { "bass", "bass.quarmelo-lfo" },
                           Case { "bass.quarmelo-lfo", "bass.quarmelo-lfo" },
                           Case { "bass.txt", "bass.txt" },
                           Case { "bass.v2.json", "bass.v2.json" } })
        EXPECT_EQ (withUserShapeExtension (folder.file (c.chosen)), folder.file (c.written)) << c.chosen;
}

TEST (UserShapeFile, AWrittenFileHoldsTheTextAloneAndReadsBack)
{
    const ScratchFolder folder;
    const auto file = folder.file ("wobble.quarmelo-lfo");
    const auto shape = awkwardShape();
    ASSERT_EQ (writeUserShapeFile (file, shape), ShapeFileStatus::ok);

    juce::MemoryBlock bytes;
    // The raw bytes are loaded instead of using the shape reader, so extra bytes before or after
    // the text cannot go unnoticed.
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), userShapeFileText (shape)) << "UTF-8 without byte-order mark or line end";
    ASSERT_GT (bytes.getSize(), 0u);
    // A UTF-8 byte-order mark would put 0xEF first. The size check above makes sure that there is
    // a first byte to look at.
    EXPECT_EQ (static_cast<const char*> (bytes.getData())[0], '{');

    const auto read = readUserShapeFile (file);
    ASSERT_EQ (read.status, ShapeFileStatus::ok);
    EXPECT_TRUE (read.shape == shape);
}

TEST (UserShapeFile, ReadingReportsWhyAFileIsNoShape)
{
    const ScratchFolder folder;
    const auto valid = userShapeFileText (awkwardShape());
    // Trailing spaces leave the JSON valid, so the two padded files differ only in size. The text
    // is plain ASCII, so its length in characters is also its length in bytes.
    const auto padded = [&valid] (int size) { return valid + juce::String::repeatedString (" ", size - valid.length()); };

    struct Case { const char* name; juce::String content; ShapeFileStatus status; };
    // A file of 16384 bytes is read and one of 16385 is refused for its size. The 16000 brackets
    // stay below that limit on purpose, so they reach the parser and give notJson. The last case
    // parses but has no points, which gives notAShape.
    const std::vector<Case> cases {
        { "at the limit.quarmelo-lfo", padded (16384), ShapeFileStatus::ok },
        { "one byte over.quarmelo-lfo", padded (16385), ShapeFileStatus::tooLarge },
        { "prose.quarmelo-lfo", "my favourite wobble", ShapeFileStatus::notJson },
        { "nested.quarmelo-lfo", juce::String::repeatedString ("[", 16000), ShapeFileStatus::notJson },
        { "other json.quarmelo-lfo", "{\"format\": \"QUARMELO LFO\", \"version\": 2}", ShapeFileStatus::notAShape },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.file (c.name);
        // The flags ask for neither UTF-16 nor a byte-order mark, and the null line ending leaves
        // the text unconverted, so the file has exactly the bytes counted above.
        ASSERT_TRUE (file.replaceWithText (c.content, false, false, nullptr));
        EXPECT_EQ (readUserShapeFile (file).status, c.status) << c.name;
    }

    EXPECT_EQ (readUserShapeFile (folder.file ("missing.quarmelo-lfo")).status, ShapeFileStatus::unreadable);
    // A folder that carries the right extension exists on disk but cannot be read as a file, and
    // it has to give the same status as a missing file.
    const auto subfolder = folder.file ("folder.quarmelo-lfo");
    ASSERT_TRUE (subfolder.createDirectory());
    EXPECT_EQ (readUserShapeFile (subfolder).status, ShapeFileStatus::unreadable);
}

TEST (UserShapeFile, AFileThatCannotBeWrittenIsReported)
{
    const ScratchFolder folder;
    // A plain file stands where the parent folder should be, so the write fails whatever rights
    // the test runs with, which a read-only folder would not ensure.
    const auto notAFolder = folder.file ("plain file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    EXPECT_EQ (writeUserShapeFile (notAFolder.getChildFile ("shape.quarmelo-lfo"), awkwardShape()),
               ShapeFileStatus::writeFailed);
}
} // namespace
