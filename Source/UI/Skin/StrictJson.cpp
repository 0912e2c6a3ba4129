/*
 * Parses a whole JSON document held in memory into a juce::var, and throws at the first departure
 * from the grammar or from its size limits. The parser is a recursive descent over one byte
 * position that the methods share and move forward: value() looks at the next byte and hands over
 * to the string, array, object, literal or number reader, and containers call value() again one
 * level deeper. Strings are checked and decoded to UTF-8 before JUCE sees them, and numbers are
 * first scanned by the grammar and only then converted.
 */
#include "UI/Skin/StrictJson.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <set>
#include <stdexcept>
#include <string_view>

namespace kembrot::ui
{
namespace strict_json_detail
{
    namespace
    {
        // Also keeps the length of a decoded string or name within int, which the casts to JUCE's
        // length type rely on.
        constexpr size_t maximumDocumentBytes = 16 * 1024 * 1024;
        constexpr std::uint64_t maximumValues = 1000000;
        // Nested containers are read by recursion, so this bounds the stack a document can use.
        constexpr int maximumDepth = 128;

        /** The classic "C" locale, made once: reals always use a point,
            whatever locale the host or the user chose. */
        locale_t classicLocale()
        {
            // A function-local static is initialised once even when several threads arrive
            // together, and the locale is kept for the life of the process.
            static const locale_t locale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
            return locale;
        }

        bool isHexDigit (std::uint8_t byte)
        {
            return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
        }

        // Expects a byte isHexDigit has accepted. Digits sort before letters in ASCII, and setting
        // bit 0x20 turns an upper-case letter into lower case: 'C' becomes 'c', then 'c' - 'a' +
        // 10 = 12.
        std::uint32_t hexValue (std::uint8_t byte)
        {
            if (byte <= '9')
                return byte - '0';

            return (byte | 0x20u) - 'a' + 10;
        }

        bool isSurrogate (std::uint32_t codepoint) { return codepoint >= 0xD800 && codepoint <= 0xDFFF; }
        bool isHighSurrogate (std::uint32_t codepoint) { return codepoint >= 0xD800 && codepoint <= 0xDBFF; }
        bool isLowSurrogate (std::uint32_t codepoint) { return codepoint >= 0xDC00 && codepoint <= 0xDFFF; }

        juce::Identifier memberName (const std::string& utf8)
        {
            // The empty name is legal JSON; JUCE spells it as the null
            // identifier.
            if (utf8.empty())
                return {};

            return juce::Identifier (juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size())));
        }
    } // namespace

    // Only the pointer and the size are kept, so the memory block must outlive the parser and stay
    // unchanged.
    Parser::Parser (const juce::MemoryBlock& document)
        : bytes (static_cast<const std::uint8_t*> (document.getData())), size (document.getSize())
    {
    }

    juce::var Parser::document()
    {
        // The size is tested before any byte is read, which also covers an empty block.
        need (size >= 1 && size <= maximumDocumentBytes, "Document size is out of bounds");
        auto result = value (0);
        skipWhitespace();
        // After the one top-level value only whitespace may follow, so "1 2" is refused here.
        need (atEnd(), "Trailing document bytes");
        return result;
    }

    void Parser::need (bool condition, const char* reason) const
    {
        if (! condition)
            throw std::runtime_error (std::string ("invalid JSON: ") + reason);
    }

    void Parser::skipWhitespace()
    {
        while (! atEnd())
        {
            const auto byte = bytes[position];

            if (byte != ' ' && byte != '\t' && byte != '\n' && byte != '\r')
                return;

            ++position;
        }
    }

    juce::var Parser::value (int depth)
    {
        skipWhitespace();
        // Containers count as values as well as their contents, so [1,2] counts three; member
        // names are not counted.
        need (! atEnd() && values < maximumValues, "Missing value or value-count bound exceeded");
        ++values;

        switch (bytes[position])
        {
            case '"':
            {
                const auto text = string();
                return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
            }
            case '[':
                // The outermost container has depth 0, so 128 containers may be nested and the
                // 129th is refused. A plain value inside the innermost one is still accepted.
                need (depth < maximumDepth, "Nesting depth bound exceeded");
                return array (depth);
            case '{':
                need (depth < maximumDepth, "Nesting depth bound exceeded");
                return object (depth);
            case 't':
            case 'f':
            case 'n':
                return literal();
            default:
                break;
        }

        need (next ('-') || nextIsDigit(), "Unexpected value token");
        return number();
    }

    juce::var Parser::literal()
    {
        if (skipSpelling ("true"))
            return true;

        if (skipSpelling ("false"))
            return false;

        need (skipSpelling ("null"), "Invalid literal");
        return {};
    }

    bool Parser::skipSpelling (std::string_view spelling)
    {
        // The length is compared first so the view never reaches beyond the document. What follows
        // the word is left to the caller: in "truex" the "x" fails as a missing comma or as
        // trailing bytes.
        if (size - position < spelling.size()
            || std::string_view (reinterpret_cast<const char*> (bytes + position), spelling.size()) != spelling)
            return false;

        position += spelling.size();
        return true;
    }

    juce::var Parser::array (int depth)
    {
        ++position;
        skipWhitespace();
        juce::Array<juce::var> elements;

        if (next (']'))
        {
            ++position;
            return elements;
        }

        for (;;)
        {
            // After a comma the loop always asks for another value, so the trailing comma in
            // "[1,]" is refused: value() finds "]" where a value must start.
            elements.add (value (depth + 1));
            skipWhitespace();

            if (next (','))
            {
                ++position;
                continue;
            }

            need (next (']'), "Missing array comma");
            ++position;
            return elements;
        }
    }

    juce::var Parser::object (int depth)
    {
        ++position;
        skipWhitespace();
        // The counted pointer frees the half-built object when a later member throws; on success
        // the returned var holds its own reference.
        juce::DynamicObject::Ptr members (new juce::DynamicObject());

        if (next ('}'))
        {
            ++position;
            return members.get();
        }

        // Names compare as decoded bytes, so an escaped spelling of a name
        // already seen is the same name.
        std::set<std::string> names;

        for (;;)
        {
            skipWhitespace();
            // Runs for the first member and again after each comma, so "{"a":1,}" fails here on
            // the closing brace.
            need (next ('"'), "String must start with a double quote");
            auto name = string();
            // Tested before the insertion, so an object may hold exactly the limit and the next
            // key is refused, even if it would be a duplicate.
            need (names.size() < (size_t) vornith::text::OutsideJsonLimits {}.keysPerObject, "Object key-count bound exceeded");
            // setProperty would silently replace an earlier value of the same name, so a repeated
            // name has to be caught here.
            need (names.insert (name).second, "Duplicate JSON key");
            // This tally belongs to the parser and runs across all objects of the document, unlike
            // names, which starts afresh for each. It comes before memberName because JUCE keeps
            // the text of identifiers in a process-wide pool.
            need (distinctKeys.admit (name), "Distinct key-count bound exceeded");
            skipWhitespace();
            need (next (':'), "Missing object colon");
            ++position;
            members->setProperty (memberName (name), value (depth + 1));
            skipWhitespace();

            if (next (','))
            {
                ++position;
                continue;
            }

            need (next ('}'), "Missing object comma");
            ++position;
            return members.get();
        }
    }

    std::string Parser::string()
    {
        // Steps over the opening quote, which the caller has already seen.
        ++position;
        std::string out;

        for (;;)
        {
            need (! atEnd(), "Unterminated string");
            const auto byte = bytes[position];

            if (byte == '"')
            {
                ++position;
                return out;
            }

            // Line breaks, tabs and NUL bytes must be written as escapes; the closing quote has
            // been dealt with above.
            need (byte >= 32, "Unescaped control character in string");

            if (byte >= 128)
                rawUtf8 (out);
            else if (byte == '\\')
                escape (out);
            else
            {
                out.push_back (static_cast<char> (byte));
                ++position;
            }
        }
    }

    void Parser::escape (std::string& out)
    {
        ++position;
        need (! atEnd(), "Truncated string escape");
        const auto letter = bytes[position++];

        switch (letter)
        {
            case '"':
            case '\\':
            case '/': out.push_back (static_cast<char> (letter)); return;
            case 'b': out.push_back ('\b'); return;
            case 'f': out.push_back ('\f'); return;
            case 'n': out.push_back ('\n'); return;
            case 'r': out.push_back ('\r'); return;
            case 't': out.push_back ('\t'); return;
            case 'u': unicodeEscape (out); return;
            // need() throws on false, so no unknown escape gets past this point.
            default: need (false, "Unsupported string escape");
        }
    }

    void Parser::unicodeEscape (std::string& out)
    {
        auto codepoint = hex4();
        // A low surrogate is only valid as the second half of a pair, and that half is read
        // further down, so one found here stands alone.
        need (! isLowSurrogate (codepoint), "Unpaired low surrogate");

        if (isHighSurrogate (codepoint))
        {
            need (size - position >= 2 && bytes[position] == '\\' && bytes[position + 1] == 'u',
                  "High surrogate lacks a low surrogate");
            position += 2;
            const auto low = hex4();
            need (isLowSurrogate (low), "Invalid low surrogate");
            codepoint = 0x10000 + (codepoint - 0xD800) * 1024 + (low - 0xDC00);
        }

        // The text later passes through JUCE strings, which end at the first NUL, so the rest
        // would be lost.
        need (codepoint != 0, "NUL strings cannot be represented exactly");
        appendCodepoint (out, codepoint);
    }

    std::uint32_t Parser::hex4()
    {
        // The position never passes the size, so this unsigned subtraction cannot wrap, whereas
        // reading first could run off the end.
        need (size - position >= 4, "Truncated Unicode escape");
        std::uint32_t codepoint = 0;

        for (int i = 0; i < 4; ++i)
        {
            const auto digit = bytes[position++];
            need (isHexDigit (digit), "Invalid Unicode escape");
            // The first digit is the most significant: "00e9" runs through 0, 0, 14 and 14 * 16 +
            // 9 = 233.
            codepoint = codepoint * 16 + hexValue (digit);
        }

        return codepoint;
    }

    // Expects a codepoint below 0x110000 that is no surrogate, as unicodeEscape ensures. The lead
    // byte holds the top bits and each further byte the next six: 0xE9 becomes C3 A9, and 0x20AC
    // becomes E2 82 AC.
    void Parser::appendCodepoint (std::string& out, std::uint32_t codepoint)
    {
        if (codepoint < 0x80)
        {
            out.push_back (static_cast<char> (codepoint));
        }
        else if (codepoint < 0x800)
        {
            out.push_back (static_cast<char> (0xC0 | (codepoint >> 6)));
            out.push_back (static_cast<char> (0x80 | (codepoint & 0x3F)));
        }
        else if (codepoint < 0x10000)
        {
            out.push_back (static_cast<char> (0xE0 | (codepoint >> 12)));
            out.push_back (static_cast<char> (0x80 | ((codepoint >> 6) & 0x3F)));
            out.push_back (static_cast<char> (0x80 | (codepoint & 0x3F)));
        }
        else
        {
            out.push_back (static_cast<char> (0xF0 | (codepoint >> 18)));
            out.push_back (static_cast<char> (0x80 | ((codepoint >> 12) & 0x3F)));
            out.push_back (static_cast<char> (0x80 | ((codepoint >> 6) & 0x3F)));
            out.push_back (static_cast<char> (0x80 | (codepoint & 0x3F)));
        }
    }

    void Parser::rawUtf8 (std::string& out)
    {
        const auto lead = bytes[position];
        size_t continuations = 0;
        std::uint32_t smallest = 0;
        std::uint32_t codepoint = 0;

        // The lead ranges leave out 80 to BF, which are continuation bytes, C0 and C1, which could
        // only start an overlong form, and F5 upwards, which would exceed 0x10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            continuations = 1;
            smallest = 0x80;
            codepoint = lead & 0x1Fu;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            continuations = 2;
            smallest = 0x800;
            codepoint = lead & 0x0Fu;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            continuations = 3;
            smallest = 0x10000;
            codepoint = lead & 0x07u;
        }
        else
        {
            need (false, "Invalid UTF-8 leading byte");
        }

        // Strictly greater, because the lead byte is still counted in what remains: a three-byte
        // sequence has two continuations and needs three bytes left.
        need (size - position > continuations, "Truncated UTF-8 sequence");

        for (size_t i = 1; i <= continuations; ++i)
        {
            const auto byte = bytes[position + i];
            need (byte >= 0x80 && byte <= 0xBF, "Invalid UTF-8 continuation byte");
            codepoint = (codepoint << 6) | (byte & 0x3Fu);
        }

        // The lead byte alone does not rule out every bad value: E0 80 80 decodes to 0, below
        // 0x800 and so overlong; ED A0 80 decodes to the surrogate 0xD800; F4 90 80 80 decodes to
        // 0x110000.
        need (codepoint >= smallest && codepoint < 0x110000 && ! isSurrogate (codepoint), "Invalid UTF-8 scalar value");
        // The checked bytes are copied as they stand, so a raw character and its escaped spelling
        // give the same text.
        out.append (reinterpret_cast<const char*> (bytes + position), continuations + 1);
        position += continuations + 1;
    }

    void Parser::skipDigits()
    {
        while (nextIsDigit())
            ++position;
    }

    juce::var Parser::number()
    {
        const auto start = position;

        if (next ('-'))
            ++position;

        need (nextIsDigit(), "Missing integer digits");

        if (next ('0'))
        {
            ++position;
            // A zero may only stand alone before a fraction or exponent: "0.5" and "-0" pass,
            // "012" does not.
            need (! nextIsDigit(), "Leading zero in number");
        }
        else
        {
            skipDigits();
        }

        auto isInteger = true;

        if (next ('.'))
        {
            ++position;
            need (nextIsDigit(), "Missing fraction digits");
            skipDigits();
            isInteger = false;
        }

        if (next ('e') || next ('E'))
        {
            ++position;

            if (next ('+') || next ('-'))
                ++position;

            need (nextIsDigit(), "Missing exponent digits");
            skipDigits();
            isInteger = false;
        }

        // The spelling decides the type, not the value: "2" becomes an integer, while "2.0" and
        // "2e0" become doubles.
        return isInteger ? integer (start, position) : real (start, position);
    }

    juce::var Parser::integer (size_t start, size_t end) const
    {
        const auto negative = bytes[start] == '-';
        // The negative side reaches one further, to 2^63, against 2^63 - 1 for positive numbers.
        const std::uint64_t limit = negative ? std::uint64_t { 1 } << 63 : (std::uint64_t { 1 } << 63) - 1;
        std::uint64_t magnitude = 0;

        for (auto i = start + (negative ? 1 : 0); i < end; ++i)
        {
            const std::uint64_t digit = bytes[i] - '0';
            // Rearranged from magnitude * 10 + digit <= limit so the test itself cannot overflow.
            // With 922337203685477580 read so far, a positive number may still take the digit 7,
            // but for 8 the right side drops to 922337203685477579 and the number is refused.
            need (magnitude <= (limit - digit) / 10, "Integer is outside the native 64-bit range");
            magnitude = magnitude * 10 + digit;
        }

        // Two's complement negation in unsigned arithmetic, so the smallest
        // 64-bit integer needs no special case.
        const auto result = static_cast<std::int64_t> (negative ? ~magnitude + 1 : magnitude);

        // Values that fit are stored as a plain int and only larger ones as int64, so code that
        // checks the type of a var has to accept both.
        if (result >= std::numeric_limits<int>::min() && result <= std::numeric_limits<int>::max())
            return static_cast<int> (result);

        return static_cast<juce::int64> (result);
    }

    juce::var Parser::real (size_t start, size_t end) const
    {
        // The document has no terminating NUL, so the number is copied out; strtod_l would
        // otherwise read on past its end.
        const std::string text (reinterpret_cast<const char*> (bytes + start), end - start);
        char* stop = nullptr;
        // strtod_l sets errno on a range error but does not clear it on success, so an old value
        // must be removed first.
        errno = 0;
        const auto result = strtod_l (text.c_str(), &stop, classicLocale());
        const auto rangeError = errno == ERANGE;

        // A subnormal result is a finite double the machine holds exactly as
        // written down to its precision, so the range error glibc reports for
        // it is not taken as a fault; a non-zero text that rounds to zero or
        // to infinity is.
        const auto representable = ! rangeError || (result != 0.0 && std::isfinite (result));
        // The whole text must have been consumed. As examples, "1e400" becomes infinity and
        // "1e-400" rounds to zero, so both are refused, while the subnormal "1e-310" is kept.
        need (stop == text.c_str() + text.size() && representable && std::isfinite (result),
              "Floating number is outside the finite native range");
        return result;
    }
} // namespace strict_json_detail

juce::var parseStrictJson (const juce::MemoryBlock& document)
{
    // A parser reads its document once, since document() does not rewind the position; each call
    // therefore makes a new one.
    strict_json_detail::Parser parser (document);
    return parser.document();
}
} // namespace kembrot::ui
