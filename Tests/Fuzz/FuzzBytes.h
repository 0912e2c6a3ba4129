#pragma once

// Editing fuzz input as bytes. juce::String trusts every UTF-8 lead byte when
// it steps through a text (replace, tokens, sections), so a harness that made
// a String of arbitrary bytes and edited it would read past its own buffer
// before the reader under test ever saw the input. Harnesses edit the bytes
// instead and hand the reader exactly what came out, invalid UTF-8 included;
// text they edit or tokenise themselves is first checked with
// vornith::text::isWellFormedUtf8.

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
} // namespace quarmelo::fuzz
