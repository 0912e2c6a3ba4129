#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace quarmelo::test
{
/** Builds ZIP archives byte by byte (stored entries only), so tests can
    write archives that a well-behaved ZIP writer never would: unsafe names,
    links, encryption flags, wrong CRCs, comments and appended bytes. */
class ZipFixture
{
public:
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock data;
        std::uint32_t externalAttributes = 0;
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::int64_t crcOverride = -1;
        /** A size the headers declare instead of the data's own. */
        std::int64_t declaredSizeOverride = -1;
        /** The index of an earlier entry whose stored data this entry's
            headers point at instead of data of its own. */
        int sharesDataOf = -1;
    };

    ZipFixture& add (const juce::String& name, const juce::String& text);
    ZipFixture& addDirectory (const juce::String& name);
    ZipFixture& addLink (const juce::String& name, const juce::String& target);
    ZipFixture& add (Entry entry);

    /** The archive bytes, with an optional comment. */
    juce::MemoryBlock build (const juce::String& comment = {}) const;

    /** Writes the archive to the file and returns it. */
    juce::File writeTo (const juce::File& file, const juce::String& comment = {}) const;

    std::vector<Entry> entries;
};
} // namespace quarmelo::test
