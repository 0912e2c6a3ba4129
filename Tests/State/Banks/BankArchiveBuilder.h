#pragma once

#include "ZipFixture.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace quarmelo::test
{
/** Builds bank archives byte by byte: presets under their entry names, a
    manifest that lists them with their digests, and whatever a test breaks
    in either. */
class BankArchiveBuilder
{
public:
    BankArchiveBuilder (const juce::String& name, const juce::StringArray& presetTexts);

    /** Adds a skin: its files under "skin/" and its descriptor in a version-2
        manifest. */
    BankArchiveBuilder& withSkin (const juce::var& descriptor, const std::map<juce::String, juce::String>& files);
    /** The same for artwork of any bytes (pictures, say). */
    BankArchiveBuilder& withSkin (const juce::var& descriptor, const std::map<juce::String, juce::MemoryBlock>& files);

    /** The archive as built: preset entries, skin entries, then "bank.json"
        holding the manifest text. */
    ZipFixture fixture() const;
    juce::MemoryBlock bytes (const juce::String& comment = {}) const { return fixture().build (comment); }
    juce::File writeTo (const juce::File& file) const { return fixture().writeTo (file); }

    juce::var manifest;
    juce::String manifestText;   // overrides the manifest when not empty
    juce::StringArray presets;
    std::map<juce::String, juce::String> skinFiles;
    std::map<juce::String, juce::MemoryBlock> skinBinaryFiles;
};

/** Overwrites little-endian bytes of a block in place. */
void patchLittleEndian (juce::MemoryBlock& block, size_t offset, juce::uint32 value, int bytes);
} // namespace quarmelo::test
