#include "Text/OutsideJson.h"

#include "Text/Utf8Check.h"

#include <cmath>
#include <limits>

namespace vornith::text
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

template <typename Integer>
std::optional<Integer> wholeNumberWithin (const juce::var& value) noexcept
{
    constexpr auto lowest = std::numeric_limits<Integer>::min();
    constexpr auto highest = std::numeric_limits<Integer>::max();

    if (value.isInt() || value.isInt64())
    {
        const auto number = static_cast<juce::int64> (value);
        if (number < lowest || number > highest)
            return std::nullopt;
        return static_cast<Integer> (number);
    }

    if (! value.isDouble())
        return std::nullopt;

    const auto number = static_cast<double> (value);
    // -lowest as a double is exactly 2^31 or 2^63, the first value past the top.
    if (! std::isfinite (number) || std::trunc (number) != number || number < static_cast<double> (lowest)
        || number >= -static_cast<double> (lowest))
        return std::nullopt;

    return static_cast<Integer> (number);
}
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

std::optional<int> wholeJsonInt (const juce::var& value) noexcept
{
    return wholeNumberWithin<int> (value);
}

std::optional<juce::int64> wholeJsonInt64 (const juce::var& value) noexcept
{
    return wholeNumberWithin<juce::int64> (value);
}
} // namespace vornith::text
