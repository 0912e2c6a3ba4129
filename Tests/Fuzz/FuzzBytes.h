#pragma once

// Editing fuzz input as bytes. juce::String trusts every UTF-8 lead byte when
// it steps through a text (replace, tokens, sections), so a harness that made
// a String of arbitrary bytes and edited it would read past its own buffer
// before the reader under test ever saw the input. Harnesses edit the bytes
// instead and hand the reader exactly what came out, invalid UTF-8 included.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quarmelo::fuzz
{
inline std::string bytesOf (const std::uint8_t* data, std::size_t size)
{
    return { reinterpret_cast<const char*> (data), size };
}

inline std::string bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** `bytes` with every occurrence of each placeholder replaced, one
    placeholder after the other; text a replacement brings in is not searched
    again for the same placeholder. */
inline std::string replacedBytes (std::string bytes,
                                  std::initializer_list<std::pair<std::string_view, std::string_view>> replacements)
{
    for (const auto& [placeholder, replacement] : replacements)
    {
        if (placeholder.empty())
            continue;

        for (auto at = bytes.find (placeholder); at != std::string::npos;
             at = bytes.find (placeholder, at + replacement.size()))
            bytes.replace (at, placeholder.size(), replacement);
    }

    return bytes;
}

inline juce::MemoryBlock blockOf (const std::string& bytes)
{
    return { bytes.data(), bytes.size() };
}

/** Strictly valid UTF-8 (no overlong forms, surrogates or values past
    U+10FFFF), so a harness knows when the bytes may become a juce::String
    that is then edited. */
inline bool isStrictUtf8 (std::string_view bytes)
{
    const auto* p = reinterpret_cast<const std::uint8_t*> (bytes.data());
    const auto* end = p + bytes.size();

    while (p < end)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        int extra = 0;
        std::uint32_t value = 0;

        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1, value = lead & 0x1Fu;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2, value = lead & 0x0Fu;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3, value = lead & 0x07u;
        else
            return false;

        if (end - p < extra)
            return false;

        for (int i = 0; i < extra; ++i, ++p)
        {
            if ((*p & 0xC0u) != 0x80u)
                return false;

            value = (value << 6) | (*p & 0x3Fu);
        }

        const std::uint32_t smallest[] { 0, 0x80, 0x800, 0x10000 };

        if (value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
    }

    return true;
}
} // namespace quarmelo::fuzz
