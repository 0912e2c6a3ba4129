#include "Text/OutsideXml.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace vornith::text
{
namespace
{
struct XmlCase
{
    const char* what;
    juce::String text;
};

struct RefusalCase
{
    const char* what;
    juce::String text;
    OutsideXmlRefusal refusal;
};

using Limits = OutsideXmlLimits;
constexpr auto malformed = OutsideXmlRefusal::malformed;
constexpr auto beyondLimits = OutsideXmlRefusal::beyondLimits;

juce::String repeated (const char* piece, int times) { return juce::String::repeatedString (piece, times); }

/** Texts on which the framework's own XML parser would spin for ever,
    recurse without bound, read past the end of the text or make text that
    is not UTF-8. */
std::vector<RefusalCase> hostileTexts()
{
    const auto deep = repeated ("<a>", 100000) + repeated ("</a>", 100000);
    return {
        { "deep elements", deep, beyondLimits },
        { "depth hidden after a stray quote in a tag", "<r><a \"" + deep + "\"/></r>", malformed },
        { "depth hidden in a single-quoted stray", "<r><a '" + deep + "'/></r>", malformed },
        { "cut hex reference in text", "<a>&#x", malformed },
        { "cut hex reference with digits", "<a>&#x41", malformed },
        { "cut hex reference in an attribute", "<a b=\"&#x", malformed },
        { "reference named as markup", "<a>&<b><b>;</a>", malformed },
        { "undeclared entity", "<a>&e;</a>", malformed },
        { "document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", malformed },
        { "document type without entities", "<!DOCTYPE a><a/>", malformed },
        { "overlong less-than", juce::String::fromUTF8 ("<a>\xC0\xBC" "b</a>"), malformed },
        { "stray continuation byte", juce::String::fromUTF8 ("<a b=\"\xA2\"/>"), malformed },
        { "reference past U+10FFFF in a name", "<a name=\"R&#x110000;\"/>", malformed },
        { "reference to a surrogate in a name", "<a name=\"R&#xD800;\"/>", malformed },
        { "decimal reference past U+10FFFF", "<a>&#1114112;</a>", malformed },
        { "decimal reference to a surrogate", "<a>&#57343;</a>", malformed },
        { "reference to nothing", "<a>&#0;</a>", malformed },
        { "reference to nothing beside a control", "<a b=\"&#1;\">&#0;</a>", malformed },
        { "hex reference to nothing beside a control", "<a b=\"&#x0;&#x1;\"/>", malformed },
        { "surrogate beside a control", "<a b=\"&#1;&#xD800;\"/>", malformed },
        { "reference past U+10FFFF beside a control", "<a>&#x110000;&#2;</a>", malformed },
        { "upper-case hex marker on a control", "<a>&#X1;</a>", malformed },
        { "control reference in a tag outside quotes", "<a &#1; b=\"&#2;\"/>", malformed },
        { "control reference and a literal stand-in, which could not be told apart",
          juce::String::fromUTF8 ("<a b=\"\xEF\xB7\x91\">&#1;</a>"), malformed },
        { "control reference and a referenced stand-in", "<a b=\"&#xfdd1;\">&#1;</a>", malformed },
    };
}

TEST (OutsideXml, HostileTextsAreRefusedWithTheirReason)
{
    for (const auto& c : hostileTexts())
    {
        const auto read = readOutsideXml (c.text, 64);
        EXPECT_EQ (read.root, nullptr) << c.what;
        EXPECT_EQ (read.refusal, c.refusal) << c.what;
    }
}

/** Processing instructions between text made the framework's parser spin;
    read here they are skipped and split the text as that parser would. */
TEST (OutsideXml, InstructionsAmongTextReadWithoutLooping)
{
    const struct
    {
        const char* text;
        juce::StringArray texts; // the root's text elements, in order
    } cases[] {
        { "<?xml version=\"1.0\"?>\n<QUARMELO_PRESET><?x?>b</QUARMELO_PRESET>", { "b" } },
        { "<a> <?x?> b</a>", { " b" } },
        { "<a><!--c--><?x?>b</a>", { "b" } },
        { "<a><b/><?x?>&amp;</a>", { "&" } },
        { "<a>one<?x?>two</a>", { "one", "two" } },
        { "<a b=\"&#1;\">&#2;<?x &#1; \"?>&#3;</a>", { juce::String::charToString (2), juce::String::charToString (3) } },
    };

    for (const auto& c : cases)
    {
        const auto root = parseOutsideXml (c.text, 8);
        ASSERT_NE (root, nullptr) << c.text;
        juce::StringArray texts;

        for (auto* child : root->getChildIterator())
            if (child->isTextElement())
                texts.add (child->getText());

        EXPECT_EQ (texts, c.texts) << c.text;
    }

    const auto deeper = parseOutsideXml ("<a><b><c><?pi data?>text</c></b></a>", 8);
    ASSERT_NE (deeper, nullptr);
    EXPECT_EQ (deeper->getChildByName ("b")->getChildByName ("c")->getAllSubText(), "text");
}

void expectReadAsTheFrameworkReads (const XmlCase& c)
{
    const auto parsed = parseOutsideXml (c.text, 8);
    const auto reference = juce::parseXML (c.text);
    ASSERT_NE (parsed, nullptr) << c.what;
    ASSERT_NE (reference, nullptr) << c.what;
    EXPECT_TRUE (parsed->isEquivalentTo (reference.get(), false)) << c.what << "\n" << parsed->toString();
}

TEST (OutsideXml, OrdinaryTextsParseAsTheFrameworkReadsThem)
{
    const XmlCase texts[] {
        { "a preset", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<QUARMELO_PRESET name=\"Seed &amp; &quot;Pad&quot;\" "
                      "category=\"PAD\">\n  <PARAM id=\"osc1.type\" value=\"1\"/>\n</QUARMELO_PRESET>\n" },
        { "instruction before an element", "<a><?x?><b/></a>" },
        { "instruction before the close", "<a>text<?x?></a>" },
        { "comment then text", "<a><!-- <b> --> words &lt;here&gt; &#65;&#x42;</a>" },
        { "comment inside text", "<a> one <!-- c --> two </a>" },
        { "cdata holding markup", "<a><![CDATA[<b><c>]]></a>" },
        { "cdata between text", "<a>x<![CDATA[ y ]]>z<![CDATA[]]></a>" },
        { "text around elements", "<a>x<b/>  <c>y</c>z</a>" },
        { "line ends in text", "<a>one\r\ntwo\rthree</a>" },
        { "escaped line ends and tabs in attributes", "<a b=\"one&#10;two&#13;&#9;three\"/>" },
        { "quotes and brackets in attributes", "<a b='x > y' c=\"it's\" d=\"&apos;&gt;\"/>" },
        { "attribute order", "<a z=\"1\" y=\"2\" x=\"3\" w=\"4\"/>" },
        { "declared encoding of another kind", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"c\"/>" },
        { "non-ASCII text", juce::String::fromUTF8 ("<a name=\"caf\xC3\xA9\">\xF0\x9F\x8E\xB9 &#x1F3B9;&#x10FFFF;</a>") },
        { "nesting at the limit", repeated ("<a>", 8) + repeated ("</a>", 8) },
    };

    for (const auto& c : texts)
        expectReadAsTheFrameworkReads (c);

    EXPECT_EQ (readOutsideXml (repeated ("<a>", 9) + repeated ("</a>", 9), 8).refusal, beyondLimits);
}

TEST (OutsideXml, WhatTheFrameworkWritesReadsBackTheSame)
{
    juce::XmlElement root ("VORNITH_ANALOG_M1");
    root.setAttribute ("name", juce::String::fromUTF8 ("Caf\xC3\xA9 \"<Pad>\" & 'Lead'\tone\ntwo\r"));
    root.setAttribute ("comment", juce::String::fromUTF8 ("\xF0\x9F\x8E\xB9  spaced  "));
    root.setAttribute ("empty", juce::String());

    for (int i = 0; i < 3; ++i)
    {
        auto* parameter = root.createNewChildElement ("PARAM");
        parameter->setAttribute ("id", "osc" + juce::String (i));
        parameter->setAttribute ("value", 0.25 * i);
    }

    root.createNewChildElement ("NOTES")->addTextElement ("a < b & c\nline two");

    const auto read = parseOutsideXml (root.toString(), 8);
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (&root, false)) << read->toString();
}

/** The framework's writer stores each of these as a numeric reference that
    XML forbids; its parser read them back, so files saved with one must
    still load. */
TEST (OutsideXml, EveryControlCharacterTheFrameworkWritesReadsBack)
{
    for (juce::juce_wchar control = 1; control < 0x20; ++control)
    {
        const auto value = "a" + juce::String::charToString (control) + "b";
        juce::XmlElement root ("PRESET");
        root.setAttribute ("name", value);

        // A carriage return in text is written as it is, and XML reads it
        // as a line feed.
        if (control != '\r')
            root.createNewChildElement ("NOTES")->addTextElement (value);

        juce::MemoryOutputStream written;
        root.writeTo (written);

        for (const auto& text : { root.toString(), written.toString() })
        {
            const auto read = readOutsideXml (text, 8);
            ASSERT_NE (read.root, nullptr) << "control " << (int) control << "\n" << text;
            EXPECT_EQ (read.root->getStringAttribute ("name"), value) << (int) control;
            EXPECT_TRUE (read.root->isEquivalentTo (&root, false)) << (int) control << "\n" << read.root->toString();
        }
    }
}

/** References to controls are decoded only where a reference counts; in
    comments, CDATA sections and instructions they stay literal text. */
TEST (OutsideXml, ControlReferencesReadAsTheFrameworkReadsThem)
{
    const XmlCase texts[] {
        { "decimal in an attribute", "<a b=\"x&#1;y&#31;&#0011;\"/>" },
        { "hex in an attribute and text", "<a b=\"&#x1b;\">&#x0B;&#x1F;</a>" },
        { "single-quoted attribute", "<a b='&#7;\"' c=\"'&#8;\"/>" },
        { "bracket in an attribute", "<a b=\"x > &#1;\" c='\"'>&#2;</a>" },
        { "cdata holding a control reference", "<a b=\"&#1;\"><![CDATA[&#1;&#x2;]]></a>" },
        { "control reference after cdata", "<a><![CDATA[&#1;\"]]>&#2;<b c=\"&#3;\"/></a>" },
        { "comment holding a quote", "<a b=\"&#1;\"><!-- \" &#3; -->&#2;<!-- ' --></a>" },
        { "comment holding a cdata opener", "<a><!-- <![CDATA[ -->&#1;<!-- ]]> --></a>" },
        { "tab, line ends and others beside controls", "<a b=\"&#9;&#10;&#13;&#65;&#1;\"/>" },
        { "literal stand-in alone", juce::String::fromUTF8 ("<a b=\"\xEF\xB7\x91\">\xEF\xB7\xAF &#xFDD2;</a>") },
    };

    for (const auto& c : texts)
        expectReadAsTheFrameworkReads (c);

    const auto cdata = parseOutsideXml ("<a b=\"&#1;\"><![CDATA[&#1;]]></a>", 8);
    ASSERT_NE (cdata, nullptr);
    EXPECT_EQ (cdata->getAllSubText(), "&#1;");
}

TEST (OutsideXml, MalformedTextIsRefusedAsMalformed)
{
    for (const char* text : { "", "plain words", "<a", "<a b=>", "<a></b>", "<a/><b/>", "<a b=\"1\" b=\"2\"/>",
                              "<a>&AMP;</a>" })
    {
        const auto read = readOutsideXml (text, 8);
        EXPECT_EQ (read.root, nullptr) << text;
        EXPECT_EQ (read.refusal, malformed) << text;
    }
}

/** A root whose children each carry the same attribute names. */
juce::String elementsWithAttributes (int children, int attributesEach)
{
    juce::String attributes;

    for (int i = 0; i < attributesEach; ++i)
        attributes << " n" << i << "=\"\"";

    return "<r>" + juce::String::repeatedString ("<c" + attributes + "/>", children) + "</r>";
}

juce::String rootWith (int attributes)
{
    juce::String text ("<r");

    for (int i = 0; i < attributes; ++i)
        text << " n" << i << "=\"\"";

    return text + ">";
}

/** A root with `children` elements that carry `names` distinct attribute
    names between them, at most the limit per element. */
juce::String distinctAttributeNames (int names)
{
    juce::String text ("<r>");

    for (int first = 0; first < names; first += Limits::attributesPerElement)
    {
        text << "<c";

        for (int i = first; i < std::min (names, first + Limits::attributesPerElement); ++i)
            text << " n" << i << "=\"\"";

        text << "/>";
    }

    return text + "</r>";
}

TEST (OutsideXml, EachLimitHoldsJustUnderAndRefusesJustOver)
{
    // Elements: the root, then children; text elements count as well.
    constexpr int elements = Limits::elementsPerDocument;
    // Names: each child's tag and three attribute names, and the root's tag.
    constexpr int namesEach = 4;
    constexpr int childrenForNames = (Limits::namesPerDocument - 1) / namesEach;
    constexpr int rootAttributes = Limits::namesPerDocument - 1 - childrenForNames * namesEach;
    // Distinct names: the two tags and the attribute names.
    constexpr int distinctAttributes = Limits::distinctNamesPerDocument - 2;

    const struct
    {
        const char* what;
        juce::String under, over;
    } cases[] {
        { "elements", "<r>" + repeated ("<a/>", elements - 1) + "</r>", "<r>" + repeated ("<a/>", elements) + "</r>" },
        { "elements and text", "<r>" + repeated ("x<a/>", (elements - 2) / 2) + "y</r>",
          "<r>" + repeated ("x<a/>", (elements - 2) / 2) + "y<a/></r>" },
        { "attributes of one element", elementsWithAttributes (1, Limits::attributesPerElement),
          elementsWithAttributes (1, Limits::attributesPerElement + 1) },
        { "names", elementsWithAttributes (childrenForNames, namesEach - 1).replace ("<r>", rootWith (rootAttributes)),
          elementsWithAttributes (childrenForNames, namesEach - 1).replace ("<r>", rootWith (rootAttributes + 1)) },
        { "distinct names", distinctAttributeNames (distinctAttributes), distinctAttributeNames (distinctAttributes + 1) },
    };

    for (const auto& c : cases)
    {
        const auto under = readOutsideXml (c.under, 8);
        EXPECT_EQ (under.refusal, OutsideXmlRefusal::none) << c.what;
        EXPECT_NE (under.root, nullptr) << c.what;
        EXPECT_EQ (readOutsideXml (c.over, 8).refusal, beyondLimits) << c.what;
    }
}

long peakResidentKilobytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/** The parser holds a whole start tag before any callback could count its
    attributes; its own memory is what bounds a tag of millions of them. A
    payload of tens of megabytes in one attribute still reads. */
TEST (OutsideXml, TheParserMemoryBudgetHoldsAFloodButNotAPayload)
{
    juce::MemoryOutputStream flood;
    flood << "<r";

    for (int i = 0; i < 2000000; ++i)
        flood << " a" << i << "=\"\"";

    flood << "/>";
    const auto text = flood.toString();
    const auto budget = Limits::parserBytesPerTextByte * text.getNumBytesAsUTF8() + Limits::parserBytesBeyondText;

    const auto before = peakResidentKilobytes();
    EXPECT_EQ (readOutsideXml (text, 8).refusal, beyondLimits);
    const auto grownBytes = static_cast<size_t> (peakResidentKilobytes() - before) * 1024;
    EXPECT_LT (grownBytes, budget + (size_t { 16 } << 20));

    const auto payload = repeated ("p", 40 << 20);
    const auto root = parseOutsideXml ("<r v=\"" + payload + "\"/>", 8);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("v"), payload);
}

/** A flood of tiny elements is refused at the element limit, long before
    the tree it describes could be built. */
TEST (OutsideXml, AFloodOfTinyElementsIsRefusedEarly)
{
    const auto text = "<VORNITH_ANALOG_M1>" + repeated ("x<a/>", 1 << 20) + "</VORNITH_ANALOG_M1>";
    EXPECT_EQ (readOutsideXml (text, 8).refusal, beyondLimits);
}

/** The framework's parser copies an attribute or text run once per entity
    reference, which costs the square of the run. */
TEST (OutsideXml, AMillionReferencesDecodeInOnePass)
{
    constexpr int references = 1000000;
    const auto text = "<a name=\"" + repeated ("&amp;", references) + "\">" + repeated ("&lt;", references) + "</a>";

    // One pass takes a fraction of a second even on a loaded machine; the
    // framework's copying took most of a minute.
    const auto started = std::chrono::steady_clock::now();
    const auto root = parseOutsideXml (text, 8);
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (10));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("name"), juce::String::repeatedString ("&", references));
    EXPECT_EQ (root->getAllSubText(), juce::String::repeatedString ("<", references));
}
} // namespace
} // namespace vornith::text
