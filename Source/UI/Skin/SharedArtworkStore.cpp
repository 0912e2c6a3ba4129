#include "UI/Skin/SharedArtworkStore.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/SkinFileReads.h"

namespace vornith::skin::native
{
namespace
{
using kembrot::ui::runtime::artworkSha256;

/** The inventory's "files" object when the inventory bytes hash to the store
    name and carry the expected schema with at least one listed file. */
juce::DynamicObject* listedFiles (const juce::var& inventory)
{
    auto* files = inventory["files"].getDynamicObject();

    if (inventory["schema"].toString() != "quarmelo-shared-artwork-inventory/v1" || files == nullptr
        || files->getProperties().isEmpty())
        return nullptr;

    return files;
}

/** A listed path that stays inside the root on every system. */
bool portableRelativePath (const juce::String& path)
{
    return ! juce::File::isAbsolutePath (path) && ! path.contains ("..") && ! path.containsChar ('\\');
}

/** One listed ".json" file: inside the root, plain, of the listed size, and
    of the listed digest. The size is compared before anything is read. */
bool listedFileMatches (const juce::File& skinRoot, const juce::String& path, const juce::var& entry)
{
    if (! portableRelativePath (path))
        return false;

    const auto file = skinRoot.getChildFile (path);

    if (! file.isAChildOf (skinRoot) || file.isSymbolicLink() || ! file.existsAsFile())
        return false;

    const auto listedBytes = static_cast<juce::int64> (entry["bytes"]);

    if (file.getSize() != listedBytes || listedBytes > maximumListedManifestBytes)
        return false;

    const auto bytes = readWholeSkinFile (file, listedBytes, listedBytes);
    return bytes.has_value() && artworkSha256 (*bytes) == entry["sha256"].toString();
}

bool verifyStore (const juce::File& skinRoot, const juce::File& store)
{
    const auto bytes = readWholeSkinFile (store.getChildFile ("inventory.json"), 1, maximumInventoryBytes);

    if (! bytes.has_value() || artworkSha256 (*bytes) != store.getFileName())
        return false;

    const auto inventory = parseSkinJson (*bytes);
    auto* files = listedFiles (inventory);

    if (files == nullptr)
        return false;

    for (const auto& member : files->getProperties())
    {
        const auto path = member.name.toString();

        if (path.endsWith (".json") && ! listedFileMatches (skinRoot, path, member.value))
            return false;
    }

    return true;
}
} // namespace

bool isSharedArtworkStoreId (const juce::String& text)
{
    return state::isSha256Hex (text);
}

bool verifySharedArtworkMetadata (const juce::File& skinRoot)
{
    try
    {
        const auto store = skinRoot.getParentDirectory();

        if (! isSharedArtworkStoreId (store.getFileName()))
            return true;

        return verifyStore (skinRoot, store);
    }
    catch (...)
    {
        return false;
    }
}
} // namespace vornith::skin::native
