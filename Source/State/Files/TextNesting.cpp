/*
 * Walks XML text once, building nothing, to tell whether its elements nest deeper than a limit. At
 * each "<" it picks the kind of markup, and skipPast or skipTag moves the shared pointer beyond
 * it, so brackets inside comments, CDATA and quoted attributes are not counted as tags.
 */
#include "State/Files/TextNesting.h"

namespace vornith::state
{
namespace
{
using Pointer = juce::String::CharPointerType;

/** Moves past the next occurrence of the terminator; false when it is missing. */
bool skipPast (Pointer& p, const char* terminator)
{
    const auto found = p.indexOf (juce::CharPointer_ASCII (terminator));

    if (found < 0)
        return false;

    // The offset found is in characters, not bytes; strlen can be added to it because the
    // terminators are ASCII.
    p += found + static_cast<int> (std::strlen (terminator));
    return true;
}

/** Skips a start or end tag up to its ">", honouring quoted attribute values
    (which may hold ">"). Reports whether the tag closed itself with "/>". */
bool skipTag (Pointer& p, bool& selfClosing)
{
    juce::juce_wchar quote = 0;
    juce::juce_wchar previous = 0;

    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '>')
        {
            // The slash must come directly before the bracket: "<a/>" closes itself, but in "<a
            // b="/">" the previous character is the closing quote.
            selfClosing = previous == '/';
            return true;
        }

        previous = c;
    }

    return false;
}
} // namespace

bool xmlNestingWithin (const juce::String& text, int limit)
{
    int depth = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (p.getAndAdvance() != '<')
            continue;

        // Comments and CDATA are tested before the general "!" case, which would stop at the first
        // ">" inside them.
        if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
        {
            if (! skipPast (p, "-->"))
                return true;
        }
        else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
        {
            if (! skipPast (p, "]]>"))
                return true;
        }
        else if (*p == '?' || *p == '!')
        {
            if (! skipPast (p, ">"))
                return true;
        }
        else if (*p == '/')
        {
            --depth;
            bool ignored = false;

            if (! skipTag (p, ignored))
                return true;
        }
        else
        {
            bool selfClosing = false;

            if (! skipTag (p, selfClosing))
                return true;

            // With a limit of 2, "<a><b><c>" reaches depth 3 and fails, while "<a><b><c/>" stays
            // at 2.
            if (! selfClosing && ++depth > limit)
                return false;
        }
    }

    return true;
}
} // namespace vornith::state
