#include "Text/OutsideJson.h"

#include "Text/BoundedNameSet.h"
#include "Text/Utf8Check.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace vornith::text
{
namespace
{
/** The framework's parser builds a number in a signed 64-bit value from its
    first character on, then multiplies on by ten and adds each digit that
    follows; false where that would overflow. */
bool digitsFitAfter (juce::int64 value, const unsigned char* p) noexcept
{
    for (; *p >= '0' && *p <= '9'; ++p)
        if (__builtin_mul_overflow (value, 10, &value) || __builtin_add_overflow (value, *p - '0', &value))
            return false;

    return true;
}

/** The character at `p`, and `p` moved past it; nothing at the end of the
    text or where its bytes are not UTF-8. */
std::optional<juce::juce_wchar> readCharacter (const unsigned char*& p) noexcept
{
    if (*p == 0)
        return std::nullopt;

    if (*p < 0x80)
        return static_cast<juce::juce_wchar> (*p++);

    const auto length = wellFormedUtf8SequenceLength (p);

    if (length == 0)
        return std::nullopt;

    const auto character = *juce::CharPointer_UTF8 (reinterpret_cast<const char*> (p));
    p += length;
    return character;
}

/** After a "-" the framework's parser skips whitespace and takes whatever
    character comes next as the number's first digit, a digit or not
    ("-.0001" starts from '.' - '0'). A sign that ends the text would have
    it read past the end, and is refused as well. */
bool numberAfterSignFits (const unsigned char* p) noexcept
{
    auto first = readCharacter (p);

    while (first.has_value() && juce::CharacterFunctions::isWhitespace (*first))
        first = readCharacter (p);

    return first.has_value() && digitsFitAfter (static_cast<juce::int64> (*first) - '0', p);
}

/** Walks the text once, between the characters the framework's JSON parser
    would act on, and stops at the first thing past a bound. */
class JsonTextScan
{
public:
    JsonTextScan (const juce::String& text, int depth, OutsideJsonLimits limitsIn)
        : start (reinterpret_cast<const unsigned char*> (text.toRawUTF8())), maximumDepth (depth), limits (limitsIn)
    {
    }

    bool staysWithinBounds()
    {
        for (auto* p = start; *p != 0; ++p)
        {
            if (*p >= 0x80)
            {
                const auto length = wellFormedUtf8SequenceLength (p);

                if (length == 0)
                    return false;

                p += length - 1;
                escaped = false; // an escape takes the whole character
                continue;
            }

            const auto c = static_cast<char> (*p);

            if (quote != 0)
                readInsideString (c, p);
            else if (c == '"' || c == '\'')
                openString (c, p);
            else if (isDigit (c))
            {
                if (! readDigits (p))
                    return false;
            }
            else if (c == '-')
            {
                if (! readSign (p))
                    return false;
            }
            else if (! readStructure (c))
                return false;
        }

        return true;
    }

private:
    /** One open array or object and the keys it has so far. */
    struct Level
    {
        bool isObject = false;
        int keys = 0;
    };

    const unsigned char* start;
    int maximumDepth;
    OutsideJsonLimits limits;
    std::vector<Level> levels;
    BoundedNameSet<std::string_view> distinctKeys { static_cast<std::size_t> (limits.distinctKeysPerDocument) };
    char quote = 0; // the quote that opened the current string, or 0 outside strings
    bool escaped = false;
    const unsigned char* stringStart = nullptr;
    std::string_view lastString;

    static bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    void openString (char c, const unsigned char* p) noexcept
    {
        quote = c;
        stringStart = p + 1;
    }

    void readInsideString (char c, const unsigned char* p)
    {
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == quote)
        {
            quote = 0;
            lastString = { reinterpret_cast<const char*> (stringStart), static_cast<size_t> (p - stringStart) };
        }
    }

    bool readStructure (char c)
    {
        if (c == '[' || c == '{')
        {
            levels.push_back ({ c == '{', 0 });
            return (int) levels.size() <= maximumDepth;
        }

        if ((c == ']' || c == '}') && ! levels.empty())
            levels.pop_back();
        else if (c == ':' && ! levels.empty() && levels.back().isObject)
            return countKey();

        return true;
    }

    /** Each key of an object is followed by one colon, after the string
        that names it. Keys count as written, so an escaped spelling of a key
        counts apart: never fewer than the parser pools. */
    bool countKey()
    {
        return ++levels.back().keys <= limits.keysPerObject && distinctKeys.admit (lastString);
    }

    /** A run of digits outside strings; a fraction or exponent is not built
        in the 64-bit value, so only a whole part is checked. */
    bool readDigits (const unsigned char*& p) const
    {
        const bool fits = ! isWholePart (p) || digitsFitAfter (*p - '0', p + 1);

        while (isDigit (static_cast<char> (p[1])))
            ++p;

        return fits;
    }

    bool isWholePart (const unsigned char* p) const noexcept
    {
        const auto previous = before (p, 1);

        if (previous == '.' || previous == '+' || isExponentMark (previous))
            return false;

        return ! (previous == '-' && isExponentMark (before (p, 2)));
    }

    /** A "-" that is no exponent's sign starts a number. */
    bool readSign (const unsigned char* p) const noexcept
    {
        return isExponentMark (before (p, 1)) || numberAfterSignFits (p + 1);
    }

    char before (const unsigned char* p, int back) const noexcept
    {
        return p - back >= start ? static_cast<char> (p[-back]) : ' ';
    }

    static bool isExponentMark (char c) noexcept { return c == 'e' || c == 'E'; }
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

bool jsonReadIsBounded (const juce::String& text, int maximumDepth, OutsideJsonLimits limits)
{
    return JsonTextScan (text, maximumDepth, limits).staysWithinBounds();
}

juce::var parseOutsideJson (const juce::String& text, int maximumDepth, OutsideJsonLimits limits)
{
    if (! jsonReadIsBounded (text, maximumDepth, limits))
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
