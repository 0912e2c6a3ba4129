#include "Text/OutsideXml.h"

#include <gtest/gtest.h>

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

juce::String repeated (const char* piece, int times) { return juce::String::repeatedString (piece, times); }

/** Texts on which the framework's XML parser would spin for ever, recurse
    without bound or read past the end of the text. */
std::vector<XmlCase> hostileTexts()
{
    const auto deep = repeated ("<a>", 100000) + repeated ("</a>", 100000);
    return {
        { "instruction then text", "<?xml version=\"1.0\"?>\n<QUARMELO_PRESET><?x?>b</QUARMELO_PRESET>" },
        { "instruction, space, text", "<a> <?x?> b</a>" },
        { "comment, instruction, text", "<a><!--c--><?x?>b</a>" },
        { "instruction then reference", "<a><b/><?x?>&amp;</a>" },
        { "instruction deeper down", "<a><b><c><?pi data?>text</c></b></a>" },
        { "deep elements", deep },
        { "depth hidden after a stray quote in a tag", "<r><a \"" + deep + "\"/></r>" },
        { "depth hidden in a single-quoted stray", "<r><a '" + deep + "'/></r>" },
        { "cut hex reference in text", "<a>&#x" },
        { "cut hex reference with digits", "<a>&#x41" },
        { "cut hex reference in an attribute", "<a b=\"&#x" },
        { "reference named as markup", "<a>&<b><b>;</a>" },
        { "document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>" },
        { "overlong less-than", juce::String::fromUTF8 ("<a>\xC0\xBC" "b</a>") },
        { "stray continuation byte", juce::String::fromUTF8 ("<a b=\"\xA2\"/>") },
    };
}

TEST (OutsideXml, TextsThatWouldLoopRecurseOrOverrunAreRefused)
{
    for (const auto& c : hostileTexts())
    {
        EXPECT_FALSE (xmlReadIsBounded (c.text, 64)) << c.what;
        EXPECT_EQ (parseOutsideXml (c.text, 64), nullptr) << c.what;
    }
}

TEST (OutsideXml, OrdinaryTextsParseAsTheFrameworkReadsThem)
{
    const XmlCase texts[] {
        { "a preset", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<QUARMELO_PRESET name=\"Seed &amp; &quot;Pad&quot;\" "
                      "category=\"PAD\">\n  <PARAM id=\"osc1.type\" value=\"1\"/>\n</QUARMELO_PRESET>\n" },
        { "instruction before an element", "<a><?x?><b/></a>" },
        { "instruction before the close", "<a>text<?x?></a>" },
        { "comment then text", "<a><!-- <b> --> words &lt;here&gt; &#65;&#x42;</a>" },
        { "cdata holding markup", "<a><![CDATA[<b><c>]]></a>" },
        { "quotes and brackets in attributes", "<a b='x > y' c=\"it's\"/>" },
        { "non-ASCII text", juce::String::fromUTF8 ("<a name=\"caf\xC3\xA9\">\xF0\x9F\x8E\xB9</a>") },
        { "nesting at the limit", repeated ("<a>", 8) + repeated ("</a>", 8) },
    };

    for (const auto& c : texts)
    {
        ASSERT_TRUE (xmlReadIsBounded (c.text, 8)) << c.what;
        const auto parsed = parseOutsideXml (c.text, 8);
        const auto reference = juce::parseXML (c.text);
        ASSERT_NE (parsed, nullptr) << c.what;
        ASSERT_NE (reference, nullptr) << c.what;
        EXPECT_TRUE (parsed->isEquivalentTo (reference.get(), false)) << c.what;
    }

    EXPECT_FALSE (xmlReadIsBounded (repeated ("<a>", 9) + repeated ("</a>", 9), 8));
}

TEST (OutsideXml, UnparsableTextIsNullNotAHazard)
{
    for (const char* text : { "", "plain words", "<a", "<a b=>", "<a></b>" })
    {
        EXPECT_TRUE (xmlReadIsBounded (text, 8)) << text;
        EXPECT_EQ (parseOutsideXml (text, 8) == nullptr, juce::parseXML (text) == nullptr) << text;
    }
}
} // namespace
} // namespace vornith::text
