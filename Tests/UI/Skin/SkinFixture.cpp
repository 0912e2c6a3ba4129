/*
 * Holds an expansion skin in memory as a map from path to text and writes it out with a
 * descriptor. Sizes and digests are computed from the map each time descriptor() is called, so
 * changes made by withFile() or asProof() before writeTo() are always reflected in "package.json".
 * The descriptor is not part of the map and so does not list itself.
 */
#include "SkinFixture.h"

#include "State/Files/Sha256Hex.h"

namespace quarmelo::test
{
SkinFixture::SkinFixture (juce::String skinId, juce::String skinName)
    : id (std::move (skinId)), name (std::move (skinName))
{
    files["silver-console/skin.json"] = R"({"schema": "quarmelo-native-skin-package/v1", "id": "silver-console-test", "proofOnly": false})";
    files["silver-console/projection.json"] = R"({"controls": [], "framing": {}})";
    files["silver-console/effects/effects.json"] = R"({"id": "silver-console-test", "proofOnly": false})";
    files["silver-console/art/background.png"] = "not really a picture, but bytes with a digest";
}

SkinFixture& SkinFixture::withFile (const juce::String& path, const juce::String& content)
{
    files[path] = content;
    return *this;
}

SkinFixture& SkinFixture::asProof()
{
    // A plain text replacement: it relies on the exact spelling and spacing the constructor uses.
    // A manifest replaced through withFile() with other spacing would stay as it is.
    for (const auto* manifest : { "silver-console/skin.json", "silver-console/effects/effects.json" })
        files[manifest] = files[manifest].replace ("\"proofOnly\": false", "\"proofOnly\": true");

    return *this;
}

juce::String SkinFixture::sha256 (const juce::String& content)
{
    return vornith::state::sha256HexOfText (content);
}

juce::var SkinFixture::descriptor() const
{
    juce::Array<juce::var> rows;

    for (const auto& [path, content] : files)
    {
        auto* row = new juce::DynamicObject();
        row->setProperty ("path", path);
        // Counted in UTF-8 bytes, not characters, to agree with the size on disk.
        row->setProperty ("bytes", (juce::int64) content.getNumBytesAsUTF8());
        row->setProperty ("sha256", sha256 (content));
        rows.add (juce::var (row));
    }

    auto* object = new juce::DynamicObject();
    object->setProperty ("schema", "quarmelo-expansion-skin/v2");
    object->setProperty ("id", id);
    object->setProperty ("name", name);
    object->setProperty ("layout", "silver-console-v1");
    object->setProperty ("version", version);

    if (minimumProductVersion.isNotEmpty())
        object->setProperty ("minimumProductVersion", minimumProductVersion);

    object->setProperty ("main", "silver-console/skin.json");
    object->setProperty ("projection", "silver-console/projection.json");
    object->setProperty ("effects", "silver-console/effects/effects.json");
    object->setProperty ("files", rows);
    return juce::var (object);
}

juce::File SkinFixture::writeTo (const juce::File& folder) const
{
    for (const auto& [path, content] : files)
    {
        const auto file = folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        // No byte order mark and no line-ending conversion: the bytes on disk must be exactly
        // those that descriptor() measured and hashed.
        file.replaceWithText (content, false, false, nullptr);
    }

    folder.getChildFile ("package.json").replaceWithText (juce::JSON::toString (descriptor()));
    return folder;
}
} // namespace quarmelo::test
