/*
 * Builds bank archives for tests in two phases. The constructor turns the preset texts into a
 * manifest with one path and digest per preset, and fixture() later zips whatever the public
 * members hold at that moment. Since the digests are fixed at construction, a preset changed
 * afterwards no longer matches its manifest row.
 */
#include "BankArchiveBuilder.h"

#include "State/Banks/BankFormat.h"
#include "State/Files/Sha256Hex.h"

namespace quarmelo::test
{
BankArchiveBuilder::BankArchiveBuilder (const juce::String& name, const juce::StringArray& presetTexts)
    : presets (presetTexts)
{
    juce::Array<juce::var> listed;

    for (int i = 0; i < presets.size(); ++i)
    {
        auto* row = new juce::DynamicObject();
        row->setProperty ("path", vornith::state::banks::entryName (i));
        row->setProperty ("sha256", vornith::state::sha256HexOfText (presets[i]));
        listed.add (juce::var (row));
    }

    auto* object = new juce::DynamicObject();
    object->setProperty ("format", "QUARMELO preset bank");
    object->setProperty ("version", 1);
    object->setProperty ("name", name);
    object->setProperty ("presets", listed);
    manifest = juce::var (object);
}

BankArchiveBuilder& BankArchiveBuilder::withSkin (const juce::var& descriptor,
                                                  const std::map<juce::String, juce::String>& files)
{
    manifest.getDynamicObject()->setProperty ("version", 2);
    manifest.getDynamicObject()->setProperty ("skin", descriptor);
    skinFiles = files;
    return *this;
}

BankArchiveBuilder& BankArchiveBuilder::withSkin (const juce::var& descriptor,
                                                  const std::map<juce::String, juce::MemoryBlock>& files)
{
    // Passing an empty text map lets the other overload set the version and descriptor, and clears
    // text files left by an earlier call.
    withSkin (descriptor, std::map<juce::String, juce::String>());
    skinBinaryFiles = files;
    return *this;
}

ZipFixture BankArchiveBuilder::fixture() const
{
    ZipFixture zip;

    for (int i = 0; i < presets.size(); ++i)
        zip.add (vornith::state::banks::entryName (i), presets[i]);

    for (const auto& [path, content] : skinFiles)
        zip.add ("skin/" + path, content);

    for (const auto& [path, bytes] : skinBinaryFiles)
        zip.add ({ "skin/" + path, bytes });

    // A non-empty manifestText goes in verbatim, even if it is not valid JSON.
    zip.add ("bank.json", manifestText.isNotEmpty() ? manifestText : juce::JSON::toString (manifest));
    return zip;
}

void patchLittleEndian (juce::MemoryBlock& block, size_t offset, juce::uint32 value, int bytes)
{
    // Lowest byte first: 0x01020304 over 4 bytes is stored as 04 03 02 01. The caller keeps bytes
    // at 4 or less and the range inside the block.
    for (int i = 0; i < bytes; ++i)
        block[offset + (size_t) i] = (char) ((value >> (8 * i)) & 0xFFu);
}
} // namespace quarmelo::test
