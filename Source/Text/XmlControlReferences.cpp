#include "Text/XmlControlReferences.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace vornith::text
{
namespace
{
// The 32 code points from U+FDD0 are noncharacters that XML still accepts, one for each code below
// controlLimit. Control 0x1B becomes U+FDEB, in bytes EF B7 AB.
constexpr std::uint32_t firstStandIn = 0xFDD0;
constexpr std::uint32_t controlLimit = 0x20;
constexpr std::uint32_t pastUnicode = 0x110000;

// A stand-in in UTF-8 is EF B7 followed by 0x90 plus the control's code.
constexpr unsigned char standInLead = 0xEF;
constexpr unsigned char standInSecond = 0xB7;
constexpr unsigned char standInThirdBase = 0x90;

bool isForbiddenControl (std::uint32_t c) noexcept
{
    // Tab, line feed and carriage return are legal in XML, so their references stay as written,
    // and so does a reference to zero.
    return c > 0 && c < controlLimit && c != '\t' && c != '\n' && c != '\r';
}

bool isStandIn (std::uint32_t c) noexcept { return c >= firstStandIn && c < firstStandIn + controlLimit; }

bool isStandInAt (std::string_view text, size_t at) noexcept
{
    return at + 2 < text.size() && (unsigned char) text[at] == standInLead
           && (unsigned char) text[at + 1] == standInSecond
           && (unsigned char) text[at + 2] >= standInThirdBase
           && (unsigned char) text[at + 2] < standInThirdBase + controlLimit;
}

int digitValue (char c, bool hex) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';

    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;

    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;

    return -1;
}

struct Reference
{
    size_t length; // from the ampersand to the semicolon, both included
    std::uint32_t value; // pastUnicode for any value that large or larger
};

/** The numeric reference at `at`, spelled as the parser reads one (a
    lower-case x for hex), if there is one. */
std::optional<Reference> referenceAt (std::string_view text, size_t at) noexcept
{
    if (text.substr (at, 2) != "&#")
        return std::nullopt;

    auto i = at + 2;
    const bool hex = i < text.size() && text[i] == 'x';
    i += hex ? 1 : 0;
    const auto firstDigit = i;
    std::uint32_t value = 0;

    // Clamping at each digit keeps a long run from wrapping round to a small value: the most a
    // step can reach is 0x110000 * 16 + 15, which fits 32 bits, and a clamped value stays clamped.
    for (; i < text.size() && digitValue (text[i], hex) >= 0; ++i)
        value = std::min<std::uint32_t> (value * (hex ? 16 : 10) + (std::uint32_t) digitValue (text[i], hex), pastUnicode);

    if (i == firstDigit || i >= text.size() || text[i] != ';')
        return std::nullopt;

    return Reference { i + 1 - at, value };
}

bool holdsAStandIn (std::string_view text) noexcept
{
    for (size_t at = 0; at < text.size(); ++at)
    {
        if (isStandInAt (text, at))
            return true;

        if (const auto reference = referenceAt (text, at); reference && isStandIn (reference->value))
            return true;
    }

    return false;
}

/** Copies the text, rewriting references where the parser decodes them:
    in character data and in quoted attribute values. */
class ReferenceRewriter
{
public:
    explicit ReferenceRewriter (std::string_view source) : in (source) { out.reserve (in.size()); }

    std::string run()
    {
        while (pos < in.size())
        {
            if (startsWith ("<!--"))
                copyThrough ("-->");
            else if (startsWith ("<![CDATA["))
                copyThrough ("]]>");
            else if (startsWith ("<?"))
                copyThrough ("?>");
            else if (startsWith ("<!"))
                copyThrough ({}); // a document type, refused by the reader whatever follows
            else if (in[pos] == '<')
                copyTag();
            else
                copyCharacterOrReference();
        }

        return std::move (out);
    }

private:
    std::string_view in;
    size_t pos = 0;
    std::string out;

    bool startsWith (std::string_view piece) const noexcept { return in.substr (pos, piece.size()) == piece; }

    /** Up to and including `end`, or the rest when it never comes. */
    void copyThrough (std::string_view end)
    {
        // An empty `end` means the whole rest is copied.
        const auto found = end.empty() ? std::string_view::npos : in.find (end, pos + 1);
        const auto stop = found == std::string_view::npos ? in.size() : found + end.size();
        out.append (in.substr (pos, stop - pos));
        pos = stop;
    }

    void copyTag()
    {
        out += in[pos++];

        while (pos < in.size() && in[pos] != '>')
        {
            // Quoted values are taken whole, so a ">" inside one does not end the tag.
            if (in[pos] == '"' || in[pos] == '\'')
                copyQuoted (in[pos]);
            else
                out += in[pos++];
        }

        if (pos < in.size())
            out += in[pos++];
    }

    void copyQuoted (char quote)
    {
        out += in[pos++];

        while (pos < in.size() && in[pos] != quote)
            copyCharacterOrReference();

        if (pos < in.size())
            out += in[pos++];
    }

    void copyCharacterOrReference()
    {
        const auto reference = referenceAt (in, pos);

        if (! reference || ! isForbiddenControl (reference->value))
        {
            // An ampersand that starts no forbidden reference goes out as a plain byte, and the
            // bytes after it follow one by one.
            out += in[pos++];
            return;
        }

        char standIn[16];
        // "&#1;" becomes "&#xFDD1;", eight characters and a terminator, well inside the buffer.
        std::snprintf (standIn, sizeof (standIn), "&#x%X;", (unsigned) (firstStandIn + reference->value));
        out += standIn;
        pos += reference->length;
    }
};
} // namespace

std::optional<std::string> XmlControlReferences::withStandIns (std::string_view text)
{
    // Restoring could not tell such a character from a swapped control and would change the text's
    // own content.
    if (holdsAStandIn (text))
        return std::nullopt;

    return ReferenceRewriter (text).run();
}

void XmlControlReferences::restoreControls (std::string& utf8)
{
    // Compacts in place: each pass writes one byte and reads one or three, so `kept` never
    // overtakes `at` and no unread byte is overwritten.
    size_t kept = 0;

    for (size_t at = 0; at < utf8.size(); ++kept)
    {
        if (isStandInAt (utf8, at) && isForbiddenControl ((unsigned char) utf8[at + 2] - standInThirdBase))
        {
            utf8[kept] = (char) ((unsigned char) utf8[at + 2] - standInThirdBase);
            at += 3;
        }
        else
        {
            utf8[kept] = utf8[at++];
        }
    }

    utf8.resize (kept);
}
} // namespace vornith::text
