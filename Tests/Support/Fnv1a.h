#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quarmelo::test
{
/** 64-bit FNV-1a, the checksum the tests pin rendered output and generated data
    with. Numbers are taken by their bits, low byte first, so a pinned sum is the
    same on every build; any change to a sum is a change to what was hashed. */
struct Fnv1a64
{
    static constexpr std::uint64_t offsetBasis = 0xCBF29CE484222325ull;
    static constexpr std::uint64_t prime = 0x100000001B3ull;

    std::uint64_t hash = offsetBasis;

    void addByte (std::uint8_t byte) noexcept { hash = (hash ^ byte) * prime; }

    /** Bytes as they lie in memory. */
    void addBytes (const void* data, std::size_t size) noexcept
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        for (std::size_t i = 0; i < size; ++i)
            addByte (bytes[i]);
    }

    /** The eight bytes of a value, low first. */
    void addWord (std::uint64_t value) noexcept
    {
        for (int i = 0; i < 8; ++i)
        {
            addByte ((std::uint8_t) (value & 0xFF));
            value >>= 8;
        }
    }

    /** The four bytes of each sample's bits, low first. */
    void addSamples (const float* samples, std::size_t count) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof bits);
            for (int b = 0; b < 4; ++b)
                addByte ((std::uint8_t) ((bits >> (8 * b)) & 0xFFu));
        }
    }
};
} // namespace quarmelo::test
