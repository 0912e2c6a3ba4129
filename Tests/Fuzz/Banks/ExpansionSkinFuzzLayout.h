#pragma once

// Lays a descriptor out on disk as an installed expansion skin folder, so the
// fuzzer reaches the folder reader, the file checks and discovery, not only
// the parser.

#include "Text/OutsideJson.h"
#include "UI/Skin/ExpansionSkinPackage.h"

namespace quarmelo::fuzz
{
/** Writes `descriptorText` as the folder's "package.json". When it parses,
    every listed file of at most a few kilobytes is written with exactly its
    listed size: the two manifests as finished artwork (padded with spaces),
    other files filled with one letter. Larger files are left out, which the
    readers must refuse. */
inline void layOutExpansionSkin (const juce::File& folder, const juce::String& descriptorText)
{
    folder.createDirectory();
    folder.getChildFile ("package.json").replaceWithText (descriptorText, false, false, nullptr);

    const auto parsed = vornith::text::parseOutsideJson (descriptorText, 256);

    if (parsed.isVoid())
        return;

    try
    {
        const auto package = vornith::skin::native::ExpansionSkinPackage::parse (parsed);
        juce::int64 written = 0;

        for (const auto& resource : package.files)
        {
            if (resource.bytes > 4096 || written + resource.bytes > 65536)
                continue;

            written += resource.bytes;
            const bool manifest = resource.path.endsWithIgnoreCase ("skin.json")
                               || resource.path.endsWithIgnoreCase ("effects.json");
            juce::String text = manifest ? "{\"proofOnly\":false}" : "";
            text = text.paddedRight (manifest ? ' ' : 'x', (int) resource.bytes).substring (0, (int) resource.bytes);

            const auto file = folder.getChildFile (resource.path);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text, false, false, nullptr);
        }
    }
    catch (const std::runtime_error&)
    {
    }
}
} // namespace quarmelo::fuzz
