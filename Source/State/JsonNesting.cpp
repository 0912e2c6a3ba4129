#include "State/JsonNesting.h"

#include "State/Files/TextNesting.h"

namespace vornith::state
{
namespace
{
/** Where the scan stands between two characters. */
struct StringState
{
    char quote = 0; // the quote that opened the current string, or 0 outside strings
    bool escaped = false;

    /** Consumes one ASCII character inside a string. */
    void readInside (char c) noexcept
    {
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == quote)
            quote = 0;
    }
};
} // namespace

bool jsonNestingWithin (const juce::String& text, int maximumDepth) noexcept
{
    int depth = 0;
    StringState string;

    for (auto* p = reinterpret_cast<const unsigned char*> (text.toRawUTF8()); *p != 0; ++p)
    {
        if (*p >= 0x80)
        {
            const auto length = wellFormedUtf8SequenceLength (p);

            if (length == 0)
                return false;

            p += length - 1;
            string.escaped = false; // an escape takes the whole character
            continue;
        }

        const auto c = static_cast<char> (*p);

        if (string.quote != 0)
            string.readInside (c);
        else if (c == '"' || c == '\'')
            string.quote = c;
        else if (c == '[' || c == '{')
        {
            if (++depth > maximumDepth)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

juce::var parseOutsideJson (const juce::String& text, int maximumDepth)
{
    if (! jsonNestingWithin (text, maximumDepth))
        return {};

    juce::var parsed;
    return juce::JSON::parse (text, parsed).wasOk() ? parsed : juce::var();
}
} // namespace vornith::state
