#include "Text/OutsideJson.h"

#include "Text/BoundedNameSet.h"
#include "Text/Utf8Check.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace vornith::text
{
namespace
{
using JsonLimits = OutsideJsonLimits;

/** The framework's parser builds a number's whole part in a signed 64-bit
    value before it looks for a fraction or an exponent. */
bool wholePartFitsSigned64 (std::string_view digits) noexcept
{
    constexpr std::string_view largest = "9223372036854775807";
    const auto first = digits.find_first_not_of ('0');
    const auto significant = first == std::string_view::npos ? std::string_view() : digits.substr (first);

    return significant.size() < largest.size() || (significant.size() == largest.size() && significant <= largest);
}

/** Walks the text once, between the characters the framework's JSON parser
    would act on, and stops at the first thing past a bound. */
class JsonTextScan
{
public:
    JsonTextScan (const juce::String& text, int depth)
        : start (reinterpret_cast<const unsigned char*> (text.toRawUTF8())), maximumDepth (depth)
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
    std::vector<Level> levels;
    BoundedNameSet<std::string_view> distinctKeys { JsonLimits::distinctKeysPerDocument };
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
        return ++levels.back().keys <= JsonLimits::keysPerObject && distinctKeys.admit (lastString);
    }

    /** A run of digits outside strings; a fraction or exponent is not built
        in the 64-bit value, so only a whole part is checked. */
    bool readDigits (const unsigned char*& p) const
    {
        const auto* end = p;

        while (isDigit (static_cast<char> (*end)))
            ++end;

        const std::string_view digits { reinterpret_cast<const char*> (p), static_cast<size_t> (end - p) };
        const bool fits = ! isWholePart (p) || wholePartFitsSigned64 (digits);
        p = end - 1;
        return fits;
    }

    bool isWholePart (const unsigned char* p) const noexcept
    {
        const auto before = [&] (int back) { return p - back >= start ? static_cast<char> (p[-back]) : ' '; };
        const auto isExponentMark = [] (char c) { return c == 'e' || c == 'E'; };
        const auto previous = before (1);

        if (previous == '.' || previous == '+' || isExponentMark (previous))
            return false;

        return ! (previous == '-' && isExponentMark (before (2)));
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

bool jsonReadIsBounded (const juce::String& text, int maximumDepth)
{
    return JsonTextScan (text, maximumDepth).staysWithinBounds();
}

juce::var parseOutsideJson (const juce::String& text, int maximumDepth)
{
    if (! jsonReadIsBounded (text, maximumDepth))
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
