/*
 * Turns a skin folder into one block of fuzz input and back. To make a seed, a fixture writes its
 * folder, collectSkinFiles reads it and encodeSkinFiles joins the records. In a fuzz run,
 * decodeSkinFiles splits the bytes, the harness writes the files to disk, and recomputeFileDigests
 * corrects the parsed manifest in place. Encoder and decoder must agree on the record layout, with
 * the manifest as the first record.
 */
#include "SkinPackageFuzzInput.h"

#include "ArtPackageWriter.h"
#include "SkinPackageFixture.h"

#include "UI/Skin/ArtworkDigest.h"

#include <string_view>

namespace quarmelo::test
{
namespace
{
constexpr size_t mostFiles = 64;

/** Checked on the raw bytes before they become a juce::String: the name is
    then plain ASCII, which the tokenising below steps through safely. */
bool safeName (std::string_view bytes)
{
    static constexpr std::string_view allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-/";

    if (bytes.empty() || bytes.front() == '/' || bytes.find_first_not_of (allowed) != std::string_view::npos)
        return false;

    const auto name = juce::String (bytes.data(), bytes.size());
    // Only a whole component of two dots is refused: "a/../b" splits into "a", ".." and "b" and
    // fails, while "a..b" passes.
    return ! juce::StringArray::fromTokens (name, "/", {}).contains ("..");
}

// Works from the last byte down: the bytes 34 12 give 0x12, then 0x1234. The caller must have
// checked that `count` bytes are there.
std::uint64_t littleEndian (const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;

    for (int i = count; --i >= 0;)
        value = (value << 8) | bytes[i];

    return value;
}
} // namespace

// Changes the tree behind `value` although it is const, because a juce::var shares its
// DynamicObject with its copies.
void recomputeFileDigests (const juce::var& value, const juce::File& folder, const juce::StringArray& keys,
                           const FileDigest& digestOf)
{
    if (auto* list = value.getArray())
    {
        for (const auto& entry : *list)
            recomputeFileDigests (entry, folder, keys, digestOf);

        return;
    }

    auto* object = value.getDynamicObject();

    if (object == nullptr)
        return;

    for (const auto& key : keys)
    {
        const auto file = folder.getChildFile (object->getProperty (key).toString());

        // A path that resolves outside the folder, such as "../x", leaves the object's digest as
        // it came. When several keys name files, the last one in `keys` decides.
        if (object->hasProperty (key) && file.existsAsFile() && file.isAChildOf (folder))
            object->setProperty ("sha256", digestOf ? digestOf (file) : kembrot::ui::runtime::artworkFileSha256 (file));
    }

    // Runs after the digest is set, since adding "sha256" while walking the properties could move
    // their storage.
    for (const auto& property : object->getProperties())
        recomputeFileDigests (property.value, folder, keys, digestOf);
}

juce::MemoryBlock encodeSkinFiles (const SkinFiles& files)
{
    juce::MemoryOutputStream out;

    for (const auto& [name, bytes] : files)
    {
        // JUCE writes these integers little-endian, as decodeSkinFiles reads them. A "skin.json"
        // of 100 bytes takes 2 + 9 + 4 + 100 = 115.
        out.writeShort ((short) name.getNumBytesAsUTF8());
        out.write (name.toRawUTF8(), name.getNumBytesAsUTF8());
        out.writeInt ((int) bytes.getSize());
        out.write (bytes.getData(), bytes.getSize());
    }

    return out.getMemoryBlock();
}

std::optional<SkinFiles> decodeSkinFiles (const void* data, size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    size_t position = 0;
    SkinFiles files;

    while (position < size)
    {
        // position never exceeds size, so the subtraction cannot wrap. A single left-over byte is
        // refused here, and so is a 65th record.
        if (size - position < 2 || files.size() == mostFiles)
            return std::nullopt;

        const auto nameLength = (size_t) littleEndian (bytes + position, 2);
        position += 2;

        if (size - position < nameLength + 4)
            return std::nullopt;

        const std::string_view name (reinterpret_cast<const char*> (bytes) + position, nameLength);
        position += nameLength;
        const auto length = (size_t) littleEndian (bytes + position, 4);
        position += 4;

        // Compares the count with what is left instead of adding it to the position, so a huge
        // count cannot overflow. An empty file passes.
        if (size - position < length || ! safeName (name))
            return std::nullopt;

        files.emplace_back (juce::String (name.data(), name.size()), juce::MemoryBlock (bytes + position, length));
        position += length;
    }

    if (files.empty() || files.front().first != "skin.json")
        return std::nullopt;

    return files;
}

SkinFiles collectSkinFiles (const juce::File& folder)
{
    SkinFiles files;
    juce::MemoryBlock manifest;
    folder.getChildFile ("skin.json").loadFileAsData (manifest);
    files.emplace_back ("skin.json", manifest);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getRelativePathFrom (folder);

        if (name != "skin.json")
        {
            juce::MemoryBlock bytes;
            entry.getFile().loadFileAsData (bytes);
            files.emplace_back (name, bytes);
        }
    }

    return files;
}

std::vector<std::pair<juce::String, juce::MemoryBlock>> skinPackageSeeds()
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> seeds;
    // Writes the fixture only after the caller's edits, then reads the folder back. Each seed
    // below has its own fixture, so no edit carries over.
    const auto add = [&seeds] (const juce::String& name, SkinPackageFixture& fixture)
    {
        fixture.write();
        seeds.emplace_back (name, encodeSkinFiles (collectSkinFiles (fixture.manifestFile.getParentDirectory())));
    };

    {
        SkinPackageFixture fixture;
        add ("file-frames", fixture);
    }
    {
        SkinPackageFixture fixture;
        ArtPackageWriter writer;
        writer.addPicture ({ 64, 48, 1 });
        writer.addAsset ("background", 0);
        juce::var art (new juce::DynamicObject());
        SkinPackageFixture::set (art, "path", "art.qoblirn");
        // The art package is written before the manifest, because the value writeTo returns goes
        // into the manifest as the digest.
        SkinPackageFixture::set (art, "sha256", writer.layout().writeTo (fixture.manifestFile.getSiblingFile ("art.qoblirn")));
        SkinPackageFixture::set (fixture.manifest, "artPackage", art);
        juce::var packed (new juce::DynamicObject());
        SkinPackageFixture::set (packed, "assetId", "background");
        SkinPackageFixture::set (fixture.manifest, "background", packed);
        add ("packed-background", fixture);
    }
    {
        SkinPackageFixture fixture;
        SkinPackageFixture::set (fixture.manifest, "foreground", fixture.pngFile ("pictures/fore.png", { 64, 48, 7 }, true));
        SkinPackageFixture::set (fixture.manifest, "proofOnly", true);
        // The harness traps on an accepted package with missing control ids unless proofOnly is
        // set, hence the flag beside this added id.
        appendTo (fixture.manifest["requiredControlIds"], "resonance");
        add ("proof-with-foreground", fixture);
    }
    {
        SkinPackageFixture fixture;
        appendTo (fixture.manifest["controls"], fixture.rotary ("resonance", { 11, 11, 8, 8 }, { 0, 1 }));
        add ("overlapping-controls", fixture);
    }
    {
        SkinPackageFixture fixture;
        // In this corner order the edge from (64, 0) to (0, 48) crosses the one from (64, 48) to
        // (0, 0) at (32, 24).
        SkinPackageFixture::set (fixture.manifest, "displays",
                                 juce::Array<juce::var> { SkinPackageFixture::display ("screen", { { 0, 0 }, { 64, 0 }, { 0, 48 }, { 64, 48 } }) });
        add ("crossed-display", fixture);
    }

    return seeds;
}
} // namespace quarmelo::test
