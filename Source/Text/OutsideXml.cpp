#include "Text/OutsideXml.h"

#include "Text/Utf8Check.h"

namespace vornith::text
{
namespace
{
using Pointer = juce::String::CharPointerType;

/** The framework's test for a character of an element or attribute name. */
bool isIdentifierChar (juce::juce_wchar c) noexcept
{
    static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

    if (c < 160)
        return (legalChars[c >> 5] & (juce::uint32) (1u << (c & 31))) != 0;

    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

Pointer endOfToken (Pointer p) noexcept
{
    while (isIdentifierChar (*p))
        ++p;

    return p;
}

/** Follows the framework's XmlDocument through a text step by step: the same
    decisions at the same characters, with a depth counter in place of its
    recursion and no tree. Each member mirrors the parser function of the same
    name. */
class XmlReadWalk
{
public:
    XmlReadWalk (const juce::String& text, int depthLimit) : input (text.getCharPointer()), limit (depthLimit) {}

    bool finishesWithinLimit()
    {
        if (input.isEmpty() || ! parseHeader())
            return true;

        if (readNextElement (true) != Element::opened)
            return hazard == Hazard::none;

        readChildElements();
        return hazard == Hazard::none;
    }

private:
    enum class Element { none, closed, opened };
    enum class Hazard { none, tooDeep, loopsForEver, readsPastEnd };

    Pointer input;
    int limit;
    int depth = 0;
    bool outOfData = false;
    Hazard hazard = Hazard::none;

    juce::juce_wchar readNextChar() noexcept
    {
        const auto c = input.getAndAdvance();

        if (c == 0)
        {
            outOfData = true;
            --input;
        }

        return c;
    }

    bool parseHeader()
    {
        skipNextWhiteSpace();

        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

            if (headerEnd.isEmpty())
                return false;

            input = headerEnd + 2;
            skipNextWhiteSpace();
        }

        return true;
    }

    /** Whitespace, comments and processing instructions. */
    void skipNextWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }

            if (*input != '<')
                return;

            const char* closing = nullptr;
            int opening = 0;

            if (input[1] == '!' && input[2] == '-' && input[3] == '-')
            {
                closing = "-->";
                opening = 4;
            }
            else if (input[1] == '?')
            {
                closing = "?>";
                opening = 2;
            }
            else
                return;

            input += opening;
            const auto close = input.indexOf (juce::CharPointer_ASCII (closing));

            if (close < 0)
            {
                outOfData = true;
                return;
            }

            input += close + (int) std::strlen (closing);
        }
    }

    /** A character or named reference after "&". */
    void readEntity (bool inText)
    {
        ++input;

        for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (named);

            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (named), length) == 0)
            {
                input += length;
                return;
            }
        }

        if (*input == '#')
        {
            readCharacterReference();
            return;
        }

        const auto closingSemicolon = input.indexOf ((juce::juce_wchar) ';');

        if (closingSemicolon < 0)
        {
            outOfData = true;
            return;
        }

        // Without a document type the reference expands to its own name, and
        // in text a name starting "<" is parsed again as elements.
        if (inText && *input == '<' && closingSemicolon > 1)
            hazard = Hazard::tooDeep;

        input += closingSemicolon + 1;
    }

    void readCharacterReference()
    {
        ++input;

        if (*input == 'x' || *input == 'X')
        {
            ++input;

            for (int digits = 0; *input != ';'; ++input)
                if (juce::CharacterFunctions::getHexDigitValue (*input) < 0 || ++digits > 8)
                    break;

            // The parser steps over whatever stopped it, the terminator too.
            if (*input == 0)
                hazard = Hazard::readsPastEnd;
            else
                ++input;
        }
        else if (*input >= '0' && *input <= '9')
        {
            for (int digits = 0;; ++input)
            {
                if (*input == 0)
                    return;

                if (*input == ';' || ++digits > 12)
                    break;
            }

            ++input;
        }
    }

    void readQuotedString()
    {
        const auto quote = readNextChar();

        while (! outOfData && hazard == Hazard::none)
        {
            const auto c = readNextChar();

            if (c == quote)
                return;

            --input;

            if (c == '&')
            {
                readEntity (false);
                continue;
            }

            for (;;)
            {
                const auto character = *input;

                if (character == quote)
                {
                    ++input;
                    return;
                }

                if (character == '&')
                    break;

                if (character == 0)
                {
                    outOfData = true;
                    break;
                }

                ++input;
            }
        }
    }

    Element readNextElement (bool alsoParseSubElements)
    {
        skipNextWhiteSpace();

        if (outOfData || *input != '<')
            return Element::none;

        ++input;
        auto end = endOfToken (input);

        if (end == input)
        {
            skipNextWhiteSpace();
            end = endOfToken (input);

            if (end == input)
                return Element::none;
        }

        input = end;

        for (;;)
        {
            skipNextWhiteSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return Element::closed;
            }

            if (c == '>')
            {
                ++input;
                return alsoParseSubElements ? Element::opened : Element::closed;
            }

            if (! isIdentifierChar (c))
                return Element::closed;

            const auto attributeEnd = endOfToken (input);
            input = attributeEnd;
            skipNextWhiteSpace();

            if (readNextChar() != '=')
                return Element::closed;

            skipNextWhiteSpace();

            if (*input != '"' && *input != '\'')
                return Element::closed;

            readQuotedString();

            if (hazard != Hazard::none)
                return Element::closed;
        }
    }

    /** The parser's child loop, one level per open element: an element that
        opens goes one level down, leaving a level continues the loop of the
        level above, exactly as the parser's return does. */
    void readChildElements()
    {
        depth = 1;

        while (depth > 0 && hazard == Hazard::none)
        {
            const auto preWhitespaceInput = input;
            skipNextWhiteSpace();

            if (outOfData)
            {
                --depth;
                continue;
            }

            if (*input == '<')
            {
                readMarkup();
                continue;
            }

            input = preWhitespaceInput;

            if (! readCharacterBlock())
            {
                --depth;
                continue;
            }

            // Nothing read: the parser would come back to the same place and
            // take the same steps for ever.
            if (input == preWhitespaceInput)
                hazard = Hazard::loopsForEver;
        }
    }

    void readMarkup()
    {
        const auto c1 = input[1];

        if (c1 == '/')
        {
            const auto closeTag = input.indexOf ((juce::juce_wchar) '>');

            if (closeTag >= 0)
                input += closeTag + 1;

            --depth;
            return;
        }

        if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
        {
            input += 9;
            const auto close = input.indexOf (juce::CharPointer_ASCII ("]]>"));

            if (close < 0)
            {
                outOfData = true;
                input = input.findTerminatingNull();
            }
            else
                input += close + 3;

            return;
        }

        switch (readNextElement (true))
        {
            case Element::none:   --depth; break;
            case Element::closed: break;
            case Element::opened:
                if (++depth > limit)
                    hazard = Hazard::tooDeep;
                break;
        }
    }

    /** Text up to the next markup; false where the parser leaves the level. */
    bool readCharacterBlock()
    {
        for (;;)
        {
            const auto c = *input;

            if (c == '<')
            {
                if (! (input[1] == '!' && input[2] == '-' && input[3] == '-'))
                    return true;

                input += 4;
                const auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                if (closeComment < 0)
                {
                    outOfData = true;
                    return false;
                }

                input += closeComment + 3;
                continue;
            }

            if (c == 0)
            {
                outOfData = true;
                return false;
            }

            if (c == '&')
            {
                readEntity (true);

                if (hazard != Hazard::none)
                    return true;

                continue;
            }

            while (*input != '<' && *input != '&')
            {
                if (*input == 0)
                {
                    outOfData = true;
                    return false;
                }

                ++input;
            }
        }
    }
};
} // namespace

bool xmlReadIsBounded (const juce::String& text, int limit)
{
    if (! isWellFormedUtf8 (text) || text.contains ("<!DOCTYPE") || text.contains ("<!ENTITY"))
        return false;

    return XmlReadWalk (text, limit).finishesWithinLimit();
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text, int limit)
{
    if (! xmlReadIsBounded (text, limit))
        return nullptr;

    return juce::parseXML (text);
}
} // namespace vornith::text
