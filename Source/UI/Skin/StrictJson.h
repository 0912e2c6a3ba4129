#pragma once

#include <juce_core/juce_core.h>

#include "Text/BoundedNameSet.h"
#include "Text/OutsideJson.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kembrot::ui
{
/** Reads one JSON document exactly as RFC 8259 defines it, for indexes whose
    every value must be taken at its word. Unlike juce::JSON::parse it refuses
    what it cannot represent without loss (duplicate keys, invalid UTF-8,
    lone surrogates, NUL characters, integers beyond 64 bits, non-finite
    reals), and it bounds the document (16 MiB), the number of values
    (1,000,000), the nesting (128 containers), and the keys of an object and
    of the document as the other outside JSON reader does, so hostile input
    costs bounded time, memory and stack.

    Throws std::runtime_error "invalid JSON: " plus the first fault met; no
    partial tree escapes. Numbers read the same in every locale. */
juce::var parseStrictJson (const juce::MemoryBlock& document);

namespace strict_json_detail
{
    /** One forward pass over the caller's bytes (not copied). The nesting
        depth travels as an argument: 0 for the top value, one more for each
        element or member inside a container. */
    class Parser
    {
    public:
        explicit Parser (const juce::MemoryBlock& document);

        /** The whole document as one value. */
        juce::var document();

        void need (bool condition, const char* reason) const;
        juce::var value (int depth);
        /** The decoded UTF-8 bytes of the string whose opening quote is at
            the read position. */
        std::string string();
        juce::var number();
        /** Validates one raw multi-byte UTF-8 sequence and copies it. */
        void rawUtf8 (std::string& out);
        /** The four hex digits of a \u escape. */
        std::uint32_t hex4();
        static void appendCodepoint (std::string& out, std::uint32_t codepoint);

    private:
        juce::var array (int depth);
        juce::var object (int depth);
        juce::var literal();
        bool skipSpelling (std::string_view spelling);
        void escape (std::string& out);
        void unicodeEscape (std::string& out);
        juce::var integer (size_t start, size_t end) const;
        juce::var real (size_t start, size_t end) const;
        void skipDigits();
        void skipWhitespace();
        bool atEnd() const { return position >= size; }
        bool next (char expected) const { return ! atEnd() && bytes[position] == static_cast<std::uint8_t> (expected); }
        bool nextIsDigit() const { return ! atEnd() && bytes[position] >= '0' && bytes[position] <= '9'; }

        const std::uint8_t* bytes;
        size_t size;
        size_t position = 0;
        std::uint64_t values = 0;
        vornith::text::BoundedNameSet<std::string> distinctKeys { static_cast<std::size_t> (vornith::text::OutsideJsonLimits {}.distinctKeysPerDocument) };
    };
} // namespace strict_json_detail
} // namespace kembrot::ui
