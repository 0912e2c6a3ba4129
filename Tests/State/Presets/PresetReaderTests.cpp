/*
 * These tests follow a preset through the three stages of PresetFileReader: readFileText loads and
 * checks the file, readTree turns its text into a ValueTree, and readHeader takes the descriptive
 * fields from that tree. Most start from sampleText(), the writer's own output for a small valid
 * preset, and damage one spot by text replacement. They then compare the exact error message,
 * where an empty string stands for success. The replacements depend on how the writer lays out its
 * tags, so a change there can leave a test with undamaged text.
 */
#include "State/Presets/PresetFileReader.h"
#include "State/Presets/PresetFileWriter.h"

#include "TestFolders.h"

#include "State/Files/Sha256Hex.h"
#include "Text/OutsideXml.h"

#include <gtest/gtest.h>

namespace
{
using namespace vornith::state;

// The shapes and macro names are plain words, not real encodings; readTree and readHeader accept
// them, so neither decodes these fields.
PresetFileContent sampleContent()
{
    PresetFileContent content;
    content.rackOrder = "delay,reverb,saturation,lofi,modulation";
    content.editableShapes = "shapes";
    content.macroNames = "names";
    content.arpeggiator = R"({"version":1})";
    content.name = "Warm Pad";
    content.category = "PAD";
    content.author = "Trelm";
    content.comment = "A pad.";
    content.values = parameterDefaults;
    return content;
}

// The change is made before writing, so the writer escapes it and the result is well-formed. Text
// that must be malformed is made by editing the returned string instead.
juce::String sampleText (const std::function<void (PresetFileContent&)>& change = {})
{
    auto content = sampleContent();

    if (change)
        change (content);

    return presetText (*makePresetElement (content));
}

// Drops the tree and the result flag, and returns an empty string when the text reads well.
juce::String readError (const juce::String& text)
{
    juce::ValueTree tree;
    juce::String error;
    PresetFileReader::readTree (text, tree, error);
    return error;
}

// A failure here is recorded but does not stop the test, so the caller still gets a tree, perhaps
// an empty one.
juce::ValueTree readGood (const juce::String& text)
{
    juce::ValueTree tree;
    juce::String error;
    EXPECT_TRUE (PresetFileReader::readTree (text, tree, error)) << error;
    return tree;
}

/** `count` empty attributes of names no preset uses. */
juce::String attributeFlood (int count)
{
    juce::String attributes;

    // The number keeps the names apart, as flood0, flood1 and so on, because XML forbids the same
    // attribute twice in one element.
    for (int i = 0; i < count; ++i)
        attributes << "flood" << i << "=\"\" ";

    return attributes;
}

juce::String withRootAttribute (const juce::String& name, const juce::String& value)
{
    return sampleText().replaceFirstOccurrenceOf ("<VORNITH_ANALOG_M1 ", "<VORNITH_ANALOG_M1 " + name + "=\"" + value + "\" ");
}

TEST (PresetReader, FileReadingMessages)
{
    quarmelo::test::ScratchFolder scratch;
    const auto file = scratch.write ("Pad.quarmelopreset", "<A/>");
    juce::String text, error;

    // Index 0 asks for an embedded preset, and the call fails even though the file exists. The
    // calls below pass -1 to read from disk.
    EXPECT_FALSE (PresetFileReader::readFileText (file, 0, {}, "Pad", text, error));
    EXPECT_EQ (error, "This build carries no embedded factory presets.");

    EXPECT_FALSE (PresetFileReader::readFileText (scratch.child ("gone.quarmelopreset"), -1, {}, "Pad", text, error));
    EXPECT_EQ (error, "The preset file no longer exists.");

    // A folder exists but is not a file, so it gets the same answer as a missing path.
    EXPECT_FALSE (PresetFileReader::readFileText (scratch.folder(), -1, {}, "Pad", text, error));
    EXPECT_EQ (error, "The preset file no longer exists.");

    // An empty file shares its message with an oversized one.
    const auto empty = scratch.write ("Empty.quarmelopreset", "");
    EXPECT_FALSE (PresetFileReader::readFileText (empty, -1, {}, "Empty", text, error));
    EXPECT_EQ (error, "The preset could not be read or exceeds the 76 MiB portable preset limit.");

    // The expected digest is checked against the file's content. A mismatch is reported under the
    // display name passed in, not the file name, and the matching digest below lets the text
    // through.
    EXPECT_FALSE (PresetFileReader::readFileText (file, -1, juce::String::repeatedString ("0", 64), "Pad", text, error));
    EXPECT_EQ (error, "The installed factory preset has changed: Pad");

    const auto digest = vornith::state::sha256HexOfText ("<A/>");
    ASSERT_TRUE (PresetFileReader::readFileText (file, -1, digest, "Pad", text, error));
    EXPECT_EQ (text, "<A/>");
}

TEST (PresetReader, OversizedFilesAreRefusedBeforeParsing)
{
    quarmelo::test::ScratchFolder scratch;
    const auto huge = scratch.child ("Huge.quarmelopreset");
    {
        // The inner scope closes the stream, so that the whole file is on disk before it is read.
        juce::FileOutputStream out (huge);
        juce::MemoryBlock block (1 << 20, true);

        // 76 blocks of 1048576 bytes make 79691776, exactly 76 MiB; the single byte written after
        // them goes over the limit.
        for (int i = 0; i < 76; ++i)
            out.write (block.getData(), block.getSize());

        out.write ("x", 1);
    }

    juce::String text, error;
    EXPECT_FALSE (PresetFileReader::readFileText (huge, -1, {}, "Huge", text, error));
    EXPECT_EQ (error, "The preset could not be read or exceeds the 76 MiB portable preset limit.");

    // readTree checks the size for itself, with its own wording, for text that did not come
    // through readFileText. The length is again 76 MiB plus one byte.
    EXPECT_EQ (readError (juce::String::repeatedString ("a", 79691777)), "The preset exceeds the 76 MiB portable preset limit.");
}

TEST (PresetReader, XmlAndSizeMessages)
{
    EXPECT_EQ (readError ("not xml"), "The preset file is not valid XML.");
    EXPECT_EQ (readError ("<A>"), "The preset file is not valid XML.");
    // A document type that declares an entity is refused, although XML itself allows it.
    EXPECT_EQ (readError ("<!DOCTYPE A [<!ENTITY e \"x\">]><A v=\"&e;\"/>"), "The preset file is not valid XML.");
    // This text is well-formed, so the message speaks of structure: the nesting of 200000 elements
    // is what is refused.
    EXPECT_EQ (readError (juce::String::repeatedString ("<a>", 200000) + juce::String::repeatedString ("</a>", 200000)),
               "The preset file has an unreadable structure.");

    // The comment is not sample payload, so its 600 KiB count in full against the 512 KiB allowed
    // for other data.
    const auto bigComment = sampleText ([] (auto& c) { c.comment = juce::String::repeatedString ("c", 600 * 1024); });
    EXPECT_EQ (readError (bigComment), "The preset's non-audio data exceeds the 512 KB size limit.");

    // 700 KiB of which only 100 KiB are sample payload: too much non-audio data.
    const auto mostlyPadding = sampleText ([] (auto& c) { c.oneShots = juce::String::repeatedString ("p", 100 * 1024); })
                                   .replace ("<PARAM", juce::String::repeatedString (" ", 1200) + "<PARAM");
    // Guards the test's own setup. The 1200 spaces before each PARAM must bring the text above 700
    // KiB, so that over 600 KiB remain once the 100 KiB payload is taken off.
    EXPECT_GT (mostlyPadding.getNumBytesAsUTF8(), 700u * 1024u);
    EXPECT_EQ (readError (mostlyPadding), "The preset's non-audio data exceeds the 512 KB size limit.");

    // Payloads count apart: several megabytes of them are fine, escaped characters included.
    const auto bigPayload = sampleText ([] (auto& c)
    {
        c.oneShots = juce::String::repeatedString ("p", 3 * 1024 * 1024) + "\"&<";
        c.customWavetables = juce::String::repeatedString ("w", 2 * 1024 * 1024);
    });
    EXPECT_EQ (readError (bigPayload), "");
}

TEST (PresetReader, TextsThatWouldSpinOrOverrunTheXmlReaderAreRefused)
{
    const auto root = juce::String ("<VORNITH_ANALOG_M1 ");
    // These tags are never closed, yet the plain depth case expects the structure message: the
    // depth is refused before the missing end tags are noticed. Behind a stray quote the same run
    // gives the XML message, as the quote comes first.
    const auto deep = juce::String::repeatedString ("<a>", 100000);
    const juce::String unreadable { "The preset file has an unreadable structure." };
    const juce::String invalid { "The preset file is not valid XML." };

    // Some of the texts turn on exact numbers. The bytes C0 BC are a two-byte form of 3C, the
    // opening bracket, which UTF-8 forbids. The flood adds as many attributes as one element may
    // have, and the root's own take it past the limit. Character 110000 hex is one past the last
    // Unicode code point, and D800 is half of a surrogate pair.
    struct Case
    {
        const char* what;
        juce::String text;
        juce::String error;
    };

    // Instructions among text are well-formed, and the text they leave is
    // no part of a preset; the rest is not XML at all.
    const Case cases[] {
        { "the shared sixty bytes", "<?xml version=\"1.0\"?>\n<QUARMELO_PRESET><?x?>b</QUARMELO_PRESET>", unreadable },
        { "instruction then text in a preset",
          sampleText().replaceFirstOccurrenceOf ("<PARAM", "<?x?>text<PARAM"), unreadable },
        { "instruction then a reference in a preset",
          sampleText().replaceFirstOccurrenceOf ("<PARAM", "<?x?>&amp;<PARAM"), unreadable },
        { "cut character reference at the end", sampleText().upToFirstOccurrenceOf ("<PARAM", false, false) + "&#x",
          invalid },
        { "depth hidden after a stray quote",
          sampleText().replaceFirstOccurrenceOf ("<PARAM", "<b \"" + deep + "\"/><PARAM"), invalid },
        { "overlong encoding of a bracket",
          sampleText().replaceFirstOccurrenceOf (root, root + juce::String::fromUTF8 ("\xC0\xBC ")), invalid },
        { "depth", sampleText().replaceFirstOccurrenceOf ("<PARAM", deep + "<PARAM"), unreadable },
        { "attribute names past the limit",
          sampleText().replaceFirstOccurrenceOf (root, root + attributeFlood (vornith::text::OutsideXmlLimits::attributesPerElement)),
          unreadable },
        { "a name beyond Unicode", sampleText ([] (auto& c) { c.name = "R"; }).replaceFirstOccurrenceOf (
                                       "name=\"R\"", "name=\"R&#x110000;&#xD800;\""),
          invalid },
    };

    // The label is printed on failure, since the texts themselves can be very long.
    for (const auto& c : cases)
        EXPECT_EQ (readError (c.text), c.error) << c.what;

    // A processing instruction before an element is harmless and still reads.
    EXPECT_EQ (readError (sampleText().replaceFirstOccurrenceOf ("<PARAM", "<?x?>\n<PARAM")), "");
}

TEST (PresetReader, EscapeHeavyTextReadsInOnePass)
{
    // A million references in a payload cost the framework's own XML reader
    // the square of their length; read here they cost their length, and the
    // payload reads. In the comment they are non-audio data, and too much.
    const auto heavyPayload = sampleText ([] (auto& c) { c.oneShots = juce::String::repeatedString ("&", 1000000); });
    EXPECT_EQ (readError (heavyPayload), "");

    const auto heavyComment = sampleText ([] (auto& c) { c.comment = juce::String::repeatedString ("&", 600 * 1024); });
    EXPECT_EQ (readError (heavyComment), "The preset's non-audio data exceeds the 512 KB size limit.");

    // Escapes in both kinds of data at once, within the limits: 2000 in the comment, and a payload
    // of 40 JSON pieces of 4008 characters, about 160000 in all, whose quotes need escaping too.
    const auto spread = sampleText ([] (auto& c)
    {
        c.comment = juce::String::repeatedString ("&", 2000);
        c.oneShots = juce::String::repeatedString ("{\"k\":\"" + juce::String::repeatedString ("q", 4000) + "\"}", 40);
    });
    EXPECT_EQ (readError (spread), "");
}

TEST (PresetReader, StructureMessages)
{
    const auto good = sampleText();
    // Each of these is well-formed XML that does not have the shape of a preset: text between or
    // inside parameters, an element inside a parameter, and names with a dot. XML allows such
    // dots, so the message is about structure and not about invalid XML.
    const juce::String broken[] {
        good.replaceFirstOccurrenceOf ("<PARAM", "stray text<PARAM"),
        good.replaceFirstOccurrenceOf ("\"/>", "\"><inner/></PARAM>"),
        good.replaceFirstOccurrenceOf ("\"/>", "\">text</PARAM>"),
        good.replaceFirstOccurrenceOf ("<VORNITH_ANALOG_M1 ", "<VORNITH_ANALOG_M1 bad.name=\"1\" "),
        good.replaceFirstOccurrenceOf ("<PARAM id", "<PARAM x.y=\"1\" id"),
        good.replaceFirstOccurrenceOf ("<PARAM", "<P.ARAM x=\"1\"/><PARAM"),
    };

    for (const auto& text : broken)
        EXPECT_EQ (readError (text), "The preset file has an unreadable structure.");

    // White space and XML comments between the parameters are allowed, unlike the stray text
    // above.
    EXPECT_EQ (readError (good.replaceFirstOccurrenceOf ("<PARAM", "  \n  <!-- note --><PARAM")), "");
}

TEST (PresetReader, TypingRules)
{
    struct Case
    {
        juce::String attribute;
        juce::String text;
        juce::var expected;
    };

    // The type depends on the attribute and falls back to the original text when the value does
    // not fit. A schema version becomes an integer if it is a plain whole number, so 17.0 and a
    // padded 17 both give 17, while 17.5 and 1e9 stay text. The routing flag takes exactly 1 or 0,
    // without spaces. A rack order stays text even when it is all digits.
    const Case cases[] {
        { "schemaVersion", "17.0", 17 },
        { "schemaVersion", " 17 ", 17 },
        { "schemaVersion", "17.5", "17.5" },
        { "schemaVersion", "1e9", "1e9" },
        { "schemaVersion", "seventeen", "seventeen" },
        { "oneNoteRoleRouting", "1", true },
        { "oneNoteRoleRouting", "0", false },
        { "oneNoteRoleRouting", "true", "true" },
        { "oneNoteRoleRouting", " 1", " 1" },
        { "rackOrder", "12", "12" },
    };

    for (const auto& c : cases)
    {
        // The attribute the writer may have put there is first renamed with a leading x; otherwise
        // the one inserted next would be a duplicate and the text would not be valid XML.
        const auto text = sampleText().replaceFirstOccurrenceOf (c.attribute + "=\"", "x" + c.attribute + "=\"")
                              .replaceFirstOccurrenceOf ("<VORNITH_ANALOG_M1 ", "<VORNITH_ANALOG_M1 " + c.attribute + "=\"" + c.text + "\" ");
        const auto value = readGood (text).getProperty (juce::Identifier (c.attribute));
        // The type is compared as well because juce::var converts when comparing, so the number 17
        // would equal the text "17".
        EXPECT_TRUE (value.hasSameTypeAs (c.expected) && value == c.expected) << c.attribute << " = '" << c.text << "'";
    }

    // These replacements hit the first two parameters. A padded number is read as a double, while
    // a number with a trailing letter is kept as text.
    const auto values = sampleText().replaceFirstOccurrenceOf ("value=\"1\"", "value=\" 0.5 \"")
                            .replaceFirstOccurrenceOf ("value=\"0\"", "value=\"0.5x\"");
    const auto tree = readGood (values);
    EXPECT_TRUE (tree.getChild (0).getProperty ("value").isDouble());
    EXPECT_EQ (static_cast<double> (tree.getChild (0).getProperty ("value")), 0.5);
    EXPECT_TRUE (tree.getChild (1).getProperty ("value").isString());
    EXPECT_EQ (tree.getChild (1).getProperty ("id").toString(), "osc1.octave");
    // A parameter whose value is not a number still stays in the tree.
    EXPECT_EQ (tree.getNumChildren(), parameterCount);
}

TEST (PresetReader, HeaderRules)
{
    struct Case
    {
        const char* attribute;
        juce::String value;
        juce::String error;
    };

    // A name may have 64 characters but not 65, and one of blanks counts as missing. A category
    // matches in either case but must match whole: a known name with something added before or
    // after it is refused.
    const Case cases[] {
        { "name", juce::String::repeatedString ("n", 64), "" },
        { "name", juce::String::repeatedString ("n", 65), "The preset has no usable name." },
        { "name", "   ", "The preset has no usable name." },
        { "category", "bass", "" },
        { "category", "BASS/SUB", "The preset has an unknown category." },
        { "category", ".PAD", "The preset has an unknown category." },
        { "category", "", "The preset has an unknown category." },
    };

    for (const auto& c : cases)
    {
        // The property is set on a tree that has already been read, so that readHeader is tested
        // apart from the XML checks.
        auto tree = readGood (sampleText());
        tree.setProperty (c.attribute, c.value, nullptr);
        PresetHeader header;
        juce::String error;
        EXPECT_EQ (PresetFileReader::readHeader (tree, header, error), c.error.isEmpty()) << c.attribute << c.value;
        EXPECT_EQ (error, c.error);
    }

    PresetHeader header;
    juce::String error;
    // Name and category are trimmed, and the category is put in capitals, but the author keeps its
    // spaces. The bank starts with a space before 200 letters and must give 128 letters, so it is
    // trimmed before it is cut; cutting first would leave 127.
    auto tree = readGood (sampleText ([] (auto& c)
    {
        c.name = "  Warm Pad  ";
        c.category = " bass ";
        c.bank = " " + juce::String::repeatedString ("b", 200);
        c.author = " Me ";
    }));
    ASSERT_TRUE (PresetFileReader::readHeader (tree, header, error)) << error;
    EXPECT_EQ (header.name, "Warm Pad");
    EXPECT_EQ (header.category, "BASS");
    EXPECT_EQ (header.bank, juce::String::repeatedString ("b", 128));
    EXPECT_EQ (header.author, " Me ");
    EXPECT_EQ (header.comment, "A pad.");
    EXPECT_EQ (header.arpeggiator, R"({"version":1})");
}
} // namespace
